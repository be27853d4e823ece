// kestrel-admin as a user runs it: the built program in a child process, on a temporary
// repository and a copy of EMPLOYEE.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actions/module_fixtures.h"
#include "catalog/code_tables.h"
#include "db/connection.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "support/test_db.h"

using namespace testsupport;

namespace {

// status stays -1 when the shell could not be run or the program did not exit normally.
struct Result {
    int status = -1;
    std::string out, err;
};

// Wraps the text in single quotes for the shell; each ' inside becomes '\'' (close, escaped quote,
// reopen), so it's turns into 'it'\''s'.
std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs kestrel-admin with the embedded engine's defaults: no private server configuration, no
// login from the environment (the user is then SYSDBA).
Result runAdmin(const TempDir& dir, const std::vector<std::string>& args) {
    // env -u removes the variables from the child's environment, so the defaults are used whatever
    // the test's environment holds.
    std::string cmd = "env -u FIREBIRD -u ISC_USER -u ISC_PASSWORD " + shellQuoted(KESTREL_ADMIN_BIN);
    for (const auto& a : args) cmd += " " + shellQuoted(a);
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    // Output goes to two files in the test's directory; each call overwrites the previous call's
    // files.
    cmd += " >" + shellQuoted(out) + " 2>" + shellQuoted(err);
    const int rc = std::system(cmd.c_str());
    Result r;
    // WEXITSTATUS is read only after WIFEXITED confirms a normal exit; a signal gives -1.
    r.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

// The lines of text, and the block of a relation in catalog output (its header to the blank line).
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops each newline, and a trailing newline adds no empty line.
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string relationBlock(const std::string& catalog, const std::string& header) {
    // The header must be followed by a newline, so "TABLE EMPLOYEE" does not match the start of
    // "TABLE EMPLOYEE_PROJECT". The block runs to the first blank line or to the end of the text;
    // a missing header gives an empty text.
    const size_t start = catalog.find(header + "\n");
    if (start == std::string::npos) return {};
    const size_t end = catalog.find("\n\n", start);
    return catalog.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The first line of the text that starts (after its indent) with the word.
std::string lineOf(const std::string& text, const std::string& word) {
    // The word must be followed by a space after the indent, so "BUDGET" does not match a line
    // starting with "BUDGETX"; no match gives an empty text.
    for (const auto& l : lines(text)) {
        const size_t first = l.find_first_not_of(' ');
        if (first != std::string::npos && l.compare(first, word.size() + 1, word + " ") == 0) return l;
    }
    return {};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(KestrelAdmin, RepoInitThenModelAddRegistersTheModelWithItsUserAndFirstVersion) {
    TempDir dir;
    const std::string repo = dir.file("Modell.gdb");
    const Result init = runAdmin(dir, {"repo", "init", repo});
    ASSERT_EQ(init.status, 0) << init.err;

    // The first model gives no --level or --role; the MODELLUSER check below shows the level
    // defaults to 10 and the role to empty.
    const Result add = runAdmin(dir, {"model", "add", "--repo", repo, "--name", "Employee", "--db", "/data/employee.fdb",
                                      "--user", "SYSDBA"});
    ASSERT_EQ(add.status, 0) << add.err;
    const Result second = runAdmin(dir, {"model", "add", "--repo", repo, "--name", "Sales", "--db", "/data/sales.fdb",
                                         "--user", "READER", "--level", "4", "--role", "VIEWER"});
    ASSERT_EQ(second.status, 0) << second.err;

    db::Connection c;
    c.databaseName = repo;
    c.userName = "SYSDBA";
    auto rows = [&c](const std::string& sql) {
        db::Statement st(c, sql);
        std::vector<std::string> out;
        st.open();
        while (st.fetch()) {
            std::string row;
            for (size_t i = 0; i < st.columns().size(); ++i) row += (i ? "|" : "") + st.value(static_cast<int>(i)).asString();
            out.push_back(row);
        }
        return out;
    };
    // add prints the new model's id as the first line of its output.
    const std::string id = add.out.substr(0, add.out.find('\n'));
    // Both models start at version 0, revision 0.
    EXPECT_EQ(rows("SELECT MODELLID, MODELLNAME, DBPATH, VERSION, REVISION FROM TIBMODELL ORDER BY MODELLID"),
              (std::vector<std::string>{id + "|Employee|/data/employee.fdb|0|0",
                                        second.out.substr(0, second.out.find('\n')) + "|Sales|/data/sales.fdb|0|0"}));
    EXPECT_EQ(rows("SELECT USRNAME, ADMINR, ROLESTRING FROM MODELLUSER WHERE MODELLID = " + id),
              (std::vector<std::string>{"SYSDBA|10|"}));
    EXPECT_EQ(rows("SELECT USRNAME, ADMINR, ROLESTRING FROM MODELLUSER WHERE MODELLID <> " + id),
              (std::vector<std::string>{"READER|4|VIEWER"}));
    EXPECT_EQ(rows("SELECT VERSION, REVISION FROM MODELVERSION WHERE MODELLID = " + id),
              (std::vector<std::string>{"0|0"}));
}

TEST(KestrelAdmin, CatalogOfEmployeePrintsEveryRelationWithFieldsConstraintsAndIndices) {
    TempDir dir;
    const Result r = runAdmin(dir, {"catalog", "--db", copyEmployee(dir)});
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<std::string> headers;
    // Lines without an indent are relation headers; they come in order of relation name, views
    // included.
    for (const auto& l : lines(r.out))
        if (!l.empty() && l[0] != ' ') headers.push_back(l);
    EXPECT_EQ(headers, (std::vector<std::string>{"TABLE COUNTRY", "TABLE CUSTOMER", "TABLE DEPARTMENT", "TABLE EMPLOYEE",
                                                 "TABLE EMPLOYEE_PROJECT", "TABLE JOB", "VIEW PHONE_LIST", "TABLE PROJECT",
                                                 "TABLE PROJ_DEPT_BUDGET", "TABLE SALARY_HISTORY", "TABLE SALES"}));

    const std::string employee = relationBlock(r.out, "TABLE EMPLOYEE");
    const std::string empNo = lineOf(employee, "EMP_NO");
    EXPECT_TRUE(contains(empNo, " SMALLINT ") && contains(empNo, "domain EMPNO") && contains(empNo, "NOT NULL")) << empNo;
    EXPECT_TRUE(contains(lineOf(employee, "SALARY"), "NUMERIC(10,2)")) << employee;
    EXPECT_TRUE(contains(lineOf(employee, "FULL_NAME"), "computed by (last_name || ', ' || first_name)")) << employee;
    // INTEG_28 is the foreign key of EMPLOYEE; its line names its index, its columns and the
    // referenced table.
    const std::string fk = lineOf(employee, "INTEG_28");
    EXPECT_TRUE(contains(fk, "FOREIGN KEY") && contains(fk, "index RDB$FOREIGN8") && contains(fk, "(DEPT_NO)") &&
                contains(fk, "references DEPARTMENT (DEPT_NO)"))
        << fk;
    EXPECT_TRUE(contains(lineOf(employee, "RDB$PRIMARY7"), "unique")) << employee;
    const std::string namex = lineOf(employee, "NAMEX");
    // NAMEX is an index that is not unique, so its line must not say unique.
    EXPECT_TRUE(contains(namex, "(LAST_NAME, FIRST_NAME)") && !contains(namex, "unique")) << namex;

    const std::string department = relationBlock(r.out, "TABLE DEPARTMENT");
    EXPECT_TRUE(contains(lineOf(department, "BUDGETX"), "descending")) << department;
    EXPECT_TRUE(contains(lineOf(department, "BUDGET"), "DECIMAL(12,2)")) << department;
}

TEST(KestrelAdmin, WrongCallsAndRefusalsExitWithTheirStatusAndMessage) {
    TempDir dir;
    const std::string existing = dir.file("existing.gdb");
    std::ofstream(existing) << "keep me";
    const std::string missing = dir.file("missing.fdb");
    const std::string script = dir.file("ok.sql");
    std::ofstream(script) << "SELECT 1 FROM RDB$DATABASE;\n";
    // A real database without the repository tables, for the two cases that must be refused as not
    // a repository.
    const std::string plain = dir.file("plain.fdb");  // a database, but no repository
    createDatabase(plain, 3, "CREATE TABLE T (A INTEGER);");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errText;
    };
    // Status 2 is a wrong call, which also prints the usage text; status 1 is a failure while
    // running. run-script checks its arguments before opening the database, so a missing database
    // is reported only once the call is complete.
    const std::vector<Case> cases = {
        {{}, 2, "Usage: kestrel-admin"},
        {{"frob"}, 2, "unknown command frob"},
        {{"model", "add", "--repo", existing, "--name", "X", "--db", "x.fdb", "--user", "U", "--level", "5"}, 2, "--level"},
        {{"catalog", "--db", missing}, 1, "I/O error during \"open\" operation for file \"" + missing + "\""},
        {{"repo", "init", existing}, 1, "already exists"},
        {{"run-script", script}, 2, "--db is required"},
        {{"run-script", "--db", missing}, 2, "the script FILE is missing"},
        {{"run-script", "--db", missing, "--check=yes", script}, 2, "--check takes no value"},
        {{"run-script", "--db", missing, script}, 1, "I/O error during \"open\" operation for file \"" + missing + "\""},
        {{"run-script", "--db", missing, dir.file("nowhere.sql")},
         1, "cannot read the script " + dir.file("nowhere.sql") + ": No such file or directory"},
        {{"run-script", "--db", missing, dir.path().string()}, 1, "is a directory"},
        {{"update-script", "--repo", plain, "--model", "X"}, 1, plain + " is not a Kestrel model repository"},
        {{"model", "add", "--repo", plain, "--name", "X", "--db", "x.fdb", "--user", "U"},
         1, plain + " is not a Kestrel model repository"},
    };
    for (const auto& c : cases) {
        std::string call;
        for (const auto& a : c.args) call += " " + a;
        const Result r = runAdmin(dir, c.args);
        EXPECT_EQ(r.status, c.status) << call << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.errText)) << call << "\n" << r.err;
        // Every wrong call must print the usage text, checked through one of its lines.
        if (c.status == 2) {
            EXPECT_TRUE(contains(r.err, "model add --repo PATH")) << call << ": no usage text\n" << r.err;
        }
    }
    // repo init refused the existing file and left its content as it was.
    EXPECT_EQ(readFile(existing), "keep me");

    const Result help = runAdmin(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command :
         {"repo init PATH", "model add --repo PATH", "catalog --db DBPATH", "run-script --db DBPATH [--check] FILE"})
        EXPECT_TRUE(contains(help.out, command)) << help.out;
}

TEST(KestrelAdmin, CatalogPagesPrintOneLinePerObjectWithDecodedCodes) {
    TempDir dir;
    const std::string db = copyEmployee(dir);
    struct Case {
        std::string page;
        // 0 marks pages whose count includes system objects; those need only more than 4 lines.
        size_t lines;  // 0: more than the user objects, system objects included
        std::string object;
        std::vector<std::string> parts;  // on the object's line
    };
    const std::vector<Case> cases = {
        {"views", 1, "PHONE_LIST", {"EMPLOYEE (EMP_NO, FIRST_NAME, LAST_NAME, PHONE_EXT)", "DEPARTMENT (LOCATION, PHONE_NO)"}},
        {"procedures", 10, "DEPT_BUDGET", {"(DNO CHAR(3))", "returns (TOT DECIMAL(12,2))"}},
        {"triggers", 0, "SAVE_SALARY_CHANGE", {"on EMPLOYEE", "After Update"}},
        {"domains", 15, "BUDGET", {"DECIMAL(12,2)", "DEFAULT 50000"}},
        {"exceptions", 5, "CUSTOMER_ON_HOLD", {"This customer is on hold."}},
        {"indices", 0, "NAMEX", {"on EMPLOYEE", "(LAST_NAME, FIRST_NAME)"}},
        {"constraints", 0, "INTEG_28", {"FOREIGN KEY", "references DEPARTMENT (DEPT_NO)"}},
        {"dependencies", 0, "PHONE_LIST", {"view", " table ", "field "}},
        {"users", 2, "SYSDBA", {"privileges on "}},
        {"generators", 0, "EMP_NO_GEN", {"id "}},
    };
    // Each page prints one line per object; the object's line must hold every listed part.
    for (const Case& c : cases) {
        const Result r = runAdmin(dir, {"catalog", "--db", db, "--page", c.page});
        ASSERT_EQ(r.status, 0) << c.page << ": " << r.err;
        const auto all = lines(r.out);
        if (c.lines) EXPECT_EQ(all.size(), c.lines) << c.page << "\n" << r.out;
        else EXPECT_GT(all.size(), 4u) << c.page;
        const std::string line = lineOf(r.out, c.object);
        ASSERT_FALSE(line.empty()) << c.page << "\n" << r.out;
        for (const auto& part : c.parts) EXPECT_TRUE(contains(line, part)) << c.page << ": " << line;
    }
    const Result functions = runAdmin(dir, {"catalog", "--db", db, "--page", "functions"});
    EXPECT_EQ(functions.status, 0);
    // A page with no objects prints nothing, not even a header.
    EXPECT_EQ(functions.out, "") << "EMPLOYEE declares no function";
}

TEST(KestrelAdmin, UnknownCatalogPageIsAUsageErrorNamingThePages) {
    TempDir dir;
    // The page is refused with status 2 before the missing database is opened, so no I/O error
    // appears and nothing is printed.
    const Result r = runAdmin(dir, {"catalog", "--db", dir.file("never-opened.fdb"), "--page", "tables"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, "unknown page \"tables\"")) << r.err;
    for (const char* page : {"views", "functions", "indices", "procedures", "triggers", "constraints", "users", "domains",
                             "generators", "exceptions", "dependencies"})
        EXPECT_TRUE(contains(r.err, page)) << page;
}

TEST(FieldTypeText, DecodesTheTypeCodesOfBothDialects) {
    struct Case {
        catalog::codes::FieldTypeInfo field;
        int dialect;
        std::string text;
    };
    // The fields are, by position: type code, sub-type, byte length, character length, precision,
    // scale. A sub-type of 1 gives NUMERIC and 2 DECIMAL, a negative scale gives the digits after
    // the point, and no stored precision falls back to the type's own, 9 for INTEGER. CHAR uses
    // the character length, 3 and not the 12 bytes. Code 35 reads TIMESTAMP in dialect 3 but DATE
    // in dialect 1, and an unknown code shows as UNKNOWN(n).
    const std::vector<Case> cases = {
        {{7, 0, 2}, 3, "SMALLINT"},
        {{8, 0, 4}, 3, "INTEGER"},
        {{16, 0, 8}, 3, "BIGINT"},
        {{16, 1, 8, 0, 15, -2}, 3, "NUMERIC(15,2)"},
        {{8, 2, 4, 0, 4, -1}, 1, "DECIMAL(4,1)"},
        {{8, 1, 4, 0, 0, -2}, 1, "NUMERIC(9,2)"},  // no precision stored: the type's own
        {{27, 0, 8, 0, 0, -2}, 1, "NUMERIC(15,2)"},  // dialect 1 keeps NUMERIC(15,2) as a double
        {{27, 0, 8}, 3, "DOUBLE PRECISION"},
        {{10, 0, 4}, 3, "FLOAT"},
        {{12, 0, 4}, 3, "DATE"},
        {{13, 0, 4}, 3, "TIME"},
        {{35, 0, 8}, 3, "TIMESTAMP"},
        {{35, 0, 8}, 1, "DATE"},
        {{14, 0, 12, 3}, 3, "CHAR(3)"},  // UTF8: 4 bytes a character
        {{37, 0, 15}, 1, "VARCHAR(15)"},
        {{23, 0, 1}, 3, "BOOLEAN"},
        {{261, 1, 8}, 3, "BLOB SUB_TYPE TEXT"},
        {{261, 0, 8}, 3, "BLOB SUB_TYPE 0"},
        {{9, 0, 8}, 1, "QUAD"},
        {{11, 0, 8}, 1, "D_FLOAT"},
        {{99}, 3, "UNKNOWN(99)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalog::codes::FieldTypeText(c.field, c.dialect), c.text) << "type " << c.field.type << " dialect " << c.dialect;
}

}  // namespace

namespace {

// Adds a change-log record to the model with the id, as a catalog action would.
void logChange(const std::string& repo, long long modelId, const std::string& newSql, const std::string& undo) {
    // Writes straight into the repository in a transaction of its own, committed before returning,
    // so a later kestrel-admin run sees the record.
    db::Connection c;
    c.databaseName = repo;
    db::Transaction t(c);
    // The change time adds the generator's current value as seconds (divided by 86400.0, the
    // seconds of a day), so records written in the same moment still get distinct, increasing
    // times.
    db::Statement st(c,
                     "INSERT INTO MODELLCHANGE (CHANGEID, MODELLID, VERSION, REVISION, AKTION, AENDERUNG, NEWSQL, UNDOSTATEMENT) "
                     "VALUES (GEN_ID(MODELLCHANGEGEN, 1), :ID, 0, 0, 40, CURRENT_TIMESTAMP + GEN_ID(MODELLCHANGEGEN, 0) / 86400.0, :NEWSQL, :UNDO)",
                     &t);
    st.setParameter("ID", modelId);
    st.setParameter("NEWSQL", newSql);
    st.setParameter("UNDO", undo);
    st.execute();
    t.commit();
}

TEST(KestrelAdmin, UpdateAndUndoScriptsOfAModel) {
    TempDir dir;
    const std::string repo = dir.file("Modell.gdb");
    ASSERT_EQ(runAdmin(dir, {"repo", "init", repo}).status, 0);
    auto add = [&](const char* name) {
        const Result r = runAdmin(dir, {"model", "add", "--repo", repo, "--name", name, "--db", "/x.fdb", "--user", "SYSDBA"});
        EXPECT_EQ(r.status, 0) << r.err;
        // stoll reads the id at the start of add's output and ignores the newline after it.
        return std::stoll(r.out);
    };
    const long long shop = add("Shop");
    // Two models share the name Twin, so naming it must be refused as ambiguous while its id still
    // works.
    add("Twin");
    const long long twin2 = add("Twin");
    logChange(repo, shop, "CREATE TABLE A (X INTEGER);\r\n", "DROP TABLE A");
    logChange(repo, shop, "CREATE TABLE B (X INTEGER);\r\n", "DROP TABLE B");

    Result r = runAdmin(dir, {"update-script", "--repo", repo, "--model", "Shop"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The update script is the NEWSQL texts in logged order.
    EXPECT_EQ(r.out, "CREATE TABLE A (X INTEGER);\r\nCREATE TABLE B (X INTEGER);\r\n");
    r = runAdmin(dir, {"undo-script", "--repo", repo, "--model-id", std::to_string(shop)});
    // The undo script runs the undo statements newest first and ends each with ";\r\n".
    EXPECT_EQ(r.out, "DROP TABLE B;\r\nDROP TABLE A;\r\n");
    r = runAdmin(dir, {"update-script", "--repo", repo, "--model-id", std::to_string(twin2)});
    EXPECT_EQ(r.status, 0) << r.err;
    // A model with no logged changes gives an empty script and status 0.
    EXPECT_EQ(r.out, "");

    r = runAdmin(dir, {"update-script", "--repo", repo, "--model", "Twin"});
    // The ambiguous name fails with status 1 and lists the matching ids.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ids"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::to_string(twin2)), std::string::npos) << r.err;
    r = runAdmin(dir, {"undo-script", "--repo", repo});
    // Leaving out both --model and --model-id is a wrong call (status 2).
    EXPECT_EQ(r.status, 2);
}

}  // namespace

namespace {

// --- run-script ---------------------------------------------------------------------------------

const char* kScriptSchema = R"(
CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));
CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, PARENT_ID INTEGER);
INSERT INTO PARENT VALUES (1, 'one');
INSERT INTO CHILD VALUES (1, 99);
COMMIT;
)";

std::string writeScript(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    // Binary mode keeps the CR LF line ends of a script as written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The rows of a query's first column, blank-separated, read through a connection of its own.
std::string readBack(const std::string& dbPath, const std::string& sql) {
    // Each row's first column, joined by single spaces; a query with no rows gives an empty text.
    db::Connection c;
    c.databaseName = dbPath;
    c.userName = "SYSDBA";
    db::Statement st(c, sql);
    st.open();
    std::string out;
    while (st.fetch()) out += (out.empty() ? "" : " ") + st.value(0).asString();
    return out;
}

// Everything the scripts below may change.
std::string contents(const std::string& dbPath) {
    // One text for the user relations, procedures, PARENT rows and foreign keys, so one comparison
    // shows the script left the database as it was.
    return readBack(dbPath, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1") +
           " | " + readBack(dbPath, "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES ORDER BY 1") + " | " +
           readBack(dbPath, "SELECT ID || ':' || NAME FROM PARENT ORDER BY ID") + " | " +
           readBack(dbPath, "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE "
                            "RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'");
}

// The lines of the error output that carry a script position: "FILE:...".
std::vector<std::string> reportLines(const std::string& err, const std::string& file) {
    // Only lines starting with the file name and a colon count; the summary lines do not.
    std::vector<std::string> out;
    for (const auto& l : lines(err))
        if (l.rfind(file + ":", 0) == 0) out.push_back(l);
    return out;
}

TEST(KestrelAdminRunScript, ScriptsCommitAndTheirObjectsAreThere) {
    struct Case {
        std::string name, text;
        std::vector<std::pair<std::string, std::string>> reads;  // query, its rows
    };
    // The procedure case holds a ; inside a comment, which must not end the statement. After SET
    // SQL DIALECT 1, "seven" is a string, not a name.
    const std::vector<Case> cases = {
        {"plain.sql",
         "CREATE TABLE NEWT (A INTEGER);\nCOMMIT;\nINSERT INTO NEWT VALUES (42);\n"
         "UPDATE PARENT SET NAME = 'uno' WHERE ID = 1;\n",
         {{"SELECT A FROM NEWT", "42"}, {"SELECT NAME FROM PARENT", "uno"}}},
        {"procedure.sql",  // CR LF lines, a procedure between SET TERM, a dialect switch
         "SET TERM ^ ;\r\n"
         "CREATE PROCEDURE P_NEXT (X INTEGER) RETURNS (R INTEGER) AS\r\n"
         "BEGIN\r\n"
         "  R = :X + 1; /* one more; */\r\n"
         "  SUSPEND;\r\n"
         "END ^\r\n"
         "SET TERM ; ^\r\n"
         "SET SQL DIALECT 1;\r\n"
         "INSERT INTO PARENT VALUES (7, \"seven\");\r\n",
         {{"SELECT R FROM P_NEXT(41)", "42"}, {"SELECT NAME FROM PARENT WHERE ID = 7", "seven"}}},
    };
    for (const Case& c : cases) {
        // Each case gets its own directory and database, so one script's changes cannot reach
        // another case.
        TempDir dir;
        const std::string db = dir.file("script.fdb");
        createDatabase(db, 3, kScriptSchema);
        const std::string file = writeScript(dir, c.name, c.text);
        const Result r = runAdmin(dir, {"run-script", "--db", db, file});
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
        // Success prints one line naming the file, and nothing on the error output.
        EXPECT_EQ(r.out, "Committed " + file + "\n") << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        for (const auto& [query, rows] : c.reads) EXPECT_EQ(readBack(db, query), rows) << c.name << ": " << query;
    }
}

TEST(KestrelAdminRunScript, AFailureNamesItsPlaceInTheFileAndChangesNothing) {
    TempDir dir;
    const std::string db = dir.file("script.fdb");
    createDatabase(db, 3, kScriptSchema);
    const std::string before = contents(db);
    struct Case {
        std::string name, text;
        std::string report;  // the start of the error report after the file name
        std::string word;    // in the server's message
    };
    const std::vector<Case> cases = {
        {"third.sql",
         "-- two tables, then a faulty third statement\n"
         "CREATE TABLE FIRST_T (A INTEGER);\n"
         "INSERT INTO PARENT VALUES (2, 'two'); CREATE TABLE SECOND_T (B INTEGER);\n"
         "CREATE TABLE THIRD_T (C INTEGER,\n"
         "    D INTEGER NOT NUL);\n"
         "CREATE TABLE FOURTH_T (E INTEGER);\n",
         ":5:19: Dynamic SQL Error", "NUL"},
        // Every statement succeeds; the foreign key over the row without parent fails at commit,
        // which has no place in the file.
        {"at-commit.sql",
         "INSERT INTO PARENT VALUES (5, 'five');\n"
         "ALTER TABLE CHILD ADD CONSTRAINT FK_CHILD FOREIGN KEY (PARENT_ID) REFERENCES PARENT (ID);\n",
         ": violation of FOREIGN KEY constraint \"FK_CHILD\"", "99"},
        // The server names no place for a violated key or a failed metadata update: the report
        // names the statement's start.
        {"duplicate.sql",
         "INSERT INTO PARENT VALUES (3, 'three');\n"
         "SELECT * FROM PARENT;\n"
         "\tINSERT INTO PARENT VALUES (1, 'again');\n",
         ":3:2: violation of PRIMARY or UNIQUE KEY constraint", "PARENT"},
        {"drop.sql", "CREATE TABLE FIRST_T (A INTEGER);\nDROP TABLE NO_SUCH_T;\n", ":2:1: unsuccessful metadata update",
         "NO_SUCH_T"},
    };
    for (const Case& c : cases) {
        const std::string file = writeScript(dir, c.name, c.text);
        const Result r = runAdmin(dir, {"run-script", "--db", db, file});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        // rfind at 0 is a prefix test: the error output must begin with the file name and the
        // expected report.
        EXPECT_EQ(r.err.rfind(file + c.report, 0), 0u) << c.name << "\n" << r.err;
        // Only one line may carry a position: a run stops at its first failure.
        EXPECT_EQ(reportLines(r.err, file).size(), 1u) << c.name << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.word)) << c.name << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, "rolled back")) << r.err;
        // All statements before the failure, such as FIRST_T or the inserted PARENT row, were
        // rolled back.
        EXPECT_EQ(contents(db), before) << c.name;
    }
}

