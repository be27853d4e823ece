// The script executor: one transaction per run, all or nothing, COMMIT inside a script, SET TERM
// and dialect switches, the syntax check's error reports, and the main connection afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/statement_list.h"
#include "startup/application.h"
#include "app/compile.h"
#include "app/ib_master_dm.h"
#include "app/repository_schema.h"
#include "catalog/relations_dm.h"
#include "db/connection.h"
#include "db/dialect_execute.h"
#include "db/statement.h"
#include "support/test_db.h"

using namespace testsupport;
using db::StatementList;

namespace {

// Child row 2 points at parent 99, which does not exist. Any foreign key from CHILD to PARENT
// therefore fails until that row is deleted.
const char* kSchema = R"(
CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));
CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, PARENT_ID INTEGER);
INSERT INTO PARENT VALUES (1, 'one');
INSERT INTO CHILD VALUES (1, 1);
INSERT INTO CHILD VALUES (2, 99);
COMMIT;
)";

class CompileTest : public ::testing::Test {
protected:
    // The repository is created and its connection closed before the script database is built. The
    // script database is created with SQL dialect 3.
    void SetUp() override {
        repoPath = dir.file("Modell.gdb");
        {
            db::Connection c;
            app::CreateRepository(c, repoPath);
        }
        dbPath = dir.file("script.fdb");
        createDatabase(dbPath, 3, kSchema);
        // The Application is built only after both database files exist. m is then taken from the
        // global data module that the Application provides.
        application = std::make_unique<startup::Application>();
        m = app::IbMasterDM;
        m->IBModellConnection.databaseName = repoPath;
        m->IBModellConnection.userName = "SYSDBA";
        m->DefaultDatabase.databaseName = dbPath;
        m->DefaultDatabase.userName = "SYSDBA";
        m->DefaultDatabase.connect();  // fills in the script connection
    }

    // openAll opens the repository and the catalog datasets. Only the tests that check the catalog
    // after a run call it.
    void openAll() {
        m->IBModellConnection.connect();
        m->tibModell.setParameter("user", "SYSDBA");
        m->OpenModelTables();
        m->OpenAllIntrb();
    }

    // Everything a script of these tests may change, read through a connection of its own.
    std::string snapshot() {
        db::Connection c;
        c.databaseName = dbPath;
        c.userName = "SYSDBA";
        c.connect();
        // Rows from each query are joined with spaces, and each query's section ends with "| ".
        // One string comparison then covers tables, fields, indices, procedures and the rows of
        // both tables. An empty section shows up as "| |", as with the procedures in the expected
        // value below.
        std::string out;
        for (const char* sql :
             {"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1",
              "SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
              "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1",
              "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1",
              "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1",
              "SELECT ID || ':' || COALESCE(NAME, '-') FROM PARENT ORDER BY ID",
              "SELECT ID || ':' || COALESCE(PARENT_ID, 0) FROM CHILD ORDER BY ID"}) {
            db::Statement st(c, sql);
            st.open();
            while (st.fetch()) out += st.value(0).asString() + " ";
            out += "| ";
        }
        return out;
    }

    TempDir dir;
    std::string repoPath, dbPath;
    std::unique_ptr<startup::Application> application;
    app::TIbMasterDM* m = nullptr;
};

TEST(ErrorPosition, ReadsLineAndColumnOrChar) {
    struct Case {
        std::vector<std::string> lines;
        int line, column;
    } cases[] = {
        {{"Dynamic SQL Error", "SQL error code = -104", "Token unknown - line 1, column 8", "from"}, 1, 8},
        {{"Column unknown", "NAMEX", "At line 2, column 8"}, 2, 8},
        {{"Token unknown - line 3, char 12"}, 3, 12},
        {{"violation of FOREIGN KEY constraint \"FK_CHILD\" on table \"CHILD\""}, 0, 0},
        {{"SET TERM names no terminator (line 4)"}, 4, 0},
    };
    for (const auto& c : cases) {
        const db::ScriptPosition p = app::ErrorPosition(c.lines);
        EXPECT_EQ(p.line, c.line) << c.lines.back();
        EXPECT_EQ(p.column, c.column) << c.lines.back();
    }
}

