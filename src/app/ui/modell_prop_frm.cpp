/*
 * Builds a dialog whose widgets are bound to columns of the current row of IbMasterDM->tibModell,
 * so edits go into that row through the field bindings instead of being copied on OK. The file
 * choosers for the database location and the backup path also write into the row; choosing a
 * location can fill in a default backup directory, and either choice can offer to create that
 * directory. OK accepts only when a model connection test succeeds, and Cancel rejects without
 * touching the row here. A local binding class keeps the version check box and the IBVERSION
 * column in step in both directions.
 */
#include "app/ui/modell_prop_frm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "app/model_login.h"
#include "catalog/ui/dialog_parts.h"
#include "app/ui/frm_user_admin.h"
#include "catalog/ui/message_boxes.h"
#include "catalog/ui/data_set_subscription.h"
#include "catalog/ui/field_binding.h"

namespace app::ui {

using catalog::ui::showError;
using catalog::ui::showMessage;
using catalog::ui::askYesNo;
using catalog::ui::makeButton;
using catalog::ui::buttonRow;
using catalog::ui::protocolButtons;
using catalog::ui::kDatabaseFileFilter;
using catalog::ui::kBackupFileFilter;

using catalog::ui::Access;

namespace {

// The version check box writes into the model row while it is being edited.
class VersionCheckBinding : public QObject {
public:
    // The check box is the QObject parent, so the binding is destroyed with it. The subscription
    // runs show() on every data set event, so the box follows the row as it moves or changes.
    VersionCheckBinding(QCheckBox* check, db::DataSet& ds)
        : QObject(check), check_(check), ds_(ds), sub_(ds, [this](db::RowSource&, db::RowSourceEvent) { show(); }) {
        show();
        connect(check, &QCheckBox::toggled, this, [this](bool on) {
            // show() sets the box itself, which emits toggled; this guard keeps that echo from
            // being written back into the row.
            if (showing_) return;
            // The value is written only in Edit or Insert state; otherwise a click changes the box
            // but not the data, and the next data set event resets the box from the row.
            if (ds_.state() == db::DataSetState::Edit || ds_.state() == db::DataSetState::Insert)
                ds_.setValue("IBVERSION", on ? 1 : 0);
        });
    }

private:
    void show() {
        showing_ = true;
        // A closed data set or a null value reads as unchecked, and only exactly 1 checks the box,
        // so 0, 2 or -1 all show unchecked.
        const db::Value v = ds_.isOpen() ? ds_.value("IBVERSION") : db::Value();
        check_->setChecked(!v.isNull() && v.asInt() == 1);
        showing_ = false;
    }
    QCheckBox* check_;
    db::DataSet& ds_;
    catalog::ui::DataSetSubscription sub_;
    bool showing_ = false;
};

}  // namespace

TModellPropFrm::TModellPropFrm(bool editing, QWidget* parent) : QDialog(parent) {
    setObjectName("ModellPropFrm");
    setWindowTitle("Modell properties");
    db::DataSet& model = app::IbMasterDM->tibModell;

    auto* nameEdit = new QLineEdit(this);
    nameEdit->setObjectName("NameEdit");
    catalog::ui::bindText(nameEdit, model, "MODELLNAME", Access::Editable);
    auto* versionEdit = new QSpinBox(this);
    versionEdit->setObjectName("VersionEdit");
    // Both spin boxes accept 0 to 1000000; a stored value outside that range is clamped by
    // QSpinBox when shown.
    versionEdit->setRange(0, 1000000);
    auto* revisionEdit = new QSpinBox(this);
    revisionEdit->setObjectName("RevisionEdit");
    revisionEdit->setRange(0, 1000000);
    // For an existing model the version and revision are bound read-only and the spin boxes are
    // also set read-only, so only a new model gets its initial version and revision here.
    const Access versionAccess = editing ? Access::ReadOnly : Access::Editable;
    catalog::ui::bindSpin(versionEdit, model, "VERSION", versionAccess);
    catalog::ui::bindSpin(revisionEdit, model, "REVISION", versionAccess);
    if (editing) {
        versionEdit->setReadOnly(true);
        revisionEdit->setReadOnly(true);
    }
    auto* descMemo = new QPlainTextEdit(this);
    descMemo->setObjectName("DescMemo");
    catalog::ui::bindMemo(descMemo, model, "DESCRIPTION", Access::Editable);

    auto* locationEdit = new QLineEdit(this);
    locationEdit->setObjectName("LocationEdit");
    catalog::ui::bindText(locationEdit, model, "DBPATH", Access::Editable);
    auto* locationBtn = makeButton("LocationBtn", "...", this);
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(locationEdit, 1);
    locationRow->addWidget(locationBtn);

    auto* backupEdit = new QLineEdit(this);
    backupEdit->setObjectName("BackupPathEdit");
    catalog::ui::bindText(backupEdit, model, "SAVEPATH", Access::Editable);
    auto* backupBtn = makeButton("BackupPathBtn", "...", this);
    auto* backupRow = new QHBoxLayout;
    backupRow->addWidget(backupEdit, 1);
    backupRow->addWidget(backupBtn);

    auto* serverEdit = new QLineEdit(this);
    serverEdit->setObjectName("ServerEdit");
    catalog::ui::bindText(serverEdit, model, "SERVER", Access::Editable);

    auto* protocolBox = new QGroupBox("Protocol", this);
    protocolBox->setObjectName("ProtocolGroup");
    auto* protocols = protocolButtons(protocolBox, true);
    // IBPROTOCOL is turned into a button id through protocolFromInt, with a null value showing
    // button 0; a chosen button id is stored back as a plain integer.
    catalog::ui::bindRadio(
        protocols, model, "IBPROTOCOL",
        [](const db::Value& v) { return v.isNull() ? 0 : static_cast<int>(db::protocolFromInt(static_cast<int>(v.asInt()))); },
        [](int id) { return db::Value(id); });

    auto* versionCheck = new QCheckBox("IB Server is Version 5.6 or higher", this);
    versionCheck->setObjectName("IBVersionCheck");
    // The binding is owned by the check box through its QObject parent, so no pointer to it needs
    // to be kept.
    new VersionCheckBinding(versionCheck, model);

    auto* form = new QFormLayout;
    form->addRow("Name", nameEdit);
    form->addRow("Inital Version", versionEdit);
    form->addRow("Inital Revision", revisionEdit);
    form->addRow("Desc.", descMemo);
    form->addRow("Location", locationRow);
    form->addRow("Backup Path", backupRow);
    form->addRow("Server", serverEdit);
    form->addRow(protocolBox);
    form->addRow(versionCheck);

    auto* userBtn = makeButton("UserBtn", "User", this);
    auto* newDbBtn = makeButton("NewDatabaseBtn", "New Database", this);
    auto* ok = makeButton("OkBtn", "OK", this);
    auto* abort = makeButton("AbortBtn", "Cancel", this);
    auto* help = makeButton("HelpBtn", "Help", this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({userBtn, newDbBtn}, {ok, abort, help}));
    resize(560, 480);

    connect(locationBtn, &QPushButton::clicked, this, [this, locationEdit] {
        const QString file = QFileDialog::getOpenFileName(this, "Location", locationEdit->text(),
                                                          kDatabaseFileFilter);
        // A cancelled dialog yields an empty string and changes nothing.
        if (!file.isEmpty()) LocationChosen(file);
    });
    connect(backupBtn, &QPushButton::clicked, this, [this, backupEdit] {
        const QString file = QFileDialog::getSaveFileName(this, "Backup Path", backupEdit->text(),
                                                          kBackupFileFilter);
        // A save dialog is used, so a file name that does not exist yet can be chosen; a cancelled
        // dialog changes nothing.
        if (!file.isEmpty()) BackupFileChosen(file);
    });
    connect(userBtn, &QPushButton::clicked, this, [this] { UserBtnClick(); });
    connect(newDbBtn, &QPushButton::clicked, this, [this] { NewDatabaseBtnClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        showMessage(this, "Location is the database this model administers; backups of its versions go to the Backup Path.");
    });
}

void TModellPropFrm::offerBackupDirectory() {
    const std::string dir = app::IbMasterDM->tibModell.text("SAVEPATH");
    // There is nothing to offer when no backup path is set or the directory already exists, and
    // nothing is created unless the user answers yes.
    if (dir.empty() || app::DirectoryExists(dir)) return;
    if (!askYesNo(this, app::kCreateBackupDirQuestion)) return;
    try {
        app::CreateDirectories(dir);
    } catch (const std::exception& e) {
        // A failure to create the directory is reported, but SAVEPATH keeps the value already set.
        showError(this, e);
    }
}

void TModellPropFrm::LocationChosen(const QString& file) {
    db::DataSet& model = app::IbMasterDM->tibModell;
    const std::string path = file.toStdString();
    model.setValue("DBPATH", path);
    // The default backup directory is derived from the new database path only when SAVEPATH is
    // empty, so a backup path that was already set is never overwritten by a new location.
    if (model.text("SAVEPATH").empty()) {
        model.setValue("SAVEPATH", app::DefaultBackupDirectory(path));
        offerBackupDirectory();
    }
}

void TModellPropFrm::BackupFileChosen(const QString& file) {
    // The chosen file name is passed through DirectoryWithSeparator before it is stored in
    // SAVEPATH, and the same offer to create the directory follows.
    app::IbMasterDM->tibModell.setValue("SAVEPATH", app::DirectoryWithSeparator(file.toStdString()));
    offerBackupDirectory();
}

void TModellPropFrm::NewDatabaseBtnClick() {
    try {
        // Any exception while creating the model database is shown, and the dialog stays open with
        // the row as it was.
        app::CreateModelDatabase(*app::IbMasterDM);
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void TModellPropFrm::OkBtnClick() {
    // The dialog closes only when the database can be reached; otherwise it stays open, silently.
    if (app::TestModelConnection(*app::IbMasterDM)) accept();
}

void TModellPropFrm::UserBtnClick() {
    // The user administration dialog runs modally over this one and returns here when closed.
    TFrmUserAdmin dialog(this);
    dialog.exec();
}

}  // namespace app::ui
