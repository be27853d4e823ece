// Reverse engineering on real catalogs: EMPLOYEE (dialect 3) and a fixture of every kind of object
// (reverse_all_kinds.sql) in dialect 1 and dialect 3. The strong checks are round trips: what is
// reversed is dropped (or built in an empty database) and re-created through the script executor,
// and the catalog then describes the same objects, names the server generated aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "db/statement_list.h"
#include "startup/application.h"
#include "app/compile.h"
#include "app/ib_master_dm.h"
#include "catalog/functions_dm.h"
#include "catalog/indexes_dm.h"
#include "catalog/mixed_dm.h"
#include "catalog/procedures_dm.h"
#include "catalog/relations_dm.h"
#include "catalog/trigger_dm.h"
#include "catalog/user_data_dm.h"
#include "catalog/views_dm.h"
#include "db/connection.h"
#include "db/sql_names.h"
#include "db/statement.h"
#include "designer/designer_test_support.h"
#include "designer/virtual_data_dm.h"
#include "reverse/reverse_engineering.h"
#include "support/test_db.h"

using namespace testsupport;
using db::StatementList;

namespace {

// --- reading a catalog directly ------------------------------------------------------------------

using Rows = std::vector<std::vector<std::string>>;

// Opens a new connection as SYSDBA for each call, binds the parameters and returns every row with
// every column as text. Because each read connects on its own, these checks go around the
// application's data sets and read the catalog itself.
Rows Query(const std::string& path, const std::string& sql, const std::vector<db::Value>& params = {}) {
    db::Connection c;
    c.databaseName = path;
    c.userName = "SYSDBA";
    c.connect();
    db::Statement st(c, sql);
    // Parameters bind by position from 0, in the order of the question marks. RoleStructure passes
    // the same name twice because its query has two placeholders.
    for (size_t i = 0; i < params.size(); ++i) st.setParameter(i, params[i]);
    st.open();
    Rows rows;
    while (st.fetch()) {
        std::vector<std::string> row;
        // The count is cast to int to match the index that value() takes; every column of the
        // statement ends up in the row.
        for (int i = 0; i < static_cast<int>(st.columns().size()); ++i) {
            const db::Value v = st.value(i);
            // A NULL becomes "-". The structure functions test for that mark, as in r[2] == "-",
            // so a stored literal "-" would read the same as a NULL.
            row.push_back(v.isNull() ? "-" : v.asString());
        }
        rows.push_back(row);
    }
    return rows;
}

// Keeps the first value of each row. at() throws on a row with no columns, so an empty result
// gives an empty vector rather than a crash.
std::vector<std::string> Column0(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.at(0));
    return out;
}

// The separator goes only between values: {"A","B","C"} with "," gives "A,B,C", one value gives
// just that value, and no values give "".
std::string Joined(const std::vector<std::string>& values, const char* separator) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) out += (i ? separator : "") + values[i];
    return out;
}

// Names the server makes up (INTEG_n, RDB$PRIMARYn, RDB$FOREIGNn, RDB$n, CHECK_n) without their
// numbers, so that the structures of two catalogs compare.
std::string Normalised(const std::string& text) {
    // The regex is static, so it is compiled once. A generated prefix followed by digits keeps its
    // prefix, and the digits become "*". For example, "RDB$PRIMARY12" becomes "RDB$PRIMARY*",
    // "INTEG_45" becomes "INTEG_*" and "RDB$FOREIGN7" becomes "RDB$FOREIGN*".
    static const std::regex generated(R"((INTEG_|RDB\$PRIMARY|RDB\$FOREIGN|RDB\$|CHECK_)[0-9]+)");
    return std::regex_replace(text, generated, "$1*");
}

// Lists an index's columns in segment order, joined by commas, such as "POS,PARENT_ID" for a
// two-column key. An unknown name, or the "-" of a NULL index name, matches no segments and gives
// "".
std::string SegmentsOf(const std::string& path, const std::string& index) {
    return Joined(Column0(Query(path,
                                "SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = ? "
                                "ORDER BY RDB$FIELD_POSITION",
                                {index})),
                  ",");
}

