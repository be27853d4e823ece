// The catalog action sequence and the change log's undo on a real database and repository: what
// runs, what is logged, what an undo walk reverses and what it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/action_dialogs.h"
#include "actions/catalog_action.h"
#include "startup/application.h"
#include "app/ib_master_dm.h"
#include "catalog/relations_dm.h"
#include "db/connection.h"
#include "db/statement.h"
#include "support/model_session.h"
#include "support/test_db.h"

using namespace testsupport;
using actions::CatalogAction;
using db::StatementList;

namespace {

// Answers the review window as a scripted user: edit, then OK or Cancel.
class ScriptedDialogs : public actions::ActionDialogs {
public:
    // Records each script exactly as it was shown, then applies the scripted edit, if any, to the
    // caller's list in place. Returns the preset answer, kEditSqlOk unless a test changes it.
    int EditSql(StatementList& lines) override {
        shown.push_back(lines);
        if (edit) edit(lines);
        return answer;
    }
    // Every confirmation is accepted. Messages are only collected, so no test blocks on a prompt.
    bool Confirm(const std::string&) override { return true; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    int answer = actions::kEditSqlOk;
    std::function<void(StatementList&)> edit;
    std::vector<StatementList> shown;
    std::vector<std::string> messages;
};

class UndoTest : public ::testing::Test {
protected:
    // The test database holds BASE, with a primary key, and ZETA. The dialogs are installed before
    // the model session opens, so every prompt from then on goes to the script.
    void SetUp() override {
        const std::string repo = dir.file("Modell.gdb");
        dbPath = dir.file("shop.fdb");
        createDatabase(dbPath, 3, "CREATE TABLE BASE (ID INTEGER NOT NULL PRIMARY KEY);\n"
                                  "CREATE TABLE ZETA (ID INTEGER);\n");
        m = app::IbMasterDM;
        m->Dialogs = &dialogs;
        OpenModelSession(*m, repo, dbPath);
    }

    // Creates table name through the action sequence, logged with "DROP TABLE name" as its undo.
    int createTable(const std::string& name, bool review = false) {
        CatalogAction a;
        // Action code 40 is stored as AKTION in the log row. Without review the script runs
        // without being shown.
        a.code = 40;
        a.object = name;
        a.review = review;
        // The builder fills in the script and its undo statement, then returns true to go on.
        // RunCatalogAction returns 0 on success and -1 on cancel or failure, as the tests below
        // expect.
        return actions::RunCatalogAction(*m, &dialogs, a, [&](CatalogAction& act) {
            act.statements.add("CREATE TABLE " + name + " (X INTEGER);");
            act.undoStatement = "DROP TABLE " + name;
            return true;
        });
    }

    // The user tables of the database, read through a connection of its own.
    std::string tables() {
        // A separate attachment sees only what was committed, whatever state DefaultDatabase is
        // in.
        db::Connection c;
        c.databaseName = dbPath;
        c.userName = "SYSDBA";
        // System flag 0 together with no view BLR leaves only user tables, so a view such as V_C
        // is not listed. TRIM removes the CHAR padding from the names.
        db::Statement st(c, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                            "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1");
        st.open();
        std::string out;
        while (st.fetch()) out += (out.empty() ? "" : " ") + st.value(0).asString();
        return out;
    }

    // The objects of the log, oldest first.
    std::string logged() {
        std::string out;
        // Reads each row by its index, so the current record of the log stays where it is.
        for (size_t r = 0; r < m->ModellChangen.rowCount(); ++r)
            out += (out.empty() ? "" : " ") + m->ModellChangen.value(r, m->ModellChangen.columnIndex("TABELLE_REL")).asString();
        return out;
    }

    void selectLogged(const std::string& object) {
        ASSERT_TRUE(m->ModellChangen.locate({"TABELLE_REL"}, {db::Value(object)}));
    }

