// Statement lists: normalising entries into lines, the text form the change log stores, and the
// cutting of scripts into the statements the executor runs, down to where each one stands in the
// script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "db/script_splitter.h"
#include "db/statement_list.h"
#include "db/error.h"

using db::ScriptPosition;
using db::ScriptStatement;
using db::StatementKind;
using db::StatementList;

namespace {

using Lines = std::vector<std::string>;

// Each entry is cut at CR LF, at a lone CR and at a lone LF; LF followed by CR is two breaks. An
// empty piece after the last break is dropped, so "DROP TABLE A;\r\n" gives one line. An entry of
// only "\r\n" still gives one empty line, and an empty entry gives one empty line too.
TEST(ProcessStringList, CutsEntriesAtEveryLineBreak) {
    struct Case {
        const char* name;
        Lines entries;
        Lines lines;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"an empty entry is one empty line", {""}, {""}},
        {"two words separated by CR LF", {"SELECT 1\r\nFROM R"}, {"SELECT 1", "FROM R"}},
        {"a trailing CR LF adds no empty line", {"DROP TABLE A;\r\n"}, {"DROP TABLE A;"}},
        {"two CR LF pairs give an empty line between", {"DROP TABLE A;\r\n\r\nDROP TABLE B;"},
         {"DROP TABLE A;", "", "DROP TABLE B;"}},
        {"an entry that is only CR LF", {"\r\n"}, {""}},
        {"only two CR LF pairs", {"\r\n\r\n"}, {"", ""}},
        {"a lone CR", {"alter table R \r   add constraint C check ( X > 0 );"},
         {"alter table R ", "   add constraint C check ( X > 0 );"}},
        {"a lone LF", {"a\nb"}, {"a", "b"}},
        {"LF then CR are two breaks", {"a\n\rb"}, {"a", "", "b"}},
        {"entries keep their order", {"x", "", "y\r\nz\r\n", "  "}, {"x", "", "y", "z", "  "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::ProcessStringList(c.entries), c.lines);
        // Building a StatementList from entries must give the same lines as ProcessStringList.
        EXPECT_EQ(StatementList(c.entries).lines(), c.lines);
    }
}

TEST(StatementList, AddedEntriesHoldNoLineBreak) {
    StatementList list{"ALTER TABLE EMPLOYEE", "    DROP CONSTRAINT INTEG_1;"};
    list.add("");
    // add() cuts its entry the same way: the empty entry adds one empty line, and the two-line
    // entry with its trailing CR LF adds two lines, giving 5 in all.
    list.add("ALTER TABLE EMPLOYEE\r\nADD CONSTRAINT INTEG_1 CHECK (SALARY > 0);\r\n");
    EXPECT_EQ(list.lines(), (Lines{"ALTER TABLE EMPLOYEE", "    DROP CONSTRAINT INTEG_1;", "",
                                   "ALTER TABLE EMPLOYEE", "ADD CONSTRAINT INTEG_1 CHECK (SALARY > 0);"}));
    // Iterating the list yields its lines, and no line keeps a break character.
    for (const auto& line : list) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    StatementList more{"COMMIT;"};
    // append adds the other list's lines at the end: 5 + 1 = 6, with "COMMIT;" at index 5.
    list.append(more);
    EXPECT_EQ(list.size(), 6u);
    EXPECT_EQ(list[5], "COMMIT;");
    list.clear();
    EXPECT_TRUE(list.empty());
}

// text() ends every line, the last included, with CR LF. An empty list gives "" and one empty line
// gives "\r\n". fromText reads the text back to an equal list because a final CR LF closes the
// last line instead of opening a new one, so two empty lines round-trip through "\r\n\r\n".
TEST(StatementList, TextFormEndsEveryLineWithCrLfAndReadsBack) {
    struct Case {
        Lines lines;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{""}, "\r\n"},
        {{"", ""}, "\r\n\r\n"},
        {{"DROP TABLE A;"}, "DROP TABLE A;\r\n"},
        {{"SET TERM # ;", "CREATE PROCEDURE P AS", "BEGIN", "  EXIT;", "END#", "", "SET TERM ; #"},
         "SET TERM # ;\r\nCREATE PROCEDURE P AS\r\nBEGIN\r\n  EXIT;\r\nEND#\r\n\r\nSET TERM ; #\r\n"},
        {{"  indented", "\ttab", "last", ""}, "  indented\r\n\ttab\r\nlast\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const StatementList list(c.lines);
        EXPECT_EQ(list.text(), c.text);
        EXPECT_EQ(StatementList::fromText(c.text), list);
    }
    // Text from elsewhere (a file) may end its lines with LF alone, or leave the last one open.
    EXPECT_EQ(StatementList::fromText("a\nb").lines(), (Lines{"a", "b"}));
    // LF alone also breaks lines, and the final LF only closes the last line, giving a, an empty
    // line and b.
    EXPECT_EQ(StatementList::fromText("a\n\nb\n").lines(), (Lines{"a", "", "b"}));
}

// ---- splitting ---------------------------------------------------------------------------------

struct Expected {
    // Expected statement: its kind, its text without terminator, and the 1-based line and column
    // of its first character in the script. Dialect is the dialect in force, and 0 until a SET SQL
    // DIALECT statement comes before it.
    StatementKind kind;
    std::string text;
    int line;
    int column;
    int dialect = 0;
};

// Short aliases keep the rows of the case table readable.
constexpr auto Sql = StatementKind::Sql;
constexpr auto Term = StatementKind::SetTerm;
constexpr auto Dialect = StatementKind::SetSqlDialect;
constexpr auto Client = StatementKind::ClientCommand;
constexpr auto Commit = StatementKind::Commit;
constexpr auto Rollback = StatementKind::Rollback;

struct SplitCase {
    const char* name;
    std::string script;  // lines separated by "\n"
    std::vector<Expected> statements;
};

// Columns count characters from 1 with a tab as one. In "DROP TABLE A; DROP TABLE B;" the second
// statement starts at column 15: 13 characters, then a blank. A statement's text drops its
// terminator and the blanks and comments before it, but keeps inner line breaks and comments. A q'
// literal or parenthesis left open keeps the rest of the script in one statement, terminators
// included.
const SplitCase kSplitCases[] = {
    {"one statement per line", "CREATE TABLE A (X INTEGER);\nCREATE TABLE B (Y INTEGER);",
     {{Sql, "CREATE TABLE A (X INTEGER)", 1, 1}, {Sql, "CREATE TABLE B (Y INTEGER)", 2, 1}}},
    {"two statements on one line", "DROP TABLE A; DROP TABLE B;",
     {{Sql, "DROP TABLE A", 1, 1}, {Sql, "DROP TABLE B", 1, 15}}},
    {"a statement over several lines", "ALTER TABLE R\n    DROP CONSTRAINT C;",
     {{Sql, "ALTER TABLE R\n    DROP CONSTRAINT C", 1, 1}}},
    {"the last statement without terminator is kept", "DROP TABLE A;\nDROP TABLE B",
     {{Sql, "DROP TABLE A", 1, 1}, {Sql, "DROP TABLE B", 2, 1}}},
    {"empty statements are skipped", ";;\n  ;\n\n\tDROP TABLE A;;\n", {{Sql, "DROP TABLE A", 4, 2}}},
    {"an empty script", "", {}},
    {"only blank lines", "\n  \n\t\n", {}},
    {"SET TERM: the procedure is one statement, inner terminators included",
     "SET TERM # ;\nCREATE PROCEDURE P AS\nDECLARE VARIABLE X INTEGER;\nBEGIN\n  X = 1;\nEND#\nSET TERM ; #\n"
     "DROP PROCEDURE P;",
     {{Term, "SET TERM #", 1, 1},
      {Sql, "CREATE PROCEDURE P AS\nDECLARE VARIABLE X INTEGER;\nBEGIN\n  X = 1;\nEND", 2, 1},
      {Term, "SET TERM ;", 7, 1},
      {Sql, "DROP PROCEDURE P", 8, 1}}},
    {"a terminator of two characters, lower-case keywords",
     "set term !! ;\nCREATE TRIGGER T FOR R BEFORE INSERT AS\nBEGIN\n  NEW.X = 1;\nEND !!\n\nset term ; !!",
     {{Term, "set term !!", 1, 1},
      {Sql, "CREATE TRIGGER T FOR R BEFORE INSERT AS\nBEGIN\n  NEW.X = 1;\nEND", 2, 1},
      {Term, "set term ;", 7, 1}}},
    {"a terminator right after TERM", "SET TERM ^;\nSELECT 1 FROM R^\nSET TERM ;^",
     {{Term, "SET TERM ^", 1, 1}, {Sql, "SELECT 1 FROM R", 2, 1}, {Term, "SET TERM ;", 3, 1}}},
    {"the old terminator counts for nothing after SET TERM", "SET TERM ^ ;\nINSERT INTO T VALUES ('^');\n^",
     {{Term, "SET TERM ^", 1, 1}, {Sql, "INSERT INTO T VALUES ('^');", 2, 1}}},
    {"terminators inside single quotes, doubled quotes included",
     "INSERT INTO T VALUES ('a;b', 'it''s; here');\nDROP TABLE T;",
     {{Sql, "INSERT INTO T VALUES ('a;b', 'it''s; here')", 1, 1}, {Sql, "DROP TABLE T", 2, 1}}},
    {"terminators inside double quotes", "CREATE TABLE \"A;B\" (X INTEGER);\nDROP TABLE \"A;B\";",
     {{Sql, "CREATE TABLE \"A;B\" (X INTEGER)", 1, 1}, {Sql, "DROP TABLE \"A;B\"", 2, 1}}},
    {"quoted text over two lines", "INSERT INTO T VALUES ('one;\ntwo');\nDROP TABLE T;",
     {{Sql, "INSERT INTO T VALUES ('one;\ntwo')", 1, 1}, {Sql, "DROP TABLE T", 3, 1}}},
    {"terminators inside /* */ comments; a comment inside a statement goes with it",
     "/* first; */ DROP TABLE A /* inner; */;\nDROP TABLE B;",
     {{Sql, "DROP TABLE A /* inner; */", 1, 14}, {Sql, "DROP TABLE B", 2, 1}}},
    {"a comment over several lines before a statement", "/*\n * a; b 'c\n */\nDROP TABLE A;",
     {{Sql, "DROP TABLE A", 4, 1}}},
    {"a // comment line hides its terminator and is removed", "DROP TABLE A\n  // not yet;\n;",
     {{Sql, "DROP TABLE A", 1, 1}}},
    {"a // comment line before a statement", "// drop it; now\nDROP TABLE A;", {{Sql, "DROP TABLE A", 2, 1}}},
    {"a // comment line inside a statement leaves its line break",
     "SELECT 1\n\t// one; (\nFROM RDB$DATABASE;",
     {{Sql, "SELECT 1\n\t\nFROM RDB$DATABASE", 1, 1}}},
    {"// after other text on its line is no comment: the server reads two divisions",
     "SELECT 10//* c; */2 FROM R; DROP TABLE A // B;",
     {{Sql, "SELECT 10//* c; */2 FROM R", 1, 1}, {Sql, "DROP TABLE A // B", 1, 29}}},
    {"q'{...}' is one literal, quotes and terminators inside",
     "insert into T values (q'{a;b'c}');\nSELECT Q'(x);'')' FROM R;",
     {{Sql, "insert into T values (q'{a;b'c}')", 1, 1}, {Sql, "SELECT Q'(x);'')' FROM R", 2, 1}}},
    {"q' with the other delimiter pairs and a delimiter closing itself",
     "SELECT q'[;]', q'<;>', q'!it's; here!' FROM R;\nDROP TABLE A;",
     {{Sql, "SELECT q'[;]', q'<;>', q'!it's; here!' FROM R", 1, 1}, {Sql, "DROP TABLE A", 2, 1}}},
    {"a q' literal over two lines, and one left open runs to the end",
     "SELECT q'{a;\nb}' FROM R;\nSELECT q'{c; FROM R;\nDROP TABLE A;",
     {{Sql, "SELECT q'{a;\nb}' FROM R", 1, 1}, {Sql, "SELECT q'{c; FROM R;\nDROP TABLE A;", 3, 1}}},
    {"q' inside a word is an ordinary quote", "SELECT seq'x;' FROM R;",
     {{Sql, "SELECT seq'x;' FROM R", 1, 1}}},
    {"-- comments hide terminators; the server's statements keep them, client commands do not",
     "-- generated; by isql\nDROP TABLE A; -- done; really\nSELECT 1 -- x;\nFROM R;\nSET TERM ^ -- now;\n;^",
     {{Sql, "DROP TABLE A", 2, 1}, {Sql, "SELECT 1 -- x;\nFROM R", 3, 1}, {Term, "SET TERM ^", 5, 1}}},
    {"a statement of comments only is skipped", "DROP TABLE A;\n/* the end; */\n-- really;\n  // truly",
     {{Sql, "DROP TABLE A", 1, 1}}},
    {"terminators inside parentheses", "CREATE TABLE T (X INTEGER; Y INTEGER); DROP TABLE T;",
     {{Sql, "CREATE TABLE T (X INTEGER; Y INTEGER)", 1, 1}, {Sql, "DROP TABLE T", 1, 40}}},
    {"nested parentheses; quoted and commented parentheses do not count",
     "SELECT ((1); ')'; /* ) */ 2) FROM R;\nDROP TABLE A;",
     {{Sql, "SELECT ((1); ')'; /* ) */ 2) FROM R", 1, 1}, {Sql, "DROP TABLE A", 2, 1}}},
    {"a closing parenthesis too many does not go below none", "SELECT 1) FROM R; DROP TABLE A;",
     {{Sql, "SELECT 1) FROM R", 1, 1}, {Sql, "DROP TABLE A", 1, 19}}},
    {"an open parenthesis keeps the rest of the script together", "SELECT (1 FROM R;\nDROP TABLE A;",
     {{Sql, "SELECT (1 FROM R;\nDROP TABLE A;", 1, 1}}},
    {"SQLDIALECT 3 changes the dialect of the statements after it",
     "CREATE TABLE A (X INTEGER);\nSET SQLDIALECT 3;\nCREATE TABLE T (D DATE);\nSET SQLDIALECT 1;\nSELECT 1 FROM R;",
     {{Sql, "CREATE TABLE A (X INTEGER)", 1, 1, 0},
      {Dialect, "SET SQLDIALECT 3", 2, 1, 3},
      {Sql, "CREATE TABLE T (D DATE)", 3, 1, 3},
      {Dialect, "SET SQLDIALECT 1", 4, 1, 1},
      {Sql, "SELECT 1 FROM R", 5, 1, 1}}},
    {"SET SQL DIALECT n as Firebird writes it", "set sql dialect 3;\nSELECT 1 FROM R",
     {{Dialect, "set sql dialect 3", 1, 1, 3}, {Sql, "SELECT 1 FROM R", 2, 1, 3}}},
    {"client SET commands without effect",
     "SET AUTODDL OFF;\nSET NAMES UTF8;\nSET ECHO ON;\nSET LIST ON;\nset stats on;\nSET TIME ON;\n"
     "SET BLOBDISPLAY ALL;\nSET PLAN ON;",
     {{Client, "SET AUTODDL OFF", 1, 1}, {Client, "SET NAMES UTF8", 2, 1}, {Client, "SET ECHO ON", 3, 1},
      {Client, "SET LIST ON", 4, 1}, {Client, "set stats on", 5, 1}, {Client, "SET TIME ON", 6, 1},
      {Client, "SET BLOBDISPLAY ALL", 7, 1}, {Client, "SET PLAN ON", 8, 1}}},
    {"SET statements of the server go to the server",
     "SET GENERATOR G TO 5;\nSET STATISTICS INDEX I;\nSET TRANSACTION READ COMMITTED;\nSET TERMS X;",
     {{Sql, "SET GENERATOR G TO 5", 1, 1}, {Sql, "SET STATISTICS INDEX I", 2, 1},
      {Sql, "SET TRANSACTION READ COMMITTED", 3, 1}, {Sql, "SET TERMS X", 4, 1}}},
    {"COMMIT and ROLLBACK, with and without WORK",
     "COMMIT;\nCOMMIT WORK;\nrollback work;\nROLLBACK;\nCOMMIT RETAIN;\nROLLBACK TO SAVEPOINT S1;",
     {{Commit, "COMMIT", 1, 1}, {Commit, "COMMIT WORK", 2, 1}, {Rollback, "rollback work", 3, 1},
      {Rollback, "ROLLBACK", 4, 1}, {Sql, "COMMIT RETAIN", 5, 1}, {Sql, "ROLLBACK TO SAVEPOINT S1", 6, 1}}},
    {"a script as isql -x writes it",
     "SET SQL DIALECT 3;\n\n/* CREATE DATABASE 'x.fdb' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8; */\n\n"
     "COMMIT WORK;\nSET AUTODDL OFF;\nSET TERM ^ ;\n\n/* Stored procedures headers */\n"
     "CREATE OR ALTER PROCEDURE P RETURNS (R INTEGER)\nAS\nBEGIN\n  R = 1; -- one; really\n  SUSPEND;\nEND ^\n\n"
     "SET TERM ; ^\n\nCOMMIT WORK;\nSET AUTODDL ON;",
     {{Dialect, "SET SQL DIALECT 3", 1, 1, 3},
      {Commit, "COMMIT WORK", 5, 1, 3},
      {Client, "SET AUTODDL OFF", 6, 1, 3},
      {Term, "SET TERM ^", 7, 1, 3},
      {Sql, "CREATE OR ALTER PROCEDURE P RETURNS (R INTEGER)\nAS\nBEGIN\n  R = 1; -- one; really\n  SUSPEND;\nEND", 10, 1, 3},
      {Term, "SET TERM ;", 17, 1, 3},
      {Commit, "COMMIT WORK", 19, 1, 3},
      {Client, "SET AUTODDL ON", 20, 1, 3}}},
};

// Sizes are checked first with ASSERT so the loop never indexes past either vector.
TEST(ScriptSplitter, CutsScriptsIntoStatements) {
    for (const auto& c : kSplitCases) {
        SCOPED_TRACE(c.name);
        const auto got = db::splitScript(c.script);
        ASSERT_EQ(got.size(), c.statements.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(c.statements[i].text);
            EXPECT_EQ(got[i].kind, c.statements[i].kind);
            EXPECT_EQ(got[i].text, c.statements[i].text);
            EXPECT_EQ(got[i].position, (ScriptPosition{c.statements[i].line, c.statements[i].column}));
            EXPECT_EQ(got[i].dialect, c.statements[i].dialect);
        }
        // A statement list of the same lines, and the same text with CR LF, split alike.
        const auto fromList = db::splitScript(StatementList::fromText(c.script));
        const auto fromCrLf = db::splitScript(StatementList::fromText(c.script).text());
        ASSERT_EQ(fromList.size(), got.size());
        ASSERT_EQ(fromCrLf.size(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(fromList[i].text, got[i].text);
            EXPECT_EQ(fromCrLf[i].text, got[i].text);
            EXPECT_EQ(fromCrLf[i].position, got[i].position);
        }
    }
}

TEST(ScriptSplitter, SetTermNamesTheTerminatorThatFollows) {
    // Each statement records the terminator that follows it. SET TERM !! ; is itself ended by ";",
    // but it records "!!", the terminator it names; the later SET TERM ; !! records ";".
    const auto got = db::splitScript("SELECT 1 FROM R;\nSET TERM !! ;\nSELECT 2 FROM R !!\nSET TERM ; !!\n");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].terminator, ";");
    EXPECT_EQ(got[1].terminator, "!!");
    EXPECT_EQ(got[2].terminator, "!!");
    EXPECT_EQ(got[3].terminator, ";");
}

