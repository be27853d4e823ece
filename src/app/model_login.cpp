/*
 * Carries out the login dialog's buttons on the central data module. Connect logs in to the
 * repository and opens its data sets, and IdentifyUser picks the user row. Open, New, New Version
 * and New Revision each drop the model's database, change repository rows and end in
 * ConnectOpenDatabase, which connects DefaultDatabase from the current model and user rows and
 * opens the catalog. stage_ records how far this went: Started, then RepositoryConnected after
 * Connect, then ModelOpen after ConnectOpenDatabase. Free helpers build backup file names,
 * directories and messages, and test or create a model's database.
 */
#include "app/model_login.h"

#include <filesystem>

#include "app/backup_entry.h"
#include "app/ib_master_dm.h"
#include "app/repository_schema.h"
#include "db/error.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Either separator counts, so "C:\db\m.gdb" and "/db/m.gdb" both split at their last one; npos
// when the path has neither.
size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// Only a path with a "\" and no "/" gives '\'; a mixed path or one with no separator gives '/'.
char separatorOf(const std::string& path) {
    // Stored Windows paths keep their backslashes.
    return path.find('/') == std::string::npos && path.find('\\') != std::string::npos ? '\\' : '/';
}

}  // namespace

namespace {

std::string stateText(int version, int revision) {
    return "version " + std::to_string(version) + ", revision " + std::to_string(revision);
}

std::string quoted(const std::string& file) { return "\"" + file + "\""; }

}  // namespace

// The checks run in order: the backup unavailable, the backup cancelled, any other failed backup.
// restoreOutcome is read only after a backup succeeded, which is why Open passes NotAvailable for
// it when the backup failed.
std::string RestoreNotDoneText(const RestoreStep& step, ToolOutcome backupOutcome, ToolOutcome restoreOutcome) {
    const std::string stays = "The model stays at " + stateText(step.currentVersion, step.currentRevision) + ".";
    const std::string chosen = stateText(step.version, step.revision);
    if (backupOutcome == ToolOutcome::NotAvailable)
        return std::string(kBackupNotAvailable) + "\nNothing was restored. " + stays;
    if (backupOutcome == ToolOutcome::Cancelled)
        return "The current state was not backed up, so " + chosen + " was not restored. " + stays;
    if (backupOutcome != ToolOutcome::Succeeded)
        return "The backup of the current state to " + quoted(step.currentBackup) + " failed, so " + chosen +
               " was not restored. " + stays;
    if (restoreOutcome == ToolOutcome::Cancelled) return "The restore of " + chosen + " was cancelled. " + stays;
    // Every restore outcome but Cancelled lands here, so this is called only after the restore did
    // not succeed; it names the file that keeps the state from before.
    return "The restore of " + chosen + " from " + quoted(step.chosenBackup) + " failed. " + stays +
           "\nThe state before is saved in " + quoted(step.currentBackup) + ".";
}

std::string BackupNotMadeText(const std::string& backupFile, ToolOutcome outcome) {
    // Succeeded, Cancelled and any other outcome give an empty text, which backUpModelDatabase
    // reads as nothing to tell.
    switch (outcome) {
        case ToolOutcome::NotAvailable:
            return std::string(kBackupNotAvailable) + "\nNo backup of the model's database was made.";
        case ToolOutcome::Failed:
            return "The backup of the model's database to " + quoted(backupFile) + " failed.";
        default:
            return {};
    }
}

std::string CreateRepositoryQuestion(const std::string& path) {
    return "The model repository \"" + path + "\" does not exist. Create it?";
}

// savePath "D:\Save\", dbPath "C:\db\model.gdb", version 2 and revision 3 give
// "D:\Save\model_2_3.gbk". savePath is joined as given, so it needs its trailing separator; only
// the last dot is cut, so "a.b.gdb" keeps "a.b".
std::string BackupFileName(const std::string& savePath, const std::string& dbPath, int version, int revision) {
    const size_t sep = lastSeparator(dbPath);
    std::string name = sep == std::string::npos ? dbPath : dbPath.substr(sep + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return savePath + name + "_" + std::to_string(version) + "_" + std::to_string(revision) + ".gbk";
}

// "C:\db\m.gdb" gives "C:\db\"; a bare file name gives an empty string.
std::string DirectoryWithSeparator(const std::string& file) {
    const size_t sep = lastSeparator(file);
    if (sep == std::string::npos) return {};
    return file.substr(0, sep + 1);
}

// "C:\db\m.gdb" gives "C:\db\Backup\"; a bare "m.gdb" gives "./Backup/".
std::string DefaultBackupDirectory(const std::string& dbPath) {
    const char s = separatorOf(dbPath);
    std::string dir = DirectoryWithSeparator(dbPath);
    if (dir.empty()) dir = std::string(".") + s;
    return dir + "Backup" + s;
}

// The error_code overload does not throw; any error reads as not a directory.
bool DirectoryExists(const std::string& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec);
}

