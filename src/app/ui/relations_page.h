#pragma once
// The "Relations" page: the relations with their fields, dependencies, constraints and indices.
#include <QWidget>

class QButtonGroup;

namespace app::ui {

class THauptformular;

class RelationsPage : public QWidget {
    Q_OBJECT
public:
    // The jump buttons jump through window.
    RelationsPage(THauptformular* window, QWidget* parent = nullptr);

    // The "Show" radio group: which constraint types the constraint list shows.
    QButtonGroup* showGroup() const { return showGroup_; }

private:
    QWidget* buildRelationPanel();
    QWidget* buildFieldsPanel();
    QWidget* buildDependencies();
    QWidget* buildConstraintsPage();
    QWidget* buildIndexesPage();

    THauptformular* window_;  // Not owned.
    QButtonGroup* showGroup_ = nullptr;
};

}  // namespace app::ui
