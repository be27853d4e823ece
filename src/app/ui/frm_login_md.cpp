/*
 * Builds the model login dialog and serves as the app::LoginDialogs callbacks (confirm, message,
 * model properties) for its own ModelLogin, which works on the master data module. The constructor
 * starts the login. Connect then locks the credentials and enables the six model buttons. Open,
 * New, New Version and New Revision enable OK and property editing only when they report success,
 * and Delete disables both again. Each handler runs its login step through guarded, so an
 * exception is shown instead of leaving the handler. CheckLogIn shows the dialog modally and
 * reports whether it closed with OK.
 */
#include "app/ui/frm_login_md.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"
#include "app/ui/mod_srv_options_frm.h"
#include "app/ui/modell_prop_frm.h"
#include "app/ui/hauptformular.h"
#include "catalog/ui/data_set_grid.h"

namespace app::ui {

using catalog::ui::showError;
using catalog::ui::showMessage;
using catalog::ui::askYesNo;
using catalog::ui::makeButton;
using catalog::ui::buttonRow;

namespace {

// Names the line edit so that it can be found by object name, and parents it so Qt deletes it with
// the panel.
QLineEdit* edit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

TFrmLoginMD::TFrmLoginMD(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), login_(*app::IbMasterDM, *this) {
    setObjectName("FrmLoginMD");
    setWindowTitle("Model login");
    app::TIbMasterDM& m = *app::IbMasterDM;

    loginPanel_ = new QGroupBox("User", this);
    loginPanel_->setObjectName("LoginPanel");
    userNameEdit_ = edit("UserNameEdit", loginPanel_);
    passwordEdit_ = edit("PasswordEdit", loginPanel_);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    roleEdit_ = edit("RoleEdit", loginPanel_);
    auto* form = new QFormLayout(loginPanel_);
    form->addRow("User ", userNameEdit_);
    form->addRow("Password", passwordEdit_);
    form->addRow("Role", roleEdit_);

    auto* connectBtn = makeButton("ConnectModellBtn", "Connect", this);
    srvOptBtn_ = makeButton("SrvOptBtn", "Server options ( model )", this);
    auto* connectColumn = new QVBoxLayout;
    connectColumn->addWidget(connectBtn);
    connectColumn->addWidget(srvOptBtn_);
    connectColumn->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(loginPanel_, 1);
    top->addLayout(connectColumn);

    auto* modelBox = new QGroupBox("Modell", this);
    modelGrid_ = new catalog::ui::DataSetGrid(modelBox);
    modelGrid_->setObjectName("ModellGrid");
    // The model grid shows MODELLNAME of tibModell; the version grid below shows VERSION and
    // REVISION of ModellVersion.
    modelGrid_->bind(m.tibModell, {{"MODELLNAME", "Modell", {}}});
    modelGrid_->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(modelBox))->addWidget(modelGrid_);
    auto* versionBox = new QGroupBox("Versions / Revisions", this);
    versionGrid_ = new catalog::ui::DataSetGrid(versionBox);
    versionGrid_->setObjectName("VersionGrid");
    versionGrid_->bind(m.ModellVersion, {{"VERSION", "Version", {}}, {"REVISION", "Revision", {}}});
    versionGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    (new QVBoxLayout(versionBox))->addWidget(versionGrid_);
    auto* lists = new QHBoxLayout;
    // Models get two thirds of the width and versions one third.
    lists->addWidget(modelBox, 2);
    lists->addWidget(versionBox, 1);

    openButton_ = makeButton("OpenButton", "Open", this);
    newButton_ = makeButton("NewButton", "New", this);
    newVersionButton_ = makeButton("NewVersionButton", "New Version", this);
    newRevButton_ = makeButton("NewRevButton", "New Revision", this);
    deleteButton_ = makeButton("DeleteButton", "Delete", this);
    editModellButton_ = makeButton("EditModellButton", "Edit Model Properties", this);
    auto* modelButtons = new QHBoxLayout;
    // This is the same six-button list that setModelButtons switches, so both lists must change
    // together.
    for (QPushButton* b : {openButton_, newButton_, newVersionButton_, newRevButton_, deleteButton_, editModellButton_})
        modelButtons->addWidget(b);

