// Every code of the catalog code tables with the label each place shows, the type texts of
// RDB$FIELDS rows (checked against what the server stores and reads back), trigger events,
// privileges, rules and the names the server makes up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "catalog/code_tables.h"
#include "db/connection.h"
#include "db/statement.h"
#include "support/test_db.h"

using namespace catalog::codes;

// Each row gives one code's label in five places and its button index. The known codes take
// buttons 0 to 13 in row order, so the button is not the code: 16 is button 8. Code 99 shows its
// number in the first three places, "<unknown>" in reports, nothing in the field list, and has no
// button (-1).
TEST(CodeTables, FieldTypeLabelsPerPlace) {
    // The five label fields follow the TypeLabel places tried below in the same order:
    // RelationPage, ArgumentOrDomain, Parameter, Report, ReportFieldList.
    struct Case { int code; const char* page; const char* arg; const char* param; const char* report; const char* list; int button; };
    const Case cases[] = {
        {7, "Smallint", "Smallint", "Smallint", "SMALLINT", "smallint", 0},
        {8, "Integer", "Integer", "Integer", "INTEGER", "integer", 1},
        {9, "Quad", "Quad", "Quad", "QUAD", "Quad", 2},
        {10, "Float", "Float", "Float", "FLOAT", "Float", 3},
        {11, "D Float", "D_Float", "DFloat", "DFLOAT", "DFloat", 4},
        {12, "SQL Date", "SQL Date", "SQL Date", "DATE", "SQL Date", 5},
        {13, "Time", "Time", "Time", "TIME", "Time", 6},
        {14, "Char", "Char", "Char", "CHAR", "Char", 7},
        {16, "BigInt", "BigInt", "BigInt", "BIGINT", "BigInt", 8},
        {23, "Boolean", "Boolean", "Boolean", "BOOLEAN", "Boolean", 9},
        {27, "Double", "Double", "Double", "DOUBLE", "Double", 10},
        {35, "Date", "Date", "Date", "DATE", "Date", 11},
        {37, "Varchar", "Varchar", "Varchar", "VARCHAR", "Varchar", 12},
        {261, "Blob", "Blob", "Blob", "BLOB", "Blob", 13},
        {99, "99", "99", "99", "<unknown>", "", -1},  // an unknown code shows its number, but in reports
    };
    // Streaming c.code into each expectation puts the failing code in the message, since every row
    // runs through the same lines.
    for (const auto& c : cases) {
        EXPECT_EQ(FieldTypeLabel(c.code, TypeLabel::RelationPage), c.page) << c.code;
        EXPECT_EQ(FieldTypeLabel(c.code, TypeLabel::ArgumentOrDomain), c.arg) << c.code;
        EXPECT_EQ(FieldTypeLabel(c.code, TypeLabel::Parameter), c.param) << c.code;
        EXPECT_EQ(FieldTypeLabel(c.code, TypeLabel::Report), c.report) << c.code;
        EXPECT_EQ(FieldTypeLabel(c.code, TypeLabel::ReportFieldList), c.list) << c.code;
        EXPECT_EQ(FieldTypeButton(c.code), c.button) << c.code;
    }
}

// The keyword depends on more than the code. Type 35 is DATE in dialect 1 but TIMESTAMP in dialect
// 3. Type 16 is BIGINT, NUMERIC or DECIMAL for sub-types 0, 1 and 2. Types 9 and 11 and the
// unknown 99 have no keyword and give an empty string.
TEST(CodeTables, KeywordsFollowSubTypeAndDialect) {
    struct Case { int code, subType, dialect; const char* keyword; };
    const Case cases[] = {{35, 0, 1, "DATE"}, {35, 0, 3, "TIMESTAMP"}, {12, 0, 3, "DATE"}, {13, 0, 3, "TIME"},
                          {16, 0, 3, "BIGINT"}, {16, 1, 3, "NUMERIC"}, {16, 2, 3, "DECIMAL"}, {23, 0, 3, "BOOLEAN"},
                          {27, 0, 1, "DOUBLE PRECISION"}, {9, 0, 1, ""}, {11, 0, 1, ""}, {99, 0, 3, ""}};
    // The same code, 35, is tried in two dialects, so a failure message naming only the code can
    // point at either row.
    for (const auto& c : cases) EXPECT_EQ(FieldTypeKeyword(c.code, c.subType, c.dialect), c.keyword) << c.code;
}