TEST(KestrelAdminRunScript, CheckReportsEveryFaultyStatementAndKeepsNothing) {
    TempDir dir;
    const std::string db = dir.file("script.fdb");
    createDatabase(db, 3, kScriptSchema);
    const std::string before = contents(db);
    const std::string sound = "CREATE TABLE CHECKED (A INTEGER);\nINSERT INTO PARENT VALUES (2, 'two');\n";
    const std::string faulty = writeScript(dir, "faulty.sql",
                                           sound +
                                               "SELECT * FROMM PARENT;\n"
                                               "UPDATE PARENT\n"
                                               "   SET NAMEX = 'y';\n"
                                               "COMMIT;\n"
                                               "DELETE FROM CHILD;\n");
    Result r = runAdmin(dir, {"run-script", "--db", db, "--check", faulty});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> reports = reportLines(r.err, faulty);
    ASSERT_EQ(reports.size(), 2u) << r.err;
    EXPECT_EQ(reports[0].rfind(faulty + ":3:10: ", 0), 0u) << r.err;
    EXPECT_EQ(reports[1].rfind(faulty + ":5:8: ", 0), 0u) << r.err;
    EXPECT_TRUE(contains(r.err, "FROMM") && contains(r.err, "NAMEX")) << r.err;
    // A summary counts the faults after their reports.
    EXPECT_TRUE(contains(r.err, "2 errors")) << r.err;
    EXPECT_EQ(contents(db), before);

    // A sound script passes the check and is rolled back all the same.
    r = runAdmin(dir, {"run-script", "--check", "--db", db, writeScript(dir, "sound.sql", sound)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // --check rolls back even a script without faults, and exits with 0.
    EXPECT_EQ(contents(db), before);
}

// --- extract-ddl --------------------------------------------------------------------------------

// An empty dialect 3 database of a default character set; the script, if any, runs in it through
// isql as a client of that set would send it (the UTF-8 text turned into the set's bytes first).
void createDatabaseOf(const TempDir& dir, const std::string& dbPath, const std::string& charSet,
                      const std::string& iconvName, const std::string& script = {}) {
    // The script is written as UTF-8, converted by iconv into the set's bytes, then run by isql
    // with that set as client set; -b stops isql at the first error, so any failure makes the
    // whole command non-zero.
    const std::string file = writeScript(dir, "create.sql",
                                         "SET SQL DIALECT 3;\nCREATE DATABASE '" + dbPath +
                                             "' PAGE_SIZE 8192 DEFAULT CHARACTER SET " + charSet + ";\n" + script +
                                             "\nCOMMIT;\n");
    const std::string converted = dir.file("create-" + charSet + ".sql");
    const std::string cmd = "iconv -f UTF-8 -t " + iconvName + " " + shellQuoted(file) + " > " + shellQuoted(converted) +
                            " && env -u FIREBIRD isql-fb -b -q -user SYSDBA -ch " + charSet + " -i " +
                            shellQuoted(converted) + " >/dev/null 2>&1";
    // An assertion in a void helper only returns from it; callers must check HasFatalFailure
    // themselves.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "cannot create " << dbPath;
}

// The script of EMPLOYEE, and of a WIN1251 catalog whose exception message was written by a WIN1251
// client (so the catalog holds its WIN1251 bytes), runs through run-script in an empty database of
// the source's default character set, and the database made gives the same script again.
TEST(KestrelAdminExtractDdl, PrintsAScriptThatRunScriptTurnsIntoTheSameDatabase) {
    struct Case {
        const char* name;
        const char* charSet;
        const char* iconvName;
        const char* line;  // a line the script holds
    };
    // NONE with UTF-8 to UTF-8 leaves the EMPLOYEE-side script unconverted; the WIN1251 case
    // expects its Cyrillic exception text back in the script as UTF-8.
    for (const Case& c : {Case{"employee", "NONE", "UTF-8", "CREATE TABLE COUNTRY ("},
                          Case{"win1251", "WIN1251", "CP1251", "CREATE EXCEPTION E_NO_ROW 'Строка не найдена: «клиент»';"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string db = dir.file("source.fdb");
        if (std::string(c.name) == "employee") {
            db = copyEmployee(dir);
        } else {
            createDatabaseOf(dir, db, c.charSet, c.iconvName,
                             readFile(std::string(KESTREL_FIXTURES_DIR) + "/extract_ddl_win1251.sql"));
            // Stops the test when the helper's assertion failed, since the source database was not
            // made.
            if (HasFatalFailure()) return;
        }
        const Result r = runAdmin(dir, {"extract-ddl", "--db", db});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The script must open with the dialect statement and a comment naming the source's
        // dialect and default character set.
        EXPECT_EQ(r.out.rfind("SET SQL DIALECT 3;\n-- Source: dialect 3, default character set " + std::string(c.charSet) +
                                  "\n",
                              0),
                  0u)
            << r.out.substr(0, 200);
        const auto ls = lines(r.out);
        EXPECT_NE(std::find(ls.begin(), ls.end(), c.line), ls.end()) << c.line << "\n" << r.out.substr(0, 2000);

        const std::string script = dir.file("extract.sql");
        std::ofstream(script) << r.out;
        const std::string copy = dir.file("copy.fdb");
        createDatabaseOf(dir, copy, c.charSet, c.iconvName);
        if (HasFatalFailure()) return;
        // The extracted script is run in a new empty database of the same default set.
        const Result run = runAdmin(dir, {"run-script", "--db", copy, script});
        ASSERT_EQ(run.status, 0) << run.err;
        const Result again = runAdmin(dir, {"extract-ddl", "--db", copy});
        EXPECT_EQ(again.status, 0) << again.err;
        // The second extraction must equal the first byte for byte; == keeps a failure from
        // printing two whole scripts.
        EXPECT_TRUE(again.out == r.out) << "the script of the re-created database differs";
    }
}

TEST(KestrelAdminExtractDdl, WrongCallsAndAMissingDatabaseExitWithTheirStatusAndPrintNoScript) {
    TempDir dir;
    const std::string missing = dir.file("missing.fdb");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errText;
    };
    // Every case here, the missing database too, must print nothing on standard output.
    const std::vector<Case> cases = {
        {{"extract-ddl"}, 2, "extract-ddl: --db is required"},
        {{"extract-ddl", "--db", missing, "more"}, 2, "unexpected argument more"},
        {{"extract-ddl", "--db", missing, "--page", "views"}, 2, "unknown option --page"},
        {{"extract-ddl", "--db", missing}, 1, "I/O error during \"open\" operation for file \"" + missing + "\""},
    };
    for (const auto& c : cases) {
        std::string call;
        for (const auto& a : c.args) call += " " + a;
        const Result r = runAdmin(dir, c.args);
        EXPECT_EQ(r.status, c.status) << call << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, c.errText)) << call << "\n" << r.err;
        EXPECT_EQ(r.out, "") << call;
    }
    const Result help = runAdmin(dir, {"--help"});
    EXPECT_TRUE(contains(help.out, "extract-ddl --db DBPATH [--user USER]")) << help.out;
}

}  // namespace

