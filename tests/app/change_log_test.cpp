// Change-log records and the update and undo scripts built from them.
#include <gtest/gtest.h>

#include "startup/application.h"
#include "app/change_log.h"
#include "app/ib_master_dm.h"
#include "app/model_login.h"
#include "app/repository_schema.h"
#include "db/connection.h"
#include "db/statement.h"
#include "support/test_db.h"

using namespace testsupport;

namespace {

// Each test starts from a new repository file in its own temporary directory, with one model row
// for "Shop" and the login user set, so change-log rows can be tied to that model and user.
class ChangeLog : public ::testing::Test {
protected:
    void SetUp() override {
        repo = dir.file("Modell.gdb");
        {
            db::Connection c;
            app::CreateRepository(c, repo);
        }
        m = app::IbMasterDM;
        m->IBModellConnection.databaseName = repo;
        m->IBModellConnection.userName = "SYSDBA";
        m->IBModellConnection.connect();
        m->tibModell.setParameter("user", "SYSDBA");
        // The model tables have to be open before InsertModelRows adds the model row and before
        // NewDBAction records anything against it.
        m->OpenModelTables();
        app::InsertModelRows(*m, "Shop", "/nowhere/shop.fdb", "SYSDBA", 10);
        m->Login.userName = "SYSDBA";
    }

    TempDir dir;
    std::string repo;
    startup::Application application;
    app::TIbMasterDM* m = nullptr;
};

TEST_F(ChangeLog, RecordBelongsToTheModelsCurrentVersionAndRevision) {
    m->ModellVersion.insert();
    m->ModellVersion.setValue("VERSION", 1);
    m->ModellVersion.setValue("REVISION", 2);
    m->ModellVersion.post();
    // The update script here ends in CRLF and the undo script has no terminator; the other tests
    // show how the scripts built from the log treat both.
    m->NewDBAction(44, "CUSTOMER", "PHONE", "", "ALTER TABLE CUSTOMER ADD PHONE VARCHAR(20);\r\n",
                   "ALTER TABLE CUSTOMER DROP PHONE");
    ASSERT_EQ(m->ModellChangen.rowCount(), 1u);
    // A second connection sees only committed rows, so finding the row here shows that NewDBAction
    // committed it without a separate step.
    db::Connection other;
    other.databaseName = repo;
    db::Statement st(other, "SELECT MODELLID, VERSION, REVISION, AKTION, TABELLE_REL, FIELDREL, USRNAME, AENDERUNG FROM MODELLCHANGE");
    st.open();
    ASSERT_TRUE(st.fetch()) << "committed at once";
    EXPECT_EQ(st.value("MODELLID"), m->tibModell.value("MODELLID"));
    EXPECT_EQ(st.value("VERSION").asInt(), 1);
    EXPECT_EQ(st.value("REVISION").asInt(), 2);
    EXPECT_EQ(st.value("AKTION").asInt(), 44);
    EXPECT_EQ(st.value("TABELLE_REL").asString(), "CUSTOMER");
    EXPECT_EQ(st.value("FIELDREL").asString(), "PHONE");
    EXPECT_EQ(st.value("USRNAME").asString(), "SYSDBA");
    // The change time is only checked for being a plausible recent date, not an exact value.
    EXPECT_GT(st.value("AENDERUNG").asTimestamp().date.year, 2000);
    st.close();

    // A new revision starts an empty log; the earlier one stays in the repository.
    m->ModellVersion.insert();
    m->ModellVersion.setValue("VERSION", 1);
    m->ModellVersion.setValue("REVISION", 3);
    m->ModellVersion.post();
    // The 1.3 version row narrows the open log to that revision, and no entries are recorded under
    // 1.3.
    EXPECT_TRUE(m->ModellChangen.isEmpty());
    db::Statement count(other, "SELECT COUNT(*) FROM MODELLCHANGE");
    count.open();
    count.fetch();
    // The repository still holds exactly the one 1.2 entry, so changing revision hides earlier
    // entries without deleting them.
    EXPECT_EQ(count.value(0).asInt(), 1);
}

TEST_F(ChangeLog, UpdateScriptOldestFirstUndoScriptNewestFirst) {
    EXPECT_TRUE(app::BuildUpdateScript(m->ModellChangen).empty()) << "an empty log gives an empty script";
    m->NewDBAction(40, "A", "", "", "CREATE TABLE A (X INTEGER);\r\n", "DROP TABLE A");
    m->NewDBAction(44, "A", "Y", "", "ALTER TABLE A ADD Y INTEGER;\r\n", "ALTER TABLE A DROP Y;");
    // An entry whose update and undo scripts are both empty has nothing to run and appears in
    // neither script.
    m->NewDBAction(41, "B", "", "", "", "");  // nothing executed: left out of both
    m->NewDBAction(20, "A", "IX_A", "", "CREATE INDEX IX_A ON A (X);\r\n", "DROP INDEX IX_A");
    // The update script keeps the recording order (40, 44, 20) and drops the trailing CRLF from
    // each entry.
    EXPECT_EQ(app::BuildUpdateScript(m->ModellChangen).lines(),
              (std::vector<std::string>{"CREATE TABLE A (X INTEGER);", "ALTER TABLE A ADD Y INTEGER;", "CREATE INDEX IX_A ON A (X);"}));
    // The undo script reverses that order and ends every statement with a single ';': one is added
    // to "DROP INDEX IX_A" and "DROP TABLE A", and the existing one on "ALTER TABLE A DROP Y;" is
    // not doubled.
    EXPECT_EQ(app::BuildUndoScript(m->ModellChangen).lines(),
              (std::vector<std::string>{"DROP INDEX IX_A;", "ALTER TABLE A DROP Y;", "DROP TABLE A;"}));
}

TEST(ChangeLogLabels, ActionCodesKeepTheirLabels) {
    // Labels are compared character for character, including the spelling of code 100 and the
    // trailing space of code 300; code 7 has no entry and gives an empty label.
    struct Case { int code; const char* label; } cases[] = {
        {1, "Create Exception"}, {44, "Add Field"}, {53, "activate / deactivate Trigger"}, {100, "Drop Constraing"},
        {300, "Create Role "},   {2001, "Revoke User Grant"}, {7, ""}};
    for (const auto& c : cases) EXPECT_EQ(app::ActionLabel(c.code), c.label) << c.code;
    // The table is fixed at exactly 42 action codes.
    EXPECT_EQ(app::ActionLabels().size(), 42u);
}

}  // namespace
