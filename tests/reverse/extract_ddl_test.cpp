// The metadata script of a whole database: what it holds, and that it re-creates the database. Each
// source database (EMPLOYEE, a dialect 1 catalog, a dialect 3 catalog of awkward cases) is
// extracted, the script runs in an empty database of the same dialect through isql and through the
// script executor, and the script of each result must be the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "db/statement_list.h"
#include "startup/application.h"
#include "app/compile.h"
#include "app/ib_master_dm.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/statement.h"
#include "reverse/catalog_snapshot.h"
#include "reverse/ddl_writer.h"
#include "reverse/extract_ddl.h"
#include "support/test_db.h"

using namespace testsupport;

namespace {

std::string extract(const std::string& dbPath) {
    db::Connection c;
    c.databaseName = dbPath;
    c.userName = "SYSDBA";
    c.connect();
    return reverse::ExtractDdl(c);
}

// The script through the executor, as `kestrel-admin run-script` runs it: one transaction, the
// script's COMMIT and SET TERM statements; the first failure stops it.
void runThroughCompile(const std::string& dbPath, const std::string& script) {
    startup::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    m.DefaultDatabase.databaseName = dbPath;
    m.DefaultDatabase.userName = "SYSDBA";
    m.DefaultDatabase.connect();
    const int result = m.Compile(db::StatementList::fromText(script), false, false, false);
    std::string why;
    if (m.LastScriptError) {
        why = "line " + std::to_string(m.LastScriptError->line) + ":";
        for (const auto& line : m.LastScriptError->messages) why += " " + line;
    }
    ASSERT_EQ(result, 0) << "the script failed in the executor: " << why;
}

// `isql-fb -x` of a database, without its CREATE DATABASE comment (which names the file).
std::string isqlExtract(const std::string& dbPath) {
    const std::string cmd = "env -u FIREBIRD isql-fb -x -user SYSDBA '" + dbPath + "' 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    pclose(pipe);
    return std::regex_replace(out, std::regex(R"(/\* CREATE DATABASE [^\n]*\n)"), "");
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Where two texts part, for a failure message.
std::string firstDifference(const std::string& a, const std::string& b) {
    const auto la = lines(a), lb = lines(b);
    for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const std::string x = i < la.size() ? la[i] : "<end>", y = i < lb.size() ? lb[i] : "<end>";
        if (x != y) return "line " + std::to_string(i + 1) + ":\n  first:  " + x + "\n  second: " + y;
    }
    return "no difference";
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size())) ++n;
    return n;
}

size_t lineIndex(const std::vector<std::string>& ls, const std::string& line) {
    const auto it = std::find(ls.begin(), ls.end(), line);
    return it == ls.end() ? std::string::npos : static_cast<size_t>(it - ls.begin());
}

// The two ways a script runs into a database: isql, and the executor as run-script runs it.
struct Runner {
    const char* name;
    std::function<void(const std::string&, const std::string&)> run;
};

const std::vector<Runner>& runners() {
    static const std::vector<Runner> list = {
        {"isql", [](const std::string& db, const std::string& s) { runIsql(db, s); }},
        {"executor", [](const std::string& db, const std::string& s) { runThroughCompile(db, s); }},
    };
    return list;
}

struct Source {
    std::string name;
    int dialect;
    std::function<std::string(const TempDir&)> make;  // builds the source database, returns its path
    bool sameIsqlExtract;  // the re-created database's `isql -x` equals the source's (same character set)
};

void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }

const std::vector<Source>& sources() {
    static const std::vector<Source> list = {
        {"employee", 3, [](const TempDir& d) { return copyEmployee(d); }, false},
        {"dialect1", 1,
         [](const TempDir& d) {
             const std::string p = d.file("dialect1.fdb");
             createDatabaseFromFixture(p, 1, "extract_ddl_dialect1.sql");
             return p;
         },
         true},
        {"dialect3", 3,
         [](const TempDir& d) {
             const std::string p = d.file("dialect3.fdb");
             createDatabaseFromFixture(p, 3, "extract_ddl_dialect3.sql");
             return p;
         },
         true},
    };
    return list;
}