namespace {

TEST(KestrelAdminBackup, BackupAndRestoreIntoANewFileKeepMetadataAndRows) {
    TempDir dir;
    const std::string db = copyEmployee(dir);
    // Names with spaces check that the paths reach the backup tool as single arguments.
    const std::string file = dir.file("employee backup.fbk");
    const std::string copy = dir.file("restored copy.fdb");

    const Result b = runAdmin(dir, {"backup", "--db", db, "--out", file, "--verbose"});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.err, "");
    // With --verbose the tool's progress goes to standard output, and nothing to the error output.
    EXPECT_TRUE(contains(b.out, "gbak:    writing data for table EMPLOYEE\n")) << b.out.substr(0, 2000);
    const Result r = runAdmin(dir, {"restore", "--in", file, "--db", copy});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "") << "without --verbose gbak is silent on success";

    const Result ddl = runAdmin(dir, {"extract-ddl", "--db", db});
    const Result restoredDdl = runAdmin(dir, {"extract-ddl", "--db", copy});
    ASSERT_EQ(ddl.status, 0) << ddl.err;
    EXPECT_TRUE(contains(ddl.out, "\nCREATE TABLE EMPLOYEE (\n"));
    EXPECT_TRUE(restoredDdl.out == ddl.out) << "the restored database's metadata differs";
    // Row counts of the ten EMPLOYEE tables must match after the restore.
    const std::vector<std::string> counts = testsupport::tableRowCounts(db);
    ASSERT_EQ(counts.size(), 10u);
    EXPECT_EQ(testsupport::tableRowCounts(copy), counts);

    // An existing file is replaced only when asked.
    const Result again = runAdmin(dir, {"restore", "--in", file, "--db", copy});
    // Restoring onto an existing file fails: the tool's own message is on standard output, and
    // kestrel-admin's note of its exit status on the error output.
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(contains(again.out, "already exists")) << again.out;
    EXPECT_TRUE(contains(again.err, "the backup tool ended with exit status 1")) << again.err;
    const Result replaced = runAdmin(dir, {"restore", "--in", file, "--db", copy, "--replace"});
    // --replace lets the same restore overwrite the file.
    EXPECT_EQ(replaced.status, 0) << replaced.out << replaced.err;
}

