#pragma once
// The entries to backup and restore. They do nothing while the backup tools are not available;
// the windows that run the backup tool register themselves as handlers.
#include <functional>
#include <string>

namespace app {

using BackupHandler = std::function<void(const std::string& dbFile, const std::string& backupFile, bool wait)>;
using RestoreHandler = std::function<void(const std::string& dbFile, const std::string& backupFile)>;

void SetBackupHandlers(BackupHandler backup, RestoreHandler restore);

// Opens the backup window with the two names (an empty name leaves its field empty); with wait, the
// window can close only after the backup ended.
void StartBackup(const std::string& dbFile, const std::string& backupFile, bool wait);
void InterbaseRestore(const std::string& dbFile, const std::string& backupFile);

}  // namespace app
