// The central data module: singletons, connection events, opening the catalog, saving and
// restoring positions, and the reconnect pattern.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "startup/application.h"
#include "designer/virtual_data_dm.h"
#include "querybuilder/querys_dm.h"
#include "snippets/macros_dm.h"
#include "app/ib_master_dm.h"
#include "backup/backup_tool.h"
#include "app/repository_schema.h"
#include "catalog/relations_dm.h"
#include "db/error.h"
#include "support/test_db.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Restores the process's current directory when a test moved it.
struct CwdGuard {
    // Initialized when the guard is constructed, which is before the test body moves the
    // directory, so the destructor returns to the directory the test started in.
    fs::path saved = fs::current_path();
    ~CwdGuard() { fs::current_path(saved); }
};

// Each test gets a fresh repository and employee copy. The Application is constructed only after
// both files exist. It owns the singletons that m and rel point at, and the fixture only names
// their connections' databases and users. Nothing is connected at the end of SetUp.
class MasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        repoPath = dir.file("Modell.gdb");
        {
            db::Connection c;
            app::CreateRepository(c, repoPath);
        }
        employee = copyEmployee(dir);
        application = std::make_unique<startup::Application>();
        m = app::IbMasterDM;
        rel = app::RelationsDM;
        m->IBModellConnection.databaseName = repoPath;
        m->IBModellConnection.userName = "SYSDBA";
        m->DefaultDatabase.databaseName = employee;
        m->DefaultDatabase.userName = "SYSDBA";
    }

    // Inserts one model row for the employee copy, then a user row for SYSDBA at level 10 and a
    // version row 0.0. Each row is posted before the next insert starts.
    void addModel(const std::string& name) {
        m->tibModell.insert();
        m->tibModell.setValue("MODELLNAME", name);
        m->tibModell.setValue("DBPATH", employee);
        m->tibModell.post();
        m->ModellUser.insert();
        m->ModellUser.setValue("USRNAME", "SYSDBA");
        m->ModellUser.setValue("ADMINR", 10);
        m->ModellUser.post();
        m->ModellVersion.insert();
        m->ModellVersion.setValue("VERSION", 0);
        m->ModellVersion.setValue("REVISION", 0);
        m->ModellVersion.post();
    }

    // The order is the one the tests rely on: the repository connects, the model list is opened
    // with the user parameter, and only then is the catalog opened.
    void openAll() {
        m->IBModellConnection.connect();
        m->tibModell.setParameter("user", "SYSDBA");
        m->OpenModelTables();
        m->OpenAllIntrb();
    }

    // Members are destroyed in reverse order, so application, and with it every connection, goes
    // away before the TempDir deletes the database files.
    TempDir dir;
    std::string repoPath, employee;
    std::unique_ptr<startup::Application> application;
    app::TIbMasterDM* m = nullptr;
    catalog::TRelationsDM* rel = nullptr;
};

// One Application scope must create every singleton in a closed state and refuse a second instance
// with db::Error. Leaving the scope must reset the global pointers to null.
TEST(Application, CreatesEverySingletonClosedAndAllowsOnlyOne) {
    {
        startup::Application a;
        EXPECT_NE(app::IbMasterDM, nullptr);
        for (const void* p : {static_cast<const void*>(app::RelationsDM), static_cast<const void*>(designer::VirtualDataDM),
                              static_cast<const void*>(app::ViewsDM), static_cast<const void*>(app::FunctionsDM),
                              static_cast<const void*>(app::TriggerDM), static_cast<const void*>(app::ProceduresDM),
                              static_cast<const void*>(app::IndexesDM), static_cast<const void*>(app::ConstraintsDM),
                              static_cast<const void*>(app::MixedDM), static_cast<const void*>(app::UserDataDM),
                              static_cast<const void*>(app::DependenciesDM), static_cast<const void*>(snippets::MacrosDM),
                              static_cast<const void*>(querybuilder::QuerysDM)})
            EXPECT_NE(p, nullptr);
        EXPECT_FALSE(app::IbMasterDM->DefaultDatabase.isConnected());
        EXPECT_FALSE(app::IbMasterDM->IBModellConnection.isConnected());
        EXPECT_FALSE(app::RelationsDM->Relations.isOpen());
        EXPECT_TRUE(app::RelationsDM->constraintFilterApplied());
        EXPECT_EQ(app::RelationsDM->currentConstraintType(), catalog::ctUnset);
        // Without configuration the repository name is the relative "Modell.gdb".
        EXPECT_EQ(app::IbMasterDM->IBModellConnection.databaseName, "Modell.gdb");
        EXPECT_THROW(startup::Application second, db::Error);
    }
    EXPECT_EQ(app::IbMasterDM, nullptr);
    EXPECT_EQ(app::RelationsDM, nullptr);
}

