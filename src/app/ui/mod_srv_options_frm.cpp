/*
 * Builds a modal dialog that shows the model repository connection held by IbMasterDM (database
 * path, protocol and server) and writes the edited values back into that connection. The
 * constructor reads the connection once to fill the widgets and wires the buttons. OK runs
 * OkBtnClick, which copies the widgets into the connection and accepts. Cancel rejects and changes
 * nothing. ShowModellOptionsDlg creates the dialog on the stack and runs it to completion.
 */
#include "app/ui/mod_srv_options_frm.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"

namespace app::ui {

using catalog::ui::q;
using catalog::ui::showMessage;
using catalog::ui::makeButton;
using catalog::ui::buttonRow;
using catalog::ui::protocolButtons;
using catalog::ui::kDatabaseFileFilter;

TModSrvOptionsFrm::TModSrvOptionsFrm(QWidget* parent) : QDialog(parent) {
    setObjectName("ModSrvOptionsFrm");
    setWindowTitle("Server Options ( model )");
    // Read only here, to fill the widgets; changes made to the connection after construction do
    // not show in the open dialog.
    const db::Connection& repo = app::IbMasterDM->IBModellConnection;

    pathEdit_ = new QLineEdit(q(repo.databaseName), this);
    pathEdit_->setObjectName("MPathEdit");
    auto* browse = makeButton("MPathBtn", "...", this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(pathEdit_, 1);
    pathRow->addWidget(browse);

    auto* protocolBox = new QGroupBox("Protocol", this);
    protocolBox->setObjectName("ProtocolGroup");
    protocol_ = protocolButtons(protocolBox, false);
    // The connection's protocol enum value is used directly as the button id, so the ids
    // protocolButtons assigns must match the db::Protocol values.
    protocol_->button(static_cast<int>(repo.protocol))->setChecked(true);

    serverEdit_ = new QLineEdit(q(repo.server), this);
    serverEdit_->setObjectName("ServerEdit");

    auto* note = new QLabel(
        "Note : Connecting to a model database which is not\n"
        "located in your interbase binary path, or located  on \n"
        "a remote server disables the automatic backup and \n"
        "restore features of Kestrel.",
        this);
    note->setObjectName("NoteLabel");

    auto* form = new QFormLayout;
    form->addRow("Database Path", pathRow);
    form->addRow(protocolBox);
    form->addRow("Server", serverEdit_);
    form->addRow(note);

    auto* ok = makeButton("OkBtn", "OK", this);
    auto* abort = makeButton("AbortBtn", "Cancel", this);
    auto* help = makeButton("HelpBtn", "Help", this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({}, {ok, abort, help}));

    connect(browse, &QPushButton::clicked, this, [this] {
        // The file dialog starts at the path currently typed; a cancelled dialog returns an empty
        // string and the edit keeps its text.
        const QString file = QFileDialog::getOpenFileName(this, "Model repository", pathEdit_->text(),
                                                          kDatabaseFileFilter);
        if (!file.isEmpty()) pathEdit_->setText(file);
    });
    connect(ok, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        showMessage(this, "The model repository is a database of its own. These settings hold for this run only.");
    });
}

void TModSrvOptionsFrm::OkBtnClick() {
    db::Connection& repo = app::IbMasterDM->IBModellConnection;
    // An empty path or server field keeps the previous connection value instead of clearing it,
    // while the protocol is always overwritten.
    if (!pathEdit_->text().isEmpty()) repo.databaseName = pathEdit_->text().toStdString();
    // checkedId() is -1 when no button is checked; std::max clamps that to 0, so the protocol
    // whose value is 0 is stored in that case.
    repo.protocol = static_cast<db::Protocol>(std::max(0, protocol_->checkedId()));
    if (!serverEdit_->text().isEmpty()) repo.server = serverEdit_->text().toStdString();
    accept();
}

void ShowModellOptionsDlg(QWidget* parent) {
    // exec() blocks until OK or Cancel; its result is not needed because OkBtnClick has already
    // written the values.
    TModSrvOptionsFrm dialog(parent);
    dialog.exec();
}

}  // namespace app::ui