TEST(ScriptSplitter, RefusesClientCommandsItCannotFollow) {
    // splitScript throws db::Error for SET TERM with no new terminator, a dialect of 4, a dialect
    // that is not a number, or no dialect at all.
    const char* scripts[] = {
        "DROP TABLE A;\nSET TERM ;",  // no new terminator
        "SET SQL DIALECT 4;",
        "SET SQLDIALECT three;",
        "SET SQL DIALECT;",
    };
    for (const char* s : scripts) {
        SCOPED_TRACE(s);
        EXPECT_THROW(db::splitScript(s), db::Error);
    }
    try {
        db::splitScript("DROP TABLE A;\n\nSET SQL DIALECT 4;");
        ADD_FAILURE() << "no db::Error";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
        EXPECT_EQ(e.statement(), "SET SQL DIALECT 4");
    }
}

// A position the server reports inside a statement ("line L, column C" of the text it was sent)
// names the same character in the script.
TEST(ScriptSplitter, ServerPositionsMapBackOntoTheScript) {
    const std::string script = "DROP TABLE A; SELECT X -- what\n  FRM R;\n\n  /* c */ ALTER TABLE R\n\tADD Y INTEGR;";
    const auto st = db::splitScript(script);
    ASSERT_EQ(st.size(), 3u);
    const auto lines = StatementList::fromText(script);
    // inScript reads n characters at a script position. inText walks to the given line of the
    // statement text by its LF breaks and reads at the given column, so both sides of the mapping
    // are checked against the token.
    auto inScript = [&](ScriptPosition p, std::size_t n) { return lines[p.line - 1].substr(p.column - 1, n); };
    auto inText = [](const ScriptStatement& s, int line, int column, std::size_t n) {
        std::size_t pos = 0;
        for (int l = 1; l < line; ++l) pos = s.text.find('\n', pos) + 1;
        return s.text.substr(pos + column - 1, n);
    };
    struct Case {
        std::size_t statement;
        int line, column;  // in the statement's text, as the server counts
        ScriptPosition script;
        std::string token;
    };
    const Case cases[] = {
        {0, 1, 6, {1, 6}, "TABLE"},
        {1, 1, 8, {1, 22}, "X"},
        {1, 2, 3, {2, 3}, "FRM"},
        {2, 1, 1, {4, 11}, "ALTER"},
        {2, 2, 8, {5, 8}, "INTEGR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const auto p = db::scriptPosition(st[c.statement], c.line, c.column);
        EXPECT_EQ(p, c.script);
        EXPECT_EQ(inText(st[c.statement], c.line, c.column, c.token.size()), c.token);
        EXPECT_EQ(inScript(p, c.token.size()), c.token);
    }
}

// ---- the EMPLOYEE script that Firebird ships ---------------------------------------------------

const char* const kEmployeeScript = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

// Runs zcat through a pipe and reads its whole output in 8 KiB blocks. If the pipe cannot be
// opened it returns an empty string, which the size check in the test then fails on.
std::string readGzip(const char* path) {
    std::string out;
    FILE* pipe = ::popen(("zcat '" + std::string(path) + "'").c_str(), "r");
    if (!pipe) return out;
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// Compares the start of text with words, upper-casing only the text, so words must be given in
// upper case. A text shorter than words never matches, and an empty prefix matches every text,
// which is how count tallies all Sql statements.
bool startsWithWords(const std::string& text, const std::string& words) {
    if (text.size() < words.size()) return false;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != words[i]) return false;
    return true;
}

TEST(ScriptSplitter, EmployeeScript) {
    // The test is skipped where the script file is not installed. The size check fails on an empty
    // or short read.
    if (!std::filesystem::exists(kEmployeeScript)) GTEST_SKIP() << kEmployeeScript << " is missing";
    const std::string script = readGzip(kEmployeeScript);
    ASSERT_GT(script.size(), 50000u);
    const auto st = db::splitScript(script);

    // Counts the statements of one kind, optionally only those whose text starts with the given
    // words.
    auto count = [&](StatementKind kind, const std::string& prefix = {}) {
        return std::count_if(st.begin(), st.end(), [&](const ScriptStatement& s) {
            return s.kind == kind && startsWithWords(s.text, prefix);
        });
    };
    // Counted in the script by hand: every statement at the start of its line.
    EXPECT_EQ(count(StatementKind::SetSqlDialect), 1);
    EXPECT_EQ(count(StatementKind::SetTerm), 10);
    EXPECT_EQ(count(StatementKind::Commit), 18);
    EXPECT_EQ(count(StatementKind::Sql, "CREATE DOMAIN"), 15);
    EXPECT_EQ(count(StatementKind::Sql, "CREATE TABLE"), 10);
    EXPECT_EQ(count(StatementKind::Sql, "CREATE PROCEDURE"), 10);
    EXPECT_EQ(count(StatementKind::Sql, "CREATE TRIGGER"), 4);
    EXPECT_EQ(count(StatementKind::Sql, "CREATE EXCEPTION"), 5);
    EXPECT_EQ(count(StatementKind::Sql, "INSERT INTO"), 216);
    EXPECT_EQ(count(StatementKind::Sql, "UPDATE"), 65);
    EXPECT_EQ(count(StatementKind::Sql, "GRANT"), 21);
    EXPECT_EQ(count(StatementKind::Sql, "SET GENERATOR"), 3);
    // This is every server statement, those counted by prefix above included.
    EXPECT_EQ(count(StatementKind::Sql), 396);

    // The first statement sets dialect 3, and the loop checks that every statement, the first one
    // included, reports dialect 3.
    EXPECT_EQ(st.front().kind, StatementKind::SetSqlDialect);
    const auto lines = StatementList::fromText(script);
    for (const auto& s : st) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(s.dialect, 3);
        ASSERT_FALSE(s.text.empty());
        // Its position names the script line that its first line of text starts at.
        const std::string firstLine = s.text.substr(0, s.text.find('\n'));
        EXPECT_EQ(lines[s.position.line - 1].substr(s.position.column - 1, firstLine.size()), firstLine);
        // Only server statements are checked further: none may contain SET TERM or end with !!.
        // Procedure and trigger bodies must end with END, which fails if a body was cut at an
        // inner semicolon.
        if (s.kind != StatementKind::Sql) continue;
        std::string upper = s.text;
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(upper.find("SET TERM"), std::string::npos);
        EXPECT_FALSE(upper.ends_with("!!"));
        if (startsWithWords(s.text, "CREATE PROCEDURE") || startsWithWords(s.text, "CREATE TRIGGER")) {
            EXPECT_TRUE(upper.ends_with("END")) << "a body was cut";
        }
    }
}

}  // namespace