TEST(KestrelAdminBackup, AFailingBackupExitsWithTheToolsStatusAndItsMessage) {
    TempDir dir;
    const std::string missing = dir.file("no such.fdb");
    const Result r = runAdmin(dir, {"backup", "--db", missing, "--out", dir.file("x.fbk")});
    // The backup tool's status 1 becomes kestrel-admin's status, and its I/O error reaches
    // standard output.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "I/O error during \"open\" operation for file \"" + missing + "\"")) << r.out;
    EXPECT_TRUE(contains(r.err, "kestrel-admin: the backup tool ended with exit status 1")) << r.err;

    struct Case {
        std::vector<std::string> args;
        std::string errText;
    } cases[] = {
        {{"backup", "--db", missing}, "backup: --out is required"},
        {{"restore", "--db", missing}, "restore: --in is required"},
        {{"backup", "--db", missing, "--out", "x", "--password", "p"}, "a password is never given on the command line"},
    };
    for (const auto& c : cases) {
        const Result u = runAdmin(dir, c.args);
        // Missing required options and a password on the command line are wrong calls, status 2.
        EXPECT_EQ(u.status, 2) << c.errText;
        EXPECT_TRUE(contains(u.err, c.errText)) << u.err;
    }
    const Result help = runAdmin(dir, {"--help"});
    EXPECT_TRUE(contains(help.out, "backup --db DBPATH --out FILE [--user USER] [--verbose]")) << help.out;
    EXPECT_TRUE(contains(help.out, "restore --in FILE --db NEWPATH [--user USER] [--replace] [--verbose]")) << help.out;
}

}  // namespace

