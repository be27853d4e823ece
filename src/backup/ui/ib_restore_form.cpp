/*
 * Builds the restore dialog and runs a restore from it. The constructor lays out two file rows and
 * six option boxes with the shared tool-dialog helpers. Options reads the boxes into a
 * RestoreOptions, which CommandLineText and OKBtnClick both pass, with the two names, to the
 * command-line builders. OKBtnClick runs the tool in a wait window shown modally and records how
 * it ended before accepting. InterbaseRestore_1 fills in the names, runs the dialog modally and
 * returns that outcome, which stays Cancelled when the dialog closes without a run.
 */
#include "backup/ui/ib_restore_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/ui/file_name_row.h"
#include "backup/ui/tool_dialog_parts.h"
#include "backup/ui/ib_backup_form.h"
#include "backup/ui/wait_restore_formular.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"

namespace backup::ui {

using catalog::ui::showMessage;

TIBRestoreForm::TIBRestoreForm(const ToolSetup& setup, QWidget* parent) : QDialog(parent), setup_(setup) {
    setObjectName("IBRestoreForm");
    setWindowTitle("Interbase Restore");

    BackupFile = new QLineEdit(this);
    BackupFile->setObjectName("BackupFile");
    DataFile = new QLineEdit(this);
    DataFile->setObjectName("DataFile");
    auto* form = new QFormLayout;
    // The backup file is picked with an open dialog and the data file below with a save dialog,
    // because the restore reads the one and creates the other.
    form->addRow("Backup File", fileNameRow(BackupFile, "Backup File", "BackupFileBtn", "Choose the backup file to restore",
                                            {FileDialogKind::Open, kBackupFileFilter, "gbk"}, this));
    form->addRow("Data File", fileNameRow(DataFile, "Data File", "DataFileBtn", "Choose the database file to create",
                                          {FileDialogKind::Save, kRestoreDatabaseFilter, "gdb"}, this));

    auto* group = new QGroupBox("Restore Options", this);
    group->setObjectName("RestoreOptions");
    ReplaceCheck = optionCheck("ReplaceCheck", "Replace Existing Database", "Replace the database file when it exists (-REP)", group);
    // Replace starts checked, so a plain OK replaces an existing data file.
    ReplaceCheck->setChecked(true);
    CommitEachTableCheck = optionCheck("CommitEachTableCheck", "Commit after each Table",
                                  "Commit the data of each table on its own (-O)", group);
    WithoutShadowsCheck = optionCheck("WithoutShadowsCheck", "Restore without Shadows", "Leave out the shadow files (-K)", group);
    DeactivateIndexesCheck = optionCheck("DeactivateIndexesCheck", "Deactivate Indexes",
                                    "Restore the indices inactive (-I)", group);
    NoValidityCheck = optionCheck("NoValidityCheck", "Do not Restore Validity Conditions",
                             "Leave out check constraints and domain conditions (-NO)", group);
    VerboseCheck = optionCheck("VerboseCheck", "Verbose Output", "The tool reports every step it takes (-V)", group);
    layOutToolDialog(this, form, group, "Start the restore", "Close without a restore",
                     "Creates the data file from the backup file with the backup tool (gbak). With \"Replace "
                     "Existing Database\" an existing data file is replaced. The tool logs in as the user of this "
                     "session; its messages and how it ended appear in the window that opens when it starts.",
                     [this] { OKBtnClick(); });
}

RestoreOptions TIBRestoreForm::Options() const {
    RestoreOptions o;
    o.replace = ReplaceCheck->isChecked();
    o.commitEachTable = CommitEachTableCheck->isChecked();
    o.withoutShadows = WithoutShadowsCheck->isChecked();
    o.deactivateIndexes = DeactivateIndexesCheck->isChecked();
    o.noValidity = NoValidityCheck->isChecked();
    o.verbose = VerboseCheck->isChecked();
    return o;
}

std::string TIBRestoreForm::CommandLineText() const {
    return RestoreCommandLine(BackupFile->text().toStdString(), DataFile->text().toStdString(), Options());
}

void TIBRestoreForm::OKBtnClick() {
    // With either name empty, only the message appears: the dialog stays open and outcome_ stays
    // Cancelled.
    if (DataFile->text().isEmpty() || BackupFile->text().isEmpty()) {
        showMessage(this, kNeedFiles);
        return;
    }
    // The wait window lives on this stack frame. Its exec below returns only through its OK
    // button, which is enabled once the tool has ended or failed to start, so the window and its
    // runner last for the whole run.
    TWaitRestoreFormular wait("Restore", this);
    prepareToolRun(wait, setup_, RestoreArguments(BackupFile->text().toStdString(), DataFile->text().toStdString(), Options()));
    // A failed start needs no branch here: WaitFormStart then ends the wait itself, so exec still
    // returns after OK and succeeded() is false.
    wait.WaitFormStart();
    wait.exec();
    outcome_ = wait.succeeded() ? ToolOutcome::Succeeded : ToolOutcome::Failed;
    accept();
}

ToolOutcome InterbaseRestore_1(QWidget* parent, const std::string& database, const std::string& backupFile,
                               const ToolSetup& setup) {
    TIBRestoreForm dialog(setup, parent);
    if (!backupFile.empty()) dialog.BackupFile->setText(QString::fromStdString(backupFile));
    if (!database.empty()) dialog.DataFile->setText(QString::fromStdString(database));
    // exec blocks until Cancel, or until OK has run the tool; outcome() is Cancelled unless
    // OKBtnClick got past the name check.
    dialog.exec();
    return dialog.outcome();
}

}  // namespace backup::ui
