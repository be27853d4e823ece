#pragma once
// The "Relations" page: the relations with their fields, dependencies, constraints and indices.
#include <QWidget>

class QButtonGroup;
class QTabWidget;

namespace app::ui {

class RelationsPage : public QWidget {
    Q_OBJECT
public:
    explicit RelationsPage(QWidget* parent = nullptr);

    // Enables the page's jump buttons; they jump through the main window.
    void connectJumps(class THauptformular* window);

    // The "Show" radio group: which constraint types the constraint list shows.
    QButtonGroup* showGroup() const { return showGroup_; }

private:
    QWidget* buildRelationPanel();
    QWidget* buildFieldsPanel();
    QWidget* buildDependencies();
    QWidget* buildConstraintsPage();
    QWidget* buildIndexesPage();
    QWidget* buildActions();

    QButtonGroup* showGroup_ = nullptr;
};

}  // namespace app::ui
