// The model repository: its creation and the row rules that versions and revisions follow.
#include <gtest/gtest.h>

#include "startup/application.h"
#include "app/ib_master_dm.h"
#include "app/repository_schema.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/statement.h"
#include "support/test_db.h"

using namespace testsupport;

namespace {

// Opens the query, expects at least one row and returns the first column of that row as an
// integer. The statement is closed before the value is returned.
long long scalar(db::Connection& c, const std::string& sql) {
    db::Statement st(c, sql);
    st.open();
    EXPECT_TRUE(st.fetch()) << sql;
    const long long v = st.value(0).asInt();
    st.close();
    return v;
}

// Each test gets a new, empty repository in its own temporary directory. The repository is created
// before the application starts, and the master data module then attaches to it as SYSDBA.
class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        repoPath = dir.file("Modell.gdb");
        {
            // The creating connection lives only inside this block, so it ends before the
            // application attaches to the same file.
            db::Connection c;
            c.userName = "SYSDBA";
            app::CreateRepository(c, repoPath);
        }
        application = std::make_unique<startup::Application>();
        m = app::IbMasterDM;
        m->IBModellConnection.databaseName = repoPath;
        m->IBModellConnection.userName = "SYSDBA";
        m->IBModellConnection.connect();
        // The model list is filtered by this parameter. It must be set before OpenModelTables
        // opens the list.
        m->tibModell.setParameter("user", "SYSDBA");
        m->OpenModelTables();
    }

    // What "New" in the login dialog does: a model row, its user row at level 10, version 0.0.
    int newModel(const std::string& user, const std::string& name = "New Modell") {
        m->tibModell.insert();
        m->tibModell.setValue("MODELLNAME", name);
        m->tibModell.setValue("DBPATH", "<unknown>");
        m->tibModell.post();
        // The key is read back after the post, so it is the stored value and not anything set
        // here.
        const int id = static_cast<int>(m->tibModell.value("MODELLID").asInt());
        m->ModellUser.insert();
        m->ModellUser.setValue("MODELLID", id);
        m->ModellUser.setValue("USRNAME", user);
        m->ModellUser.setValue("ADMINR", 10);
        m->ModellUser.post();
        // Version 0.0 comes from the same helper as later versions. Its model comes from the
        // current tibModell row.
        addVersion(0, 0);
        return id;
    }

    // No MODELLID is set here, so the version row takes its model from the current tibModell row.
    // Posting also copies VERSION and REVISION into that model row.
    void addVersion(int version, int revision) {
        m->ModellVersion.insert();
        m->ModellVersion.setValue("VERSION", version);
        m->ModellVersion.setValue("REVISION", revision);
        m->ModellVersion.post();
    }

    TempDir dir;
    std::string repoPath;
    std::unique_ptr<startup::Application> application;
    app::TIbMasterDM* m = nullptr;
};

