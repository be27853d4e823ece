#pragma once
// The central data module: the three connections, the model repository data sets, the login state
// and the operations that concern the whole run (opening and closing the catalog, saving and
// restoring positions around a reconnect).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/compile.h"
#include "app/script_review.h"
#include "app/page_index.h"
#include "db/connection.h"
#include "db/data_set.h"
#include "db/transaction.h"

namespace app {

// Process-wide login values, empty at start; filled by the login dialog.
struct LoginState {
    std::string userName;  // MODELLUSER.USRNAME of the user who logged in
    std::string password;
    std::string role;      // ROLESTRING of that user's row
    int accessLevel = 0;   // 10 administrator, 7 normal, 4 read only
};

enum AccessLevel { alAdmin = 10, alNormal = 7, alReadOnly = 4 };

class TIbMasterDM {
public:
    TIbMasterDM();
    ~TIbMasterDM();
    TIbMasterDM(const TIbMasterDM&) = delete;
    TIbMasterDM& operator=(const TIbMasterDM&) = delete;

    // --- components ---------------------------------------------------------------------------
    db::Connection ScriptConnection;     // connected only while a script runs
    db::Connection DefaultDatabase;      // every catalog data set reads through it
    db::Connection IBModellConnection;   // the model repository
    db::Transaction ScriptTransaction;
    db::Transaction IbModellTransaction; // read committed, every posted row committed at once

    db::DataSet tibModell;
    db::DataSet ModellVersion;
    db::DataSet ModellUser;
    db::DataSet ModellChangen;
    db::DataSet MaxRevision;
    db::DataSet Submodell;
    db::DataSet ModellEdges;
    db::DataSet ModellVertices;

    // --- state --------------------------------------------------------------------------------
    LoginState Login;
    // Backup and restore can run: the repository is the local file "Modell.gdb" of the working
    // directory and a backup tool is found there (IBModellConnectionAfterConnect decides).
    bool BackupAvailable = false;
    // Whether a backup tool is found for the working directory dir; set by the composition root to
    // the backup subsystem's lookup. Unset: none is.
    std::function<bool(const std::string& dir)> BackupToolFound;
    bool ShowErrors = false;
    std::string SavedWorkingDirectory;
    // The catalog page the user last selected.
    TPageIndex CurrentPage = idRelations;

    // --- operations ---------------------------------------------------------------------------
    void FreezePage(TPageIndex page);
    void UnfreezePage(TPageIndex page);
    void FreezeModell();
    void UnFreezeModell();
    void OpenAllIntrb();
    void CloseAllIntrb();
    void OpenDesignerTables();
    void CloseDesignerTables();
    void OpenModelTables();
    void CloseModelTables();
    void OpenPage(TPageIndex page);
    int GetRevision();
    // The highest revision of the given version of the current model (0 when it has none).
    int GetRevision(int version);

    // The ids of the models named name, in id order (several models may share a name).
    std::vector<long long> ModelIdsNamed(const std::string& name);
    // A user of the model with that id; none when the model has no user (or does not exist).
    std::optional<std::string> AnyModelUser(long long modelId);

    // Appends one record to the current model's change log (its model id, version and revision are
    // the model row's), committed at once. Throws db::Error when the row cannot be posted.
    void NewDBAction(int action, const std::string& object, const std::string& subObject, const std::string& oldSql,
                     const std::string& newSql, const std::string& undoStatement);

    // Undoes logged changes with their undo statements, each in a transaction of its own. Mode 1:
    // from the newest record back to the selected (current) record of ModellChangen, newest first;
    // mode 2: the selected record alone; any other mode only reconnects. A record whose undo ran is
    // deleted; one whose undo failed stays, and the walk goes on with older records (after a later
    // success the walk comes back to it and tries it again). Returns 0, or -1 when an unexpected
    // error ended the walk; the catalog is open again afterwards in every case.
    int UndoAction(int mode);
    // The executed statements of the log, oldest first, shown in the review window (not executed).
    void GenerateUpdateScript();
    // The undo statements of the log, newest first, shown in the review window (not executed).
    void GenerateUndoScript();
    // Deletes every record of the current version's and revision's log.
    void ClearUndos();

    // Drops every open cursor on both databases, runs work, and comes back with every data set
    // open and on the row it was on, the model repository data sets included.
    void Reconnect(const std::function<void()>& work);

    // Runs the login again (login returns true for OK). When it is cancelled, the model that was open
    // comes back: both connections with their former settings, the login state, the repository
    // data sets on their rows and every catalog page on its row. Returns login's result. A session
    // without an open model just runs login. Throws db::Error when the former model cannot be
    // opened again (the dialog deleted it).
    bool LoginAgain(const std::function<bool()>& login);

    // --- scripts (the executor is in compile.h) ----------------------------------------------
    // Runs the script on ScriptConnection in ScriptTransaction; 0 on success, -1 on failure (then
    // nothing since the script's last COMMIT has taken effect). checkOnly rolls back at the end;
    // disconnectFirst drops the main connection while the script runs; reconnect brings it back
    // with every data set open.
    int Compile(const db::StatementList& lines, bool checkOnly, bool disconnectFirst, bool reconnect);
    // The error event of ScriptConnection: with ShowErrors, reports the failing statement through
    // SetError and clears raiseError, so that the script goes on; otherwise leaves the error to raise.
    void ScriptConnectionError(const db::Error& error, const db::ScriptStatement* statement, bool& raiseError);
    // Hands the report to ErrorDisplay when the review window has set it.
    void SetError(const ScriptError& error);
    ScriptErrorDisplay ErrorDisplay;
    // The report of the last failing statement, kept by ScriptConnectionError whatever ShowErrors
    // says; a run without ShowErrors stops at its first failure, so afterwards this is why it
    // failed. Compile clears it when it starts.
    std::optional<ScriptError> LastScriptError;
    // The review window the log's scripts are shown in; set by the window layer, null in headless runs
    // (then the scripts of the log are built but shown nowhere).
    ScriptReview* Dialogs = nullptr;

    // --- connection events --------------------------------------------------------------------
    void DefaultDatabaseBeforeConnect();
    void DefaultDatabaseAfterConnect();
    void DefaultDatabaseBeforeDisconnect();
    void IBModellConnectionAfterConnect();

    // --- row rules of the repository ------------------------------------------------------------
    void tibModellNewRecord();
    void ModellVersionNewRecord();
    void ModellVersionAfterPost();
    void ModellUserNewRecord();
    void SubmodellNewRecord();
    void ModellVerticesNewRecord();

    // SQL texts, one entry per stored line.
    static const std::vector<std::string> kModellSql;
    static const std::vector<std::string> kModellVersionSql;
    static const std::vector<std::string> kModellUserSql;
    static const std::vector<std::string> kModellChangenSql;
    static const std::vector<std::string> kMaxRevisionSql;
    static const std::vector<std::string> kSubmodellSql;
    static const std::vector<std::string> kModellEdgesSql;
    static const std::vector<std::string> kModellVerticesSql;
    static const std::string kModelIdsByNameSql;
    static const std::string kAnyModelUserSql;

private:
    std::vector<db::DataSet*> modelDataSets();
    void showLogScript(bool undo);
    std::vector<db::Bookmark> savedModell_;
};

}  // namespace app
