// Registering and dropping external functions through the catalog action sequence, on real
// databases of both dialects, with a function of Firebird's own ib_udf library; the logged undo of
// a drop must declare the function again exactly as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "actions/udf_actions.h"
#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "catalog/functions_dm.h"
#include "db/connection.h"
#include "db/sql_names.h"
#include "db/statement.h"
#include "reverse/reverse_engineering.h"
#include "startup/application.h"
#include "support/model_session.h"
#include "support/test_db.h"

using namespace testsupport;
using actions::UdfDeclaration;

namespace {

// The registration dialog answered as a scripted user: the declaration entered, or Cancel.
class ScriptedUdfDialogs : public actions::UdfDialogs {
public:
    // Records each proposed module, even when the user cancels, then returns nothing on Cancel.
    // Otherwise it sets functionName from the declaration before building the statements, so the
    // name is filled in even when the builder refuses. A refusal appends the builder's message and
    // returns nothing, as a cancelled dialog would.
    std::optional<db::StatementList> RegisterUdfSql(const std::string& proposedModule, int dialect,
                                                    std::string& functionName) override {
        proposals.push_back(proposedModule);
        if (cancel) return std::nullopt;
        functionName = declaration.functionName;
        actions::UdfStatements s = actions::BuildRegisterUdfSql(declaration, dialect);
        if (!s.ok()) {
            messages.push_back(s.message);
            return std::nullopt;
        }
        return s.lines;
    }

    // The declaration the scripted user enters; tests set it before calling RegisterUdf, and every
    // call reuses it.
    UdfDeclaration declaration;
    bool cancel = false;
    // The module text offered by each RegisterUdf call, in call order; the register test expects
    // exactly one, the current row's module.
    std::vector<std::string> proposals;
    // Messages of declarations the builder refused; the incomplete-registration test expects just
    // the no-module one.
    std::vector<std::string> messages;
};

// A declaration of two INTEGER parameters (length 0, since only CHAR-like types use one) returning
// DOUBLE PRECISION by value from ib_udf; both the register and the drop tests build their
// expectations from it.
UdfDeclaration udfDiv() {
    UdfDeclaration d;
    d.functionName = "UDF_DIV";
    d.params = {{"INTEGER", 0}, {"INTEGER", 0}};
    d.outputType = "DOUBLE PRECISION";
    d.byValue = true;
    d.moduleName = "ib_udf";
    d.entryPoint = "IB_UDF_div";
    return d;
}

}  // namespace

// The builder quotes texts by dialect: dialect 3 uses single quotes and doubles inner single
// quotes, so it's becomes 'it''s'. Dialect 1 uses double quotes and doubles inner double quotes,
// so my"lib becomes "my""lib". Each parameter but the last ends in a comma, a reserved word as
// name is quoted in dialect 3, and a missing name, return type, module or entry point yields no
// lines at all, only the message.
TEST(UdfStatements, DeclarationLinesAndMessages) {
    struct Case {
        const char* what;
        UdfDeclaration d;
        int dialect;
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {"parameters and a return by value",
         {"UDF_FUNC", {{"INTEGER", 0}, {"CSTRING", 80}}, "INTEGER", 0, true, "ib_udf", "IB_UDF_abs"}, 3,
         {"DECLARE EXTERNAL FUNCTION UDF_FUNC", "INTEGER,", "CSTRING(80)", "RETURNS INTEGER BY VALUE",
          "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf';"},
         ""},
        {"a CHAR return with its length, no parameters, dialect 1",
         {"F", {}, "CHAR", 10, false, "lib", "entry"}, 1,
         {"DECLARE EXTERNAL FUNCTION F", "RETURNS CHAR(10 )", "ENTRY_POINT \"entry\" MODULE_NAME \"lib\";"}, ""},
        {"quotes inside the texts, dialect 3",
         {"F", {}, "INTEGER", 0, false, "my\"lib", "it's"}, 3,
         {"DECLARE EXTERNAL FUNCTION F", "RETURNS INTEGER", "ENTRY_POINT 'it''s' MODULE_NAME 'my\"lib';"}, ""},
        {"quotes inside the texts, dialect 1",
         {"F", {}, "INTEGER", 0, false, "my\"lib", "it's"}, 1,
         {"DECLARE EXTERNAL FUNCTION F", "RETURNS INTEGER", "ENTRY_POINT \"it's\" MODULE_NAME \"my\"\"lib\";"}, ""},
        {"a reserved word as the name, dialect 3",
         {"SELECT", {}, "INTEGER", 0, false, "m", "e"}, 3,
         {"DECLARE EXTERNAL FUNCTION \"SELECT\"", "RETURNS INTEGER", "ENTRY_POINT 'e' MODULE_NAME 'm';"}, ""},
        {"no name", {"", {}, "INTEGER", 0, false, "m", "e"}, 3, {}, "Function must hav a Name. Operation aborted!"},
        {"no return type", {"F", {{"INTEGER", 0}}, "", 0, false, "m", "e"}, 3, {},
         "Function must have a return Value. Operation aborted"},
        {"no module", {"F", {}, "INTEGER", 0, false, "", "e"}, 3, {},
         "No Module name or no Entry Point given. Operation aborted"},
        {"no entry point", {"F", {}, "INTEGER", 0, false, "m", ""}, 1, {},
         "No Module name or no Entry Point given. Operation aborted"},
    };
    // Each case checks both the lines and the message, so a refused declaration must also produce
    // no lines; the case text labels any failure.
    for (const Case& c : cases) {
        const actions::UdfStatements s = actions::BuildRegisterUdfSql(c.d, c.dialect);
        EXPECT_EQ(s.lines.lines(), c.lines) << c.what;
        EXPECT_EQ(s.message, c.message) << c.what;
    }
}