// Single spot checks across the smaller tables, each with its exact expected text.
TEST(CodeTables, SubTypesTriggersDependenciesAndTheRest) {
    // The relation page offers five blob sub-type buttons.
    EXPECT_EQ(BlobSubTypeButtons(SubTypeLabel::RelationPage), (std::vector<std::string>{"unsp.", "Text", "BLR", "ACL", "EDM"}));
    // Sub-type 5 sits on the fifth button (index 4), so the button index is not the sub-type code.
    EXPECT_EQ(BlobSubTypeButton(5, SubTypeLabel::RelationPage), 4);
    // Sub-type 6 has no button (-1) on the relation page, yet the two lines below show it still
    // has a label in the Parameter and DomainPage places.
    EXPECT_EQ(BlobSubTypeButton(6, SubTypeLabel::RelationPage), -1);
    EXPECT_EQ(BlobSubTypeLabel(6, SubTypeLabel::Parameter), "desc");
    EXPECT_EQ(BlobSubTypeLabel(6, SubTypeLabel::DomainPage), "description of multi database transaction");
    EXPECT_EQ(BlobSubTypeLabel(3, SubTypeLabel::DomainPage), "ALC ( Access Control List )");
    EXPECT_EQ(TriggerTypeLabel(4), "After Update");
    EXPECT_EQ(TriggerTypeLabel(7), "7");  // no action in the first slot: no event
    // One dependency code gives three different texts by place. The DependedOnGroup text ends in a
    // blank, and the comparison is exact, so that blank is part of the expectation.
    EXPECT_EQ(DependencyTypeLabel(3, DependencyLabel::Grid), "computed Field");
    EXPECT_EQ(DependencyTypeLabel(3, DependencyLabel::DependentGroup), "computed");
    EXPECT_EQ(DependencyTypeLabel(3, DependencyLabel::DependedOnGroup), "computed ");
    EXPECT_EQ(DependencyTypeLabel(6, DependencyLabel::Grid), "expression index");
    EXPECT_EQ(PrivilegeLabel("M"), "MEMBER OF");
    EXPECT_EQ(PrivilegeLabel("R"), "REFERENCE");
    // Code 14 has a label in the grid but none in the dependent group. There it falls back to its
    // number, as the unknown code 99 does in the grid.
    EXPECT_EQ(DependencyTypeLabel(14, DependencyLabel::Grid), "generator");
    EXPECT_EQ(DependencyTypeLabel(14, DependencyLabel::DependentGroup), "14");  // no button there
    EXPECT_EQ(DependencyTypeLabel(99, DependencyLabel::Grid), "99");
    // The depended-on group shows eleven buttons.
    EXPECT_EQ(DependencyTypeButtons(DependencyLabel::DependedOnGroup).size(), 11u);
    // Code 5 reads NOT NULL. Code 0 has no constraint text and gives an empty string rather than
    // its number.
    EXPECT_EQ(ConstraintTypeText(5), "NOT NULL");
    EXPECT_EQ(ConstraintTypeText(0), "");
    EXPECT_EQ(MechanismLabel(1), "call by reference");
    // A stored RESTRICT is shown as NO ACTION, while CASCADE shows as stored.
    EXPECT_EQ(ReferentialRuleLabel("RESTRICT"), "NO ACTION");
    EXPECT_EQ(ReferentialRuleLabel("CASCADE"), "CASCADE");
    EXPECT_EQ(ParameterDirectionLabel(1), "output");
}

