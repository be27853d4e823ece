#pragma once
// The login to the model repository and the opening of a model: what the login dialog's buttons do.
// The dialog shows controls and calls these; whatever must be asked of the user goes through
// LoginDialogs, so that the algorithms run the same under tests.
#include <string>

#include "app/backup_entry.h"
#include "db/value.h"

namespace app {

class TIbMasterDM;

class LoginDialogs {
public:
    virtual ~LoginDialogs() = default;
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const std::string& text) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // The model properties dialog on the current model row (in edit mode); true when it closed with OK.
    // editing: opened for an existing model, so version and revision are read-only.
    virtual bool EditModelProperties(bool editing) = 0;
};

enum class LoginStage { Started, RepositoryConnected, ModelOpen };

// Message and question texts of the login.
inline constexpr const char* kUserUnknown = " User unknown ";
inline constexpr const char* kCompleteUserData = "Dont forget to complete your User-data";
inline constexpr const char* kRestoreQuestion1 =
    "! Warning ! Restoring an other then the current Version may be conflict \r"
    " with undo / upgrade protocol. Better you use the undo \r"
    " capability to grade down. Process restoring ??";
inline constexpr const char* kRestoreQuestion2 =
    "After restoring the Modell will be changed in such a manner \r"
    "that the current version and revision will be equaly to the \r"
    "restored Version. Information will be lost and it is possible \r"
    "that the undo / upgrade functions did not work properly. \r"
    "Realy change current modell ? ";
inline constexpr const char* kNewModellName = "New Modell";
inline constexpr const char* kUnknownDbPath = "<unknown>";

// What the user is told when the restore of another state did not happen, whatever the reason
// (outcome of the backup of the current state, then of the restore; the restore's is ignored
// while the backup did not succeed). The model then stays at its current version and revision.
struct RestoreStep {
    std::string currentBackup;  // the backup file of the current state
    std::string chosenBackup;   // the backup file of the state to bring back
    int currentVersion = 0, currentRevision = 0, version = 0, revision = 0;
};
std::string RestoreNotDoneText(const RestoreStep& step, ToolOutcome backupOutcome, ToolOutcome restoreOutcome);
// What the user is told when the backup that New and New Version make did not happen; empty when
// there is nothing to tell (it ran, or the user cancelled it).
std::string BackupNotMadeText(const std::string& backupFile, ToolOutcome outcome);

// The question asked before a missing local repository is created.
std::string CreateRepositoryQuestion(const std::string& path);

// Backup file of a model state: SAVEPATH, the file name of DBPATH without its extension, "_",
// version, "_", revision, ".gbk". Both "/" and "\" separate directories in DBPATH.
std::string BackupFileName(const std::string& savePath, const std::string& dbPath, int version, int revision);

class ModelLogin {
public:
    ModelLogin(TIbMasterDM& master, LoginDialogs& dialogs);

    LoginStage stage() const { return stage_; }

    // Opening the dialog: every connection is dropped.
    void Begin();
    // "Connect": logs in to the repository and lists the user's models. A missing local repository
    // is created after the user agrees; false when the user declined. Connection errors throw db::Error.
    bool Connect(const std::string& user, const std::string& password, const std::string& role);
    // Finds the typed user among the current model's users (exact comparison); " User unknown " otherwise.
    bool IdentifyUser(const std::string& userText);
    // "Open", "New", "New Version", "New Revision", "Delete", "Edit Model Properties".
    // Each returns true when the model ended up open (Delete and Edit: when they did their work).
    // Open of another version or revision backs up the current state and restores the chosen one
    // through StartBackup and InterbaseRestore; only after both succeeded does the model row take
    // the chosen version and revision. New and New Version back up the model's database before it
    // is connected (the embedded engine lets one process at a time open a database file, so the
    // backup is waited for); a backup that could not be made is told and the step goes on.
    bool Open(const std::string& userText);
    bool New(const std::string& userText);
    bool NewVersion(const std::string& userText);
    bool NewRevision(const std::string& userText);
    bool Delete();
    bool EditModelProperties();

    // The common end of Open, New, New Version and New Revision.
    void ConnectOpenDatabase();

private:
    void dropOpenDatabase();
    void insertVersion(int version, int revision);
    // The backup of the model's database in the given state, waited for; told when not made.
    void backUpModelDatabase(int version, int revision);

    TIbMasterDM& m_;
    LoginDialogs& dialogs_;
    LoginStage stage_ = LoginStage::Started;
};

// Registers a model in the open repository (tibModell open for the user): the model row, its user
// row and its first version row 0.0, as "New" makes them. The model row stays current.
void InsertModelRows(TIbMasterDM& master, const std::string& name, const std::string& dbPath,
                     const std::string& user, int accessLevel, const std::string& role = {});

// --- the model properties dialog's work -----------------------------------------------------------

// The directory of a database path followed by the separator it uses, then "Backup" and the separator.
std::string DefaultBackupDirectory(const std::string& dbPath);
// The directory of a file followed by the separator it uses.
std::string DirectoryWithSeparator(const std::string& file);
bool DirectoryExists(const std::string& dir);
void CreateDirectories(const std::string& dir);  // throws db::Error
inline constexpr const char* kCreateBackupDirQuestion = "Backup directory does not exists. Create ?";

// OK of the properties dialog: connects to the current model row's database with the login
// credentials, its server and protocol, then disconnects. false when anything failed.
bool TestModelConnection(TIbMasterDM& master);
// "New Database": creates the database of the current model row with the login credentials.
void CreateModelDatabase(TIbMasterDM& master);

}  // namespace app