// Runs every test once per dialect (1 and 3); GetParam() gives the dialect of the database created
// in SetUp.
class UdfActionsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        dbPath = dir.file("udf.fdb");
        // The database starts with STRLEN declared, one CSTRING parameter and an INTEGER result,
        // so it has three catalog rows: the function, its return and its parameter.
        createDatabase(dbPath, GetParam(),
                       "DECLARE EXTERNAL FUNCTION STRLEN CSTRING(255) RETURNS INTEGER BY VALUE "
                       "ENTRY_POINT 'IB_UDF_strlen' MODULE_NAME 'ib_udf';\n");
        m = app::IbMasterDM;
        // The session ties the model repository Modell.gdb to the test database; the change-log
        // records checked below go to that repository.
        OpenModelSession(*m, dir.file("Modell.gdb"), dbPath);
    }

    // The function's catalog rows, read through an attachment of its own: its RDB$FUNCTIONS row,
    // then its RDB$FUNCTION_ARGUMENTS rows in position order; empty when it does not exist.
    std::vector<std::string> catalogRows(const std::string& name) {
        // A separate attachment, so the rows show only what the actions have committed, not what
        // the model session still holds open.
        db::Connection c;
        c.databaseName = dbPath;
        c.userName = "SYSDBA";
        c.connect();
        std::vector<std::string> rows;
        auto read = [&](const std::string& sql) {
            db::Statement st(c, sql);
            st.open();
            while (st.fetch()) {
                std::string row;
                // Columns are joined with "|" and a NULL column is written as NULL, so an empty
                // text and a NULL compare as different.
                for (int i = 0; i < static_cast<int>(st.columns().size()); ++i)
                    row += (i ? "|" : "") + (st.value(i).isNull() ? "NULL" : st.value(i).asString());
                rows.push_back(row);
            }
        };
        // The same WHERE clause serves both queries; quoteText makes the name a literal.
        const std::string where = " WHERE RDB$FUNCTION_NAME = " + db::quoteText(name);
        read("SELECT TRIM(RDB$FUNCTION_NAME), TRIM(RDB$MODULE_NAME), TRIM(RDB$ENTRYPOINT), RDB$RETURN_ARGUMENT, "
             "RDB$FUNCTION_TYPE, RDB$SYSTEM_FLAG, RDB$LEGACY_FLAG, RDB$DETERMINISTIC_FLAG FROM RDB$FUNCTIONS" + where);
        // RDB$FUNCTION_ARGUMENTS also holds the return value as a row, so UDF_DIV yields 4 rows:
        // function, return, two parameters.
        read("SELECT RDB$ARGUMENT_POSITION, RDB$MECHANISM, RDB$FIELD_TYPE, RDB$FIELD_SCALE, RDB$FIELD_LENGTH, "
             "RDB$FIELD_SUB_TYPE, RDB$CHARACTER_SET_ID, RDB$FIELD_PRECISION, RDB$CHARACTER_LENGTH "
             "FROM RDB$FUNCTION_ARGUMENTS" + where + " ORDER BY RDB$ARGUMENT_POSITION");
        return rows;
    }

    // The newest record of the change log.
    void selectNewest() {
        // The refresh brings in records logged since the last read; the last record in the data
        // set is taken as the newest.
        m->ModellChangen.refresh();
        ASSERT_FALSE(m->ModellChangen.isEmpty());
        m->ModellChangen.last();
    }

    // Moves the functions page to the named row; RegisterUdf proposes the module of this current
    // row, and DropUdf drops it.
    bool locateFunction(const std::string& name) {
        return app::FunctionsDM->Functions.locate({"RDB$FUNCTION_NAME"}, {db::Value(name)});
    }

    TempDir dir;
    std::string dbPath;
    startup::Application application;
    app::TIbMasterDM* m = nullptr;
    ScriptedUdfDialogs dialogs;
};