// Every letter Firebird 3 stores (tried on the server: GRANT ALL stores S I U D R; EXECUTE on a
// procedure or function X; USAGE on a generator or exception G; a role M; CREATE, ALTER ANY, DROP
// ANY C, L, O) has a label and a keyword; an unknown letter shows itself instead of an empty row.
TEST(CodeTables, PrivilegeLetters) {
    // The label is what a page shows; the keyword is what goes into a statement. Only R differs
    // between them, REFERENCE against REFERENCES. The unknown Z comes back unchanged from both.
    struct Case { const char* letter; const char* label; const char* keyword; };
    const Case cases[] = {
        {"S", "SELECT", "SELECT"},       {"I", "INSERT", "INSERT"},        {"U", "UPDATE", "UPDATE"},
        {"D", "DELETE", "DELETE"},       {"R", "REFERENCE", "REFERENCES"}, {"X", "EXECUTE", "EXECUTE"},
        {"G", "USAGE", "USAGE"},         {"M", "MEMBER OF", "MEMBER OF"},  {"C", "CREATE", "CREATE"},
        {"L", "ALTER ANY", "ALTER ANY"}, {"O", "DROP ANY", "DROP ANY"},    {"A", "ALL", "ALL"},
        {"Z", "Z", "Z"},
    };
    // Each letter is checked in both functions, with the letter added to the failure message.
    for (const auto& c : cases) {
        EXPECT_EQ(PrivilegeLabel(c.letter), c.label) << c.letter;
        EXPECT_EQ(PrivilegeKeyword(c.letter), c.keyword) << c.letter;
    }
}

// Trigger types as the server stores them (table triggers pack up to three actions; database and
// DDL triggers set a bit of their own), on the trigger page and in CREATE TRIGGER.
TEST(CodeTables, TriggerTypes) {
    // The type is 64-bit because the any-DDL value 0x7FFFFFFFFFFFDFFF does not fit in 32 bits.
    // Event is the CREATE TRIGGER text, label is the page text, and button is set only for
    // single-action table triggers.
    struct Case { std::int64_t type; const char* event; const char* label; int button; };
    // For the three single-action rows the button is the type minus one: 1 gives 0, 4 gives 3, 6
    // gives 5. Rows that pack several actions (17, 113, 12), database triggers (8192, 8196) and
    // DDL triggers have no button. Their label is the same upper-case text as their event. The
    // values 0, 7, 8199 and 1000 decode to nothing and show their number in both texts.
    const Case cases[] = {
        {1, "BEFORE INSERT", "Before Insert", 0},
        {4, "AFTER UPDATE", "After Update", 3},
        {6, "AFTER DELETE", "After Delete", 5},
        {17, "BEFORE INSERT OR UPDATE", "BEFORE INSERT OR UPDATE", -1},
        {113, "BEFORE INSERT OR UPDATE OR DELETE", "BEFORE INSERT OR UPDATE OR DELETE", -1},  // stored by the server
        {12, "AFTER UPDATE OR INSERT", "AFTER UPDATE OR INSERT", -1},
        {8192, "ON CONNECT", "ON CONNECT", -1},
        {8196, "ON TRANSACTION ROLLBACK", "ON TRANSACTION ROLLBACK", -1},
        {16394, "BEFORE CREATE TABLE OR DROP TABLE", "BEFORE CREATE TABLE OR DROP TABLE", -1},
        {0x7FFFFFFFFFFFDFFFLL, "AFTER ANY DDL STATEMENT", "AFTER ANY DDL STATEMENT", -1},
        {0, "0", "0", -1},
        {7, "7", "7", -1},
        {8199, "8199", "8199", -1},
        {1000, "1000", "1000", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TriggerEventText(c.type), c.event) << c.type;
        EXPECT_EQ(TriggerTypeLabel(c.type), c.label) << c.type;
        EXPECT_EQ(TriggerTypeButton(c.type), c.button) << c.type;
    }
    // Six trigger buttons in all, against the three single-action rows that map onto them here.
    EXPECT_EQ(TriggerTypeButtons().size(), 6u);
}