// Everything the catalog says about a relation, as text: its type and description, its columns in
// order (domain, type, default, NOT NULL, computed, check, description), its constraints (with
// their columns, references, rules and checks), its indices (columns or expression, unique,
// direction, active, description), its user triggers and the privileges on it.
std::string RelationStructure(const std::string& path, const std::string& relation) {
    // The relation's type, description and owner, on one line. A missing relation adds nothing, so
    // the text is empty.
    std::string out;
    for (const auto& r : Query(path,
                               "SELECT RDB$RELATION_TYPE, RDB$DESCRIPTION, RDB$OWNER_NAME FROM RDB$RELATIONS "
                               "WHERE RDB$RELATION_NAME = ?",
                               {relation}))
        out += "relation " + Joined(r, "|") + "\n";

    // `r` is taken by value because the loop below blanks or rewrites some of its fields before
    // joining them.
    for (auto r : Query(path,
                        "SELECT RF.RDB$FIELD_NAME, RF.RDB$FIELD_SOURCE, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                        "F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, "
                        "F.RDB$CHARACTER_SET_ID, RF.RDB$DEFAULT_SOURCE, RF.RDB$NULL_FLAG, F.RDB$DEFAULT_SOURCE, "
                        "F.RDB$NULL_FLAG, F.RDB$COMPUTED_SOURCE, F.RDB$VALIDATION_SOURCE, RF.RDB$IDENTITY_TYPE, "
                        "(SELECT G.RDB$INITIAL_VALUE FROM RDB$GENERATORS G WHERE G.RDB$GENERATOR_NAME = "
                        "RF.RDB$GENERATOR_NAME), RF.RDB$DESCRIPTION "
                        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                        "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION",
                        {relation})) {
        // A user domain is compared on its own; of a column on it only the name and overrides count.
        if (r[1].rfind("RDB$", 0) != 0) {
            // For a column on a user domain, this blanks the domain's own type, subtype, lengths,
            // precision, scale, character set, default, null flag and check. The column's name,
            // domain name, own default and null flag, computed source, identity, generator start
            // and description remain. The domain itself is compared by DomainStructure.
            for (int i : {2, 3, 4, 5, 6, 7, 8, 11, 12, 14}) r[i] = "";
        } else {
            // A domain the server made for the column (RDB$n) changes its number between catalogs,
            // so its name is replaced by "-" and only its type fields are compared.
            r[1] = "-";
        }
        // Columns are written in field-position order, so a column that moves to another position
        // changes the text.
        out += "column " + Joined(r, "|") + "\n";
    }

    // Constraints, indices, triggers and grants are gathered here and sorted before output. The
    // order the server returns them in therefore does not affect the comparison.
    std::vector<std::string> items;
    for (const auto& r : Query(path,
                               "SELECT RC.RDB$CONSTRAINT_TYPE, RC.RDB$CONSTRAINT_NAME, RC.RDB$INDEX_NAME, "
                               "REF.RDB$UPDATE_RULE, REF.RDB$DELETE_RULE, I.RDB$FOREIGN_KEY, I2.RDB$RELATION_NAME, "
                               "(SELECT FIRST 1 T.RDB$TRIGGER_SOURCE FROM RDB$CHECK_CONSTRAINTS CC JOIN RDB$TRIGGERS T "
                               "  ON T.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME WHERE CC.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME), "
                               "(SELECT FIRST 1 CC.RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS CC "
                               "  WHERE CC.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME AND RC.RDB$CONSTRAINT_TYPE = 'NOT NULL') "
                               "FROM RDB$RELATION_CONSTRAINTS RC "
                               "LEFT JOIN RDB$REF_CONSTRAINTS REF ON REF.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
                               "LEFT JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                               "LEFT JOIN RDB$INDICES I2 ON I2.RDB$INDEX_NAME = I.RDB$FOREIGN_KEY "
                               "WHERE RC.RDB$RELATION_NAME = ?",
                               {relation})) {
        // A constraint with an index takes its columns from the index segments. CHECK and NOT NULL
        // constraints have no index, so the text from r[8] is used as their columns instead; that
        // value is "-" for any type other than NOT NULL.
        const std::string columns = r[2] == "-" ? r[8] : SegmentsOf(path, r[2]);
        // For a foreign key, r[5] is the referenced key's index, whose segments give the parent
        // columns. Any other constraint gets "-".
        const std::string referenced = r[5] == "-" ? "-" : SegmentsOf(path, r[5]);
        // Firebird stores an omitted rule as RESTRICT and a written NO ACTION as such; both act alike.
        auto rule = [](const std::string& stored) { return stored == "RESTRICT" ? std::string("NO ACTION") : stored; };
        // The line is normalised so that generated constraint, index and check-trigger names
        // compare across catalogs. r[6] is the parent relation, which is "-" for constraints that
        // are not foreign keys.
        items.push_back(Normalised("constraint " + r[0] + "|" + r[1] + "|" + r[2] + "|" + columns + "|" + r[6] + "(" +
                                   referenced + ")|" + rule(r[3]) + "|" + rule(r[4]) + "|" + r[7]));
    }
    // This reads every index on the relation, including those the server built for keys. COALESCE
    // turns absent flags into 0, so a NULL flag and a stored 0 compare equal.
    for (const auto& r : Query(path,
                               "SELECT RDB$INDEX_NAME, COALESCE(RDB$UNIQUE_FLAG, 0), COALESCE(RDB$INDEX_TYPE, 0), "
                               "COALESCE(RDB$INDEX_INACTIVE, 0), RDB$EXPRESSION_SOURCE, RDB$DESCRIPTION "
                               "FROM RDB$INDICES WHERE RDB$RELATION_NAME = ?",
                               {relation}))
        items.push_back(Normalised("index " + Joined(r, "|") + "|" + SegmentsOf(path, r[0])));
    // Only user triggers are read. Triggers with a system flag are left out here; the constraint
    // line above carries the source of a CHECK's trigger.
    for (const auto& r : Query(path,
                               "SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
                               "COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE, RDB$DESCRIPTION "
                               "FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = ? AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
                               {relation}))
        items.push_back("trigger " + Joined(r, "|"));
    // Every grant on the relation: the grantee, its type, the privilege, the grant option and the
    // column, if there is one.
    for (const auto& r : Query(path,
                               "SELECT RDB$USER, RDB$USER_TYPE, RDB$PRIVILEGE, COALESCE(RDB$GRANT_OPTION, 0), "
                               "RDB$FIELD_NAME FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = ?",
                               {relation}))
        items.push_back("grant " + Joined(r, "|"));
    // The sort puts the lines in a fixed order, grouped by their leading word.
    std::sort(items.begin(), items.end());
    for (const auto& i : items) out += i + "\n";
    return out;
}

// The domain's type, size, character set, default, null flag and check, as one line. An unknown
// domain gives "".
std::string DomainStructure(const std::string& path, const std::string& domain) {
    std::string out;
    for (const auto& r : Query(path,
                               "SELECT RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$FIELD_LENGTH, RDB$CHARACTER_LENGTH, "
                               "RDB$FIELD_PRECISION, RDB$FIELD_SCALE, RDB$CHARACTER_SET_ID, RDB$DEFAULT_SOURCE, "
                               "RDB$NULL_FLAG, RDB$VALIDATION_SOURCE FROM RDB$FIELDS WHERE RDB$FIELD_NAME = ?",
                               {domain}))
        out += Joined(r, "|");
    return out;
}

// First the function's line (the returning argument, module and entry point), then one line per
// argument in position order. A missing function gives "".
std::string FunctionStructure(const std::string& path, const std::string& function) {
    std::string out;
    for (const auto& r : Query(path,
                               "SELECT RDB$RETURN_ARGUMENT, RDB$MODULE_NAME, RDB$ENTRYPOINT FROM RDB$FUNCTIONS "
                               "WHERE RDB$FUNCTION_NAME = ?",
                               {function}))
        out += Joined(r, "|") + "\n";
    for (const auto& r : Query(path,
                               "SELECT RDB$ARGUMENT_POSITION, RDB$MECHANISM, RDB$FIELD_TYPE, RDB$FIELD_SCALE, "
                               "RDB$FIELD_LENGTH, RDB$FIELD_SUB_TYPE, RDB$CHARACTER_LENGTH, RDB$FIELD_PRECISION "
                               "FROM RDB$FUNCTION_ARGUMENTS WHERE RDB$FUNCTION_NAME = ? ORDER BY 1",
                               {function}))
        out += Joined(r, "|") + "\n";
    return out;
}