// Each pass replaces statement k with an insert into a table that does not exist. The snapshot
// must stay unchanged, which means every earlier statement was rolled back, the ALTER TABLE and
// CREATE INDEX included.
TEST_F(CompileTest, AFailureInAnyStatementChangesNothing) {
    const std::vector<std::string> script = {
        "INSERT INTO PARENT VALUES (2, 'two');",
        "UPDATE PARENT SET NAME = 'uno' WHERE ID = 1;",
        "DELETE FROM CHILD WHERE ID = 2;",
        "ALTER TABLE PARENT ADD NOTE VARCHAR(10);",
        "CREATE INDEX IX_CHILD_PARENT ON CHILD (PARENT_ID);",
    };
    const std::string before = snapshot();
    for (size_t k = 0; k < script.size(); ++k) {
        std::vector<std::string> lines = script;
        lines[k] = "INSERT INTO NOWHERE VALUES (" + std::to_string(k) + ");";
        EXPECT_EQ(m->Compile(StatementList(lines), false, false, false), -1) << "statement " << k + 1;
        EXPECT_EQ(snapshot(), before) << "statement " << k + 1;
        // After every run the script connection is closed, and the main connection stays up
        // because the last two arguments are false.
        EXPECT_FALSE(m->ScriptConnection.isConnected());
        EXPECT_TRUE(m->DefaultDatabase.isConnected());
    }
    // The script itself is sound: whole, it runs.
    EXPECT_EQ(m->Compile(StatementList(script), false, false, false), 0);
    // The sound script adds NOTE and IX_CHILD_PARENT, renames parent 1 to "uno", adds parent 2 and
    // deletes child 2.
    EXPECT_EQ(snapshot(),
              "CHILD PARENT | CHILD.ID CHILD.PARENT_ID PARENT.ID PARENT.NAME PARENT.NOTE | "
              "IX_CHILD_PARENT RDB$PRIMARY1 RDB$PRIMARY2 | | 1:uno 2:two | 1:1 | ");
}