TEST(KestrelAdmin, ExportsPrintsAModulesExportListOrWhyItCannot) {
    TempDir dir;
    fixtures::PeModule m;
    m.ordinalBase = 3;
    // Ordinal base 3 and three function slots, the middle one a gap (RVA 0). zeta points at slot 0
    // and Alpha at slot 2, so the gap has no name.
    m.functions = {{0x1000, {}}, {0, {}}, {0x1010, {}}};
    m.names = {{"zeta", 0}, {"Alpha", 2}};
    const std::string dll = fixtures::BuildPe(m).bytes;
    std::ofstream(dir.file("lib.dll"), std::ios::binary) << dll;
    // The cut keeps only the data section's first 20 bytes, less than the 40-byte export directory
    // there.
    std::ofstream(dir.file("cut.dll"), std::ios::binary) << dll.substr(0, fixtures::PeModule::kDataRaw + 20);
    std::ofstream(dir.file("notes.txt")) << "no module\n";

    Result r = runAdmin(dir, {"exports", dir.file("lib.dll")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Each line is name, ordinal and RVA in decimal, sorted by name: Alpha is slot 2, ordinal
    // 3+2=5, RVA 0x1010=4112; zeta is slot 0, ordinal 3, RVA 0x1000=4096. The unnamed gap is not
    // listed.
    EXPECT_EQ(r.out, "Alpha\t5\t4112\nzeta\t3\t4096\n");
    EXPECT_EQ(r.err, "");

    // A real ELF shared object from the system's Firebird installation, with more than 30 exports.
    const std::string ibUdf = "/usr/lib/x86_64-linux-gnu/firebird/3.0/UDF/ib_udf.so";
    r = runAdmin(dir, {"exports", ibUdf});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    EXPECT_GT(out.size(), 30u);
    EXPECT_NE(std::find(out.begin(), out.end(), "IB_UDF_abs\t48\t4688"), out.end());

    struct Case {
        std::string file;
        std::string reason;
    } cases[] = {
        {dir.file("missing.dll"), "cannot open the file (No such file or directory)"},
        {dir.file("cut.dll"), "the file ends inside the export directory"},
        {dir.file("notes.txt"), "neither a PE module nor an ELF shared object"},
    };
    for (const Case& c : cases) {
        r = runAdmin(dir, {"exports", c.file});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
        // Each failure prints one line naming the file and the reason, with status 1 and nothing
        // on standard output.
        EXPECT_EQ(r.err, "kestrel-admin: " + c.file + ": " + c.reason + "\n");
    }
    r = runAdmin(dir, {"exports"});
    // Without a module file the call is a wrong call, status 2.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "exports: the MODULE file is missing")) << r.err;
}