// The view's stored source, then each view field with its base field and context, in
// field-position order.
std::string ViewStructure(const std::string& path, const std::string& view) {
    std::string out;
    for (const auto& r : Query(path, "SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {view}))
        out += Joined(r, "|") + "\n";
    for (const auto& r : Query(path,
                               "SELECT RDB$FIELD_NAME, RDB$BASE_FIELD, RDB$VIEW_CONTEXT FROM RDB$RELATION_FIELDS "
                               "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION",
                               {view}))
        out += Joined(r, "|") + "\n";
    return out;
}

// The privileges a role holds and its members.
std::string RoleStructure(const std::string& path, const std::string& role) {
    // The query matches a row in either of two ways: by RDB$USER, for the privileges the role
    // itself holds, or by RDB$RELATION_NAME with privilege 'M', for the users and roles granted
    // the role. The ORDER BY makes two catalogs list the rows the same way.
    std::string out;
    for (const auto& r : Query(path, "SELECT RDB$ROLE_NAME FROM RDB$ROLES WHERE RDB$ROLE_NAME = ?", {role}))
        out += "role " + r[0] + "\n";
    for (const auto& r : Query(path,
                               "SELECT RDB$USER, RDB$PRIVILEGE, COALESCE(RDB$GRANT_OPTION, 0), RDB$RELATION_NAME, "
                               "RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ? OR "
                               "(RDB$RELATION_NAME = ? AND RDB$PRIVILEGE = 'M') ORDER BY 1, 2, 3, 4",
                               {role, role}))
        out += Joined(r, "|") + "\n";
    return out;
}

// The user relations (views aside) of a catalog.
std::vector<std::string> Tables(const std::string& path) {
    // The user relations whose view BLR is NULL, sorted by name. The test compares this list
    // between source and target.
    return Column0(Query(path,
                         "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                         "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
}

// --- the application over a database -----------------------------------------------------------

// An application whose catalog data sets are open on the database, and the dialog double the
// relation model reports to.
class Catalog {
public:
    // The Application is built in the member initializer, before the body reaches the global data
    // modules through it. The default connection is made before any data set is opened. Last, the
    // relation model's dialogs are pointed at the double, so the tests can read its messages.
    explicit Catalog(const std::string& path) : application_(std::make_unique<startup::Application>()) {
        app::TIbMasterDM& m = *app::IbMasterDM;
        m.DefaultDatabase.databaseName = path;
        m.DefaultDatabase.userName = "SYSDBA";
        m.DefaultDatabase.connect();
        app::RelationsDM->OpenRelationQuerys();
        app::ViewsDM->OpenViews();
        app::ProceduresDM->OpenProcedures();
        app::FunctionsDM->OpenFunctions();
        app::TriggerDM->OpenTriggers();
        app::IndexesDM->OpenIndexes();
        app::UserDataDM->OpenUserData();
        app::MixedDM->OpenMixed();
        designer::VirtualDataDM->SetDialogs(&dialogs);
    }

    // Runs a script through the executor; the failure's text when it fails.
    std::string Run(const std::vector<std::string>& lines) {
        // Compile returning 0 means the whole script ran. Returning an empty string lets callers
        // write ASSERT_EQ(Run(...), ""), so a failure prints the error and the script.
        if (app::IbMasterDM->Compile(StatementList(lines), false, false, false) == 0) return {};
        // The failure text is followed by the statements as the executor received them.
        return app::ScriptFailureText(app::IbMasterDM->LastScriptError) + "\nin:\n" + StatementList(lines).text();
    }

    // Positions a data set on the first row whose column equals the value. When nothing matches,
    // the assertion reports the value and the data set's name.
    void GoTo(db::DataSet& ds, const char* column, const std::string& value) {
        ASSERT_TRUE(ds.locate({column}, {value})) << value << " in " << ds.name();
    }
    // The relation page's main data set. The tests position it first, before the constraints,
    // fields or indices shown for that relation.
    void GoToRelation(const std::string& relation) { GoTo(app::RelationsDM->Relations, "RDB$RELATION_NAME", relation); }

    // Public so that tests can read what the relation model reported, such as the foreign-key
    // error message.
    designertest::ScriptedDialogs dialogs;

private:
    // Owns the application for the Catalog's lifetime. The data modules and the connection the
    // constructor opened live inside it.
    std::unique_ptr<startup::Application> application_;
};

// A database to reverse: EMPLOYEE, or the fixture in a dialect.
struct Source {
    // Used as the name of each instantiated test and by PrintTo.
    const char* label;
    // The SQL dialect the fixture is built in. Names in the generated statements are quoted with
    // it.
    int dialect;
    bool employee;
    std::vector<std::string> dependentFree;  // relations nothing else refers to
};

// Lets gtest print a Source parameter by its label instead of dumping its bytes.
void PrintTo(const Source& s, std::ostream* os) { *os << s.label; }

// One parameter per catalog. The dialect 3 fixture also has a relation with a mixed-case name,
// which must be quoted to come back.
const Source kSources[] = {
    {"Employee", 3, true, {"PROJ_DEPT_BUDGET"}},
    {"Dialect1", 1, false, {"KINDS", "CHILD", "NO_KEY", "TREE", "CODES", "SCRATCH"}},
    {"Dialect3", 3, false, {"KINDS", "CHILD", "NO_KEY", "TREE", "CODES", "SCRATCH", "Mixed Case"}},
};

// The source database in dir: a copy of EMPLOYEE, or of the fixture built once per dialect.
std::string MakeSource(const Source& s, const TempDir& dir) {
    // EMPLOYEE is copied fresh for each test, so changes a test makes never reach another test.
    if (s.employee) return copyEmployee(dir);
    // Static, so the directory and the fixtures built in it last for the whole test run. Each
    // dialect's fixture is built the first time it is needed and then only copied.
    static TempDir built;
    const std::string fixture = built.file("fixture" + std::to_string(s.dialect) + ".fdb");
    if (!std::filesystem::exists(fixture)) {
        std::string script;
        for (const char* name : {"reverse_all_kinds.sql", "reverse_all_kinds_dialect3.sql"}) {
            // A dialect 1 fixture skips the dialect 3 script. Only reverse_all_kinds.sql is loaded
            // into it.
            if (s.dialect == 1 && std::string(name).find("dialect3") != std::string::npos) continue;
            std::ifstream in(std::string(KESTREL_FIXTURES_DIR) + "/" + name);
            // Reads the whole file. A newline between the two files keeps the last statement of
            // the first file from running into the second.
            script += std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
        }
        createDatabase(fixture, s.dialect, script);
    }
    const std::string path = dir.file("source.fdb");
    // copy_file fails if the target already exists. Each test has a new TempDir, so there is
    // always exactly one copy per test.
    std::filesystem::copy_file(fixture, path);
    return path;
}

// SetUp gives each test its own copy of the source in dir. A test can drop and re-create objects
// without affecting the others.
class ReverseRoundTrip : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override { path = MakeSource(GetParam(), dir); }
    TempDir dir;
    std::string path;
};

// Rebuilding every relation of the source in an empty database holding only its domains,
// generators, roles and (empty) procedures gives the same relations. The domains come from
// ReverseDomain; the tables are created first and everything that refers to other relations
// (keys, checks, triggers) follows in the order of the foreign keys.
TEST_P(ReverseRoundTrip, EveryRelationRebuiltInAnEmptyDatabaseMatchesItsSource) {
    // The test has three phases: reverse everything from the source, replay it in a new database,
    // then compare the two catalogs object by object.
    const Source& s = GetParam();
    std::vector<std::string> prelude;
    // One script per table, keyed by name. Each script is later split at "SET TERM ;#" into its
    // CREATE TABLE part and the rest.
    std::map<std::string, std::vector<std::string>> scripts;
    const std::vector<std::string> tables = Tables(path);
    // The user domains. Names starting with RDB$ are the server's per-column domains, which come
    // back through the CREATE TABLE statements instead.
    const std::vector<std::string> domains =
        Column0(Query(path, "SELECT RDB$FIELD_NAME FROM RDB$FIELDS WHERE RDB$FIELD_NAME NOT STARTING WITH 'RDB$' "
                            "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    {
        // Scoped so that the source's application and connection are released before the target is
        // created and opened.
        Catalog c(path);
        for (const auto& d : domains) {
            // ReverseDomain works on the current row of the Domains data set, so that row is
            // positioned first. It returns the name and a text that starts with the padded name.
            c.GoTo(app::MixedDM->Domains, "RDB$FIELD_NAME", d);
            std::string name, text;
            reverse::ReverseDomain(name, text);
            EXPECT_EQ(name, d);
            prelude.push_back("CREATE DOMAIN " + text + ";");
        }
        for (const auto& g : Column0(Query(path, "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
            prelude.push_back("CREATE GENERATOR " + db::quoteName(g, s.dialect) + ";");
        for (const auto& r : Column0(Query(path, "SELECT RDB$ROLE_NAME FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
            prelude.push_back("CREATE ROLE " + db::quoteName(r, s.dialect) + ";");
        // Each procedure is created with an empty body. The grants in the table scripts, such as a
        // SELECT to procedure P_COUNT, then have a procedure to name. The body is wrapped in SET
        // TERM like the table scripts.
        for (const auto& p : Column0(Query(path, "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "
                                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
            for (const std::string& line :
                 {std::string("SET TERM #;"), "CREATE PROCEDURE " + db::quoteName(p, s.dialect) + " AS BEGIN END",
                  std::string("#"), std::string("SET TERM ;#")})
                prelude.push_back(line);
        for (const auto& t : tables) {
            c.GoToRelation(t);
            // Reversing reads the relation page's current row, so GoToRelation must come first for
            // each table.
            reverse::ReverseTableRelation(scripts[t]);
        }
    }

    // The target gets the source's default character set, with NONE when the source has none.
    // Columns without their own character set then compare equal.
    const std::string charSet = Query(path, "SELECT COALESCE(RDB$CHARACTER_SET_NAME, 'NONE') FROM RDB$DATABASE")[0][0];
    const std::string target = dir.file("target.fdb");
    {
        db::Connection create;
        create.userName = "SYSDBA";
        // A new database in the source's dialect with 8192-byte pages. The connection is scoped
        // and is not used after creation.
        create.createDatabase(target, s.dialect, 8192, charSet);
    }
    {
        Catalog c(target);
        ASSERT_EQ(c.Run(prelude), "");
        // The tables, then the rest of each script, parents before children.
        std::map<std::string, std::set<std::string>> parents;
        // Each foreign key links a child relation to its parent through the index it references. A
        // self-reference, such as in a tree, is skipped because a relation needs no ordering
        // against itself.
        for (const auto& r : Query(path,
                                   "SELECT RC.RDB$RELATION_NAME, I2.RDB$RELATION_NAME FROM RDB$RELATION_CONSTRAINTS RC "
                                   "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                                   "JOIN RDB$INDICES I2 ON I2.RDB$INDEX_NAME = I.RDB$FOREIGN_KEY"))
            if (r[0] != r[1]) parents[r[0]].insert(r[1]);
        std::vector<std::string> order;
        std::set<std::string> seen;
        // A depth-first post-order: each parent is pushed before its children. The seen set stops
        // a relation from being visited twice and ends cycles. For example, with CHILD→PARENT,
        // visiting CHILD pushes PARENT and then CHILD.
        std::function<void(const std::string&)> visit = [&](const std::string& t) {
            if (!seen.insert(t).second) return;
            for (const auto& p : parents[t]) visit(p);
            order.push_back(t);
        };
        for (const auto& t : tables) visit(t);

        // The first pass runs the part of each script up to and including "SET TERM ;#", which
        // holds the CREATE TABLE. These refer only to domains, so the name order is enough.
        for (const auto& t : tables) {
            const auto& lines = scripts[t];
            const auto end = std::find(lines.begin(), lines.end(), "SET TERM ;#");
            ASSERT_NE(end, lines.end()) << t;
            ASSERT_EQ(c.Run({lines.begin(), end + 1}), "") << t;
        }
        // The second pass runs the rest of each script (keys, checks, triggers, grants) in
        // foreign-key order, so each parent's key exists before a child refers to it.
        for (const auto& t : order) {
            const auto& lines = scripts[t];
            const auto rest = std::find(lines.begin(), lines.end(), "SET TERM ;#") + 1;
            ASSERT_EQ(c.Run({rest, lines.end()}), "") << t;
        }
    }

    // Domains are compared on their own because RelationStructure blanks the domain fields of
    // columns that use them.
    for (const auto& d : domains) EXPECT_EQ(DomainStructure(target, d), DomainStructure(path, d)) << d;
    EXPECT_EQ(Tables(target), tables);
    for (const auto& t : tables) EXPECT_EQ(RelationStructure(target, t), RelationStructure(path, t)) << t;
}

// The undo of a drop: a relation nothing refers to, dropped and re-created by its own script in one
// run of the executor, is the relation it was.
TEST_P(ReverseRoundTrip, ADroppedRelationComesBackAsItWas) {
    // Uses each relation in dependentFree, which no foreign key, view or procedure depends on, so
    // DROP TABLE succeeds.
    const Source& s = GetParam();
    Catalog c(path);
    for (const auto& t : s.dependentFree) {
        // The snapshot is taken from the catalog before the drop, through a separate connection.
        const std::string before = RelationStructure(path, t);
        c.GoToRelation(t);
        std::vector<std::string> script;
        // The script is built before the drop, while the relation's catalog rows still exist.
        reverse::ReverseTableRelation(script);
        ASSERT_EQ(c.Run({"DROP TABLE " + db::quoteName(t, s.dialect) + ";"}), "") << t;
        // The whole script runs through the executor: the CREATE TABLE first, then its keys,
        // checks, triggers and grants.
        ASSERT_EQ(c.Run(script), "") << t;
        // On a mismatch, the script that was run is printed with the differences.
        EXPECT_EQ(RelationStructure(path, t), before) << t << "\n" << StatementList(script).text();
    }
}

// Test names come from the labels, such as
// Catalogs/ReverseRoundTrip.ADroppedRelationComesBackAsItWas/Dialect1.
INSTANTIATE_TEST_SUITE_P(Catalogs, ReverseRoundTrip, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.label); });

// --- the fixture in both dialects --------------------------------------------------------------------

class ReverseFixture : public ::testing::TestWithParam<int> {
protected:
    // An unnamed fixture Source in the test's dialect. A Catalog is opened on this test's own copy
    // of it.
    void SetUp() override {
        path = MakeSource({"", GetParam(), false, {}}, dir);
        catalog = std::make_unique<Catalog>(path);
    }
    int dialect() const { return GetParam(); }
    catalog::TRelationsDM& rel() { return *app::RelationsDM; }
    designer::TVirtualDataDM& model() { return *designer::VirtualDataDM; }
    // Positions the relation first and then finds the constraint by name in RelationConstraints.
    void goToConstraint(const std::string& relation, const std::string& constraint) {
        catalog->GoToRelation(relation);
        catalog->GoTo(rel().RelationConstraints, "RDB$CONSTRAINT_NAME", constraint);
    }
    // The name of the relation's constraint of a type on the columns (generated names differ).
    std::string constraintOn(const std::string& relation, const std::string& type, const std::string& columns) {
        // Returns the first constraint of the given type whose index columns equal the list. NOT
        // NULL constraints have no index, so their segment list is "" and matches an empty columns
        // argument. When nothing matches, the result is an empty name.
        for (const auto& r : Query(path,
                                   "SELECT RDB$CONSTRAINT_NAME, RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS "
                                   "WHERE RDB$RELATION_NAME = ? AND RDB$CONSTRAINT_TYPE = ?",
                                   {relation, type}))
            if (SegmentsOf(path, r[1]) == columns) return r[0];
        return {};
    }

    TempDir dir;
    std::string path;
    std::unique_ptr<Catalog> catalog;
};

// One instance per dialect, named Dialect1 and Dialect3.
INSTANTIATE_TEST_SUITE_P(Dialects, ReverseFixture, ::testing::Values(1, 3),
                         [](const auto& info) { return "Dialect" + std::to_string(info.param); });

TEST_P(ReverseFixture, ColumnsIntoTheRelationModel) {
    // The field row is set to N92 here so that the check after reversing can see that it was put
    // back.
    catalog->GoToRelation("KINDS");
    catalog->GoTo(rel().RelationFields, "RDB$FIELD_NAME", "N92");
    bool opened = false;
    // The flag comes back true because this call opened the model. KeysIntoTheRelationModel shows
    // it coming back false when the model was already open.
    reverse::ReverseFieldsDataToVirtData(opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(rel().RelationFields.text("RDB$FIELD_NAME"), "N92");  // put back where it was
    EXPECT_EQ(model().RelationProps.text("RELATION_NAME"), "KINDS");

    // Only TS depends on the dialect: a dialect 1 DATE holds a timestamp. Every other case gives
    // the same row in both dialects.
    const bool d3 = dialect() == 3;
    // NAME TYPE LENGTH PRECISION: DECIMAL (4) carries the declared precision and the scale; text
    // counts characters; a column on a domain is its base type.
    struct Case {
        const char* name;
        std::string row;
    } cases[] = {
        {"ID", "ID 7 4 -"},          {"S", "S 8 2 -"},           {"I", "I 7 4 -"},
        {"F", "F 6 4 -"},            {"DP", "DP 5 8 -"},         {"N42", "N42 4 4 2"},
        {"N92", "N92 4 9 2"},        {"N90", "N90 4 9 -"},       {"D41", "D41 4 4 1"},
        {"N152", "N152 4 15 2"},     {"TS", d3 ? "TS 11 8 -" : "TS 3 8 -"},
        {"C", "C 2 5 -"},            {"V", "V 9 20 -"},          {"B0", "B0 1 8 -"},
        {"MONEY", "MONEY 4 9 2"},    {"T", "T 1 8 -"},
    };
    // The model's field table, which the reverse filled from the catalog's field rows.
    memtable::Table& f = model().RelationFields;
    // There is one model row per catalog column, including columns not listed in the cases.
    EXPECT_EQ(f.rowCount(), rel().RelationFields.rowCount());
    for (const auto& c : cases) {
        ASSERT_TRUE(f.locate("NAME", c.name)) << c.name;
        std::string row;
        for (const char* field : {"NAME", "TYPE", "LENGTH", "PRECISION"})
            row += (row.empty() ? "" : " ") + (f.isNull(field) ? std::string("-") : f.text(field));
        EXPECT_EQ(row, c.row);
        // Reversing the fields leaves DOMAIN, DEFAULT, MANDANTORY and PRIMARY null. Only the key
        // reverse sets MANDANTORY and PRIMARY.
        EXPECT_TRUE(f.isNull("DOMAIN") && f.isNull("DEFAULT") && f.isNull("MANDANTORY") && f.isNull("PRIMARY")) << c.name;
    }
    // Closing the model lets the next reverse open it again.
    model().CloseModel();
}

TEST_P(ReverseFixture, KeysIntoTheRelationModel) {
    goToConstraint("KINDS", "PK_KINDS");
    bool fieldsOpened = false, keysOpened = false;
    // The fields are reversed first, so the key reverse finds model rows to mark for its columns.
    reverse::ReverseFieldsDataToVirtData(fieldsOpened);
    EXPECT_EQ(reverse::ReversePkFKConstraintToVirtData(keysOpened, reverse::kPrimaryKey), 0);
    EXPECT_TRUE(keysOpened);
    // Only the first three characters of each column's text are compared.
    EXPECT_EQ(designertest::column(model().RelationFields, "PRIMARY").substr(0, 3), "1 -");
    EXPECT_EQ(designertest::column(model().RelationFields, "MANDANTORY").substr(0, 3), "1 -");

    // The model is still open, so the foreign key is added to it.
    catalog->GoTo(rel().RelationConstraints, "RDB$CONSTRAINT_NAME", "FK_KINDS_PARENT");
    bool again = true;
    EXPECT_EQ(reverse::ReversePkFKConstraintToVirtData(again, reverse::kForeignKey), 0);
    EXPECT_FALSE(again);  // already open
    EXPECT_EQ(model().FKeyProps.text("KEYNAME"), "FK_KINDS_PARENT");
    EXPECT_EQ(model().FKeyProps.text("PARENTTABLE"), "PARENT");
    EXPECT_EQ(model().FKeyProps.text("UPDATERULE"), "1");  // CASCADE
    EXPECT_EQ(model().FKeyProps.text("DELETERULE"), "2");  // SET DEFAULT
    EXPECT_EQ(designertest::column(model().FKeyFieldProps, "CFIELDNAME"), "PARENT_ID");
    EXPECT_EQ(designertest::column(model().FKeyFieldProps, "PFIELDNAME"), "ID");
    // A foreign key that reverses without error reports nothing to the dialogs.
    EXPECT_TRUE(catalog->dialogs.messages.empty());
    model().CloseModel();

    // A referenced key that cannot be read leaves the child list without partners.
    rel().RefConstInd.close();
    bool opened = false;
    // The failure shows up in three places: -1 is returned, one message goes to the dialogs, and
    // both foreign-key tables are left closed.
    EXPECT_EQ(reverse::ReversePkFKConstraintToVirtData(opened, reverse::kForeignKey), -1);
    EXPECT_EQ(catalog->dialogs.messages, std::vector<std::string>{"Error reverse engeneering an Foreign Key"});
    EXPECT_FALSE(model().FKeyProps.isOpen());
    EXPECT_FALSE(model().FKeyFieldProps.isOpen());
}

TEST_P(ReverseFixture, ConstraintStatements) {
    std::string unnamedCheck;
    // KINDS has an unnamed CHECK whose INTEG_ number is made up when the fixture is built, so its
    // name is looked up here.
    for (const auto& r : Query(path, "SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS "
                                     "WHERE RDB$RELATION_NAME = 'KINDS' AND RDB$CONSTRAINT_TYPE = 'CHECK' "
                                     "AND RDB$CONSTRAINT_NAME STARTING WITH 'INTEG_'"))
        unnamedCheck = r[0];
    struct Case {
        std::string relation, constraint;
        bool allowPrimary;
        int result;
        std::vector<std::string> lines;
    } cases[] = {
        {"KINDS", "FK_KINDS_PARENT", false, 0,
         {"ALTER TABLE KINDS", "   ADD CONSTRAINT FK_KINDS_PARENT", "     foreign key  (PARENT_ID)",
          "references PARENT(ID)  on update CASCADE on delete SET DEFAULT;"}},
        // A name the server made up is left to the server.
        {"KINDS", constraintOn("KINDS", "FOREIGN KEY", "PARENT_CODE"), false, 0,
         {"ALTER TABLE KINDS", "   ADD", "     foreign key  (PARENT_CODE)",
          "references PARENT(CODE)  on update SET NULL on delete CASCADE;"}},
        {"CHILD", "FK_CHILD_PARENT", false, 0,
         {"ALTER TABLE CHILD", "   ADD CONSTRAINT FK_CHILD_PARENT", "     foreign key  (PARENT_ID)",
          "references PARENT(ID)  on update NO ACTION on delete NO ACTION;"}},
        {"KINDS", "CK_KINDS_S", false, 0, {"ALTER TABLE KINDS", "ADD constraint CK_KINDS_S", "CHECK (S >= 0);"}},
        {"KINDS", unnamedCheck, false, 0, {"ALTER TABLE KINDS", "ADD", "CHECK (N42 < 50);"}},
        {"CHILD", "PK_CHILD", true, 0,
         {"ALTER TABLE CHILD", "   ADD CONSTRAINT PK_CHILD", "     primary key  (POS,PARENT_ID)", ";"}},
        {"CODES", "PK_CODES", true, 0,
         {"ALTER TABLE CODES", "   ADD CONSTRAINT PK_CODES",
          "     primary key  (CODE) USING DESCENDING INDEX IX_CODES_PK", ";"}},
        // Not reversible here: a primary key unless allowed, UNIQUE, NOT NULL.
        {"CHILD", "PK_CHILD", false, -1, {"before"}},
        {"PARENT", "UQ_PARENT_CODE", true, -1, {"before"}},
        {"KINDS", constraintOn("KINDS", "NOT NULL", ""), true, -1, {"before"}},
    };
    // Each list starts with "before". A refused constraint must leave the list exactly as it was,
    // and the -1 cases check for {"before"}.
    for (const auto& c : cases) {
        goToConstraint(c.relation, c.constraint);
        std::vector<std::string> list = {"before"};
        EXPECT_EQ(reverse::ReverseTableConstraint(list, c.allowPrimary), c.result) << c.constraint;
        // On success the statement is added after "before", so the marker is removed before
        // comparing the lines.
        if (c.result == 0) list.erase(list.begin());
        EXPECT_EQ(list, c.lines) << c.constraint;
    }
    // A statement that the catalog rows do not make: the list is cleared.
    goToConstraint("KINDS", "CK_KINDS_S");
    std::vector<std::string> list = {"before"};
    // CK_KINDS_S is a CHECK, but it is asked for as a foreign key. On that -1 the list is emptied,
    // not left as it was.
    EXPECT_EQ(reverse::ReverseTablePkFkIndexConstraint(list, reverse::kForeignKey), -1);
    EXPECT_TRUE(list.empty());
}

// The relation script's layout: without a key, no "primary key (" line and no comma after the last
// column; the relation page's rows stay where they were.
TEST_P(ReverseFixture, RelationScriptLayout) {
    // The fields are positioned on B to check afterwards that reversing the relation puts the row
    // back.
    catalog->GoToRelation("NO_KEY");
    catalog->GoTo(rel().RelationFields, "RDB$FIELD_NAME", "B");
    // The script is added after "-- kept", which shows that the reverse appends rather than
    // replaces.
    std::vector<std::string> list = {"-- kept"};
    reverse::ReverseTableRelation(list);
    EXPECT_EQ(list, (std::vector<std::string>{"-- kept", "SET TERM #;", "", "CREATE TABLE NO_KEY ( ",
                                              "       A INTEGER ,", "       B VARCHAR  (10) ", ");", "", "#",
                                              "SET TERM ;#", ""}));
    EXPECT_EQ(rel().Relations.text("RDB$RELATION_NAME"), "NO_KEY");
    EXPECT_EQ(rel().RelationFields.text("RDB$FIELD_NAME"), "B");
    // The relation model is not left open by the script reverse.
    EXPECT_FALSE(model().RelationFields.isOpen());

    catalog->GoToRelation("CHILD");
    list.clear();
    reverse::ReverseTableRelation(list);
    ASSERT_GE(list.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(list.begin() + 3, list.begin() + 8),
              (std::vector<std::string>{"       PARENT_ID INTEGER  NOT NULL ,", "       POS SMALLINT  NOT NULL ,",
                                        "       NOTE VARCHAR  (40) ,", "constraint PK_CHILD primary key (POS,PARENT_ID)",
                                        ");"}));
    // Grants on the relation are part of the script, including grants to a procedure.
    EXPECT_NE(std::find(list.begin(), list.end(), "GRANT SELECT ON CHILD TO PROCEDURE P_COUNT;"), list.end());

    // The pages beyond the relation page are read when closed, and left closed; open ones keep their rows.
    app::TriggerDM->CloseTriggers();
    app::ProceduresDM->CloseProcedures();
    catalog::TUserDataDM& u = *app::UserDataDM;
    // Positioning Users on USER_B checks that an open page keeps its current row through the
    // reverse.
    catalog->GoTo(u.Users, "RDB$USER", "USER_B");
    catalog->GoToRelation("KINDS");
    list.clear();
    reverse::ReverseTableRelation(list);
    // The trigger header and grants come from the pages that were closed or moved above.
    for (const char* line : {"CREATE TRIGGER KINDS_BI FOR KINDS ACTIVE BEFORE INSERT POSITION 0",
                             "GRANT SELECT ON KINDS TO R_READER;", "GRANT UPDATE ON KINDS TO USER_B WITH GRANT OPTION;"})
        EXPECT_NE(std::find(list.begin(), list.end(), line), list.end()) << line;
    EXPECT_FALSE(app::TriggerDM->Trigger.isOpen());
    EXPECT_FALSE(app::ProceduresDM->Procedures.isOpen());
    EXPECT_EQ(u.Users.text("RDB$USER"), "USER_B");
    EXPECT_EQ(rel().Relations.text("RDB$RELATION_NAME"), "KINDS");
}

// The definition of a column, as the undo of its drop adds it again.
TEST_P(ReverseFixture, ColumnDefinitions) {
    const bool d3 = dialect() == 3;
    struct Case {
        const char* column;
        std::string text;  // after the name padded to 31 characters
        bool roundTrip;    // not used by a key, index or check: can be dropped and added again
    } cases[] = {
        {"ID", " D_POSITIVE ", false},  // the domain is NOT NULL
        {"MONEY2", " D_MONEY  DEFAULT 10  NOT NULL ", true},
        {"S", " SMALLINT  DEFAULT 7 ", false},
        {"V", " VARCHAR  (20)  DEFAULT 'x'  NOT NULL ", false},
        {"N42", " NUMERIC (4,2) ", false},
        {"N92", " NUMERIC (9,2)  DEFAULT 1.5 ", false},
        {"D41", " DECIMAL (4,1) ", true},
        {"N152", " NUMERIC (15,2) ", true},  // dialect 1 keeps it in a double: Firebird reads that as NUMERIC
        {"TS", d3 ? " TIMESTAMP " : " DATE ", false},
        {"B1", " BLOB  SUB_TYPE 1", true},
        {"TWICE", std::string(d3 ? " BIGINT " : " INTEGER ") + " COMPUTED BY (I * 2)", true},
    };
    // A column's line of the relation's structure, without its description (ALTER TABLE ADD has none).
    auto columnLine = [this](const std::string& column) {
        // Each call reads the catalog again, so after the drop and add the line reflects the
        // re-created column.
        const std::string structure = RelationStructure(path, "KINDS");
        // The "|" after the name keeps a column from matching a longer name that starts with it,
        // such as N92 inside N920.
        const size_t start = structure.find("column " + column + "|");
        const std::string line = structure.substr(start, structure.find('\n', start) - start);
        // Everything from the last "|" on is the description, which is cut off. The re-added
        // column also lands at the end of the field order, but this line does not show its
        // position.
        return line.substr(0, line.rfind('|'));
    };
    for (const auto& c : cases) {
        catalog->GoToRelation("KINDS");
        catalog->GoTo(rel().RelationFields, "RDB$FIELD_NAME", c.column);
        std::string text;
        reverse::ReverseField(text);
        // The name is padded to 31 characters and followed by the type text. For example, "ID"
        // gets 29 spaces before " D_POSITIVE ".
        EXPECT_EQ(text, std::string(c.column) + std::string(31 - std::string(c.column).size(), ' ') + c.text);
        // Columns used by a key, index or check cannot be dropped, so only their text is checked.
        if (!c.roundTrip) continue;
        const std::string before = columnLine(c.column);
        ASSERT_EQ(catalog->Run({std::string("ALTER TABLE KINDS DROP ") + c.column + ";"}), "");
        // The reversed text is the whole column definition that ALTER TABLE ADD takes.
        ASSERT_EQ(catalog->Run({"ALTER TABLE KINDS ADD " + text + ";"}), "");
        EXPECT_EQ(columnLine(c.column), before);
    }
}

TEST(MapFieldStr, TypeTexts) {
    using reverse::FieldTypeExtras;
    struct Case {
        int type, length, scale, subType;
        // The first value is the declared precision and the second the character length. Their
        // effect is shown by the NUMERIC (9,2) and CHAR (10) rows.
        FieldTypeExtras extras;
        int dialect;
        const char* text;
    } cases[] = {
        {7, 2, 0, 0, {0, 0}, 3, " SMALLINT "},
        {8, 4, 0, 0, {0, 0}, 3, " INTEGER "},
        {8, 4, -2, 0, {0, 0}, 3, " DECIMAL (4,2) "},  // no declared precision: the byte length
        {8, 4, 2, 0, {0, 0}, 3, " DECIMAL (4,2) "},   // either sign of the scale
        {8, 4, -2, 1, {9, 0}, 3, " NUMERIC (9,2) "},  // the declared precision
        {7, 2, -1, 2, {4, 0}, 3, " DECIMAL (4,1) "},
        {8, 4, 0, 1, {9, 0}, 3, " NUMERIC (9) "},
        {16, 8, 0, 0, {0, 0}, 3, " BIGINT "},
        {16, 8, -4, 1, {18, 0}, 3, " NUMERIC (18,4) "},
        {27, 8, 0, 0, {0, 0}, 1, " DOUBLE PRECISION "},
        {27, 8, -2, 0, {0, 0}, 1, " NUMERIC (15,2) "},  // a dialect 1 NUMERIC or DECIMAL kept in a double
        {10, 4, 0, 0, {0, 0}, 3, " FLOAT "},
        {14, 10, 0, 0, {0, 0}, 3, " CHAR  (10) "},
        {14, 40, 0, 0, {0, 10}, 3, " CHAR  (10) "},
        {37, 0, 0, 0, {0, 0}, 3, " VARCHAR "},
        {37, 80, 0, 0, {0, 20}, 3, " VARCHAR  (20) "},
        {40, 1020, 0, 0, {0, 255}, 3, " CSTRING  (255) "},
        {35, 8, 0, 0, {0, 0}, 1, " DATE "},
        {35, 8, 0, 0, {0, 0}, 3, " TIMESTAMP "},
        {12, 4, 0, 0, {0, 0}, 3, " DATE "},
        {13, 4, 0, 0, {0, 0}, 3, " TIME "},
        {23, 1, 0, 0, {0, 0}, 3, " BOOLEAN "},
        {261, 8, 0, 0, {0, 0}, 3, " BLOB "},
        {261, 8, 0, 1, {0, 0}, 3, " BLOB  SUB_TYPE 1"},
        {9, 8, 0, 0, {0, 0}, 3, ""},
    };
    // On failure the type, length and scale are printed, which tell the cases apart.
    for (const auto& c : cases)
        EXPECT_EQ(reverse::MapFieldStr(c.type, c.length, c.scale, c.subType, c.dialect, c.extras), c.text)
            << c.type << " " << c.length << " " << c.scale;
}

TEST_P(ReverseFixture, FunctionsComeBack) {
    // Dialect 1 writes the entry point and module in double quotes, and dialect 3 in single
    // quotes.
    const char q = dialect() == 1 ? '"' : '\'';
    auto quoted = [q](const std::string& s) { return q + s + q; };
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"ABS_UDF", "DECLARE EXTERNAL FUNCTION ABS_UDF\r DOUBLE PRECISION \rRETURNS  DOUBLE PRECISION  BY VALUE "
                    "\rENTRY_POINT " + quoted("IB_UDF_abs") + "\rMODULE_NAME " + quoted("ib_udf") + "\r;"},
        {"LOWER_UDF", "DECLARE EXTERNAL FUNCTION LOWER_UDF\r CSTRING  (255)  NULL \rRETURNS  CSTRING  (255)  FREE_IT "
                      "\rENTRY_POINT " + quoted("IB_UDF_lower") + "\rMODULE_NAME " + quoted("ib_udf") + "\r;"},
        {"SUBSTR_UDF", "DECLARE EXTERNAL FUNCTION SUBSTR_UDF\r CSTRING  (255) ,\r SMALLINT ,\r SMALLINT "
                       "\rRETURNS  CSTRING  (255)  FREE_IT \rENTRY_POINT " + quoted("IB_UDF_substr") +
                       "\rMODULE_NAME " + quoted("ib_udf") + "\r;"},
        {"SRIGHT_UDF", "DECLARE EXTERNAL FUNCTION SRIGHT_UDF\r VARCHAR  (100)  BY DESCRIPTOR ,\r SMALLINT ,\r "
                       "VARCHAR  (100)  BY DESCRIPTOR \rRETURNS PARAMETER 3\rENTRY_POINT " + quoted("right") +
                       "\rMODULE_NAME " + quoted("fbudf") + "\r;"},
    };
    for (const auto& c : cases) {
        // The snapshot covers the header row and every argument, including mechanism, type and
        // lengths.
        const std::string before = FunctionStructure(path, c.name);
        catalog->GoTo(app::FunctionsDM->Functions, "RDB$FUNCTION_NAME", c.name);
        std::string text;
        reverse::ReverseUDF(text);
        EXPECT_EQ(text, c.text);
        ASSERT_EQ(catalog->Run({std::string("DROP EXTERNAL FUNCTION ") + c.name + ";"}), "");
        // fromText splits the reversed text into lines, and the executor runs them as one script.
        ASSERT_EQ(catalog->Run(StatementList::fromText(text).lines()), "") << c.name;
        EXPECT_EQ(FunctionStructure(path, c.name), before) << c.name;
    }
}

// Domains, indices, views and roles: reversed, dropped and re-created, they are what they were.
TEST_P(ReverseFixture, DomainIndexViewAndRoleComeBack) {
    // D_SPARE is a domain not used by any column, so it can be dropped.
    const std::string before = DomainStructure(path, "D_SPARE");
    catalog->GoTo(app::MixedDM->Domains, "RDB$FIELD_NAME", "D_SPARE");
    std::string name, text;
    reverse::ReverseDomain(name, text);
    EXPECT_EQ(name, "D_SPARE");
    // The name is padded to 32 characters here, and default, NOT NULL and CHECK follow the type in
    // that order.
    EXPECT_EQ(text, "D_SPARE                         DECIMAL (4,1)  DEFAULT 2.5  NOT NULL  CHECK (VALUE BETWEEN 0 AND 100) ");
    ASSERT_EQ(catalog->Run({"DROP DOMAIN D_SPARE;"}), "");
    // CREATE DOMAIN takes the reversed text as it is, because the text begins with the name.
    ASSERT_EQ(catalog->Run({"CREATE DOMAIN " + text + ";"}), "");
    EXPECT_EQ(DomainStructure(path, "D_SPARE"), before);

    struct IndexCase {
        const char* relation;
        const char* index;
        std::string text;
    } indexes[] = {
        {"KINDS", "IX_KINDS_DP", "CREATE DESCENDING INDEX IX_KINDS_DP ON KINDS (DP);\r\n"
                                 "COMMENT ON INDEX IX_KINDS_DP IS 'descending';"},
        {"KINDS", "IX_KINDS_I_S", "CREATE UNIQUE INDEX IX_KINDS_I_S ON KINDS (I,S);"},
        {"KINDS", "IX_KINDS_F", "CREATE INDEX IX_KINDS_F ON KINDS (F);\r\nALTER INDEX IX_KINDS_F INACTIVE;"},
        {"KINDS", "IX_KINDS_UPPER", "CREATE INDEX IX_KINDS_UPPER ON KINDS COMPUTED BY (UPPER(V));"},
        {"KINDS", "IX_KINDS_TS", "CREATE UNIQUE DESCENDING INDEX IX_KINDS_TS ON KINDS (TS,N92);"},
    };
    // An index reverse may give more than one statement, joined by "\r\n". A COMMENT or an ALTER
    // INDEX INACTIVE follows the CREATE.
    for (const auto& c : indexes) {
        // RelationStructure covers direction, uniqueness, activity, expression and description, so
        // each of these must come back.
        const std::string relationBefore = RelationStructure(path, c.relation);
        catalog->GoToRelation(c.relation);
        catalog->GoTo(rel().RelationIndexes, "RDB$INDEX_NAME", c.index);
        std::string statement;
        reverse::ReverseIndex(statement);
        EXPECT_EQ(statement, c.text);
        ASSERT_EQ(catalog->Run({std::string("DROP INDEX ") + c.index + ";"}), "");
        // The statements are split and run through the executor, so a follow-up line such as ALTER
        // INDEX INACTIVE runs after the CREATE.
        ASSERT_EQ(catalog->Run(StatementList::fromText(statement).lines()), "");
        EXPECT_EQ(RelationStructure(path, c.relation), relationBefore) << c.index;
    }

    const std::string viewBefore = ViewStructure(path, "V_PARENT");
    catalog->GoTo(app::ViewsDM->Views, "RDB$VIEW_NAME", "V_PARENT");
    std::string source;
    // `name` is reused from the domain step, and ReverseView overwrites it.
    reverse::ReverseView(name, source);
    EXPECT_EQ(name, "V_PARENT");
    EXPECT_EQ(source, "SELECT ID, NAME FROM PARENT WHERE ID > 0 WITH CHECK OPTION");
    ASSERT_EQ(catalog->Run({"DROP VIEW V_PARENT;"}), "");
    // The view's text holds only the SELECT, so CREATE VIEW and the name are put in front of it.
    ASSERT_EQ(catalog->Run({"CREATE VIEW " + name + " AS " + source + ";"}), "");
    EXPECT_EQ(ViewStructure(path, "V_PARENT"), viewBefore);

    struct RoleCase {
        const char* role;
        std::vector<std::string> list;
    } roles[] = {
        {"R_EMPTY", {"CREATE ROLE R_EMPTY;"}},
        {"R_READER",
         {"CREATE ROLE R_READER;", "GRANT USAGE ON SEQUENCE G_KINDS TO R_READER;", "GRANT SELECT ON KINDS TO R_READER;",
          "GRANT EXECUTE ON PROCEDURE P_COUNT TO R_READER;", "GRANT SELECT ON PARENT TO R_READER WITH GRANT OPTION;",
          "GRANT R_READER TO USER_C;"}},
    };
    for (const auto& c : roles) {
        const std::string roleBefore = RoleStructure(path, c.role);
        catalog->GoTo(app::UserDataDM->Roles, "RDB$ROLE_NAME", c.role);
        // The order of the grant lines is not fixed, so the list and the expected lines are both
        // sorted before comparing.
        const std::vector<std::string> list = reverse::ReverseRole(name);
        EXPECT_EQ(name, c.role);
        std::vector<std::string> sorted = list, expected = c.list;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
        ASSERT_EQ(catalog->Run({std::string("DROP ROLE ") + c.role + ";"}), "");
        // The reversed list is run as it comes: the CREATE ROLE first, then its privileges and
        // members.
        ASSERT_EQ(catalog->Run(list), "");
        EXPECT_EQ(RoleStructure(path, c.role), roleBefore) << c.role;
    }
}

}  // namespace