TEST(CodeTables, ReferentialRulesAndPassing) {
    struct Rule { const char* stored; int code; const char* label; };
    // Both RESTRICT and NO ACTION map to rule::NoAction, and that code's text is NO ACTION. The
    // unknown stored text ODD gives -1 and is shown as stored.
    const Rule rules[] = {{"RESTRICT", rule::NoAction, "NO ACTION"}, {"NO ACTION", rule::NoAction, "NO ACTION"},
                          {"CASCADE", rule::Cascade, "CASCADE"},     {"SET DEFAULT", rule::SetDefault, "SET DEFAULT"},
                          {"SET NULL", rule::SetNull, "SET NULL"},   {"ODD", -1, "ODD"}};
    for (const auto& r : rules) {
        EXPECT_EQ(ReferentialRuleCode(r.stored), r.code) << r.stored;
        EXPECT_EQ(ReferentialRuleLabel(r.stored), r.label) << r.stored;
        // The round trip from code back to text is checked only for rows with a real code, since
        // -1 has no text of its own.
        if (r.code >= 0) EXPECT_EQ(ReferentialRuleText(r.code), r.label);
    }
    // A code outside the rules, such as 7, has an empty text rather than its number.
    EXPECT_EQ(ReferentialRuleText(7), "");
    EXPECT_EQ(PassingKeyword(mechanism::ByValue), "BY VALUE");
    // By reference gives no keyword at all, so no passing clause is written for it.
    EXPECT_EQ(PassingKeyword(mechanism::ByReference), "");
    EXPECT_EQ(PassingKeyword(-mechanism::ByDescriptor), "BY DESCRIPTOR");  // FREE_IT is the caller's
    // Scalar array and reference-with-null read BY SCALAR_ARRAY and NULL, the last without a BY.
    EXPECT_EQ(PassingKeyword(mechanism::ScalarArray), "BY SCALAR_ARRAY");
    EXPECT_EQ(PassingKeyword(mechanism::ReferenceWithNull), "NULL");
}

// What the server names on its own (tried: an unnamed primary key's index is RDB$PRIMARY1, a
// unique key's RDB$2, a foreign key's RDB$FOREIGN3; a user may name an index RDB$MINE, and a column
// may use the system domain RDB$DESCRIPTION).
TEST(CodeTables, ServerMadeNames) {
    // Each row gives the name's kind, the answers of the three predicates, and the number the name
    // ends in. RDB$2 counts as both an index name and a domain name. INTEG_12 counts only as a
    // constraint name. CHECK_7 has a kind and a number but satisfies none of the three predicates.
    struct Case { const char* name; ServerName kind; bool index, domain, constraint; long number; };
    // A name is server-made only when its prefix is followed by digits and nothing else. So RDB$
    // and INTEG_ with nothing after them, INTEG_1A with a trailing letter, and RDB$ followed by
    // letters all give None and number 0.
    const Case cases[] = {
        {"INTEG_12", ServerName::Constraint, false, false, true, 12},
        {"RDB$PRIMARY1", ServerName::PrimaryKeyIndex, true, false, false, 1},
        {"RDB$FOREIGN3", ServerName::ForeignKeyIndex, true, false, false, 3},
        {"RDB$2", ServerName::Numbered, true, true, false, 2},
        {"CHECK_7", ServerName::CheckTrigger, false, false, false, 7},
        {"RDB$MINE", ServerName::None, false, false, false, 0},
        {"RDB$DESCRIPTION", ServerName::None, false, false, false, 0},
        {"RDB$", ServerName::None, false, false, false, 0},
        {"INTEG_", ServerName::None, false, false, false, 0},
        {"INTEG_1A", ServerName::None, false, false, false, 0},
        {"PK_ORDERS", ServerName::None, false, false, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerMadeName(c.name), c.kind) << c.name;
        EXPECT_EQ(IsServerIndexName(c.name), c.index) << c.name;
        EXPECT_EQ(IsServerDomainName(c.name), c.domain) << c.name;
        EXPECT_EQ(IsServerConstraintName(c.name), c.constraint) << c.name;
        EXPECT_EQ(ServerNameNumber(c.name), c.number) << c.name;
    }
}

