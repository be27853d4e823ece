/*
 * Keeps one backup and one restore handler in function-local statics. It calls them only while the
 * master data module exists and reports backup available. The database-level entries first drop
 * the script connection. When the default database is open, they then run the tool inside
 * Reconnect, so the database is given up meanwhile.
 */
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
bool available() { return IbMasterDM && IbMasterDM->BackupAvailable; }

// Runs the tool with the open database (and the script connection) given up meanwhile.
ToolOutcome withDatabaseReleased(TIbMasterDM& master, const std::function<ToolOutcome()>& run) {
    if (!master.BackupAvailable) return ToolOutcome::NotAvailable;
    master.ScriptConnection.disconnect();
    if (!master.DefaultDatabase.isConnected()) return run();
    // The outcome stays NotAvailable if Reconnect never runs the tool.
    ToolOutcome outcome = ToolOutcome::NotAvailable;
    master.Reconnect([&] { outcome = run(); });
    return outcome;
}
}  // namespace

void SetBackupHandlers(BackupHandler backup, RestoreHandler restore) {
    // A handler that is empty makes its entry return NotAvailable.
    backupHandler() = std::move(backup);
    restoreHandler() = std::move(restore);
}

ToolOutcome StartBackup(const std::string& dbFile, const std::string& backupFile, bool wait) {
    if (!available() || !backupHandler()) return ToolOutcome::NotAvailable;
    return backupHandler()(dbFile, backupFile, wait);
}

ToolOutcome InterbaseRestore(const std::string& dbFile, const std::string& backupFile) {
    if (!available() || !restoreHandler()) return ToolOutcome::NotAvailable;
    return restoreHandler()(dbFile, backupFile);
}

ToolOutcome DatabaseBackup(TIbMasterDM& master) {
    return withDatabaseReleased(master, [] { return StartBackup({}, {}, true); });
}

ToolOutcome DatabaseRestore(TIbMasterDM& master) {
    return withDatabaseReleased(master, [] { return InterbaseRestore({}, {}); });
}

}  // namespace app