TEST_F(MasterTest, OpenAllIntrbConnectsTheDisconnectedDatabase) {
    m->IBModellConnection.connect();
    m->tibModell.setParameter("user", "SYSDBA");
    m->OpenModelTables();
    ASSERT_FALSE(m->DefaultDatabase.isConnected());
    m->OpenAllIntrb();
    EXPECT_TRUE(m->DefaultDatabase.isConnected());
    // The employee copy holds 11 relations, so the catalog really was read through the newly
    // connected database.
    EXPECT_EQ(rel->Relations.rowCount(), 11u);
    EXPECT_TRUE(rel->RelationIndexFields.isOpen());
    EXPECT_TRUE(m->Submodell.isOpen());
    // The script connection follows the catalog connection.
    EXPECT_EQ(m->ScriptConnection.databaseName, employee);
    EXPECT_EQ(m->ScriptConnection.userName, "SYSDBA");
    EXPECT_FALSE(m->ScriptConnection.isConnected());

    // CloseAllIntrb closes the catalog and Submodell but leaves the repository's model list open.
    m->CloseAllIntrb();
    EXPECT_FALSE(rel->Relations.isOpen());
    EXPECT_FALSE(m->Submodell.isOpen());
    EXPECT_TRUE(m->tibModell.isOpen());
}

// Connecting copies DefaultDatabase's role onto ScriptConnection only when it is non-empty. The
// first connect, with an empty role, keeps "EARLIER". The second, with "ADMINS", replaces the
// cleared value.
TEST_F(MasterTest, EmptyRoleLeavesTheScriptConnectionsRole) {
    m->ScriptConnection.sqlRole = "EARLIER";
    m->DefaultDatabase.connect();
    EXPECT_EQ(m->ScriptConnection.sqlRole, "EARLIER");
    m->DefaultDatabase.disconnect();
    m->ScriptConnection.sqlRole.clear();
    m->DefaultDatabase.sqlRole = "ADMINS";
    m->DefaultDatabase.connect();
    EXPECT_EQ(m->ScriptConnection.sqlRole, "ADMINS");
}

// Disconnecting saves the current directory, and connecting changes back to it. Both sides are
// compared canonically, because the temporary path may differ from the resolved one that
// current_path reports.
TEST_F(MasterTest, ReconnectRestoresTheDirectorySavedAtDisconnect) {
    CwdGuard guard;
    TempDir other;
    fs::current_path(dir.path());
    m->DefaultDatabase.connect();
    m->DefaultDatabase.disconnect();
    EXPECT_EQ(fs::path(m->SavedWorkingDirectory), fs::canonical(dir.path()));
    fs::current_path(other.path());  // what a file dialog does
    m->DefaultDatabase.connect();
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path()));
}

TEST_F(MasterTest, BackupToolsOnlyForTheLocalModellGdb) {
    CwdGuard guard;
    fs::current_path(dir.path());
    // An empty file named gbak32.dll is enough for FindBackupTool to report it in the given
    // directory.
    std::ofstream(dir.file("gbak32.dll")) << "";
    EXPECT_EQ(backup::FindBackupTool(dir.path().string()), dir.file("gbak32.dll"));

    // Only the exact string "Modell.gdb" over the Local protocol enables backups. "./Modell.gdb"
    // names the same file but a different string, "modell.gdb" differs in case, and TcpIp is not
    // local, so all three give false.
    struct Case {
        const char* path;
        db::Protocol protocol;
        bool expected;
    } cases[] = {
        {"Modell.gdb", db::Protocol::Local, true},
        {"./Modell.gdb", db::Protocol::Local, false},
        {"modell.gdb", db::Protocol::Local, false},
        {"Modell.gdb", db::Protocol::TcpIp, false},
    };
    for (const auto& c : cases) {
        // Presetting the opposite value means each case passes only if the handler actually wrote
        // the flag.
        m->BackupAvailable = !c.expected;
        m->IBModellConnection.databaseName = c.path;
        m->IBModellConnection.protocol = c.protocol;
        // The after-connect handler is called directly here, without connecting, so only the name
        // and protocol rule is tested.
        m->IBModellConnectionAfterConnect();
        EXPECT_EQ(m->BackupAvailable, c.expected) << c.path << " " << static_cast<int>(c.protocol);
    }
    // Connecting runs the rule.
    m->IBModellConnection.protocol = db::Protocol::Local;
    m->IBModellConnection.databaseName = "Modell.gdb";
    m->BackupAvailable = false;
    // A real connect must fire the same handler and set the flag from false to true.
    m->IBModellConnection.connect();
    EXPECT_TRUE(m->BackupAvailable);
}