// The foreign key fails only when the transaction commits, because child row 2 has no parent 99.
// The insert of parent 5, which ran without error, must be rolled back with it.
TEST_F(CompileTest, AnErrorThatShowsOnlyAtCommitChangesNothing) {
    const std::string before = snapshot();
    const StatementList script{
        "INSERT INTO PARENT VALUES (5, 'five');",
        "ALTER TABLE CHILD ADD CONSTRAINT FK_CHILD FOREIGN KEY (PARENT_ID) REFERENCES PARENT (ID);"};
    EXPECT_EQ(m->Compile(script, false, false, false), -1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(m->ScriptConnection.isConnected());
}

TEST_F(CompileTest, SuccessRefreshesTheCatalog) {
    openAll();
    catalog::TRelationsDM* rel = app::RelationsDM;
    ASSERT_FALSE(rel->Relations.locate({"RDB$RELATION_NAME"}, {"NEWT"}));
    // The run includes a COMMIT WORK in the middle. On success, the catalog's Relations dataset is
    // reread, so it can then locate the new table.
    const StatementList script{"CREATE TABLE NEWT (A INTEGER);", "COMMIT WORK;", "INSERT INTO NEWT VALUES (1);"};
    EXPECT_EQ(m->Compile(script, false, false, false), 0);
    EXPECT_TRUE(rel->Relations.locate({"RDB$RELATION_NAME"}, {"NEWT"}));
    EXPECT_NE(snapshot().find("NEWT"), std::string::npos);
}

TEST_F(CompileTest, SetTermProcedureAndDialectSwitch) {
    // SET TERM makes '^' the terminator, so the semicolons inside the procedure body do not split
    // it. After the terminator is restored, dialect 1 lets a double-quoted value be a string
    // literal.
    const StatementList script{
        "SET TERM ^ ;",
        "CREATE PROCEDURE P_ONE RETURNS (R INTEGER) AS",
        "BEGIN",
        "  R = 1; -- the one row; its comment stays in the source",
        "  SUSPEND;",
        "END ^",
        "SET TERM ; ^",
        "SET SQL DIALECT 1;",
        "INSERT INTO PARENT VALUES (7, \"seven\");",  // a string in dialect 1
    };
    EXPECT_EQ(m->Compile(script, false, false, false), 0);
    const std::string after = snapshot();
    EXPECT_NE(after.find("| P_ONE |"), std::string::npos) << after;
    EXPECT_NE(after.find("7:seven"), std::string::npos) << after;
    db::Connection c;
    c.databaseName = dbPath;
    c.userName = "SYSDBA";
    db::Statement source(c, "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P_ONE'");
    source.open();
    ASSERT_TRUE(source.fetch());
    // The procedure source is stored as the server received it, so the line comment inside the
    // body was not stripped by the executor.
    EXPECT_NE(source.value(0).asString().find("-- the one row; its comment stays in the source"), std::string::npos);
}

// The COMMIT makes row 8 permanent. The failure after it rolls back only row 9, which was inserted
// after the commit.
TEST_F(CompileTest, CommitInsideAScriptKeepsWhatCameBefore) {
    const StatementList script{"INSERT INTO PARENT VALUES (8, 'eight');", "COMMIT;",
                               "INSERT INTO PARENT VALUES (9, 'nine');", "INSERT INTO NOWHERE VALUES (1);"};
    EXPECT_EQ(m->Compile(script, false, false, false), -1);
    const std::string after = snapshot();
    EXPECT_NE(after.find("8:eight"), std::string::npos) << after;
    EXPECT_EQ(after.find("9:nine"), std::string::npos) << after;
}

// With the second argument true, the run keeps going after errors and hands one ScriptError per
// failing statement to ErrorDisplay. Positions are in script coordinates.
TEST_F(CompileTest, SyntaxCheckReportsEveryFaultyStatementAtItsScriptPosition) {
    std::vector<app::ScriptError> reported;
    m->ErrorDisplay = [&](const app::ScriptError& e) { reported.push_back(e); };
    const std::string before = snapshot();
    const StatementList script{
        "INSERT INTO PARENT VALUES (9, 'nine');",
        "CREATE TABLE CHECKED (A INTEGER);",
        "INSERT INTO PARENT VALUES (10, 'ten'); SELECT * FROMM PARENT;",
        "UPDATE PARENT",
        "   SET NAMEX = 'y';",
        "COMMIT;",
        "DELETE FROM CHILD;",
    };
    m->ShowErrors = true;
    m->Compile(script, true, false, false);
    m->ShowErrors = false;

    ASSERT_EQ(reported.size(), 2u);
    struct Expected {
        int line, column;
        const char* word;
    } expected[] = {{3, 49, "FROMM"}, {5, 8, "NAMEX"}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(reported[i].line, expected[i].line) << reported[i].statement;
        EXPECT_EQ(reported[i].column, expected[i].column) << reported[i].statement;
        std::string all;
        for (const auto& l : reported[i].messages) all += l + "\n";
        EXPECT_NE(all.find(expected[i].word), std::string::npos) << all;
        EXPECT_FALSE(reported[i].sqlMessages.empty());
    }
    // Even in this mode nothing stays in the database: neither the valid inserts, nor the table
    // creation, nor the work before the script's COMMIT.
    EXPECT_EQ(snapshot(), before);

    // Without the flag the same script stops at its first error, silently.
    reported.clear();
    // With the check off, the run stops at the first error and returns -1, and nothing reaches
    // ErrorDisplay.
    EXPECT_EQ(m->Compile(script, false, false, false), -1);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CompileTest, AnErrorWithoutAServerPositionNamesItsStatementsStart) {
    std::vector<app::ScriptError> reported;
    m->ErrorDisplay = [&](const app::ScriptError& e) { reported.push_back(e); };
    const StatementList script{
        "INSERT INTO PARENT VALUES (9, 'nine');",
        "  INSERT INTO PARENT VALUES (1, 'again');",                   // a violated primary key
        "DROP TABLE NO_SUCH_TABLE;",                                    // a failed metadata update
        "SELECT 1 FROM RDB$DATABASE; ALTER TABLE PARENT DROP NO_SUCH;",  // the second one fails
    };
    m->ShowErrors = true;
    m->Compile(script, true, false, false);
    m->ShowErrors = false;
    struct Expected {
        int line, column;
        const char* word;
    } expected[] = {{2, 3, "PRIMARY"}, {3, 1, "NO_SUCH_TABLE"}, {4, 29, "NO_SUCH"}};
    // The first insert succeeds, so exactly the three failing statements are reported.
    ASSERT_EQ(reported.size(), std::size(expected));
    for (size_t i = 0; i < reported.size(); ++i) {
        std::string all;
        for (const auto& l : reported[i].messages) all += l + "\n";
        // The server names no place in these messages: the position is the statement's own.
        EXPECT_EQ(app::ErrorPosition(reported[i].messages).line, 0) << all;
        EXPECT_EQ(reported[i].line, expected[i].line) << all;
        EXPECT_EQ(reported[i].column, expected[i].column) << all;
        EXPECT_NE(all.find(expected[i].word), std::string::npos) << all;
    }
}

// Statements that return rows (SELECT, a CTE, EXECUTE PROCEDURE, EXECUTE BLOCK, INSERT ...
// RETURNING) run without ending the script. If the run fails, the message shows the text of
// LastScriptError.
TEST_F(CompileTest, StatementsThatReturnRowsRunAndTheScriptGoesOn) {
    const StatementList script{
        "SELECT * FROM PARENT;",
        "SET TERM ^ ;",
        "CREATE PROCEDURE ROWS_OF (N INTEGER) RETURNS (I INTEGER) AS",
        "BEGIN I = 0; WHILE (I < N) DO BEGIN I = I + 1; SUSPEND; END END^",
        "CREATE PROCEDURE ONE_ROW RETURNS (I INTEGER) AS BEGIN I = 7; END^",
        "SET TERM ; ^",
        "COMMIT;",
        "SELECT * FROM ROWS_OF(3);",
        "EXECUTE PROCEDURE ONE_ROW;",
        "SET TERM ^ ;",
        "EXECUTE BLOCK RETURNS (X INTEGER) AS BEGIN X = 1; SUSPEND; X = 2; SUSPEND; END^",
        "SET TERM ; ^",
        "WITH T AS (SELECT ID FROM PARENT) SELECT * FROM T;",
        "INSERT INTO PARENT VALUES (5, 'five') RETURNING ID;",
        "/* rows */ select name from parent where id = 5;",
        "INSERT INTO PARENT VALUES (6, 'six');",
    };
    ASSERT_EQ(m->Compile(script, false, false, false), 0) << app::ScriptFailureText(m->LastScriptError);
    const std::string after = snapshot();
    EXPECT_NE(after.find("ROWS_OF"), std::string::npos) << after;
    // "5:five 6:six" shows that both the RETURNING insert and the insert after it were kept.
    EXPECT_NE(after.find("5:five 6:six"), std::string::npos) << after;
}

// A statement may return rows when its first word, after comments and opening parentheses, is
// SELECT, WITH or EXECUTE, or when RETURNING appears as a keyword. RETURNING does not count inside
// a string, a quoted identifier or a comment. A word such as SELECTION does not match, and an
// empty statement gives false.
TEST(MayReturnRows, FirstWordOrReturning) {
    struct Case {
        const char* sql;
        bool rows;
    } cases[] = {
        {"SELECT 1 FROM RDB$DATABASE", true},
        {"  /* c */ -- d\n select 1 from r", true},
        {"(SELECT 1 FROM R)", true},
        {"with x as (select 1 from r) select * from x", true},
        {"EXECUTE PROCEDURE P", true},
        {"execute block returns (x int) as begin suspend; end", true},
        {"INSERT INTO T VALUES (1) RETURNING ID", true},
        {"INSERT INTO T VALUES ('returning')", false},
        {"INSERT INTO T (\"RETURNING_X\") VALUES (1)", false},
        {"CREATE TABLE SELECTION (A INTEGER)", false},
        {"UPDATE T SET A = 1 /* returning */", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(db::mayReturnRows(c.sql), c.rows) << c.sql;
}

// With the last two arguments true, the main connection is dropped before the run and restored
// afterwards. Whether the run succeeds or fails, the catalog must come back open and positioned on
// CHILD.
TEST_F(CompileTest, ReconnectBringsTheCatalogBackOnItsRows) {
    openAll();
    catalog::TRelationsDM* rel = app::RelationsDM;
    struct Case {
        const char* statement;
        int result;
    } cases[] = {
        {"ALTER TABLE CHILD ADD CONSTRAINT FK_BAD FOREIGN KEY (PARENT_ID) REFERENCES PARENT (ID);", -1},
        {"DELETE FROM CHILD WHERE ID = 2;", 0},
        {"ALTER TABLE CHILD ADD CONSTRAINT FK_CHILD FOREIGN KEY (PARENT_ID) REFERENCES PARENT (ID);", 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(rel->Relations.locate({"RDB$RELATION_NAME"}, {"CHILD"}));
        // Compile runs between FreezePage and UnfreezePage for idRelations, and the checks below
        // are made after unfreezing.
        m->FreezePage(app::idRelations);
        EXPECT_EQ(m->Compile(StatementList{c.statement}, false, true, true), c.result) << c.statement;
        m->UnfreezePage(app::idRelations);
        EXPECT_TRUE(m->DefaultDatabase.isConnected()) << c.statement;
        EXPECT_TRUE(rel->Relations.isOpen()) << c.statement;
        EXPECT_EQ(rel->Relations.text("RDB$RELATION_NAME"), "CHILD") << c.statement;
        EXPECT_TRUE(m->tibModell.isOpen());
    }
    EXPECT_NE(snapshot().find("FK_CHILD"), std::string::npos);
    EXPECT_EQ(snapshot().find("FK_BAD"), std::string::npos);

    // Disconnecting first without reconnecting (how an undo runs) leaves the main connection down.
    EXPECT_EQ(m->Compile(StatementList{"ALTER TABLE CHILD DROP CONSTRAINT FK_CHILD;"}, false, true, false), 0);
    EXPECT_FALSE(m->DefaultDatabase.isConnected());
    // With the main connection down, the catalog's Relations dataset is closed as well.
    EXPECT_FALSE(rel->Relations.isOpen());
    EXPECT_EQ(snapshot().find("FK_CHILD"), std::string::npos);
}

}  // namespace