    TempDir dir;
    std::string dbPath;
    startup::Application application;
    app::TIbMasterDM* m = nullptr;
    ScriptedDialogs dialogs;
};

// Relations is placed on ZETA beforehand. The review shows the script as built, the edited script
// is the one that runs and is logged (with CRLF line ends), and afterwards the page is back on
// ZETA.
TEST_F(UndoTest, ReviewedActionRunsTheEditedScriptLogsItAndKeepsThePagesPlace) {
    ASSERT_TRUE(app::RelationsDM->Relations.locate({"RDB$RELATION_NAME"}, {db::Value("ZETA")}));
    dialogs.edit = [](StatementList& lines) { lines = StatementList{"CREATE TABLE A (X INTEGER, Y INTEGER);"}; };
    ASSERT_EQ(createTable("A", true), 0);

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].lines(), std::vector<std::string>{"CREATE TABLE A (X INTEGER);"});
    EXPECT_EQ(tables(), "A BASE ZETA");
    ASSERT_EQ(m->ModellChangen.rowCount(), 1u);
    EXPECT_EQ(m->ModellChangen.text("NEWSQL"), "CREATE TABLE A (X INTEGER, Y INTEGER);\r\n") << "the script as it ran";
    EXPECT_EQ(m->ModellChangen.text("UNDOSTATEMENT"), "DROP TABLE A");
    EXPECT_EQ(m->ModellChangen.value("AKTION").asInt(), 40);
    EXPECT_EQ(app::RelationsDM->Relations.text("RDB$RELATION_NAME"), "ZETA") << "the page is back on its row";
}

// Three ways to stop: the builder returns false, the review is cancelled, or the script fails. In
// the failing case the second CREATE hits the existing BASE, and A does not remain either. Even
// with a disconnect and reconnect requested, each case ends connected with Relations open.
TEST_F(UndoTest, CancelledOrFailedActionChangesAndLogsNothing) {
    struct Case {
        const char* what;
        bool buildOk;
        int reviewAnswer;
        const char* statement;
    } cases[] = {
        {"build cancelled", false, actions::kEditSqlOk, "CREATE TABLE A (X INTEGER);"},
        {"review cancelled", true, actions::kEditSqlCancel, "CREATE TABLE A (X INTEGER);"},
        {"script fails", true, actions::kEditSqlOk, "CREATE TABLE A (X INTEGER); CREATE TABLE BASE (Y INTEGER);"},
    };
    for (const Case& c : cases) {
        dialogs.answer = c.reviewAnswer;
        CatalogAction a;
        a.review = true;
        a.disconnectFirst = a.reconnect = true;
        const int result = actions::RunCatalogAction(*m, &dialogs, a, [&](CatalogAction& act) {
            act.statements.add(c.statement);
            act.undoStatement = "DROP TABLE A";
            return c.buildOk;
        });
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(tables(), "BASE ZETA") << c.what;
        EXPECT_TRUE(m->ModellChangen.isEmpty()) << c.what;
        EXPECT_TRUE(m->DefaultDatabase.isConnected()) << c.what;
        EXPECT_TRUE(app::RelationsDM->Relations.isOpen()) << c.what;
    }
}

// Mode 1 undoes the selected record and every newer one, newest first. Mode 2 undoes only the
// selected record, and mode 0 undoes nothing. For example, mode 1 on A with the log A B C drops C,
// then B, then A, and leaves an empty log.
TEST_F(UndoTest, UndoModesReverseTheChosenRecords) {
    struct Case {
        int mode;
        const char* selected;
        const char* tablesAfter;
        const char* logAfter;
    } cases[] = {
        {1, "C", "A B BASE ZETA", "A B"},      // the newest selected: exactly that one
        {1, "A", "BASE ZETA", ""},             // all newer ones first, then the selected
        {2, "B", "A BASE C ZETA", "A C"},      // the selected one alone
        {0, "A", "A B BASE C ZETA", "A B C"},  // nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.selected);
        // From the same start each time: no A, B, C and an empty log, then the three logged.
        m->ClearUndos();
        for (const char* t : {"A", "B", "C"})
            m->Compile(StatementList{std::string("DROP TABLE ") + t}, false, true, true);  // fails when absent
        ASSERT_EQ(tables(), "BASE ZETA");
        for (const char* t : {"A", "B", "C"}) ASSERT_EQ(createTable(t), 0);
        ASSERT_EQ(logged(), "A B C");
        selectLogged(c.selected);
        EXPECT_EQ(m->UndoAction(c.mode), 0);
        EXPECT_EQ(tables(), c.tablesAfter);
        EXPECT_EQ(logged(), c.logAfter);
        EXPECT_TRUE(m->DefaultDatabase.isConnected());
        EXPECT_TRUE(app::RelationsDM->Relations.isOpen());
    }
}