// A directory that exists already is no error; only a failure reported in ec throws.
void CreateDirectories(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw db::Error("Cannot create the directory \"" + dir + "\": " + ec.message());
}

ModelLogin::ModelLogin(TIbMasterDM& master, LoginDialogs& dialogs) : m_(master), dialogs_(dialogs) {}

void ModelLogin::Begin() {
    m_.DefaultDatabase.disconnect();
    m_.ScriptConnection.disconnect();
    m_.IBModellConnection.disconnect();
    stage_ = LoginStage::Started;
}

// The role is cleared and the stage reset first, so a declined or failed connect leaves no role of
// an earlier login. The password is kept in Login because ConnectOpenDatabase uses it for the
// model's database.
bool ModelLogin::Connect(const std::string& user, const std::string& password, const std::string& role) {
    m_.Login.role.clear();
    m_.IBModellConnection.disconnect();
    stage_ = LoginStage::Started;
    db::Connection& repo = m_.IBModellConnection;
    repo.userName = user;
    repo.password = password;
    repo.sqlRole = role;
    m_.Login.password = password;

    // Only a local repository is checked for existence; a missing remote one fails in connect with
    // db::Error.
    if (repo.protocol == db::Protocol::Local && RepositoryMissing(repo.databaseName)) {
        if (!dialogs_.Confirm(CreateRepositoryQuestion(repo.databaseName))) return false;
        CreateRepository(repo, repo.databaseName);
        repo.disconnect();  // connect again below, so that the connection's events run
    }
    repo.connect();
    // A repository that fails RequireRepository is disconnected before the error goes on, so the
    // stage stays Started.
    try {
        RequireRepository(repo);
    } catch (...) {
        repo.disconnect();
        throw;
    }

    // tibModell lists the models of the "user" parameter, so it is set before open;
    // EditModelProperties reads it back later.
    m_.tibModell.setParameter("user", repo.userName);
    m_.tibModell.open();
    m_.ModellVersion.open();
    m_.ModellUser.open();
    m_.ModellChangen.open();
    // The role comes from whichever user row is current once the data set is open.
    m_.Login.role = m_.ModellUser.text("ROLESTRING");
    stage_ = LoginStage::RepositoryConnected;
    return true;
}

bool ModelLogin::IdentifyUser(const std::string& userText) {
    // The isOpen check makes a call before Connect report an unknown user instead of failing.
    // ADMINR that is null counts as level 0.
    if (!m_.ModellUser.isOpen() || !m_.ModellUser.locate({"USRNAME"}, {userText})) {
        dialogs_.ShowMessage(kUserUnknown);
        return false;
    }
    m_.Login.userName = m_.ModellUser.text("USRNAME");
    m_.Login.accessLevel = static_cast<int>(m_.ModellUser.value("ADMINR").asIntOr(0));
    m_.ModellChangen.open();
    return true;
}

// stage_ falls back only from ModelOpen, so a stage of Started stays Started.
void ModelLogin::dropOpenDatabase() {
    if (m_.DefaultDatabase.isConnected()) m_.DefaultDatabase.disconnect();
    if (stage_ == LoginStage::ModelOpen) stage_ = LoginStage::RepositoryConnected;
}

// Everything comes from the current model and user rows. ADMINR below 5 sets readOnlyLoginPrompt:
// read only (4) gets it, normal (7) and administrator (10) do not.
void ModelLogin::ConnectOpenDatabase() {
    db::Connection& target = m_.DefaultDatabase;
    target.disconnect();
    target.userName = m_.Login.userName;
    target.password = m_.Login.password;
    m_.Login.role = m_.ModellUser.text("ROLESTRING");
    target.sqlRole = m_.Login.role;
    target.readOnlyLoginPrompt = static_cast<int>(m_.ModellUser.value("ADMINR").asIntOr(0)) < 5;
    target.databaseName = m_.tibModell.text("DBPATH");
    // The model's own road to its database, as the properties dialog tests it.
    target.protocol = db::protocolFromInt(static_cast<int>(m_.tibModell.value("IBPROTOCOL").asIntOr(0)));
    const std::string server = m_.tibModell.text("SERVER");
    // SERVER is taken even when empty, unlike TestModelConnection and CreateModelDatabase, which
    // keep the former server then.
    target.server = server;
    // A new database has a new script connection too.
    m_.ScriptConnection.disconnect();
    target.connect();
    m_.OpenAllIntrb();
    m_.OpenPage(idRelations);
    stage_ = LoginStage::ModelOpen;
}