class ExtractDdlRoundTrip : public ::testing::TestWithParam<Source> {};

TEST_P(ExtractDdlRoundTrip, TheScriptRecreatesTheDatabaseThroughIsqlAndTheExecutor) {
    const Source& source = GetParam();
    TempDir dir;
    const std::string original = source.make(dir);
    const std::string script = extract(original);
    ASSERT_EQ(lines(script).front(), "SET SQL DIALECT " + std::to_string(source.dialect) + ";");

    for (const auto& runner : runners()) {
        SCOPED_TRACE(runner.name);
        const std::string copy = dir.file(std::string(runner.name) + ".fdb");
        createDatabase(copy, source.dialect);
        ASSERT_NO_THROW(runner.run(copy, script));
        if (HasFatalFailure()) return;
        const std::string again = extract(copy);
        EXPECT_TRUE(again == script) << firstDifference(script, again);
        if (source.sameIsqlExtract) {
            // isql's own view of both databases agrees as well.
            const std::string expected = isqlExtract(original), actual = isqlExtract(copy);
            EXPECT_FALSE(expected.empty());
            EXPECT_TRUE(actual == expected) << firstDifference(expected, actual);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, ExtractDdlRoundTrip, ::testing::ValuesIn(sources()),
                         [](const auto& info) { return info.param.name; });

// No name that the server made up appears, whatever the source.
TEST(ExtractDdl, WritesNoGeneratedNameAndNoCreateDatabase) {
    const std::regex generated(R"(\b(INTEG_[0-9]+|RDB\$PRIMARY[0-9]+|RDB\$FOREIGN[0-9]+|RDB\$[0-9]+|CHECK_[0-9]+)\b)");
    for (const auto& source : sources()) {
        SCOPED_TRACE(source.name);
        TempDir dir;
        const std::string script = extract(source.make(dir));
        std::smatch m;
        EXPECT_FALSE(std::regex_search(script, m, generated)) << "found " << m.str();
        EXPECT_EQ(script.find("CREATE DATABASE"), std::string::npos);
    }
}

TEST(ExtractDdl, EmployeeHoldsEveryObject) {
    TempDir dir;
    const std::string script = extract(copyEmployee(dir));
    struct Count {
        const char* statement;
        size_t n;
    };
    for (const Count& c : std::vector<Count>{{"\nCREATE TABLE ", 10},
                                             {"\nCREATE VIEW ", 1},
                                             {"\nCREATE PROCEDURE ", 10},
                                             {"\nALTER PROCEDURE ", 10},
                                             {"\nCREATE TRIGGER ", 4},
                                             {"\nCREATE DOMAIN ", 15},
                                             {"\nCREATE GENERATOR ", 2},
                                             {"\nCREATE EXCEPTION ", 5},
                                             {" INDEX ", 12},
                                             {" FOREIGN KEY ", 14},
                                             {" ADD CHECK (", 23}})
        EXPECT_EQ(count(script, c.statement), c.n) << c.statement << "\n" << script;
    const auto ls = lines(script);
    for (const char* line : {
             "CREATE DOMAIN BUDGET AS DECIMAL(12,2) DEFAULT 50000;",
             "ALTER DOMAIN BUDGET ADD CHECK (VALUE > 10000 AND VALUE <= 2000000);",
             "  JOB_REQUIREMENT BLOB SUB_TYPE TEXT SEGMENT SIZE 400,",
             "  LANGUAGE_REQ VARCHAR(15) [5],",
             "  HIRE_DATE TIMESTAMP DEFAULT 'NOW' NOT NULL,",
             "  PRIMARY KEY (EMP_NO, CHANGE_DATE, UPDATER_ID));",
             "  UNIQUE (DEPARTMENT));",
             "ALTER TABLE DEPARTMENT ADD FOREIGN KEY (HEAD_DEPT) REFERENCES DEPARTMENT (DEPT_NO);",
             "CREATE DESCENDING INDEX BUDGETX ON DEPARTMENT (BUDGET);",
             "CREATE UNIQUE INDEX PRODTYPEX ON PROJECT (PRODUCT, PROJ_NAME);",
             "ALTER TABLE EMPLOYEE ALTER FULL_NAME TYPE VARCHAR(37) COMPUTED BY (last_name || ', ' || first_name);",
             "ALTER TABLE JOB ADD CHECK (min_salary < max_salary);",
             "SET GENERATOR EMP_NO_GEN TO 145;",
             "ACTIVE AFTER UPDATE POSITION 0",
             "GRANT ALL ON COUNTRY TO PUBLIC WITH GRANT OPTION;",
             "GRANT EXECUTE ON PROCEDURE SHIP_ORDER TO PUBLIC WITH GRANT OPTION;",
         })
        EXPECT_NE(lineIndex(ls, line), std::string::npos) << line;
}

TEST(ExtractDdl, Dialect3CasesAreWrittenAsDeclared) {
    TempDir dir;
    const std::string path = dir.file("dialect3.fdb");
    createDatabaseFromFixture(path, 3, "extract_ddl_dialect3.sql");
    const std::string script = extract(path);
    const auto ls = lines(script);
    for (const char* line : {
             "SET GENERATOR GEN_CUSTOMERS TO 42;",
             "CREATE SEQUENCE SEQ_STEPPED START WITH 100 INCREMENT BY 5;",
             "CREATE GENERATOR \"seq lower\";",
             "CREATE EXCEPTION E_NEGATIVE 'Amount must not be negative: it''s \"wrong\"';",
             "  CSTRING(255) NULL",
             "  RETURNS CSTRING(255) FREE_IT",
             "  ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf';",
             "  VARCHAR(300) BY DESCRIPTOR, BLOB",
             "  RETURNS PARAMETER 2",
             "DECLARE FILTER F_SUMMARY INPUT_TYPE -4 OUTPUT_TYPE 1",
             "COMMENT ON FILTER F_SUMMARY IS 'Shows a summary as text';",
             "CREATE DOMAIN D_AMOUNT AS NUMERIC(15,2) DEFAULT 0 NOT NULL;",
             "ALTER DOMAIN D_AMOUNT ADD CHECK (VALUE >= 0);",
             "CREATE DOMAIN \"d name\" AS VARCHAR(40) CHARACTER SET ISO8859_1 COLLATE DE_DE;",
             "CREATE DOMAIN D_NOTES AS BLOB SUB_TYPE TEXT SEGMENT SIZE 200;",
             // Columns: quoted names, types of both kinds, domains with their own defaults.
             "  ID BIGINT NOT NULL,",
             "  \"name\" \"d name\" NOT NULL,",
             "  \"Order\" INTEGER,",
             "  CITY VARCHAR(30) CHARACTER SET WIN1252,",
             "  NOTE VARCHAR(20) COLLATE UNICODE_CI,",
             "  ACTIVE D_FLAG DEFAULT TRUE,",
             "  PICTURE BLOB SUB_TYPE 0,",
             "  LOG_DATA BLOB SUB_TYPE -7 SEGMENT SIZE 512,",
             "  LATIN_TEXT BLOB SUB_TYPE TEXT CHARACTER SET ISO8859_1,",
             "  PRICE NUMERIC(15,2),",
             "  SMALL_NUM NUMERIC(4,2),",
             "  TINY SMALLINT DEFAULT -1,",
             "  REGION D_CODE DEFAULT 'XYZ',",
             "  GRID SMALLINT [0:2, 4],",
             "  ALT_NAME \"d name\" COLLATE PT_PT,",
             "  NICK VARCHAR(10) CONSTRAINT NN_CUSTOMERS_NICK NOT NULL,",
             "  SEQ_NO INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL,",
             "ALTER TABLE CHILD ALTER SEQ_NO RESTART WITH 2;",
             "CREATE GLOBAL TEMPORARY TABLE WORK_LIST (",
             // Keys: user names kept, generated names left out, user-named indices kept.
             "  CONSTRAINT UQ_CUSTOMERS_NAME UNIQUE (\"name\", CITY) USING DESC INDEX IX_CUSTOMERS_NAME);",
             "  CONSTRAINT PK_CHILD PRIMARY KEY (ID) USING INDEX IX_CHILD_KEY);",
             "  PRIMARY KEY (\"id\"),",
             "  UNIQUE (CUSTOMER_ID, \"id\"));",
             "ALTER TABLE \"order lines\" ADD FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID) ON UPDATE CASCADE ON "
             "DELETE CASCADE;",
             "ALTER TABLE CHILD ADD CONSTRAINT FK_CHILD_PARENT FOREIGN KEY (PARENT) REFERENCES CHILD (ID) ON DELETE SET "
             "NULL;",
             "ALTER TABLE CHILD ADD FOREIGN KEY (LINE_ID) REFERENCES \"order lines\" (\"id\") ON UPDATE SET DEFAULT USING "
             "INDEX IX_CHILD_LINE;",
             "CREATE UNIQUE INDEX \"ix lower\" ON CUSTOMERS (CITY, \"Order\");",
             "CREATE UNIQUE DESCENDING INDEX IX_LINES_AMOUNT ON \"order lines\" (AMOUNT, \"id\");",
             "CREATE INDEX IX_CUSTOMERS_UPPER_CITY ON CUSTOMERS COMPUTED BY (UPPER(CITY));",
             "ALTER INDEX IX_LINES_AMOUNT INACTIVE;",
             "ALTER INDEX IX_LINES_QTY INACTIVE;",
             "ALTER TABLE CUSTOMERS ADD CONSTRAINT CK_CITY CHECK (CITY <> '');",
             "ALTER TABLE \"order lines\" ADD CHECK (QTY > 0);",
             "  TOTAL NUMERIC(18,2) COMPUTED BY (NULL),",
             "ALTER TABLE \"order lines\" ALTER TOTAL TYPE NUMERIC(18,2) COMPUTED BY (AMOUNT * QTY);",
             "ALTER TABLE CUSTOMERS ALTER DISPLAY_NAME COMPUTED BY (\"name\" || ' (' || CITY || ')');",
             // Triggers of every kind.
             "ACTIVE BEFORE INSERT POSITION 5",
             "INACTIVE AFTER UPDATE OR DELETE POSITION 3",
             "ACTIVE BEFORE DELETE POSITION 0",
             "ACTIVE ON CONNECT POSITION 2",
             "ACTIVE AFTER CREATE TABLE OR DROP PROCEDURE POSITION 1",
             // Roles, grants, descriptions.
             "CREATE ROLE \"r lower\";",
             "GRANT SELECT, INSERT, UPDATE (CITY, NOTE) ON CUSTOMERS TO ROLE R_CLERK;",
             "GRANT UPDATE, DELETE ON \"order lines\" TO USER \"lower user\" WITH GRANT OPTION;",
             "GRANT SELECT ON \"v rich\" TO USER BOB WITH GRANT OPTION;",
             "GRANT EXECUTE ON PROCEDURE P_DOUBLE TO PROCEDURE \"p outer\";",
             "GRANT ALL ON CHILD TO VIEW A_TOP;",
             "GRANT USAGE ON SEQUENCE GEN_CUSTOMERS TO ROLE R_CLERK;",
             "GRANT EXECUTE ON PACKAGE PK_TOOLS TO USER BOB;",
             "GRANT R_CLERK TO USER ALICE WITH ADMIN OPTION;",
             "GRANT CREATE TABLE TO USER ALICE;",
             "GRANT ALTER ANY VIEW TO ROLE R_CLERK WITH GRANT OPTION;",
             "COMMENT ON DATABASE IS 'The awkward catalog';",
             "COMMENT ON COLUMN CUSTOMERS.\"name\" IS 'Full name, it''s free text';",
             "COMMENT ON PARAMETER P_DOUBLE.A IS 'The number';",
             "COMMENT ON EXTERNAL FUNCTION ABS_UDF IS 'Absolute value';",
             "COMMENT ON INDEX IX_CUSTOMERS_CREATED IS 'Newest first';",
             // A body holds "^": that block ends its statements with another terminator.
             "SET TERM !! ;",
         })
        EXPECT_NE(lineIndex(ls, line), std::string::npos) << line << "\n" << script;

    // A procedure is declared with an empty body before anything uses it, and gets its body once the
    // objects its body reads exist; P_EXECUTE calls P_TOUCH, which sorts after it.
    const std::string stub = "CREATE PROCEDURE P_EXECUTE (N INTEGER)\nAS\nBEGIN\n  EXIT;\nEND^";
    const std::string selectableStub = "RETURNS (RESULT INTEGER)\nAS\nBEGIN\n  SUSPEND;\nEND^";
    EXPECT_NE(script.find(stub), std::string::npos) << script;
    EXPECT_NE(script.find(selectableStub), std::string::npos) << script;
    EXPECT_LT(script.find(stub), script.find("CREATE VIEW V_CUSTOMERS"));
    EXPECT_LT(script.find("CREATE VIEW A_TOP"), script.find("ALTER PROCEDURE P_EXECUTE (N INTEGER)\nAS\nBEGIN\n  IF"));
    // Views after the views they read.
    EXPECT_LT(script.find("CREATE VIEW V_CUSTOMERS"), script.find("CREATE VIEW \"v rich\""));
    EXPECT_LT(script.find("CREATE VIEW \"v rich\""), script.find("CREATE VIEW A_TOP"));
    // Generator values are set once the generators are committed.
    EXPECT_LT(script.find("COMMIT;"), script.find("SET GENERATOR GEN_CUSTOMERS TO 42;"));
}

TEST(ExtractDdl, Dialect1TextIsInDoubleQuotesAndDateIsATimestamp) {
    TempDir dir;
    const std::string path = dir.file("dialect1.fdb");
    createDatabaseFromFixture(path, 1, "extract_ddl_dialect1.sql");
    const std::string script = extract(path);
    const auto ls = lines(script);
    for (const char* line : {
             "SET SQL DIALECT 1;",
             "CREATE EXCEPTION E_NO_ORDERS \"The customer has no orders: \"\"check\"\" the number\";",
             "  ENTRY_POINT \"IB_UDF_abs\" MODULE_NAME \"ib_udf\";",
             "CREATE DOMAIN D_MONEY AS NUMERIC(15,2) DEFAULT 0;",
             "CREATE DOMAIN D_STATUS AS CHAR(1) DEFAULT \"N\" NOT NULL;",
             "  CREATED DATE DEFAULT \"NOW\",",
             "  RATE NUMERIC(9,2),",
             "  SHARE DECIMAL(4,1),",
             "  AMOUNT DOUBLE PRECISION COMPUTED BY (NULL),",
             "SET GENERATOR GEN_ORDER_NO TO 1000;",
             "ALTER INDEX IX_ORDERS_QTY INACTIVE;",
             "ACTIVE BEFORE ANY DDL STATEMENT POSITION 0",
             "INACTIVE AFTER UPDATE POSITION 2",
             "ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUST_ID) REFERENCES CUSTOMER (CUST_ID) ON "
             "DELETE CASCADE;",
             "GRANT SELECT ON BIG_CUSTOMERS TO USER PETER WITH GRANT OPTION;",
             "COMMENT ON COLUMN ORDERS.STATUS IS 'N new, S shipped';",
         })
        EXPECT_NE(lineIndex(ls, line), std::string::npos) << line << "\n" << script;
}

TEST(ExtractDdl, AnEmptyDatabaseGivesTheDialectLineAlone) {
    TempDir dir;
    const std::string path = dir.file("empty.fdb");
    createDatabase(path, 1);
    EXPECT_EQ(extract(path), "SET SQL DIALECT 1;\n");
}

TEST(ExtractDdl, ADatabaseThatCannotBeOpenedIsTheServersError) {
    TempDir dir;
    const std::string missing = dir.file("missing.fdb");
    db::Connection c;
    c.databaseName = missing;
    c.userName = "SYSDBA";
    try {
        reverse::ExtractDdl(c);
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("I/O error during \"open\" operation for file \"" + missing + "\""),
                  std::string::npos)
            << e.what();
    }
}

// The server's names of the user objects of a database (and each exception's message), sorted.
std::vector<std::string> catalogNames(const std::string& dbPath) {
    db::Connection c;
    c.databaseName = dbPath;
    c.userName = "SYSDBA";
    c.connect();
    db::Statement st(
        c,
        "SELECT 'relation ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'column ' || TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS"
        "   WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'index ' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'constraint ' || TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS"
        "   WHERE RDB$CONSTRAINT_NAME NOT STARTING 'INTEG_' AND RDB$RELATION_NAME IN"
        "     (SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0)"
        " UNION ALL SELECT 'domain ' || TRIM(RDB$FIELD_NAME) FROM RDB$FIELDS"
        "   WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING 'RDB$'"
        " UNION ALL SELECT 'generator ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'exception ' || TRIM(RDB$EXCEPTION_NAME) || ': ' || RDB$MESSAGE FROM RDB$EXCEPTIONS"
        " UNION ALL SELECT 'role ' || TRIM(RDB$ROLE_NAME) FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'procedure ' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    st.open();
    std::vector<std::string> out;
    while (st.fetch()) out.push_back(st.value(0).asString());
    std::sort(out.begin(), out.end());
    return out;
}

// A snapshot built by hand, of names and texts that a careless writer would break: lower case,
// blanks, reserved words, double quotes and ";" inside names, ";" and comment markers inside
// defaults, checks, messages, descriptions and a body, and a user's index named like the server's.
reverse::CatalogSnapshot hostileSnapshot() {
    using S = reverse::CatalogSnapshot;
    S s;
    s.dialect = 3;
    s.databaseCharSet = 4;
    s.charSetNames = {{4, "UTF8"}};
    auto field = [](const std::string& name, catalog::codes::FieldTypeInfo type) {
        S::Field f;
        f.name = name;
        f.type = std::move(type);
        return f;
    };
    catalog::codes::FieldTypeInfo integer{8, 0, 4}, varchar{37, 0, 80, 20};
    varchar.charSetId = 4;
    S::Field domain = field("d;x", {37, 0, 40, 10, 0, 0, 0, 4});
    domain.defaultSource = "DEFAULT 'a;b'";
    domain.validationSource = "CHECK (VALUE <> ';')";
    domain.description = "-- not a comment /* nor this */; it's quoted";
    s.fields = {domain, field("RDB$1", integer), field("RDB$3", integer), field("RDB$4", varchar)};

    S::Relation lines;
    lines.name = "order lines";
    S::Column id;
    id.name = "id";
    id.source = "RDB$1";
    id.notNull = true;
    S::Column key;
    key.name = "Key Column";
    key.source = "d;x";
    key.position = 1;
    key.defaultSource = "DEFAULT '--'";
    key.description = "semicolon; and -- dashes";
    S::Column order;
    order.name = "ORDER";
    order.source = "RDB$3";
    order.position = 2;
    S::Column said;
    said.name = "say \"hi\"";
    said.source = "RDB$4";
    said.position = 3;
    lines.columns = {id, key, order, said};
    S::Relation view;
    view.name = "v select";
    view.type = catalog::codes::relation::View;
    view.view = true;
    view.viewSource = "SELECT \"id\", \"ORDER\" FROM \"order lines\"";
    S::Column viewId = id, viewOrder = order;
    viewOrder.position = 1;
    view.columns = {viewId, viewOrder};
    s.relations = {lines, view};
    s.viewDependencies["v select"] = {"order lines"};

    s.constraints = {{"pk \"lines\"", "PRIMARY KEY", "order lines", "pk \"lines\"", "", "", {}},
                     {"ck;1", "CHECK", "order lines", "", "", "", {"CHECK_1", "CHECK_2"}}};
    s.checkSources = {{"CHECK_1", "CHECK (\"ORDER\" >= 0 AND \"say \"\"hi\"\"\" <> ';')"}, {"CHECK_2", ""}};
    S::Index pk;
    pk.name = "pk \"lines\"";
    pk.relation = "order lines";
    pk.unique = true;
    pk.segments = {"id"};
    S::Index lower;
    lower.name = "ix lower";
    lower.relation = "order lines";
    lower.segments = {"ORDER", "say \"hi\""};
    lower.description = "it's /* here */";
    S::Index mine;
    mine.name = "RDB$MINE";
    mine.relation = "order lines";
    mine.descending = true;
    mine.segments = {"Key Column"};
    mine.description = "named by its user";
    s.indices = {mine, lower, pk};

    S::Procedure proc;
    proc.name = "p \"x\"";
    proc.source = "BEGIN\n  EXIT; -- done; ^ here\nEND";
    s.procedures = {proc};
    s.generators = {{"seq \"q\"", "", 0, 1, 5}};
    s.exceptions = {{"E;1", "it's \"odd\"; really -- no comment", ""}};
    s.roles = {{"r \"1\"", ""}};
    s.privileges = {{"r \"1\"", "SYSDBA", "S", "order lines", "", 0, catalog::codes::object::Role,
                     catalog::codes::object::Relation}};
    return s;
}

// The writer quotes every name and keeps every text whole: its script runs through isql and through
// the executor into an empty database, the server then holds exactly the snapshot's names, and the
// catalog read back writes the same script again.
TEST(WriteDdl, HostileNamesAndTextsComeBackAsTheyWere) {
    const reverse::CatalogSnapshot snapshot = hostileSnapshot();
    const std::string script = reverse::WriteDdl(snapshot);
    for (const char* line : {"CREATE DOMAIN \"d;x\" AS VARCHAR(10) DEFAULT 'a;b';",
                             "  \"say \"\"hi\"\"\" VARCHAR(20),",
                             "  \"ORDER\" INTEGER,",
                             "  CONSTRAINT \"pk \"\"lines\"\"\" PRIMARY KEY (\"id\"));",
                             "CREATE EXCEPTION \"E;1\" 'it''s \"odd\"; really -- no comment';",
                             "COMMENT ON INDEX RDB$MINE IS 'named by its user';"})
        EXPECT_NE(lineIndex(lines(script), line), std::string::npos) << line << "\n" << script;

    std::vector<std::string> expected = {
        "relation order lines", "relation v select", "column order lines.id", "column order lines.Key Column",
        "column order lines.ORDER", "column order lines.say \"hi\"", "column v select.id", "column v select.ORDER",
        "index pk \"lines\"", "index ix lower", "index RDB$MINE", "constraint pk \"lines\"", "constraint ck;1",
        "domain d;x", "generator seq \"q\"", "exception E;1: it's \"odd\"; really -- no comment", "role r \"1\"",
        "procedure p \"x\""};
    std::sort(expected.begin(), expected.end());

    TempDir dir;
    for (const auto& runner : runners()) {
        SCOPED_TRACE(runner.name);
        const std::string copy = dir.file(std::string(runner.name) + ".fdb");
        createDatabase(copy, 3);
        ASSERT_NO_THROW(runner.run(copy, script)) << script;
        if (HasFatalFailure()) return;
        EXPECT_EQ(catalogNames(copy), expected);
        const std::string again = extract(copy);
        EXPECT_TRUE(again == script) << firstDifference(script, again);
    }
}

}  // namespace