// The field values run type, sub-type, length, character length, precision, scale, with a segment
// size seventh (400 and 80 below) and array bounds as pairs last. The reverse-statement form is
// padded with blanks. It drops a zero scale: NUMERIC(18,0) becomes " NUMERIC (18) ". It drops a
// zero blob sub-type and a segment size of 80. It is empty for types 9, 11 and unknown codes,
// which have a declaration text only. A negative scale gives the digits after the point: scale -2
// on a double in dialect 1 reads NUMERIC(15,2).
TEST(CodeTables, TypeTextOfRowsInBothForms) {
    struct Case { FieldTypeInfo field; int dialect; const char* declaration; const char* reverse; };
    // In the array row the bounds {0,2} and {1,4} print as "0:2, 4", so a lower bound of 1 is left
    // out.
    const std::vector<Case> cases = {
        {{7, 0, 2}, 3, "SMALLINT", " SMALLINT "},
        {{8, 0, 4}, 1, "INTEGER", " INTEGER "},
        {{16, 0, 8}, 3, "BIGINT", " BIGINT "},
        {{16, 1, 8, 0, 18, 0}, 3, "NUMERIC(18,0)", " NUMERIC (18) "},
        {{16, 2, 8, 0, 15, -2}, 3, "DECIMAL(15,2)", " DECIMAL (15,2) "},
        {{7, 1, 2, 0, 4, -1}, 3, "NUMERIC(4,1)", " NUMERIC (4,1) "},
        {{27, 0, 8, 0, 0, -2}, 1, "NUMERIC(15,2)", " NUMERIC (15,2) "},  // both forms as Firebird reads it back
        {{27, 0, 8, 0, 0, -4}, 3, "NUMERIC(15,4)", " NUMERIC (15,4) "},
        {{8, 0, 4, 0, 0, -2}, 1, "NUMERIC(9,2)", " DECIMAL (4,2) "},  // a catalog older than sub-types
        {{27, 0, 8}, 1, "DOUBLE PRECISION", " DOUBLE PRECISION "},
        {{35, 0, 8}, 1, "DATE", " DATE "},
        {{35, 0, 8}, 3, "TIMESTAMP", " TIMESTAMP "},
        {{14, 0, 12, 3}, 3, "CHAR(3)", " CHAR  (3) "},
        {{40, 0, 255}, 3, "CSTRING(255)", " CSTRING  (255) "},
        {{261, 1, 8}, 3, "BLOB SUB_TYPE TEXT", " BLOB  SUB_TYPE 1"},
        {{261, 0, 8}, 3, "BLOB SUB_TYPE 0", " BLOB "},
        {{261, 1, 8, 0, 0, 0, 400}, 3, "BLOB SUB_TYPE TEXT SEGMENT SIZE 400", " BLOB  SUB_TYPE 1 SEGMENT SIZE 400"},
        {{261, 1, 8, 0, 0, 0, 80}, 3, "BLOB SUB_TYPE TEXT", " BLOB  SUB_TYPE 1"},  // the default segment size
        {{7, 0, 2, 0, 0, 0, 0, -1, {{0, 2}, {1, 4}}}, 3, "SMALLINT [0:2, 4]", " SMALLINT  [0:2, 4]"},
        {{9, 0, 8}, 1, "QUAD", ""},
        {{11, 0, 8}, 1, "D_FLOAT", ""},
        {{99}, 3, "UNKNOWN(99)", ""},
    };
    // The options start fresh for each row. Without a form set they give the declaration text,
    // which is why the reverse form is switched on only after the first check.
    for (const auto& c : cases) {
        TypeTextOptions options;
        options.dialect = c.dialect;
        EXPECT_EQ(FieldTypeText(c.field, options), c.declaration) << c.field.type << " dialect " << c.dialect;
        options.form = TypeTextForm::ReverseStatement;
        EXPECT_EQ(FieldTypeText(c.field, options), c.reverse) << c.field.type << " dialect " << c.dialect;
    }
    // The character set clause, where asked for and not the database's own.
    FieldTypeInfo win1252{37, 0, 30, 30};
    win1252.charSetId = 53;
    TypeTextOptions options;
    // With no characterSetName function set, no character set clause is written.
    EXPECT_EQ(FieldTypeText(win1252, options), "VARCHAR(30)");
    options.characterSetName = [](int id) { return id == 53 ? std::string("WIN1252") : std::to_string(id); };
    // Once names can be looked up, the clause appears because the column's set (53) differs from
    // the database's (4).
    options.databaseCharSet = 4;
    EXPECT_EQ(FieldTypeText(win1252, options), "VARCHAR(30) CHARACTER SET WIN1252");
    // When the database's own set matches the column's, the clause is left out again.
    options.databaseCharSet = 53;
    EXPECT_EQ(FieldTypeText(win1252, options), "VARCHAR(30)");
}

