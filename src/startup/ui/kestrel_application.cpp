/*
 * Puts the window layer on top of the core. The member order creates the data modules before the
 * main window, which is then published as app::ui::Hauptformular, and the dialogs are handed to
 * the central module. The core's backup and restore requests go to the backup and restore forms,
 * parented on the current window and given a tool setup built at call time. The destructor undoes
 * these steps in reverse.
 */
#include "startup/ui/kestrel_application.h"

#include <QApplication>

#include <filesystem>

#include "actions/ui/ui_action_dialogs.h"
#include "app/backup_entry.h"
#include "app/ib_master_dm.h"
#include "app/ui/frm_login_md.h"
#include "app/ui/hauptformular.h"
#include "backup/backup_tool.h"
#include "backup/ui/ib_backup_form.h"
#include "backup/ui/ib_restore_form.h"
#include "startup/application.h"

namespace startup::ui {

namespace {

// The tool found for the working directory, logging in as the session's user.
backup::ToolSetup toolSetup() {
    // current_path with an error code does not throw; when it fails, the tool is looked up in "."
    // instead.
    std::error_code ec;
    const std::string dir = std::filesystem::current_path(ec).string();
    // Read on each call, so the credentials are those of the login in force when the backup or
    // restore starts.
    const app::LoginState& login = app::IbMasterDM->Login;
    return {backup::BackupToolProgram(ec ? "." : dir), {login.userName, login.password}};
}

// The backup and restore dialogs open over whatever window the user works in.
QWidget* dialogParent() {
    // A modal dialog wins over the active window; the main window is taken only while visible,
    // otherwise the form opens with no parent.
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return app::ui::Hauptformular && app::ui::Hauptformular->isVisible() ? app::ui::Hauptformular : nullptr;
}

}  // namespace

KestrelApplication::KestrelApplication()
    : core_(std::make_unique<startup::Application>()), mainWindow_(std::make_unique<app::ui::THauptformular>()) {
    app::ui::Hauptformular = mainWindow_.get();
    dialogs_ = std::make_unique<actions::ui::UiActionDialogs>(mainWindow_.get());
    app::IbMasterDM->Dialogs = dialogs_.get();
    app::SetBackupHandlers(
        [](const std::string& db, const std::string& backupFile, bool wait) {
            return backup::ui::StartBackup_1(dialogParent(), db, backupFile, wait, toolSetup());
        },
        [](const std::string& db, const std::string& backupFile) {
            return backup::ui::InterbaseRestore_1(dialogParent(), db, backupFile, toolSetup());
        });
}

// The handlers go first because they reach the main window global through dialogParent, and the
// dialogs go before the main window they were built on.
KestrelApplication::~KestrelApplication() {
    app::SetBackupHandlers({}, {});
    app::IbMasterDM->Dialogs = nullptr;
    dialogs_.reset();
    app::ui::Hauptformular = nullptr;
    mainWindow_.reset();
    core_.reset();
}

int KestrelApplication::run() { return run(app::ui::CheckLogIn); }

int KestrelApplication::run(const std::function<bool()>& gate) {
    // The gate runs before show, so a failed login returns exit code 0 without entering the event
    // loop.
    if (!gate()) return 0;  // the main window is never shown
    mainWindow_->show();
    return QApplication::exec();
}

}  // namespace startup::ui
