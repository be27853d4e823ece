/*
 * Implements the central data module. The repository connection carries live model data sets
 * chained master to detail: model, then versions, users, change log and submodels, then edges and
 * vertices under a submodel. The catalog connection comes with a script connection that copies its
 * settings. Freeze and unfreeze keep row positions per page; Reconnect and LoginAgain use them
 * around dropping and restoring connections. Connection callbacks keep the working directory and
 * script settings in step, and new-row callbacks fill key columns from the current master rows.
 */
#include "app/ib_master_dm.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/data_modules.h"
#include "app/change_log.h"
#include "catalog/constraints_dm.h"
#include "catalog/dependencies_dm.h"
#include "catalog/functions_dm.h"
#include "catalog/indexes_dm.h"
#include "catalog/mixed_dm.h"
#include "catalog/procedures_dm.h"
#include "catalog/relations_dm.h"
#include "catalog/saved_rows.h"
#include "catalog/trigger_dm.h"
#include "catalog/user_data_dm.h"
#include "catalog/views_dm.h"
#include "db/statement.h"

namespace app {

namespace fs = std::filesystem;

// Models whose id is listed in modelluser for the :user parameter, ordered by name.
const std::vector<std::string> TIbMasterDM::kModellSql = {
    "select * from tibmodell",
    "where modellid in",
    "      ( select modellId from modelluser",
    "        where modelluser.usrname =:user )",
    "order by modellname"};

// Versions of the master's current model, newest version and revision first.
const std::vector<std::string> TIbMasterDM::kModellVersionSql = {
    "select * from modelversion",
    "where modelversion.modellid =:modellid",
    "order by version desc, revision desc"};

const std::vector<std::string> TIbMasterDM::kModellUserSql = {
    "select * from modelluser",
    "where modellid =:modellid"};

// Change log rows of one model, version and revision, in order of the aenderung column.
const std::vector<std::string> TIbMasterDM::kModellChangenSql = {
    "select * from modellchange",
    "where ( modellchange.modellid =:modellid and",
    "        modellchange.version  =:version  and",
    "        modellchange.revision =:revision )",
    "order by modellid, version, revision, aenderung"};

// Highest revision of one version of a model. GetRevision(int) reuses this text with parameters of
// its own.
const std::vector<std::string> TIbMasterDM::kMaxRevisionSql = {
    "select max ( Revision ) as mxRev",
    "from   modelversion",
    "where  ( modellId =:modellId ) and",
    "       ( version  =:version  )"};

const std::vector<std::string> TIbMasterDM::kSubmodellSql = {
    "SELECT * FROM SUBMODELL",
    "WHERE ( MODELLID=:MODELLID )"};

// Edges and vertices are details of a submodel, bound by both the model id and the submodel name.
const std::vector<std::string> TIbMasterDM::kModellEdgesSql = {
    "SELECT * FROM MODELLEDGES",
    "WHERE ( MODELLID=:MODELLID           ) AND",
    "      ( SUBMODELLNAME=:SUBMODELLNAME )"};

const std::vector<std::string> TIbMasterDM::kModellVerticesSql = {
    "SELECT *",
    "FROM  MODELLVERTICES",
    "WHERE ( MODELLID=:MODELLID           ) AND",
    "      ( SUBMODELLNAME=:SUBMODELLNAME )    "};

// Every model id carrying a name, ascending; used by ModelIdsNamed.
const std::string TIbMasterDM::kModelIdsByNameSql =
    "SELECT MODELLID FROM TIBMODELL WHERE MODELLNAME = :NAME ORDER BY MODELLID";
// At most one user name listed for a model; used by AnyModelUser.
const std::string TIbMasterDM::kAnyModelUserSql = "SELECT FIRST 1 USRNAME FROM MODELLUSER WHERE MODELLID = :ID";

namespace {

// Gives a repository data set its query, master, key columns and key table, and makes it live so
// its rows post to that table by key.
void defineRepositorySet(db::DataSet& ds, const std::vector<std::string>& sql, db::DataSet* master,
                         std::vector<std::string> keys, std::string table) {
    ds.setSql(sql);
    ds.setMaster(master);
    ds.setKeyColumns(std::move(keys));
    ds.setKeyTable(std::move(table));
    ds.setLive(true, db::PostMode::Table);
}

}  // namespace

// The script transaction uses concurrency isolation on the script connection. Every repository
// data set uses the repository connection and its read-committed transaction.
TIbMasterDM::TIbMasterDM()
    : ScriptTransaction(ScriptConnection, db::Isolation::Concurrency),
      IbModellTransaction(IBModellConnection, db::Isolation::ReadCommitted, true),
      tibModell("tibModell", IBModellConnection, &IbModellTransaction),
      ModellVersion("ModellVersion", IBModellConnection, &IbModellTransaction),
      ModellUser("ModellUser", IBModellConnection, &IbModellTransaction),
      ModellChangen("ModellChangen", IBModellConnection, &IbModellTransaction),
      MaxRevision("MaxRevision", IBModellConnection, &IbModellTransaction),
      Submodell("Submodell", IBModellConnection, &IbModellTransaction),
      ModellEdges("ModellEdges", IBModellConnection, &IbModellTransaction),
      ModellVertices("ModellVertices", IBModellConnection, &IbModellTransaction) {
    // The repository defaults to the local file Modell.gdb; IBModellConnectionAfterConnect checks
    // for exactly this name and protocol.
    IBModellConnection.databaseName = "Modell.gdb";
    IBModellConnection.protocol = db::Protocol::Local;

    // The catalog connection restores the working directory before connecting, copies its settings
    // to the script connection after connecting, and saves the directory before disconnecting.
    DefaultDatabase.beforeConnect = [this](db::Connection&) { DefaultDatabaseBeforeConnect(); };
    DefaultDatabase.afterConnect = [this](db::Connection&) { DefaultDatabaseAfterConnect(); };
    DefaultDatabase.beforeDisconnect = [this](db::Connection&) { DefaultDatabaseBeforeDisconnect(); };
    IBModellConnection.afterConnect = [this](db::Connection&) { IBModellConnectionAfterConnect(); };

    // The model row's MODELLID is tied to the generator MODELLIDGEN.
    defineRepositorySet(tibModell, kModellSql, nullptr, {"MODELLID"}, "TIBMODELL");
    tibModell.setGeneratorField("MODELLID", "MODELLIDGEN");
    defineRepositorySet(ModellVersion, kModellVersionSql, &tibModell, {"MODELLID", "VERSION", "REVISION"}, "MODELVERSION");
    defineRepositorySet(ModellUser, kModellUserSql, &tibModell, {"MODELLID", "USRNAME"}, "MODELLUSER");
    // The change log's own key lets undo delete and edit exactly one record.
    defineRepositorySet(ModellChangen, kModellChangenSql, &tibModell, {"CHANGEID"}, "MODELLCHANGE");
    ModellChangen.setGeneratorField("CHANGEID", "MODELLCHANGEGEN");
    // MaxRevision gets no key columns or table and is not made live; it is only read.
    MaxRevision.setSql(kMaxRevisionSql);
    MaxRevision.setMaster(&tibModell);
    defineRepositorySet(Submodell, kSubmodellSql, &tibModell, {"MODELLID", "SUBMODELLNAME"}, "SUBMODELL");
    // Edges and vertices take Submodell as master, the other details take tibModell, so they
    // follow the current submodel.
    defineRepositorySet(ModellEdges, kModellEdgesSql, &Submodell, {"MODELLID", "SUBMODELLNAME", "EDGENAME"}, "MODELLEDGES");
    defineRepositorySet(ModellVertices, kModellVerticesSql, &Submodell, {"MODELLID", "SUBMODELLNAME", "RELATION_NAME"},
                        "MODELLVERTICES");

    // New rows get their key columns from the current master rows; a posted version is copied into
    // the model row.
    tibModell.onNewRecord = [this](db::DataSet&) { tibModellNewRecord(); };
    ModellVersion.onNewRecord = [this](db::DataSet&) { ModellVersionNewRecord(); };
    ModellVersion.afterPost = [this](db::DataSet&) { ModellVersionAfterPost(); };
    ModellUser.onNewRecord = [this](db::DataSet&) { ModellUserNewRecord(); };
    Submodell.onNewRecord = [this](db::DataSet&) { SubmodellNewRecord(); };
    ModellVertices.onNewRecord = [this](db::DataSet&) { ModellVerticesNewRecord(); };
}

TIbMasterDM::~TIbMasterDM() {
    // Connections are dropped with their owner; nothing is written at exit.
    for (db::Connection* c : {&ScriptConnection, &DefaultDatabase, &IBModellConnection}) {
        // Callbacks are cleared so that no connection event reaches this object while its members
        // are being destroyed.
        c->beforeConnect = nullptr;
        c->afterConnect = nullptr;
        c->beforeDisconnect = nullptr;
    }
}

// --- positions ----------------------------------------------------------------------------------

std::vector<db::DataSet*> TIbMasterDM::modelDataSets() {
    // Master before details; the same list is handed to both saving and restoring.
    return {&tibModell, &ModellVersion, &ModellUser, &ModellChangen, &Submodell, &ModellEdges, &ModellVertices};
}

// Remembers the current row of each repository data set in savedModell_.
void TIbMasterDM::FreezeModell() { savedModell_ = catalog::SaveRows(modelDataSets()); }

// Moves each repository data set back to the row FreezeModell saved for it.
void TIbMasterDM::UnFreezeModell() { catalog::RestoreRows(modelDataSets(), savedModell_); }

namespace {

// Only the pages named here keep positions; any other page index does nothing.
void freezeCatalogPage(int page) {
    switch (page) {
        case idRelations: RelationsDM->FreezePage(); break;
        case idView: ViewsDM->FreezePage(); break;
        case idFunctions: FunctionsDM->FreezePage(); break;
        case idIndexes: IndexesDM->FreezePage(); break;
        case idProcedures: ProceduresDM->FreezePage(); break;
        case idTriggers: TriggerDM->FreezePage(); break;
        case idConstraints: ConstraintsDM->FreezePage(); break;
        case idUsers: UserDataDM->FreezePage(); break;
        case idMixed: MixedDM->FreezePage(); break;
        default: break;
    }
}

void unfreezeCatalogPage(int page) {
    switch (page) {
        case idRelations: RelationsDM->UnfreezePage(); break;
        case idView: ViewsDM->UnfreezePage(); break;
        case idFunctions: FunctionsDM->UnfreezePage(); break;
        case idIndexes: IndexesDM->UnfreezePage(); break;
        case idProcedures: ProceduresDM->UnfreezePage(); break;
        case idTriggers: TriggerDM->UnfreezePage(); break;
        case idConstraints: ConstraintsDM->UnfreezePage(); break;
        case idUsers: UserDataDM->UnfreezePage(); break;
        case idMixed: MixedDM->UnfreezePage(); break;
        default: break;
    }
}

}  // namespace

// The range check and the loop treat every index from idRelations through idMixed as a catalog
// page. idModell is the repository data sets, and idAll is every catalog page followed by the
// repository. Any other value does nothing.
void TIbMasterDM::FreezePage(TPageIndex page) {
    // A failed save never stops the action around it.
    try {
        if (page >= idRelations && page <= idMixed) {
            freezeCatalogPage(page);
        } else if (page == idModell) {
            FreezeModell();
        } else if (page == idAll) {
            for (int p = idRelations; p <= idMixed; ++p) freezeCatalogPage(p);
            FreezeModell();
        }
    } catch (...) {
    }
}

// idAll restores catalog pages only. The repository is restored separately with idModell after the
// model tables reopen, as Reconnect and LoginAgain do.
void TIbMasterDM::UnfreezePage(TPageIndex page) {
    // The first restore that fails (a row that has gone) ends the whole restore; later data sets,
    // and for idAll later pages, stay where the re-read put them.
    try {
        if (page >= idRelations && page <= idMixed) {
            unfreezeCatalogPage(page);
        } else if (page == idModell) {
            UnFreezeModell();
        } else if (page == idAll) {
            for (int p = idRelations; p <= idMixed; ++p) unfreezeCatalogPage(p);
        }
    } catch (...) {
    }
}

// --- opening and closing ------------------------------------------------------------------------

void TIbMasterDM::OpenAllIntrb() {
    // Each catalog module opens its own data sets, and the designer tables open last;
    // CloseAllIntrb closes everything in the reverse order.
    RelationsDM->OpenRelationQuerys();
    ViewsDM->OpenViews();
    ProceduresDM->OpenProcedures();
    FunctionsDM->OpenFunctions();
    TriggerDM->OpenTriggers();
    IndexesDM->OpenIndexes();
    DependenciesDM->OpenDependencies();
    ConstraintsDM->OpenConstraints();
    UserDataDM->OpenUserData();
    MixedDM->OpenMixed();
    OpenDesignerTables();
}

void TIbMasterDM::CloseAllIntrb() {
    // Designer tables go first, then the catalog modules, last-opened first.
    CloseDesignerTables();
    MixedDM->CloseMixed();
    UserDataDM->CloseUserData();
    ConstraintsDM->CloseConstraints();
    DependenciesDM->CloseDependencies();
    IndexesDM->CloseIndexes();
    TriggerDM->CloseTriggers();
    FunctionsDM->CloseFunctions();
    ProceduresDM->CloseProcedures();
    ViewsDM->CloseViews();
    RelationsDM->CloseRelationsQuerys();
}

void TIbMasterDM::OpenDesignerTables() {
    // Submodell opens before edges and vertices, which take their parameters from its current row.
    Submodell.open();
    ModellEdges.open();
    ModellVertices.open();
}

void TIbMasterDM::CloseDesignerTables() {
    Submodell.close();
    ModellEdges.close();
    ModellVertices.close();
}

void TIbMasterDM::OpenModelTables() {
    // Master first: each detail binds its parameters to tibModell's current row, and edges and
    // vertices to Submodell's.
    tibModell.open();
    ModellVersion.open();
    ModellUser.open();
    ModellChangen.open();
    OpenDesignerTables();
}

void TIbMasterDM::CloseModelTables() {
    // Details close before their masters, the reverse of OpenModelTables.
    CloseDesignerTables();
    ModellChangen.close();
    ModellUser.close();
    ModellVersion.close();
    tibModell.close();
}

// Does nothing for any page.
void TIbMasterDM::OpenPage(TPageIndex) {}

int TIbMasterDM::GetRevision() {
    // The parameters come from master tibModell's current row, so this reads the highest revision
    // of the current model's current version.
    if (MaxRevision.isOpen()) MaxRevision.refresh(); else MaxRevision.open();
    const db::Value v = MaxRevision.value("MXREV");
    // Closed again, so the next call opens or refreshes and reads afresh.
    MaxRevision.close();
    // A null maximum (the version has no rows) gives 0.
    return static_cast<int>(v.asIntOr(0));
}

int TIbMasterDM::GetRevision(int version) {
    // Same query text, but the version comes from the argument and only the model id from
    // tibModell. It runs as a separate statement, so MaxRevision's state is untouched.
    db::Statement st(IBModellConnection, MaxRevision.sqlText(), &IbModellTransaction);
    st.setParameter("MODELLID", tibModell.value("MODELLID"));
    st.setParameter("VERSION", version);
    st.open();
    // No row gives 0.
    const db::Value v = st.fetch() ? st.value(0) : db::Value();
    st.close();
    return static_cast<int>(v.asIntOr(0));
}

// Ids of every model with exactly this name, ascending; empty when there are none.
std::vector<long long> TIbMasterDM::ModelIdsNamed(const std::string& name) {
    db::Statement byName(IBModellConnection, kModelIdsByNameSql, &IbModellTransaction);
    byName.setParameter("NAME", name);
    byName.open();
    std::vector<long long> ids;
    while (byName.fetch()) ids.push_back(byName.value(0).asInt());
    return ids;
}

// Any one user listed for the model, or nullopt when no user is listed.
std::optional<std::string> TIbMasterDM::AnyModelUser(long long modelId) {
    db::Statement user(IBModellConnection, kAnyModelUserSql, &IbModellTransaction);
    user.setParameter("ID", modelId);
    user.open();
    if (!user.fetch()) return std::nullopt;
    return user.value(0).asString();
}

// Everything is saved and closed before the work: positions frozen, all data sets closed, both
// main connections dropped. If the work throws, reopening is still tried, a failure there is
// swallowed, and the work's own exception is rethrown.
void TIbMasterDM::Reconnect(const std::function<void()>& work) {
    FreezePage(idAll);
    CloseAllIntrb();
    CloseModelTables();
    DefaultDatabase.disconnect();
    IBModellConnection.disconnect();

    // The repository connects first so the model tables, and through them the model the user was
    // on, are back before the catalog pages reopen and restore theirs.
    auto reopen = [this] {
        IBModellConnection.connect();
        DefaultDatabase.connect();
        OpenModelTables();
        // The repository data sets come back on the model, version and change they were on, so that
        // the next change is logged under the model the user works on.
        UnfreezePage(idModell);
        OpenAllIntrb();
        UnfreezePage(idAll);
    };
    try {
        work();
    } catch (...) {
        try {
            reopen();
        } catch (...) {
        }
        throw;
    }
    reopen();
}

namespace {

// What a connection connects with.
struct ConnectionSettings {
    // Copied from a connection and applied back as a whole, so a cancelled login can restore both
    // connections exactly.
    std::string userName, password, sqlRole, server, databaseName, charSet;
    db::Protocol protocol = db::Protocol::Local;
    bool readOnlyLoginPrompt = false;