// FreezePage(idAll) saves the catalog and repository positions. UnfreezePage(idAll) restores only
// the catalog positions, and a later UnfreezePage(idModell) restores the model position that the
// same freeze saved.
TEST_F(MasterTest, FreezeAllUnfreezeAllRestoresCatalogButNotRepositoryPositions) {
    m->IBModellConnection.connect();
    m->tibModell.setParameter("user", "SYSDBA");
    m->OpenModelTables();
    addModel("Alpha");
    addModel("Beta");
    m->tibModell.refresh();  // the list in name order
    m->OpenAllIntrb();

    ASSERT_TRUE(rel->Relations.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    ASSERT_TRUE(rel->RelationFields.locate({"RDB$FIELD_NAME"}, {"DEPT_NO"}));
    ASSERT_TRUE(m->tibModell.locate({"MODELLNAME"}, {"Beta"}));
    m->FreezePage(app::idAll);

    rel->Relations.first();
    m->tibModell.first();
    // The refresh between freeze and unfreeze proves the positions are found again after a reread,
    // not merely left in place.
    rel->Relations.refresh();
    m->UnfreezePage(app::idAll);
    EXPECT_EQ(rel->Relations.text("RDB$RELATION_NAME"), "EMPLOYEE");
    EXPECT_EQ(rel->RelationFields.text("RDB$FIELD_NAME"), "DEPT_NO");
    // After the restore, the Fields data set must sit on the domain named by the restored relation
    // field's RDB$FIELD_SOURCE.
    EXPECT_EQ(rel->Fields.text("RDB$FIELD_NAME"), rel->RelationFields.text("RDB$FIELD_SOURCE"));
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Alpha") << "idAll leaves the repository alone";
    m->UnfreezePage(app::idModell);
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Beta");
}

// Reconnect closes both connections, runs the work while they are closed, then reconnects and
// restores the current model (checked by its MODELLID), the version row 0 rather than 1, the SALES
// relation, and the detail data sets.
TEST_F(MasterTest, ReconnectComesBackOnTheSameModelAndRelation) {
    m->IBModellConnection.connect();
    m->tibModell.setParameter("user", "SYSDBA");
    m->OpenModelTables();
    addModel("Alpha");
    addModel("Beta");
    m->ModellVersion.insert();
    m->ModellVersion.setValue("VERSION", 1);
    m->ModellVersion.setValue("REVISION", 0);
    m->ModellVersion.post();
    m->OpenAllIntrb();

    ASSERT_TRUE(m->tibModell.locate({"MODELLNAME"}, {"Beta"}));
    ASSERT_TRUE(m->ModellVersion.locate({"VERSION"}, {0}));
    ASSERT_TRUE(rel->Relations.locate({"RDB$RELATION_NAME"}, {"SALES"}));
    const auto betaId = m->tibModell.value("MODELLID");

    bool worked = false;
    m->Reconnect([&] {
        EXPECT_FALSE(m->DefaultDatabase.isConnected());
        EXPECT_FALSE(m->IBModellConnection.isConnected());
        worked = true;
    });
    EXPECT_TRUE(worked);
    EXPECT_TRUE(m->DefaultDatabase.isConnected());
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Beta");
    EXPECT_EQ(m->tibModell.value("MODELLID"), betaId);
    EXPECT_EQ(m->ModellVersion.value("VERSION").asInt(), 0);
    EXPECT_EQ(m->ModellChangen.isOpen(), true);
    EXPECT_EQ(rel->Relations.text("RDB$RELATION_NAME"), "SALES");
    EXPECT_TRUE(m->Submodell.isOpen());

    // A failing piece of work still leaves everything open, and the failure reaches the caller.
    EXPECT_THROW(m->Reconnect([] { throw db::Error("work failed"); }), db::Error);
    EXPECT_TRUE(rel->Relations.isOpen());
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Beta");
}

}  // namespace