// The new repository uses dialect 3 and a UTF8 default character set. It holds all nine tables
// empty and has the MODELLIDGEN generator.
TEST_F(RepositoryTest, CreatedRepositoryHoldsEveryTableEmpty) {
    db::Connection& c = m->IBModellConnection;
    EXPECT_EQ(c.dialect(), 3);
    for (const char* table : {"TIBMODELL", "MODELVERSION", "MODELLUSER", "MODELLCHANGE", "SUBMODELL", "MODELLEDGES",
                              "MODELLVERTICES", "SNIPPETS", "MAKROS"})
        EXPECT_EQ(scalar(c, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'MODELLIDGEN'"), 1);
    // The comparison comes back as a boolean, which reads as 1 when the character set is UTF8.
    EXPECT_EQ(scalar(c, "SELECT RDB$CHARACTER_SET_NAME = 'UTF8' FROM RDB$DATABASE"), 1);
    // A path where nothing was created counts as missing, and the path just created does not.
    EXPECT_TRUE(app::RepositoryMissing(dir.file("Other.gdb")));
    EXPECT_FALSE(app::RepositoryMissing(repoPath));
}

TEST_F(RepositoryTest, NewModelHasOneUserOneVersionAndAnEmptyLog) {
    const int id = newModel("SYSDBA");
    EXPECT_GT(id, 0);
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "New Modell");
    // The two IB columns start at 0 for a new model.
    EXPECT_EQ(m->tibModell.value("IBVERSION").asInt(), 0);
    EXPECT_EQ(m->tibModell.value("IBPROTOCOL").asInt(), 0);
    ASSERT_EQ(m->ModellUser.rowCount(), 1u);
    EXPECT_EQ(m->ModellUser.value("ADMINR").asInt(), 10);
    ASSERT_EQ(m->ModellVersion.rowCount(), 1u);
    EXPECT_EQ(m->ModellVersion.value("VERSION").asInt(), 0);
    EXPECT_EQ(m->ModellVersion.value("REVISION").asInt(), 0);
    EXPECT_EQ(m->tibModell.value("VERSION").asInt(), 0);
    EXPECT_EQ(m->tibModell.value("REVISION").asInt(), 0);
    EXPECT_TRUE(m->ModellChangen.isEmpty());

    // Committed at once: another attachment sees every row.
    db::Connection other;
    // The second attachment sees the rows with no explicit commit here, which shows that each post
    // was committed.
    other.databaseName = repoPath;
    EXPECT_EQ(scalar(other, "SELECT COUNT(*) FROM MODELLUSER WHERE MODELLID = " + std::to_string(id)), 1);
    EXPECT_EQ(scalar(other, "SELECT COUNT(*) FROM MODELVERSION WHERE MODELLID = " + std::to_string(id)), 1);
}

// Posting a version copies VERSION and REVISION into the current model row. GetRevision gives the
// highest revision of the current version: after 2.0 to 2.3 it returns 3, so the next revision is
// 3 + 1 = 4.
TEST_F(RepositoryTest, NewVersionAndRevisionAreMirroredIntoTheModelRow) {
    newModel("SYSDBA");
    addVersion(1, 0);
    EXPECT_EQ(m->tibModell.value("VERSION").asInt(), 1);
    EXPECT_EQ(m->tibModell.value("REVISION").asInt(), 0);
    addVersion(2, 0);
    addVersion(2, 1);
    addVersion(2, 2);
    addVersion(2, 3);
    // A new revision of version 2 whose highest revision is 3 gets revision 4.
    EXPECT_EQ(m->GetRevision(), 3);
    addVersion(2, m->GetRevision() + 1);
    EXPECT_EQ(m->tibModell.value("VERSION").asInt(), 2);
    EXPECT_EQ(m->tibModell.value("REVISION").asInt(), 4);
    EXPECT_EQ(m->ModellVersion.value("REVISION").asInt(), 4);
    // Newest first.
    m->ModellVersion.first();
    EXPECT_EQ(m->ModellVersion.value("VERSION").asInt(), 2);
    EXPECT_EQ(m->ModellVersion.value("REVISION").asInt(), 4);
    // The helper query that GetRevision uses is closed again once it has answered.
    EXPECT_FALSE(m->MaxRevision.isOpen());
}

// A version posted while the model row is in Edit puts its VERSION into the edit buffer and does
// not post the row. The other attachment still reads 0 until the editor posts, and that one post
// then stores both the name and the version.
TEST_F(RepositoryTest, VersionPostedWhileTheModelIsEditedLeavesTheModelRowToItsEditor) {
    newModel("SYSDBA");
    m->tibModell.edit();
    m->tibModell.setValue("MODELLNAME", "Shop");
    addVersion(1, 0);
    ASSERT_EQ(m->tibModell.state(), db::DataSetState::Edit);
    EXPECT_EQ(m->tibModell.value("VERSION").asInt(), 1);

    db::Connection other;
    other.databaseName = repoPath;
    EXPECT_EQ(scalar(other, "SELECT VERSION FROM TIBMODELL"), 0) << "not posted yet";
    m->tibModell.post();
    EXPECT_EQ(scalar(other, "SELECT VERSION FROM TIBMODELL"), 1);
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Shop");
}

// The list shows only models that have a MODELLUSER row for the parameter user, sorted by
// MODELLNAME. Beta belongs to OTHER, so two rows remain: Alpha first, Zeta last.
TEST_F(RepositoryTest, ModelListShowsOnlyTheUsersModelsByName) {
    newModel("SYSDBA", "Zeta");
    newModel("SYSDBA", "Alpha");
    newModel("OTHER", "Beta");
    m->tibModell.refresh();
    ASSERT_EQ(m->tibModell.rowCount(), 2u);
    m->tibModell.first();
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Alpha");
    m->tibModell.last();
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Zeta");

    // A user without rows sees no models.
    m->tibModell.close();
    m->tibModell.setParameter("user", "NOBODY");
    m->tibModell.open();
    EXPECT_TRUE(m->tibModell.isEmpty());
    EXPECT_TRUE(m->ModellVersion.isEmpty());
}

// A change row is written as the action sequence would write one. NEWSQL is read back exactly as
// stored, including its CRLF, and CHANGEID is a positive key.
TEST_F(RepositoryTest, DeletingAModelLeavesNoOrphans) {
    const int id = newModel("SYSDBA");
    m->ModellChangen.insert();
    m->ModellChangen.setValue("MODELLID", id);
    m->ModellChangen.setValue("VERSION", 0);
    m->ModellChangen.setValue("REVISION", 0);
    m->ModellChangen.setValue("AKTION", 40);
    m->ModellChangen.setValue("NEWSQL", "CREATE TABLE T (A INTEGER);\r\n");
    m->ModellChangen.post();
    EXPECT_EQ(m->ModellChangen.rowCount(), 1u);
    EXPECT_GT(m->ModellChangen.value("CHANGEID").asInt(), 0);
    EXPECT_EQ(m->ModellChangen.text("NEWSQL"), "CREATE TABLE T (A INTEGER);\r\n");

    // Removing the model also removes its version, user and change rows from the database. The
    // open version detail becomes empty.
    m->tibModell.remove();
    db::Connection& c = m->IBModellConnection;
    for (const char* table : {"TIBMODELL", "MODELVERSION", "MODELLUSER", "MODELLCHANGE"})
        EXPECT_EQ(scalar(c, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    EXPECT_TRUE(m->ModellVersion.isEmpty());
}

// Diagram rows get their keys from their masters. A submodel takes MODELLID from the current
// model, and a vertex takes both MODELLID and SUBMODELLNAME from the current submodel.
TEST_F(RepositoryTest, DiagramRowsTakeTheirKeysFromTheirMasters) {
    const int id = newModel("SYSDBA");
    m->Submodell.insert();
    m->Submodell.setValue("SUBMODELLNAME", "Overview");
    m->Submodell.post();
    EXPECT_EQ(m->Submodell.value("MODELLID").asInt(), id);
    m->ModellVertices.insert();
    m->ModellVertices.setValue("RELATION_NAME", "CUSTOMER");
    m->ModellVertices.post();
    EXPECT_EQ(m->ModellVertices.value("MODELLID").asInt(), id);
    EXPECT_EQ(m->ModellVertices.text("SUBMODELLNAME"), "Overview");
}

}  // namespace