// The walk from A covers D, C, B and A. D, B and A are dropped and their records removed. C fails
// because of the view, keeps its record, and the walk still goes on.
TEST_F(UndoTest, FailingUndoKeepsItsRecordAndTheWalkGoesOn) {
    for (const char* t : {"A", "B", "C", "D"}) ASSERT_EQ(createTable(t), 0);
    // A view that the log does not know keeps C from being dropped.
    ASSERT_EQ(m->Compile(StatementList{"CREATE VIEW V_C AS SELECT X FROM C;"}, false, false, true), 0);
    selectLogged("A");
    EXPECT_EQ(m->UndoAction(1), 0);
    EXPECT_EQ(tables(), "BASE C ZETA") << "D, B and A undone around the failing C";
    EXPECT_EQ(logged(), "C");

    // Once the obstacle is gone, the kept record undoes.
    ASSERT_EQ(m->Compile(StatementList{"DROP VIEW V_C;"}, false, false, true), 0);
    // C is the only record left, so first() selects it and mode 2 undoes just that one.
    m->ModellChangen.first();
    EXPECT_EQ(m->UndoAction(2), 0);
    EXPECT_EQ(tables(), "BASE ZETA");
    EXPECT_TRUE(m->ModellChangen.isEmpty());
}

// Both scripts go to EditSql for display and nothing is executed. The update script lists NEWSQL
// oldest first. The undo script lists the undo statements newest first with a semicolon added. The
// logged action 41 with an empty undo adds no line to either script.
TEST_F(UndoTest, LogScriptsAreShownNotExecuted) {
    m->GenerateUpdateScript();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].empty()) << "an empty log gives an empty script";

    for (const char* t : {"A", "B"}) ASSERT_EQ(createTable(t), 0);
    m->NewDBAction(41, "NOTHING", "", "", "", "");  // nothing executed, nothing to undo
    dialogs.shown.clear();
    m->GenerateUpdateScript();
    m->GenerateUndoScript();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].lines(), (std::vector<std::string>{"CREATE TABLE A (X INTEGER);", "CREATE TABLE B (X INTEGER);"}));
    EXPECT_EQ(dialogs.shown[1].lines(), (std::vector<std::string>{"DROP TABLE B;", "DROP TABLE A;"}));
    EXPECT_EQ(tables(), "A B BASE ZETA");
    EXPECT_EQ(logged(), "A B NOTHING");
    EXPECT_TRUE(app::RelationsDM->Relations.isOpen());
}

// Posting a new revision starts an empty log for it. ClearUndos then deletes only the rows of
// revision 0.1, so the other attachment still finds A from revision 0.0.
TEST_F(UndoTest, ClearUndosEmptiesOnlyTheCurrentRevisionsLog) {
    ASSERT_EQ(createTable("A"), 0);
    m->ModellVersion.insert();
    m->ModellVersion.setValue("VERSION", 0);
    m->ModellVersion.setValue("REVISION", 1);
    m->ModellVersion.post();
    ASSERT_TRUE(m->ModellChangen.isEmpty()) << "a new revision starts an empty log";
    ASSERT_EQ(createTable("B"), 0);
    ASSERT_EQ(createTable("C"), 0);
    m->ClearUndos();
    EXPECT_TRUE(m->ModellChangen.isEmpty());
    db::Connection other;
    other.databaseName = m->IBModellConnection.databaseName;
    other.userName = "SYSDBA";
    // LIST joins the TABELLE_REL values of all remaining change rows into one string.
    db::Statement st(other, "SELECT LIST(TABELLE_REL) FROM MODELLCHANGE");
    st.open();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).asString(), "A");
}

}  // namespace