// Model row at 2.3 and selected row 2.1: two questions, a backup to ..._2_3.gbk, a restore from
// ..._2_1.gbk, then the model row is set to 2.1. A selected row equal to the model row connects at
// once.
bool ModelLogin::Open(const std::string& userText) {
    dropOpenDatabase();
    if (!IdentifyUser(userText)) return false;
    const int version = static_cast<int>(m_.ModellVersion.value("VERSION").asIntOr(0));
    const int revision = static_cast<int>(m_.ModellVersion.value("REVISION").asIntOr(0));
    const int currentVersion = static_cast<int>(m_.tibModell.value("VERSION").asIntOr(0));
    const int currentRevision = static_cast<int>(m_.tibModell.value("REVISION").asIntOr(0));
    if (version == currentVersion && revision == currentRevision) {
        ConnectOpenDatabase();
        return true;
    }
    if (!dialogs_.Confirm(kRestoreQuestion1)) return false;
    const std::string dbPath = m_.tibModell.text("DBPATH");
    const std::string savePath = m_.tibModell.text("SAVEPATH");
    const RestoreStep step{BackupFileName(savePath, dbPath, currentVersion, currentRevision),
                           BackupFileName(savePath, dbPath, version, revision),
                           currentVersion, currentRevision, version, revision};
    // The tool opens the database file itself.
    m_.ScriptConnection.disconnect();
    const ToolOutcome saved = StartBackup(dbPath, step.currentBackup, true);
    // Nothing has changed yet on this path; the model row keeps its version and revision.
    if (saved != ToolOutcome::Succeeded) {
        dialogs_.ShowMessage(RestoreNotDoneText(step, saved, ToolOutcome::NotAvailable));
        return false;
    }
    // Asked after the backup, so a No leaves the backup file of the current state but restores
    // nothing.
    if (!dialogs_.Confirm(kRestoreQuestion2)) return false;
    const ToolOutcome restored = InterbaseRestore(dbPath, step.chosenBackup);
    if (restored != ToolOutcome::Succeeded) {
        dialogs_.ShowMessage(RestoreNotDoneText(step, saved, restored));
        return false;
    }
    // Reached only after both tools succeeded.
    m_.tibModell.edit();
    m_.tibModell.setValue("VERSION", version);
    m_.tibModell.setValue("REVISION", revision);
    m_.tibModell.post();
    // The model row moved to the restored state; the version list stays on the chosen row.
    m_.ModellVersion.locate({"VERSION", "REVISION"}, {version, revision});
    ConnectOpenDatabase();
    return true;
}

// The file is named after the state passed in; a missing backup is told but never stops the
// caller.
void ModelLogin::backUpModelDatabase(int version, int revision) {
    const std::string dbPath = m_.tibModell.text("DBPATH");
    const std::string file = BackupFileName(m_.tibModell.text("SAVEPATH"), dbPath, version, revision);
    m_.ScriptConnection.disconnect();
    const std::string text = BackupNotMadeText(file, StartBackup(dbPath, file, true));
    if (!text.empty()) dialogs_.ShowMessage(text);
}

void ModelLogin::insertVersion(int version, int revision) {
    m_.ModellVersion.insert();
    m_.ModellVersion.setValue("VERSION", version);
    m_.ModellVersion.setValue("REVISION", revision);
    m_.ModellVersion.post();
}

// The model row is posted first so that its MODELLID exists for the user row. An empty role leaves
// ROLESTRING unset.
void InsertModelRows(TIbMasterDM& m, const std::string& name, const std::string& dbPath, const std::string& user,
                     int accessLevel, const std::string& role) {
    m.tibModell.insert();
    m.tibModell.setValue("MODELLNAME", name);
    m.tibModell.setValue("DBPATH", dbPath);
    m.tibModell.post();
    m.ModellUser.insert();
    m.ModellUser.setValue("MODELLID", m.tibModell.value("MODELLID"));
    m.ModellUser.setValue("USRNAME", user);
    m.ModellUser.setValue("ADMINR", accessLevel);
    if (!role.empty()) m.ModellUser.setValue("ROLESTRING", role);
    m.ModellUser.post();
    m.ModellVersion.insert();
    m.ModellVersion.setValue("VERSION", 0);
    m.ModellVersion.setValue("REVISION", 0);
    m.ModellVersion.post();
}

