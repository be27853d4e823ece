#include "app/ui/kestrel_application.h"

#include <QApplication>

#include "app/application.h"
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
}

KestrelApplication::~KestrelApplication() {
    Hauptformular = nullptr;
    mainWindow_.reset();
    core_.reset();
}

int KestrelApplication::run(const std::function<bool()>& gate) {
    if (!gate()) return 0;  // the main window is never shown
    mainWindow_->show();
    return QApplication::exec();
}

}  // namespace app::ui
