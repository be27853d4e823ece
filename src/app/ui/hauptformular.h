#pragma once
// The main window: a tool bar of global commands over the pages of the system catalog.
#include <QMainWindow>

#include <functional>
#include <map>
#include <string>

#include "app/navigation.h"

class QTabWidget;
namespace catalog::ui { class LocateEdit; }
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
    // The free script: the review window on an empty script, then the script runs as one
    // transaction; nothing is logged.
    void SqlEditClick();
    void UndoButtClick();
    // "Database backup" and "Database restore": the backup and restore dialogs with empty names;
    // the open database is given up while the tool runs. Told when backup is not available.
    void IbBackUpButtClick();
    void IbRestoreButtClick();

    // Makes the page with that component name the active one. Not a page change: the dependency
    // list and the current page index stay as they are.
    void JumpPage(const QString& name);
    // Selects the target's page and puts the name into its locate field; an empty name does nothing.
    void Jump(app::JumpTarget target, const std::string& name);
    // The locate field a jump to target fills.
    void registerLocate(app::JumpTarget target, catalog::ui::LocateEdit* edit);
    // The user selected a page.
    void SystemPageCtrlChange(int index);

    // The login dialog used by OpenModellClick; tests replace it. Returns true for OK.
    std::function<bool()> showLogin;

private:
    QToolButton* addToolButton(const char* name, const QString& text, const char* hint);

    QTabWidget* systemPageCtrl_;
    std::map<app::JumpTarget, catalog::ui::LocateEdit*> locates_;
    bool jumping_ = false;
    RelationsPage* relationsPage_;
};

// Global reference to the main window; null while no main window exists (set by the start-up).
extern THauptformular* Hauptformular;

}  // namespace app::ui
