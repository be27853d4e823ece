#include "backup/ui/ib_backup_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/ui/file_name_row.h"
#include "backup/ui/wait_restore_formular.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"

namespace backup::ui {

using catalog::ui::makeButton;
using catalog::ui::showMessage;

namespace {

QCheckBox* option(const char* name, const char* text, const char* tip, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    return box;
}

}  // namespace

TIBBackupForm::TIBBackupForm(const ToolSetup& setup, QWidget* parent) : QDialog(parent), setup_(setup) {
    setObjectName("IBBackupForm");
    setWindowTitle("Interbase Backup");

    DatabaseLocation = new QLineEdit(this);
    DatabaseLocation->setObjectName("DatabaseLocation");
    BackupLocation = new QLineEdit(this);
    BackupLocation->setObjectName("BackupLocation");
    auto* form = new QFormLayout;
    form->addRow("Database location",
                 fileNameRow(DatabaseLocation, "Database location", "DatabaseLocationBtn",
                             "Choose the database to back up", {FileDialogKind::Open, kBackupDatabaseFilter, "gdb"}, this));
    form->addRow("Backup location",
                 fileNameRow(BackupLocation, "Backup location", "BackupLocationBtn", "Choose the backup file to write",
                             {FileDialogKind::Save, kBackupFileFilter, "gbk"}, this));

    auto* group = new QGroupBox("Backup Options", this);
    group->setObjectName("BackupOptions");
    TransportableCheck = option("TransportableCheck", "Transportable Format",
                                "Write the backup in a format any platform can restore (-T); else -NT", group);
    MetadataOnlyCheck = option("MetadataOnlyCheck", "Backup Metadata only", "Back up the definitions without data (-M)", group);
    NoGarbageCollectionCheck = option("NoGarbageCollectionCheck", "Disable Garbage Collection",
                                      "Do not collect old record versions while reading (-G)", group);
    IgnoreLimboCheck = option("IgnoreLimboCheck", "Ignore Transactions in Limbo",
                              "Leave out the changes of transactions in limbo (-L)", group);
    IgnoreChecksumCheck = option("IgnoreChecksumCheck", "Ignore Checksum", "Go on past checksum errors (-IG)", group);
    VerboseCheck = option("VerboseCheck", "Verbose Output", "The tool reports every step it takes (-V)", group);
    auto* groupLayout = new QVBoxLayout(group);
    for (QCheckBox* b : {TransportableCheck, MetadataOnlyCheck, NoGarbageCollectionCheck, IgnoreLimboCheck,
                         IgnoreChecksumCheck, VerboseCheck})
        groupLayout->addWidget(b);

    auto* ok = makeButton("OKBtn", "OK", this);
    ok->setToolTip("Start the backup");
    ok->setDefault(true);
    auto* cancel = makeButton("CancelBtn", "Cancel", this);
    cancel->setToolTip("Close without a backup");
    auto* help = makeButton("HelpBtn", "Help", this);
    help->setToolTip("What this dialog does");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addLayout(catalog::ui::buttonRow({}, {ok, cancel, help}));
    resize(640, sizeHint().height());

    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        showMessage(this,
                    "Backs up the database into the backup file with the backup tool (gbak). The tool logs in "
                    "as the user of this session; its messages and how it ended appear in the window that "
                    "opens when it starts.");
    });
}

BackupOptions TIBBackupForm::Options() const {
    BackupOptions o;
    o.transportable = TransportableCheck->isChecked();
    o.metadataOnly = MetadataOnlyCheck->isChecked();
    o.noGarbageCollection = NoGarbageCollectionCheck->isChecked();
    o.ignoreLimbo = IgnoreLimboCheck->isChecked();
    o.ignoreChecksum = IgnoreChecksumCheck->isChecked();
    o.verbose = VerboseCheck->isChecked();
    return o;
}

std::string TIBBackupForm::CommandLineText() const {
    return BackupCommandLine(DatabaseLocation->text().toStdString(), BackupLocation->text().toStdString(), Options());
}

void TIBBackupForm::OKBtnClick() {
    if (DatabaseLocation->text().isEmpty() || BackupLocation->text().isEmpty()) {
        showMessage(this, kNeedFiles);
        return;
    }
    auto prepare = [this](TWaitRestoreFormular& wait) {
        wait.Process.SetAppName(setup_.program);
        wait.Process.SetArguments(
            BackupArguments(DatabaseLocation->text().toStdString(), BackupLocation->text().toStdString(), Options()));
        wait.Process.SetEnvironment(CredentialEnvironment(setup_.credentials));
        connect(&wait, &TWaitRestoreFormular::ended, this, &TIBBackupForm::ProcessFinished);
    };
    if (WaitForEnd) {
        TWaitRestoreFormular wait("Backup", this);
        prepare(wait);
        wait.WaitFormStart();
        wait.exec();
        outcome_ = wait.succeeded() ? ToolOutcome::Succeeded : ToolOutcome::Failed;
    } else {
        // Not waited for, the wait window outlives this dialog: it belongs to the dialog's parent
        // and goes when the user closes it.
        auto* wait = new TWaitRestoreFormular("Backup", parentWidget());
        wait->setAttribute(Qt::WA_DeleteOnClose);
        prepare(*wait);
        waitWindow_ = wait;
        connect(wait, &QObject::destroyed, this, [this] { waitWindow_ = nullptr; });
        wait->show();
        outcome_ = wait->WaitFormStart() ? ToolOutcome::Started : ToolOutcome::Failed;
    }
    accept();
}

void TIBBackupForm::ProcessFinished(bool) { WaitForEnd = false; }

ToolOutcome StartBackup_1(QWidget* parent, const std::string& database, const std::string& backupFile, bool wait,
                          const ToolSetup& setup) {
    TIBBackupForm dialog(setup, parent);
    if (!database.empty()) dialog.DatabaseLocation->setText(QString::fromStdString(database));
    if (!backupFile.empty()) dialog.BackupLocation->setText(QString::fromStdString(backupFile));
    dialog.WaitForEnd = wait;
    dialog.exec();
    return dialog.outcome();
}

}  // namespace backup::ui