bool ModelLogin::New(const std::string& userText) {
    dropOpenDatabase();
    // The creator of a new model gets alAdmin (10).
    InsertModelRows(m_, kNewModellName, kUnknownDbPath, userText, alAdmin);

    m_.Login.userName = m_.ModellUser.text("USRNAME");
    m_.Login.accessLevel = static_cast<int>(m_.ModellUser.value("ADMINR").asIntOr(0));
    // The model row stays in edit mode while the properties dialog runs, so that it edits the new
    // row.
    m_.tibModell.edit();
    dialogs_.ShowMessage(kCompleteUserData);
    if (!dialogs_.EditModelProperties(false)) {
        m_.tibModell.cancel();
        m_.tibModell.remove();  // its user and version rows go with it
        return false;
    }
    m_.tibModell.post();
    // The backup takes the version and revision the properties dialog left in the model row.
    backUpModelDatabase(static_cast<int>(m_.tibModell.value("VERSION").asIntOr(0)), static_cast<int>(m_.tibModell.value("REVISION").asIntOr(0)));
    ConnectOpenDatabase();
    return true;
}

bool ModelLogin::NewVersion(const std::string& userText) {
    dropOpenDatabase();
    if (!IdentifyUser(userText)) return false;
    // The version comes from the model row, not the selected version row: a model at 2.3 is backed
    // up as ..._2_3.gbk and gets a new row 3.0. The model row's own VERSION is not changed here.
    const int version = static_cast<int>(m_.tibModell.value("VERSION").asIntOr(0));
    backUpModelDatabase(version, static_cast<int>(m_.tibModell.value("REVISION").asIntOr(0)));
    insertVersion(version + 1, 0);
    ConnectOpenDatabase();
    return true;
}

bool ModelLogin::NewRevision(const std::string& userText) {
    dropOpenDatabase();
    if (!IdentifyUser(userText)) return false;
    // The highest revision of the selected row's own version: a new revision of an older version
    // must not collide with one that exists.
    const int version = static_cast<int>(m_.ModellVersion.value("VERSION").asIntOr(0));
    // Selected version 1 whose highest revision is 4 gives a new row 1.5.
    insertVersion(version, m_.GetRevision(version) + 1);
    ConnectOpenDatabase();
    return true;
}

bool ModelLogin::Delete() {
    dropOpenDatabase();
    // The database is dropped even when there is no model row to delete.
    if (!m_.tibModell.isOpen() || m_.tibModell.isEmpty()) return false;
    m_.tibModell.remove();
    return true;
}

bool ModelLogin::EditModelProperties() {
    if (!m_.tibModell.isOpen() || m_.tibModell.isEmpty()) return false;
    // The level is the logged-in user's own row of the selected model (not whichever user row is
    // current); a user without a row of the model gets none of the administration.
    const db::Value user = m_.tibModell.parameter("user");
    // Uses the "user" parameter set by Connect.
    if (m_.ModellUser.isOpen() && m_.ModellUser.locate({"USRNAME"}, {user})) {
        m_.Login.userName = m_.ModellUser.text("USRNAME");
        m_.Login.accessLevel = static_cast<int>(m_.ModellUser.value("ADMINR").asIntOr(0));
    } else {
        m_.Login.userName = user.asString();
        m_.Login.accessLevel = 0;
    }
    m_.tibModell.edit();
    if (dialogs_.EditModelProperties(true)) {
        m_.tibModell.post();
        return true;
    }
    m_.tibModell.cancel();
    return false;
}

// Unlike ConnectOpenDatabase this sets no role and keeps the former server when SERVER is empty.
// Only db::Error is caught; true needs both connect and disconnect to succeed.
bool TestModelConnection(TIbMasterDM& master) {
    db::Connection& target = master.DefaultDatabase;
    try {
        target.disconnect();
        target.userName = master.Login.userName;
        target.password = master.Login.password;
        target.readOnlyLoginPrompt = static_cast<int>(master.ModellUser.value("ADMINR").asIntOr(0)) < 5;
        target.databaseName = master.tibModell.text("DBPATH");
        const std::string server = master.tibModell.text("SERVER");
        if (!server.empty()) target.server = server;
        target.protocol = db::protocolFromInt(static_cast<int>(master.tibModell.value("IBPROTOCOL").asIntOr(0)));
        target.connect();
        target.disconnect();
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

// No catch: any db::Error of createDatabase reaches the caller.
void CreateModelDatabase(TIbMasterDM& master) {
    db::Connection& target = master.DefaultDatabase;
    target.disconnect();
    target.userName = master.Login.userName;
    target.password = master.Login.password;
    target.protocol = db::protocolFromInt(static_cast<int>(master.tibModell.value("IBPROTOCOL").asIntOr(0)));
    const std::string server = master.tibModell.text("SERVER");
    if (!server.empty()) target.server = server;
    target.createDatabase(master.tibModell.text("DBPATH"));
    target.disconnect();
}

}  // namespace app
