#pragma once
// The backup dialog: the database and the backup file, the backup options; OK runs the backup tool
// and shows it at work in the wait window.
#include <QDialog>

#include <string>

#include "backup/command_lines.h"
#include "backup/run_tool.h"

class QCheckBox;
class QLineEdit;

namespace backup::ui {

class TWaitRestoreFormular;

// The message of both dialogs when a file name is missing.
inline constexpr const char* kNeedFiles = " Need Data File and Backup File to perform restore";

class TIBBackupForm : public QDialog {
    Q_OBJECT
public:
    TIBBackupForm(const ToolSetup& setup, QWidget* parent = nullptr);

    // The caller waits for the backup's end: the wait window is shown modally and the dialog closes
    // after it. Otherwise the dialog closes right after the start and the wait window stays on its
    // own, without blocking, until the user closes it after the end.
    bool WaitForEnd = false;

    BackupOptions Options() const;
    // The tool's command line for the current names and options (after the program's name).
    std::string CommandLineText() const;

    // "OK": checks the names, starts the tool, waits when asked, closes with OK.
    void OKBtnClick();
    // The tool's end: the wait is over.
    void ProcessFinished(bool succeeded);

    // How the dialog ended: Cancelled until OK started the tool; then Started (not waiting),
    // Succeeded or Failed.
    ToolOutcome outcome() const { return outcome_; }
    // The wait window of a backup that is not waited for, while it is open (tests).
    TWaitRestoreFormular* waitWindow() const { return waitWindow_; }

    QLineEdit* DatabaseLocation;
    QLineEdit* BackupLocation;
    QCheckBox* TransportableCheck;
    QCheckBox* MetadataOnlyCheck;
    QCheckBox* NoGarbageCollectionCheck;
    QCheckBox* IgnoreLimboCheck;
    QCheckBox* IgnoreChecksumCheck;
    QCheckBox* VerboseCheck;

private:
    ToolSetup setup_;
    ToolOutcome outcome_ = ToolOutcome::Cancelled;
    TWaitRestoreFormular* waitWindow_ = nullptr;
};

// StartBackup's work: the backup dialog with the two names (an empty name leaves its field empty);
// with wait, returns after the backup ended. Returns how it ended.
ToolOutcome StartBackup_1(QWidget* parent, const std::string& database, const std::string& backupFile, bool wait,
                          const ToolSetup& setup);

}  // namespace backup::ui
