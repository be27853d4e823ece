#include "startup/ui/kestrel_application.h"

#include <QApplication>

#include "actions/ui/ui_action_dialogs.h"
#include "app/ib_master_dm.h"
#include "app/ui/frm_login_md.h"
#include "app/ui/hauptformular.h"
#include "startup/application.h"

namespace startup::ui {

KestrelApplication::KestrelApplication()
    : core_(std::make_unique<startup::Application>()), mainWindow_(std::make_unique<app::ui::THauptformular>()) {
    app::ui::Hauptformular = mainWindow_.get();
    dialogs_ = std::make_unique<actions::ui::UiActionDialogs>(mainWindow_.get());
    app::IbMasterDM->Dialogs = dialogs_.get();
}

KestrelApplication::~KestrelApplication() {
    app::IbMasterDM->Dialogs = nullptr;
    dialogs_.reset();
    app::ui::Hauptformular = nullptr;
    mainWindow_.reset();
    core_.reset();
}

int KestrelApplication::run() { return run(app::ui::CheckLogIn); }

int KestrelApplication::run(const std::function<bool()>& gate) {
    if (!gate()) return 0;  // the main window is never shown
    mainWindow_->show();
    return QApplication::exec();
}

}  // namespace startup::ui
