#pragma once
// The main window: a tool bar of global commands over the pages of the system catalog.
#include <QMainWindow>

#include <functional>

class QTabWidget;
class QToolButton;

namespace app::ui {

class RelationsPage;

class THauptformular : public QMainWindow {
    Q_OBJECT
public:
    explicit THauptformular(QWidget* parent = nullptr);

    QTabWidget* systemPages() const { return systemPageCtrl_; }
    RelationsPage* relationsPage() const { return relationsPage_; }

    // "Open / Create Model": the login dialog again; after OK the catalog is opened again.
    void OpenModellClick();
    // "About": the product name and version.
    void AboutClick();

    // The login dialog used by OpenModellClick; tests replace it. Returns true for OK.
    std::function<bool()> showLogin;

private:
    QToolButton* addToolButton(const char* name, const QString& text, const char* hint);

    QTabWidget* systemPageCtrl_;
    RelationsPage* relationsPage_;
};

}  // namespace app::ui