TEST_P(UdfActionsTest, RegisterLogsTheDeclarationWithItsDrop) {
    ASSERT_TRUE(locateFunction("STRLEN"));
    dialogs.declaration = udfDiv();
    ASSERT_EQ(actions::RegisterUdf(*m, dialogs), 0);

    EXPECT_EQ(dialogs.proposals, std::vector<std::string>{"ib_udf"}) << "the current function's module is proposed";
    const std::vector<std::string> rows = catalogRows("UDF_DIV");
    ASSERT_EQ(rows.size(), 4u) << "the function, its return and two parameters";
    // Cuts the row just before its third "|", keeping name, module and entry point:
    // "UDF_DIV|ib_udf|IB_UDF_div".
    EXPECT_EQ(rows[0].substr(0, rows[0].find("|", rows[0].find("|", rows[0].find("|") + 1) + 1)), "UDF_DIV|ib_udf|IB_UDF_div");
    selectNewest();
    // Registration is logged as action 10, with no old SQL and the drop as its undo.
    EXPECT_EQ(m->ModellChangen.value("AKTION").asInt(), 10);
    EXPECT_EQ(m->ModellChangen.text("TABELLE_REL"), "UDF_DIV");
    EXPECT_EQ(m->ModellChangen.text("OLDSQL"), "");
    EXPECT_EQ(m->ModellChangen.text("NEWSQL"), actions::BuildRegisterUdfSql(udfDiv(), GetParam()).lines.text());
    EXPECT_EQ(m->ModellChangen.text("UNDOSTATEMENT"), "DROP EXTERNAL FUNCTION UDF_DIV;");
    // After registering, the functions page is again on the row that was current before.
    EXPECT_EQ(app::FunctionsDM->Functions.text("RDB$FUNCTION_NAME"), "STRLEN") << "the page is back on its row";

    // The logged undo drops it again.
    ASSERT_EQ(m->UndoAction(2), 0);
    // Running the logged undo leaves no catalog rows for UDF_DIV.
    EXPECT_TRUE(catalogRows("UDF_DIV").empty());
}

// Covers a function declared by this session and one that was already in the database, so the
// logged undo cannot rest on the session's own record of the declaration.
TEST_P(UdfActionsTest, DropLogsTheDeclarationThatItsUndoRunsToDeclareItAgainExactly) {
    dialogs.declaration = udfDiv();
    ASSERT_EQ(actions::RegisterUdf(*m, dialogs), 0);
    for (const std::string& name : {std::string("UDF_DIV"), std::string("STRLEN")}) {
        const std::vector<std::string> before = catalogRows(name);
        ASSERT_GE(before.size(), 2u) << name;
        ASSERT_TRUE(locateFunction(name)) << name;
        // ReverseUDF is what DropUdf is given; the checks below only require that the logged undo
        // starts with the DECLARE statement and equals OLDSQL.
        ASSERT_EQ(actions::DropUdf(*m, reverse::ReverseUDF), 0) << name;
        EXPECT_TRUE(catalogRows(name).empty()) << name;

        selectNewest();
        // A drop is logged as action 12, with the drop (ending in CR LF) as NEW SQL and the
        // declaration as both old SQL and undo.
        EXPECT_EQ(m->ModellChangen.value("AKTION").asInt(), 12) << name;
        EXPECT_EQ(m->ModellChangen.text("TABELLE_REL"), name);
        EXPECT_EQ(m->ModellChangen.text("NEWSQL"), "DROP EXTERNAL FUNCTION " + name + ";\r\n");
        const std::string undo = m->ModellChangen.text("UNDOSTATEMENT");
        // rfind at position 0 returns 0 only when undo starts with the text: a prefix test.
        EXPECT_EQ(undo.rfind("DECLARE EXTERNAL FUNCTION " + name, 0), 0u) << undo;
        EXPECT_EQ(m->ModellChangen.text("OLDSQL"), undo);

        ASSERT_EQ(m->UndoAction(2), 0) << name;
        // The re-declared function must match every column read, including mechanisms, types,
        // lengths and flags, not only its name.
        EXPECT_EQ(catalogRows(name), before) << name << ": the undo declares it as it was";
    }
}

TEST_P(UdfActionsTest, CancelledOrIncompleteRegistrationRunsAndLogsNothing) {
    dialogs.cancel = true;
    // Cancel makes RegisterUdf return -1.
    EXPECT_EQ(actions::RegisterUdf(*m, dialogs), -1);
    dialogs.cancel = false;
    dialogs.declaration = udfDiv();
    // Clearing only the entry point makes the builder refuse with the no-module message.
    dialogs.declaration.entryPoint.clear();
    EXPECT_EQ(actions::RegisterUdf(*m, dialogs), -1);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{actions::kUdfNoModuleMessage});
    // A declaration the server refuses (no such type word) fails silently and is not logged.
    dialogs.declaration = udfDiv();
    dialogs.declaration.params = {{"NOTATYPE", 0}};
    // The server rejects the unknown type word; RegisterUdf still returns -1 and shows no message.
    EXPECT_EQ(actions::RegisterUdf(*m, dialogs), -1);
    m->ModellChangen.refresh();
    // None of the three failed attempts left a change-log record.
    EXPECT_TRUE(m->ModellChangen.isEmpty());
    EXPECT_TRUE(catalogRows("UDF_DIV").empty());
    // STRLEN keeps its three rows: the failures touched nothing else.
    EXPECT_EQ(catalogRows("STRLEN").size(), 3u);
}

// Names the instances Dialect1 and Dialect3.
INSTANTIATE_TEST_SUITE_P(Dialects, UdfActionsTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Dialect" + std::to_string(info.param); });
