#pragma once
// The restore dialog: the backup file and the database to create from it, the restore options; OK
// runs the backup tool and waits for its end in the wait window.
#include <QDialog>

#include <string>

#include "backup/command_lines.h"
#include "backup/run_tool.h"

class QCheckBox;
class QLineEdit;

namespace backup::ui {

class TIBRestoreForm : public QDialog {
    Q_OBJECT
public:
    TIBRestoreForm(const ToolSetup& setup, QWidget* parent = nullptr);

    RestoreOptions Options() const;
    // The tool's command line for the current names and options (after the program's name).
    std::string CommandLineText() const;

    // "OK": checks the names, starts the tool, shows the wait window until the user closes it after
    // the end, then closes with OK.
    void OKBtnClick();

    // Cancelled until OK started the tool; then Succeeded or Failed.
    ToolOutcome outcome() const { return outcome_; }

    QLineEdit* BackupFile;
    QLineEdit* DataFile;
    QCheckBox* ReplaceCheck;
    QCheckBox* CommitEachTableCheck;
    QCheckBox* WithoutShadowsCheck;
    QCheckBox* DeactivateIndexesCheck;
    QCheckBox* NoValidityCheck;
    QCheckBox* VerboseCheck;

private:
    ToolSetup setup_;
    ToolOutcome outcome_ = ToolOutcome::Cancelled;
};

// InterbaseRestore's work: the restore dialog with the two names (an empty name leaves its field
// empty). Returns how it ended.
ToolOutcome InterbaseRestore_1(QWidget* parent, const std::string& database, const std::string& backupFile,
                               const ToolSetup& setup);

}  // namespace backup::ui