    static ConnectionSettings of(const db::Connection& c) {
        return {c.userName, c.password, c.sqlRole, c.server, c.databaseName, c.charSet, c.protocol, c.readOnlyLoginPrompt};
    }
    void applyTo(db::Connection& c) const {
        c.userName = userName;
        c.password = password;
        c.sqlRole = sqlRole;
        c.server = server;
        c.databaseName = databaseName;
        c.charSet = charSet;
        c.protocol = protocol;
        c.readOnlyLoginPrompt = readOnlyLoginPrompt;
    }
};

}  // namespace

// Without a full session (either connection down or no model list open) the dialog simply runs.
// Otherwise the connection settings, login state and the model list's user parameter are kept, and
// positions are frozen, so a cancel can rebuild the former session.
bool TIbMasterDM::LoginAgain(const std::function<bool()>& login) {
    if (!DefaultDatabase.isConnected() || !IBModellConnection.isConnected() || !tibModell.isOpen()) return login();
    const ConnectionSettings catalog = ConnectionSettings::of(DefaultDatabase);
    const ConnectionSettings repository = ConnectionSettings::of(IBModellConnection);
    const LoginState state = Login;
    const db::Value modelUser = tibModell.parameter("user");
    FreezePage(idAll);
    // On success the session the dialog set up stands, and the frozen positions are not restored.
    if (login()) return true;

    // Cancelled: whatever the dialog left open goes, and the former session comes back.
    CloseAllIntrb();
    CloseModelTables();
    DefaultDatabase.disconnect();
    ScriptConnection.disconnect();
    IBModellConnection.disconnect();
    // Settings go back before any connect, and the user parameter before OpenModelTables, so the
    // same model list is read again.
    catalog.applyTo(DefaultDatabase);
    repository.applyTo(IBModellConnection);
    Login = state;
    tibModell.setParameter("user", modelUser);
    // Repository first, so model rows and their positions come back before the catalog pages
    // reopen and restore theirs.
    IBModellConnection.connect();
    OpenModelTables();
    UnfreezePage(idModell);
    DefaultDatabase.connect();
    OpenAllIntrb();
    UnfreezePage(idAll);
    return false;
}

// --- scripts ------------------------------------------------------------------------------------

int TIbMasterDM::Compile(const db::StatementList& lines, bool checkOnly, bool disconnectFirst, bool reconnect) {
    // Forwards to CompileScript with this module as the one that owns the connections.
    return CompileScript(*this, lines, checkOnly, disconnectFirst, reconnect);
}

void TIbMasterDM::ScriptConnectionError(const db::Error& error, const db::ScriptStatement* statement,
                                        bool& raiseError) {
    // The report is always kept in LastScriptError. Only with ShowErrors is raiseError cleared, so
    // the script goes on, and the report passed to the display.
    LastScriptError = MakeScriptError(error, statement);
    if (!ShowErrors) return;
    raiseError = false;
    SetError(*LastScriptError);
}

void TIbMasterDM::SetError(const ScriptError& error) {
    // With no display set, the error is only kept.
    if (ErrorDisplay) ErrorDisplay(error);
}

// --- connection events --------------------------------------------------------------------------

void TIbMasterDM::DefaultDatabaseBeforeConnect() {
    // File dialogs move the current directory; the repository path and the backup tool test are
    // relative to the directory the run works in.
    if (!SavedWorkingDirectory.empty()) {
        // A directory that cannot be set is ignored; the connect goes on in the current one.
        std::error_code ec;
        fs::current_path(SavedWorkingDirectory, ec);
    }
}

void TIbMasterDM::DefaultDatabaseAfterConnect() {
    // While the script connection is connected, its settings are left alone.
    if (ScriptConnection.isConnected()) return;
    ScriptConnection.databaseName = DefaultDatabase.databaseName;
    // The script connection must reach the same database by the same road.
    ScriptConnection.protocol = DefaultDatabase.protocol;
    ScriptConnection.server = DefaultDatabase.server;
    ScriptConnection.userName = DefaultDatabase.userName;
    ScriptConnection.password = DefaultDatabase.password;
    // An empty role leaves the script connection's former role in place.
    if (!DefaultDatabase.sqlRole.empty()) ScriptConnection.sqlRole = DefaultDatabase.sqlRole;
}

void TIbMasterDM::DefaultDatabaseBeforeDisconnect() {
    // Saved before disconnecting, so the next connect can return to it; an unreadable directory
    // keeps the former value.
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (!ec) SavedWorkingDirectory = cwd.string();
}

void TIbMasterDM::IBModellConnectionAfterConnect() {
    // Only the local Modell.gdb can be backed up; any other repository turns backup off.
    if (IBModellConnection.protocol != db::Protocol::Local || IBModellConnection.databaseName != "Modell.gdb") {
        BackupAvailable = false;
        return;
    }
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    // Backup needs a BackupToolFound callback that finds the tool from the current directory. A
    // missing callback or an unreadable directory gives false.
    BackupAvailable = !ec && BackupToolFound && BackupToolFound(cwd.string());
}

// --- row rules ----------------------------------------------------------------------------------

void TIbMasterDM::tibModellNewRecord() {
    // New models start with IBVERSION and IBPROTOCOL set to 0.
    tibModell.setValue("IBVERSION", 0);
    tibModell.setValue("IBPROTOCOL", 0);
}

// A new version row takes the current model's id, and so do new users and submodels below.
void TIbMasterDM::ModellVersionNewRecord() { ModellVersion.setValue("MODELLID", tibModell.value("MODELLID")); }

void TIbMasterDM::ModellVersionAfterPost() {
    // The posted version and revision are copied into the model row, so it carries the version
    // last posted.
    const db::Value version = ModellVersion.value("VERSION");
    const db::Value revision = ModellVersion.value("REVISION");
    // This callback starts and posts its own edit only when the model row is not already being
    // edited or inserted.
    const bool editing = tibModell.state() == db::DataSetState::Edit || tibModell.state() == db::DataSetState::Insert;
    if (!editing) tibModell.edit();
    tibModell.setValue("VERSION", version);
    tibModell.setValue("REVISION", revision);
    // A row someone else is editing is left for its editor to post.
    if (!editing) tibModell.post();
}

void TIbMasterDM::ModellUserNewRecord() { ModellUser.setValue("MODELLID", tibModell.value("MODELLID")); }

void TIbMasterDM::SubmodellNewRecord() { Submodell.setValue("MODELLID", tibModell.value("MODELLID")); }

void TIbMasterDM::ModellVerticesNewRecord() {
    // Vertices take both key columns from the current submodel row rather than from tibModell.
    ModellVertices.setValue("MODELLID", Submodell.value("MODELLID"));
    ModellVertices.setValue("SUBMODELLNAME", Submodell.value("SUBMODELLNAME"));
}

}  // namespace app
