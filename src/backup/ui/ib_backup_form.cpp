/*
 * TIBBackupForm collects a database path, a backup file path and six option switches for the
 * backup tool. On OK it checks both paths, builds the tool's arguments from them and hands them to
 * a TWaitRestoreFormular, which runs the tool. WaitForEnd decides whether that window is modal,
 * giving Succeeded or Failed, or left open on its own, giving Started or Failed. StartBackup_1
 * pre-fills the dialog, runs it modally and returns the outcome recorded by OKBtnClick.
 */
#include "backup/ui/ib_backup_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/ui/file_name_row.h"
#include "backup/ui/tool_dialog_parts.h"
#include "backup/ui/wait_restore_formular.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"

namespace backup::ui {

using catalog::ui::showMessage;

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
    // Each check's tooltip names the tool switch it stands for; Options turns the checks into the
    // flags that BackupArguments and BackupCommandLine read.
    TransportableCheck = optionCheck("TransportableCheck", "Transportable Format",
                                "Write the backup in a format any platform can restore (-T); else -NT", group);
    MetadataOnlyCheck = optionCheck("MetadataOnlyCheck", "Backup Metadata only", "Back up the definitions without data (-M)", group);
    NoGarbageCollectionCheck = optionCheck("NoGarbageCollectionCheck", "Disable Garbage Collection",
                                      "Do not collect old record versions while reading (-G)", group);
    IgnoreLimboCheck = optionCheck("IgnoreLimboCheck", "Ignore Transactions in Limbo",
                              "Leave out the changes of transactions in limbo (-L)", group);
    IgnoreChecksumCheck = optionCheck("IgnoreChecksumCheck", "Ignore Checksum", "Go on past checksum errors (-IG)", group);
    VerboseCheck = optionCheck("VerboseCheck", "Verbose Output", "The tool reports every step it takes (-V)", group);
    // The OK action is routed to OKBtnClick.
    layOutToolDialog(this, form, group, "Start the backup", "Close without a backup",
                     "Backs up the database into the backup file with the backup tool (gbak). The tool logs in as "
                     "the user of this session; its messages and how it ended appear in the window that opens when "
                     "it starts.",
                     [this] { OKBtnClick(); });
}

// This is a snapshot of the check states at the moment of the call, so the text shown and the run
// both reflect the current choices.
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

// CommandLineText uses the same paths and options as the run itself, so it shows the command for
// what is currently entered.
std::string TIBBackupForm::CommandLineText() const {
    return BackupCommandLine(DatabaseLocation->text().toStdString(), BackupLocation->text().toStdString(), Options());
}

void TIBBackupForm::OKBtnClick() {
    // Returning before accept() keeps the dialog open after the message, so the user can fill in
    // the missing path.
    if (DatabaseLocation->text().isEmpty() || BackupLocation->text().isEmpty()) {
        showMessage(this, kNeedFiles);
        return;
    }
    // Both branches share this set-up. With this as the context, the ended connection drops if the
    // form is destroyed first.
    auto prepare = [this](TWaitRestoreFormular& wait) {
        prepareToolRun(wait, setup_,
                       BackupArguments(DatabaseLocation->text().toStdString(), BackupLocation->text().toStdString(), Options()));
        connect(&wait, &TWaitRestoreFormular::ended, this, &TIBBackupForm::ProcessFinished);
    };
    if (WaitForEnd) {
        // The window lives on the stack, and exec() blocks until the user closes it. The outcome
        // comes from succeeded(), not from WaitFormStart's result.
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
        // The pointer is cleared when the window goes, so the form never holds a deleted window.
        connect(wait, &QObject::destroyed, this, [this] { waitWindow_ = nullptr; });
        wait->show();
        // Here only the start can be judged: true gives Started, and false gives Failed.
        outcome_ = wait->WaitFormStart() ? ToolOutcome::Started : ToolOutcome::Failed;
    }
    // The dialog closes after any attempt, including a failed start.
    accept();
}

// The bool is ignored. Clearing WaitForEnd only affects a later OKBtnClick, because the branch for
// the current one has already been chosen.
void TIBBackupForm::ProcessFinished(bool) { WaitForEnd = false; }

ToolOutcome StartBackup_1(QWidget* parent, const std::string& database, const std::string& backupFile, bool wait,
                          const ToolSetup& setup) {
    TIBBackupForm dialog(setup, parent);
    // Only non-empty values replace the edits' text, so an empty argument leaves the field blank
    // for the user.
    if (!database.empty()) dialog.DatabaseLocation->setText(QString::fromStdString(database));
    if (!backupFile.empty()) dialog.BackupLocation->setText(QString::fromStdString(backupFile));
    dialog.WaitForEnd = wait;
    // This blocks until OKBtnClick accepts the dialog or the user closes it.
    dialog.exec();
    return dialog.outcome();
}

}  // namespace backup::ui