    okBtn_ = makeButton("okBtn", "OK", this);
    auto* abortBtn = makeButton("AbortBtn", "Cancel", this);
    auto* helpBtn = makeButton("helpBtn", "Help", this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(modelButtons);
    layout->addLayout(buttonRow({}, {okBtn_, abortBtn, helpBtn}));
    resize(620, 460);

    // Starting state: nothing but Connect, server options and the credentials is usable until a
    // connection succeeds.
    setModelButtons(false);
    okBtn_->setEnabled(false);

    connect(connectBtn, &QPushButton::clicked, this, [this] { ConnectModellBtnClick(); });
    connect(srvOptBtn_, &QPushButton::clicked, this, [this] { SrvOptBtnClick(); });
    connect(openButton_, &QPushButton::clicked, this, [this] { OpenButtonClick(); });
    connect(newButton_, &QPushButton::clicked, this, [this] { NewButtonClick(); });
    connect(newVersionButton_, &QPushButton::clicked, this, [this] { NewVersionButtonClick(); });
    connect(newRevButton_, &QPushButton::clicked, this, [this] { NewRevButtonClick(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(editModellButton_, &QPushButton::clicked, this, [this] { EditModellButtonClick(); });
    // OK is enabled only by afterModelOpened(true) and disabled again by Delete, so an accepted
    // dialog means an open call last succeeded.
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    connect(abortBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpBtn, &QPushButton::clicked, this, [this] { helpBtnClick(); });

    // Opening the dialog drops every connection.
    guarded([this] { login_.Begin(); });
}

template <class F>
void TFrmLoginMD::guarded(F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void TFrmLoginMD::setModelButtons(bool enabled) {
    for (QPushButton* b : {openButton_, newButton_, newVersionButton_, newRevButton_, deleteButton_, editModellButton_})
        b->setEnabled(enabled);
}

void TFrmLoginMD::afterModelOpened(bool opened) {
    // False, for example when the user declines a step, leaves the buttons as they are.
    if (!opened) return;
    okBtn_->setEnabled(true);
    editModellButton_->setEnabled(true);
}

void TFrmLoginMD::ConnectModellBtnClick() {
    guarded([this] {
        // On a failed connect the panel stays editable and the model buttons stay disabled, so the
        // user can correct the entries and retry.
        if (!login_.Connect(userNameEdit_->text().toStdString(), passwordEdit_->text().toStdString(),
                            roleEdit_->text().toStdString()))
            return;
        loginPanel_->setEnabled(false);
        setModelButtons(true);
    });
}

void TFrmLoginMD::SrvOptBtnClick() { ShowModellOptionsDlg(this); }

void TFrmLoginMD::OpenButtonClick() {
    guarded([this] { afterModelOpened(login_.Open(userNameEdit_->text().toStdString())); });
}

void TFrmLoginMD::NewButtonClick() {
    guarded([this] { afterModelOpened(login_.New(userNameEdit_->text().toStdString())); });
}

void TFrmLoginMD::NewVersionButtonClick() {
    guarded([this] { afterModelOpened(login_.NewVersion(userNameEdit_->text().toStdString())); });
}

void TFrmLoginMD::NewRevButtonClick() {
    guarded([this] {
        const bool opened = login_.NewRevision(userNameEdit_->text().toStdString());
        afterModelOpened(opened);
        // Server options are locked after a new revision is opened, but not after the other kinds
        // of opening.
        if (opened) srvOptBtn_->setEnabled(false);
    });
}

void TFrmLoginMD::DeleteButtonClick() {
    guarded([this] {
        // OK and property editing are disabled whatever Delete did, unless it throws.
        login_.Delete();
        editModellButton_->setEnabled(false);
        okBtn_->setEnabled(false);
    });
}

void TFrmLoginMD::EditModellButtonClick() {
    guarded([this] { login_.EditModelProperties(); });
}

void TFrmLoginMD::helpBtnClick() {
    showMessage(this,
                "Type your repository user name and password and press Connect. Then choose a model "
                "and a version and press Open, or create a model with New. OK closes the dialog once "
                "a model is open.");
}

// These three overrides are what ModelLogin calls back for questions, notices and the model
// properties window.
bool TFrmLoginMD::Confirm(const std::string& text) { return askYesNo(this, text); }

void TFrmLoginMD::ShowMessage(const std::string& text) { showMessage(this, text); }

bool TFrmLoginMD::EditModelProperties(bool editing) {
    // The editing flag passes through to the properties window; the result is true only when it
    // closes with OK.
    TModellPropFrm dialog(editing, this);
    return dialog.exec() == QDialog::Accepted;
}

bool CheckLogIn() {
    // The dialog is parented to the main window only when one exists and is visible; otherwise it
    // opens top-level.
    TFrmLoginMD dialog(Hauptformular && Hauptformular->isVisible() ? Hauptformular : nullptr);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace app::ui
