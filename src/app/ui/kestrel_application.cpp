/*
 * Owns a run's core application, main window and UI action dialogs. The constructor publishes the
 * main window through Hauptformular and the dialogs through the master data module. The destructor
 * clears both before destroying the objects, so neither global points at freed memory. run shows
 * the window only after the gate passes.
 */
#include "app/ui/kestrel_application.h"

#include <QApplication>

#include "actions/ui/ui_action_dialogs.h"
#include "app/application.h"
#include "app/ib_master_dm.h"
#include "app/ui/frm_login_md.h"
#include "app/ui/hauptformular.h"

namespace app::ui {

THauptformular* Hauptformular = nullptr;

bool CheckLogIn() {
    TFrmLoginMD dialog(Hauptformular && Hauptformular->isVisible() ? Hauptformular : nullptr);
    return dialog.exec() == QDialog::Accepted;
}

KestrelApplication::KestrelApplication()
    : core_(std::make_unique<app::Application>()), mainWindow_(std::make_unique<THauptformular>()) {
    Hauptformular = mainWindow_.get();
    dialogs_ = std::make_unique<actions::ui::UiActionDialogs>(mainWindow_.get());
    app::IbMasterDM->Dialogs = dialogs_.get();
}

KestrelApplication::~KestrelApplication() {
    // The data module's pointer is cleared first, before the dialogs it refers to are destroyed.
    app::IbMasterDM->Dialogs = nullptr;
    dialogs_.reset();
    Hauptformular = nullptr;
    mainWindow_.reset();
    core_.reset();
}

int KestrelApplication::run(const std::function<bool()>& gate) {
    // A refused gate returns exit code 0 without ever entering the event loop.
    if (!gate()) return 0;  // the main window is never shown
    mainWindow_->show();
    return QApplication::exec();
}

}  // namespace app::ui