namespace {

// The type columns of the RDB$FIELDS row of each column of table T, by position.
std::vector<FieldTypeInfo> storedTypes(const std::string& dbPath) {
    // The connection opens as SYSDBA on the given file. The query joins each column of T to its
    // domain row through RDB$FIELD_SOURCE, ordered by position, so element i of the result is
    // column Ci as the tests below name them.
    db::Connection c;
    c.databaseName = dbPath;
    c.userName = "SYSDBA";
    c.connect();
    db::Statement st(c,
                     "SELECT F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH,"
                     " F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS RF"
                     " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                     " WHERE RF.RDB$RELATION_NAME = 'T' ORDER BY RF.RDB$FIELD_POSITION");
    st.open();
    std::vector<FieldTypeInfo> out;
    while (st.fetch()) {
        FieldTypeInfo f;
        // Each of the six columns is read as an integer and narrowed to int; segment size,
        // character set and array bounds are not read.
        f.type = static_cast<int>(st.value(0).asInt());
        f.subType = static_cast<int>(st.value(1).asInt());
        f.length = static_cast<int>(st.value(2).asInt());
        f.characterLength = static_cast<int>(st.value(3).asInt());
        f.precision = static_cast<int>(st.value(4).asInt());
        f.scale = static_cast<int>(st.value(5).asInt());
        out.push_back(f);
    }
    return out;
}

// The six type columns joined with slashes. Two rows compare equal as strings only when all six
// match, and a mismatch prints every column.
std::string describe(const FieldTypeInfo& f) {
    return std::to_string(f.type) + "/" + std::to_string(f.subType) + "/" + std::to_string(f.length) + "/" +
           std::to_string(f.characterLength) + "/" + std::to_string(f.precision) + "/" + std::to_string(f.scale);
}

// Removes all whitespace, so texts that differ only in spacing compare equal. The cast to unsigned
// char keeps std::isspace defined for bytes above 127.
std::string withoutBlanks(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
    return s;
}

}  // namespace

// A column of each kind is declared in a real database; its catalog row decodes to the text in
// both forms; that text re-creates exactly the same row in an empty database; and the declaration
// form is what Firebird's own isql reads the column back as. Dialect 1 keeps NUMERIC and DECIMAL
// of 10 to 18 digits in a double with a scale and no sub-type: both read back as NUMERIC(15,s).
TEST(CodeTables, TypeTextsRecreateTheStoredRow) {
    // One declared column per row. Declared is the text typed into CREATE TABLE; declaration and
    // reverse are the texts expected back from the stored row.
    struct Case {
        int dialect;
        const char* declared;
        const char* declaration;
        const char* reverse;
        // When null, isql is expected to show the declaration text itself.
        const char* isqlShows = nullptr;  // where isql's reading differs from the declaration
    };
    const std::vector<Case> cases = {
        {1, "NUMERIC(4,1)", "NUMERIC(4,1)", " NUMERIC (4,1) "},
        {1, "DECIMAL(4,1)", "DECIMAL(4,1)", " DECIMAL (4,1) "},
        {1, "NUMERIC(9,2)", "NUMERIC(9,2)", " NUMERIC (9,2) "},
        {1, "DECIMAL(9,2)", "DECIMAL(9,2)", " DECIMAL (9,2) "},
        {1, "NUMERIC(10,2)", "NUMERIC(15,2)", " NUMERIC (15,2) "},
        {1, "DECIMAL(12,3)", "NUMERIC(15,3)", " NUMERIC (15,3) "},
        {1, "NUMERIC(15,2)", "NUMERIC(15,2)", " NUMERIC (15,2) "},
        {1, "DECIMAL(15,2)", "NUMERIC(15,2)", " NUMERIC (15,2) "},
        {1, "DECIMAL(18,4)", "NUMERIC(15,4)", " NUMERIC (15,4) "},
        {1, "NUMERIC(15)", "DOUBLE PRECISION", " DOUBLE PRECISION "},
        {1, "DOUBLE PRECISION", "DOUBLE PRECISION", " DOUBLE PRECISION "},
        {1, "SMALLINT", "SMALLINT", " SMALLINT "},
        {1, "INTEGER", "INTEGER", " INTEGER "},
        {1, "DATE", "DATE", " DATE ", "TIMESTAMP"},  // isql names type 35 alike in both dialects
        {3, "NUMERIC(4,1)", "NUMERIC(4,1)", " NUMERIC (4,1) "},
        {3, "DECIMAL(4,1)", "DECIMAL(4,1)", " DECIMAL (4,1) "},
        {3, "NUMERIC(9,2)", "NUMERIC(9,2)", " NUMERIC (9,2) "},
        {3, "NUMERIC(15,2)", "NUMERIC(15,2)", " NUMERIC (15,2) "},
        {3, "DECIMAL(15,2)", "DECIMAL(15,2)", " DECIMAL (15,2) "},
        {3, "NUMERIC(18)", "NUMERIC(18,0)", " NUMERIC (18) "},
        {3, "DECIMAL(18,4)", "DECIMAL(18,4)", " DECIMAL (18,4) "},
        {3, "BIGINT", "BIGINT", " BIGINT "},
        {3, "DOUBLE PRECISION", "DOUBLE PRECISION", " DOUBLE PRECISION "},
        {3, "SMALLINT", "SMALLINT", " SMALLINT "},
        {3, "INTEGER", "INTEGER", " INTEGER "},
        {3, "TIMESTAMP", "TIMESTAMP", " TIMESTAMP "},
        {3, "VARCHAR(20)", "VARCHAR(20)", " VARCHAR  (20) "},
    };
    // Each dialect gets its own temporary directory and its own databases. Three CREATE TABLE
    // scripts are built side by side from that dialect's rows. For dialect 1 the first row gives
    // "CREATE TABLE T (C0 NUMERIC(4,1)" in the original, "C0 NUMERIC(4,1)" in the declared script
    // and "C0  NUMERIC (4,1) " in the reversed one.
    for (int dialect : {1, 3}) {
        SCOPED_TRACE("dialect " + std::to_string(dialect));
        testsupport::TempDir dir;
        std::vector<const Case*> these;
        std::string original = "CREATE TABLE T (", declared = original, reversed = original;
        for (const auto& c : cases) {
            if (c.dialect != dialect) continue;
            const std::string sep = these.empty() ? "" : ", ";
            // Columns are named by how many have been added so far, so Ci in all three scripts is
            // the same row, these[i].
            const std::string column = "C" + std::to_string(these.size());
            original += sep + column + " " + c.declared;
            declared += sep + column + " " + c.declaration;
            reversed += sep + column + " " + c.reverse;
            // The pointers stay valid because cases outlives both loops.
            these.push_back(&c);
        }
        const std::string source = dir.file("source.fdb");
        // The scripts are left open so each column can be appended with a separator; the closing
        // ");" is added only here.
        testsupport::createDatabase(source, dialect, original + ");");
        const auto stored = storedTypes(source);
        // The indices below pair stored[i] with these[i], so a different count stops this dialect
        // rather than comparing the wrong columns.
        ASSERT_EQ(stored.size(), these.size());

        // isql's own reading of each column, blanks aside.
        const std::string shown = testsupport::runIsql(source, "SHOW TABLE T;");
        for (size_t i = 0; i < these.size(); ++i) {
            TypeTextOptions options;
            options.dialect = dialect;
            const std::string declaration = FieldTypeText(stored[i], options);
            EXPECT_EQ(declaration, these[i]->declaration) << these[i]->declared << " stored as " << describe(stored[i]);
            options.form = TypeTextForm::ReverseStatement;
            EXPECT_EQ(FieldTypeText(stored[i], options), these[i]->reverse) << these[i]->declared;
            std::smatch m;
            const std::string column = "C" + std::to_string(i);
            // ECMAScript ^ matches only at the start of the text, hence the "(^|\n)" alternative
            // to find a column at a line start. The blanks required after the name keep C1 from
            // matching C10. The lazy capture takes the type up to " Nullable"; this assumes no
            // column is declared NOT NULL. It is an ASSERT because m[2] is read on the next line.
            ASSERT_TRUE(std::regex_search(shown, m, std::regex("(^|\n)" + column + " +([^\n]*?) +Nullable"))) << shown;
            // Blanks are stripped on both sides, so isql's own spacing and column layout do not
            // count.
            EXPECT_EQ(withoutBlanks(m[2].str()), withoutBlanks(these[i]->isqlShows ? these[i]->isqlShows : declaration))
                << these[i]->declared;
        }

        // The texts re-create the same rows.
        for (const auto& [name, script] : {std::pair{"declaration", declared}, std::pair{"reverse", reversed}}) {
            // name is a C string, so it is wrapped in std::string before the suffix is added.
            const std::string again = dir.file(std::string(name) + ".fdb");
            testsupport::createDatabase(again, dialect, script + ");");
            const auto rows = storedTypes(again);
            ASSERT_EQ(rows.size(), stored.size()) << name;
            for (size_t i = 0; i < rows.size(); ++i)
                EXPECT_EQ(describe(rows[i]), describe(stored[i])) << name << " text of " << these[i]->declared;
        }
    }
}

// This overload of FieldTypeLabel takes the whole row. A scaled integer, or a scaled double, is
// shown as NUMERIC or DECIMAL with precision and scale. An unscaled BIGINT or a VARCHAR falls back
// to the code-only label. A sub-type label and button come only from blobs: the non-blob rows give
// an empty label and -1 even with sub-types 1 and 2 set.
TEST(CodeTables, PagesShowBlobSubTypesForBlobsOnlyAndNumbersByTheirKind) {
    namespace codes = catalog::codes;
    using codes::FieldTypeInfo;
    struct Case {
        FieldTypeInfo field;  // type, sub type, length, character length, precision, scale
        std::string typeLabel;
        std::string subTypeLabel;
        int subTypeButton;
    } cases[] = {
        {{7, 1, 2, 0, 4, -1}, "NUMERIC(4,1)", "", -1},
        {{8, 2, 4, 0, 9, -2}, "DECIMAL(9,2)", "", -1},
        {{16, 1, 8, 0, 15, -2}, "NUMERIC(15,2)", "", -1},
        {{16, 0, 8, 0, 0, 0}, codes::FieldTypeLabel(16, codes::TypeLabel::ArgumentOrDomain), "", -1},
        {{27, 0, 8, 0, 0, -2}, "NUMERIC(15,2)", "", -1},  // a dialect 1 NUMERIC kept in a double
        {{37, 0, 10, 10, 0, 0}, codes::FieldTypeLabel(37, codes::TypeLabel::ArgumentOrDomain), "", -1},
        {{261, 0, 8}, codes::FieldTypeLabel(261, codes::TypeLabel::ArgumentOrDomain),
         codes::BlobSubTypeLabel(0, codes::SubTypeLabel::DomainPage), codes::BlobSubTypeButton(0, codes::SubTypeLabel::DomainPage)},
        {{261, 1, 8}, codes::FieldTypeLabel(261, codes::TypeLabel::ArgumentOrDomain),
         codes::BlobSubTypeLabel(1, codes::SubTypeLabel::DomainPage), codes::BlobSubTypeButton(1, codes::SubTypeLabel::DomainPage)},
        {{261, 2, 8}, codes::FieldTypeLabel(261, codes::TypeLabel::ArgumentOrDomain),
         codes::BlobSubTypeLabel(2, codes::SubTypeLabel::DomainPage), codes::BlobSubTypeButton(2, codes::SubTypeLabel::DomainPage)},
    };
    // Type and sub-type together name the failing row, since several rows share a type.
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.field.type) + "/" + std::to_string(c.field.subType);
        EXPECT_EQ(codes::FieldTypeLabel(c.field, codes::TypeLabel::ArgumentOrDomain), c.typeLabel) << where;
        EXPECT_EQ(codes::FieldSubTypeLabel(c.field, codes::SubTypeLabel::DomainPage), c.subTypeLabel) << where;
        EXPECT_EQ(codes::FieldSubTypeButton(c.field, codes::SubTypeLabel::DomainPage), c.subTypeButton) << where;
    }
    // The blob labels are real ones, not empty.
    EXPECT_NE(codes::BlobSubTypeLabel(1, codes::SubTypeLabel::DomainPage), "");
}
