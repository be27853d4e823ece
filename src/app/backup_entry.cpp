#include "app/backup_entry.h"

#include "app/data_modules.h"
#include "app/ib_master_dm.h"

namespace app {

namespace {
BackupHandler& backupHandler() {
    static BackupHandler h;
    return h;
}
RestoreHandler& restoreHandler() {
    static RestoreHandler h;
    return h;
}
bool available() { return IbMasterDM && IbMasterDM->BackupToolsAvailable; }
}  // namespace

void SetBackupHandlers(BackupHandler backup, RestoreHandler restore) {
    backupHandler() = std::move(backup);
    restoreHandler() = std::move(restore);
}

void StartBackup(const std::string& dbFile, const std::string& backupFile, bool wait) {
    if (available() && backupHandler()) backupHandler()(dbFile, backupFile, wait);
}

void InterbaseRestore(const std::string& dbFile, const std::string& backupFile) {
    if (available() && restoreHandler()) restoreHandler()(dbFile, backupFile);
}

}  // namespace app
