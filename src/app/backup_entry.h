#pragma once
// The entries to backup and restore. They do nothing while backup is not available
// (TIbMasterDM::BackupAvailable); the windows that run the backup tool register themselves as
// handlers (the window start-up), and headless runs may register their own.
#include <functional>
#include <string>

#include "backup/run_tool.h"

namespace app {

class TIbMasterDM;

using backup::ToolOutcome;
using BackupHandler = std::function<ToolOutcome(const std::string& dbFile, const std::string& backupFile, bool wait)>;
using RestoreHandler = std::function<ToolOutcome(const std::string& dbFile, const std::string& backupFile)>;

void SetBackupHandlers(BackupHandler backup, RestoreHandler restore);

// Opens the backup window with the two names (an empty name leaves its field empty); with wait, it
// returns only after the backup ended. NotAvailable, without doing anything, while backup is not
// available or no handler is registered.
ToolOutcome StartBackup(const std::string& dbFile, const std::string& backupFile, bool wait);
// Opens the restore window with the two names; returns after the restore ended (or was cancelled).
ToolOutcome InterbaseRestore(const std::string& dbFile, const std::string& backupFile);

// What a user is told when backup or restore cannot run at all.
inline constexpr const char* kBackupNotAvailable =
    "Backup and restore are not available: they need the model repository as the local file "
    "Modell.gdb in the working directory and the backup tool gbak (installed, or in that directory).";

// The main window's "Database backup" (StartBackup with two empty names) and "Database restore"
// (InterbaseRestore with two empty names). The embedded engine lets one process at a time open a
// database file, so the open database is given up while the tool runs, and the backup waits for
// its end; afterwards every data set is open again on the row it was on. When backup is not
// available nothing is given up.
ToolOutcome DatabaseBackup(TIbMasterDM& master);
ToolOutcome DatabaseRestore(TIbMasterDM& master);

}  // namespace app
