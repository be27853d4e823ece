// The relation model's generators: tables of model contents and the script lines they give.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/error.h"
#include "designer/model_codes.h"
#include "designer/virtual_data_dm.h"
#include "designer/designer_test_support.h"

using designer::TVirtualDataDM;
using designertest::add;
using designertest::ScriptedDialogs;
using Lines = std::vector<std::string>;

namespace {

// Each test starts with an open, empty model in dialect 3 whose messages go to the scripted
// dialogs, so tests can check which messages were shown.
class Generation : public ::testing::Test {
protected:
    void SetUp() override {
        dm.SetDialogs(&dialogs);
        dm.SetDialect(3);
        dm.OpenModel();
    }

    // A column row; with a check when the check values are given (the check row is inserted while
    // the column is current, as the column check window does).
    void addColumn(designertest::Values values) { add(dm.RelationFields, values); }
    // Adds a check row while the last added column is current, tying the row to that column.
    void addCheck(designertest::Values values) { add(dm.CheckPropsStandard, values); }

    ScriptedDialogs dialogs;
    TVirtualDataDM dm;
};

// The lines every table script ends with, after its last column or constraint item.
const Lines kScriptEnd = {");", "", "#", "SET TERM ;#", ""};

// Builds an expected table script: the header ending in "CREATE TABLE <relation> ( ", the body
// items, kScriptEnd, then the tail, which defaults to the single empty line a script ends with
// when it has no foreign keys or indices.
Lines script(const std::string& relation, const Lines& body, const Lines& tail = {""}) {
    Lines out = {"SET TERM #;", "", "CREATE TABLE " + relation + " ( "};
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), kScriptEnd.begin(), kScriptEnd.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// A length goes in parentheses only when set and non-zero, DECIMAL adds a precision only when
// non-zero, DATE and INTEGER ignore both, and unknown codes give empty text even with a length.
TEST(ModelCodes, FieldTypeTexts) {
    struct Case {
        int code;
        db::Value length, precision;
        const char* text;
    } cases[] = {
        {1, {}, {}, " BLOB "},
        {2, 10, {}, " CHAR (10) "},
        {2, {}, {}, " CHAR "},
        {2, 0, {}, " CHAR "},
        {3, 5, 2, " DATE "},
        {4, 9, 2, " DECIMAL (9,2) "},
        {4, 9, 0, " DECIMAL (9) "},
        {4, 9, {}, " DECIMAL (9) "},
        {5, {}, {}, " DOUBLE PRECISION "},
        {6, {}, {}, " FLOAT "},
        {7, 4, {}, " INTEGER "},
        {8, {}, {}, " SMALLINT "},
        {9, 40, {}, " VARCHAR (40) "},
        {9, {}, {}, " VARCHAR "},
        {10, {}, {}, " TIME "},
        {11, {}, {}, " TIMESTAMP "},
        {12, {}, {}, " BIGINT "},
        {13, {}, {}, " BOOLEAN "},
        {0, 10, {}, ""},
        {-1, {}, {}, ""},
        {99, {}, {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(designer::FieldTypeText(c.code, c.length, c.precision), c.text) << c.code;
    // Code 9 gives " <> " and 15, past the 14 captions, gives empty text.
    EXPECT_EQ(designer::ComparisonText(9), " <> ");
    EXPECT_EQ(designer::ComparisonText(15), "");
    EXPECT_EQ(designer::ComparisonCaptions().size(), 14u);
}

// Every column and constraint item ends with "," except the last one, so where the comma goes
// depends on whether key and table check items follow.
TEST_F(Generation, RelationScripts) {
    struct Case {
        const char* what;
        std::function<void()> fill;
        Lines expected;
    };
    const Case cases[] = {
        {"no key columns and no table check: the last column has no comma",
         [&] {
             add(dm.RelationProps, {{"RELATION_NAME", "T1"}});
             addColumn({{"NAME", "A"}, {"TYPE", 7}});
             // Without a domain the type text is written, then DEFAULT, then not null.
             addColumn({{"NAME", "B"}, {"TYPE", 9}, {"LENGTH", 20}, {"MANDANTORY", 1}, {"DEFAULT", "'x'"}});
         },
         script("T1", {"       A INTEGER  ,", "       B VARCHAR (20)  DEFAULT 'x' not null "})},
        {"a table check without key columns is the last item",
         [&] {
             add(dm.RelationProps, {{"RELATION_NAME", "T2"}, {"CNNAME", "CK_T2"}, {"CHECK", "A < B"}});
             addColumn({{"NAME", "A"}, {"TYPE", 7}});
             addColumn({{"NAME", "B"}, {"TYPE", 8}});
         },
         script("T2", {"       A INTEGER  ,", "       B SMALLINT  ,", "constraint CK_T2 check ( A < B)"})},
        {"a table check needs both name and condition",
         [&] {
             // Without CNNAME no table check is written, so A, as the last item, has no comma.
             add(dm.RelationProps, {{"RELATION_NAME", "T2"}, {"CHECK", "A > 0"}});
             addColumn({{"NAME", "A"}, {"TYPE", 7}});
         },
         script("T2", {"       A INTEGER  "})},
        {"key columns (not null even when not mandatory) before the table check",
         [&] {
             add(dm.RelationProps,
                 {{"RELATION_NAME", "T3"}, {"PRIMARY_KEY_CONSTR", "PK_T3"}, {"CNNAME", "CK_T3"}, {"CHECK", "A > 0"}});
             // PRIMARY 1 puts a column in the key and makes it not null even without MANDANTORY;
             // the key lists A and C in row order.
             addColumn({{"NAME", "A"}, {"TYPE", 7}, {"PRIMARY", 1}});
             addColumn({{"NAME", "B"}, {"TYPE", 2}});
             addColumn({{"NAME", "C"}, {"TYPE", 8}, {"PRIMARY", 1}, {"MANDANTORY", 1}});
         },
         script("T3", {"       A INTEGER not null ,", "       B CHAR  ,", "       C SMALLINT not null ,",
                       "constraint PK_T3 primary key (A,C),", "constraint CK_T3 check ( A > 0)"})},
        {"an unnamed key; a domain column keeps default and not null; a column check; a foreign key; indices",
         [&] {
             add(dm.RelationProps, {{"RELATION_NAME", "T4"}});
             addColumn({{"NAME", "ID"}, {"TYPE", 7}, {"PRIMARY", 1}});
             // A column with a DOMAIN writes the domain name instead of its type text, keeping
             // DEFAULT and not null.
             addColumn({{"NAME", "D"}, {"DOMAIN", "DOM_MONEY"}, {"TYPE", 9}, {"LENGTH", 5}, {"PRECISION", 2},
                        {"DEFAULT", "0"}, {"MANDANTORY", 1}});
             addColumn({{"NAME", "P_ID"}, {"TYPE", 7}});
             // This check row has no CNNAME, so the constraint is named CK_T4_P_ID from table and
             // column, and its lines are joined into the column's item with "\r\n".
             addCheck({{"MINIMUM", "1"}});
             add(dm.FKeyProps, {{"KEYNAME", "FK_T4_P"}, {"PARENTTABLE", "P"}, {"UPDATERULE", 3}, {"DELETERULE", 1}});
             add(dm.FKeyFieldProps, {{"CFIELDNAME", "P_ID"}, {"PFIELDNAME", "ID"}});
             // IX_EMPTY gets no fields, so it is not written; both field rows below belong to
             // IX_T4_D, giving (D,ID).
             add(dm.IndexProps, {{"NAME", "IX_EMPTY"}});
             add(dm.IndexProps, {{"NAME", "IX_T4_D"}, {"UNIQUE", 1}, {"SORT", 1}});
             add(dm.IndexFields, {{"FIELDNAME", "D"}});
             add(dm.IndexFields, {{"FIELDNAME", "ID"}});
         },
         script("T4",
                {"       ID INTEGER not null ,", "       D DOM_MONEY  DEFAULT 0 not null ,",
                 "       P_ID INTEGER  \r\n CONSTRAINT CK_T4_P_ID CHECK (\r\n (P_ID>= 1) \r\n)\r\n,",
                 "primary key (ID)"},
                {"alter table T4 add ",
                 "         constraint FK_T4_P foreign key  (P_ID) references P (ID) ON UPDATE SET NULL  ON DELETE "
                 "CASCADE ;",
                 "", "", "CREATE UNIQUE DESCENDING INDEX IX_T4_D ON T4(D,ID);"})},
        {"a last column with a check loses only its comma",
         [&] {
             add(dm.RelationProps, {{"RELATION_NAME", "T5"}});
             addColumn({{"NAME", "A"}, {"TYPE", 7}});
             // An empty CNNAME writes an unnamed CHECK, unlike an absent one, which gets a
             // generated name.
             addCheck({{"CNNAME", ""}, {"MAXIMUM", "10"}});
         },
         script("T5", {"       A INTEGER  \r\n CHECK ( \r\n (A<= 10) \r\n)\r\n"})},
        {"an empty model",
         [&] {},
         script("", {})},
    };
    for (const auto& c : cases) {
        // Closing and reopening drops the previous case's rows.
        dm.CloseModel();
        dm.OpenModel();
        c.fill();
        // Cleared after fill so only messages from generation are counted.
        dialogs.messages.clear();
        EXPECT_EQ(dm.GenerateRelationSql(), c.expected) << c.what;
        EXPECT_TRUE(dialogs.messages.empty()) << c.what;
    }
}

// Generation walks the model's rows, but must leave A and its check row current and add no rows,
// so a second call gives the same lines; storedRowCount counts the one stored check row.
TEST_F(Generation, GenerationLeavesTheModelAsItWas) {
    add(dm.RelationProps, {{"RELATION_NAME", "T"}});
    addColumn({{"NAME", "A"}, {"TYPE", 7}});
    addCheck({{"MINIMUM", "0"}});
    addColumn({{"NAME", "B"}, {"TYPE", 7}});
    dm.RelationFields.first();
    const Lines once = dm.GenerateRelationSql();
    EXPECT_EQ(dm.RelationFields.text("NAME"), "A");
    EXPECT_EQ(dm.CheckPropsStandard.text("FIELDNAME"), "A");
    EXPECT_EQ(dm.GenerateRelationSql(), once);
    EXPECT_EQ(dm.RelationFields.rowCount(), 2u);
    EXPECT_EQ(dm.CheckPropsStandard.storedRowCount(), 1u);
}

TEST_F(Generation, NamesAreQuotedAsTheDialectNeeds) {
    // Dialect 3 quotes the names here, including lower-case "id", "pk" and "money" and the
    // upper-case VALUE, and doubles an embedded quote: ck "v" becomes "ck ""v""".
    add(dm.RelationProps, {{"RELATION_NAME", "Order lines"}, {"PRIMARY_KEY_CONSTR", "pk"}});
    addColumn({{"NAME", "id"}, {"TYPE", 7}, {"PRIMARY", 1}});
    addColumn({{"NAME", "VALUE"}, {"DOMAIN", "money"}});
    addCheck({{"CNNAME", "ck \"v\""}, {"MINIMUM", "0"}});
    add(dm.IndexProps, {{"NAME", "ix"}});
    add(dm.IndexFields, {{"FIELDNAME", "VALUE"}});
    const Lines body = {"       \"id\" INTEGER not null ,",
                        "       \"VALUE\" \"money\"  \r\n CONSTRAINT \"ck \"\"v\"\"\" CHECK (\r\n (\"VALUE\">= 0) \r\n)\r\n,",
                        "constraint \"pk\" primary key (\"id\")"};
    EXPECT_EQ(dm.GenerateRelationSql(),
              script("\"Order lines\"", body, {"", "", "CREATE ASCENDING INDEX \"ix\" ON \"Order lines\"(\"VALUE\");"}));

    // Dialect 1 has no quoted names: a name it cannot hold is refused, never written bare.
    dm.SetDialect(1);
    try {
        dm.GenerateRelationSql();
        ADD_FAILURE() << "a dialect 1 script was generated for \"Order lines\"";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("The name \"Order lines\" cannot be written in a dialect 1 database"),
                  std::string::npos)
            << e.what();
    }
}

// In dialect 1 names are checked when a row is posted: a refused name throws memtable::Abort after
// exactly one message and leaves the row in edit for correction; cancel then discards it before
// the next case.
TEST_F(Generation, Dialect1NamesAreRefusedWhereTheyAreTyped) {
    dm.SetDialect(1);
    struct Case {
        memtable::Table& table;
        const char* field;
        const char* name;
        bool refused;
    } cases[] = {
        {dm.RelationProps, "RELATION_NAME", "ORDER_LINES$1", false},
        {dm.RelationProps, "RELATION_NAME", "order_lines", false},  // the server upper-cases it
        {dm.RelationProps, "RELATION_NAME", "Order lines", true},
        {dm.RelationProps, "PRIMARY_KEY_CONSTR", "PK;DROP", true},
        {dm.RelationFields, "NAME", "1ST", true},
        {dm.RelationFields, "NAME", "NAME\"X", true},
        {dm.IndexProps, "NAME", "IX-1", true},
        {dm.FKeyProps, "KEYNAME", "FK \u00e9", true},
        {dm.CheckPropsStandard, "CNNAME", "CK.A", true},
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        c.table.append();
        c.table.setValue(c.field, c.name);
        if (c.refused) {
            EXPECT_THROW(c.table.post(), memtable::Abort) << c.name;
            ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
            EXPECT_EQ(dialogs.messages[0], std::string("The name \"") + c.name +
                                               "\" cannot be written in a dialect 1 database: there a name begins "
                                               "with a letter and holds only letters, digits, _ and $.");
            // The row stays as typed, to be corrected.
            EXPECT_TRUE(c.table.isEditing()) << c.name;
            c.table.cancel();
        } else {
            EXPECT_NO_THROW(c.table.post()) << c.name;
            EXPECT_TRUE(dialogs.messages.empty()) << c.name;
        }
    }
    // In dialect 3 the same names are quoted instead.
    dm.SetDialect(3);
    dm.RelationProps.append();
    dm.RelationProps.setValue("RELATION_NAME", "Order lines");
    EXPECT_NO_THROW(dm.RelationProps.post());
}

// GenerateFieldSql replaces definition with the current column's text and appends ",NAME" to keys
// only for PRIMARY 1; PRIMARY 2 with MANDANTORY is not null but adds no key, and a bare name gives
// just the indented name.
TEST_F(Generation, FieldDefinitions) {
    struct Case {
        designertest::Values column;
        const char* definition;
        const char* keyColumns;
    } cases[] = {
        {{{"NAME", "A"}, {"TYPE", 4}, {"LENGTH", 9}, {"PRECISION", 2}}, "       A DECIMAL (9,2) ", ""},
        {{{"NAME", "A"}, {"TYPE", 7}, {"PRIMARY", 1}}, "       A INTEGER not null", ",A"},
        {{{"NAME", "A"}, {"TYPE", 7}, {"PRIMARY", 2}, {"MANDANTORY", 1}}, "       A INTEGER not null", ""},
        {{{"NAME", "A"}, {"DOMAIN", "D_X"}, {"TYPE", 4}, {"LENGTH", 9}, {"PRIMARY", 1}, {"DEFAULT", "'n/a'"}},
         "       A D_X  DEFAULT 'n/a' not null", ",A"},
        {{{"NAME", "A"}}, "       A", ""},
    };
    for (const auto& c : cases) {
        // Reopening makes the added column the only and current row.
        dm.RelationFields.close();
        dm.RelationFields.open();
        addColumn(c.column);
        std::string keys = "", definition = "old";
        dm.GenerateFieldSql(keys, definition);
        EXPECT_EQ(definition, c.definition);
        EXPECT_EQ(keys, c.keyColumns) << c.definition;
    }
}

// Codes traced from the expected lines: comparisons 1 "=", 3 ">", 8 "<>", 11 "IS NULL", 14
// "STARTING WITH", and 99 writes no operator; links 1 AND, 2 OR, 3 AND NOT, 4 OR NOT, with empty
// meaning AND.
TEST_F(Generation, ColumnChecks) {
    struct Condition {
        db::Value link;
        int comparison;
        const char* value;
    };
    struct Case {
        const char* what;
        designertest::Values check;
        std::vector<Condition> conditions;
        std::vector<const char*> list;
        Lines expected;
        const char* warning;
    };
    // The first condition drops its AND or OR but keeps NOT; LISTFIELDMODIFIER empty gives AND IN,
    // 1 AND NOT IN, 2 OR IN, 3 OR NOT IN, and the OR forms with no earlier condition warn and
    // write only the bare list.
    const Case cases[] = {
        {"only a maximum starts with \" (\"", {{"CNNAME", ""}, {"MAXIMUM", "10"}}, {}, {},
         {"", " CHECK ( ", " (A<= 10) ", ")"}, nullptr},
        {"minimum and maximum, named", {{"MINIMUM", "1"}, {"MAXIMUM", "10"}}, {}, {},
         {"", " CONSTRAINT CK_T_A CHECK (", " (A>= 1) AND (A<= 10) ", ")"}, nullptr},
        {"value conditions: default links, explicit links",
         {{"CNNAME", ""}},
         {{{}, 1, "1"}, {2, 3, "5"}, {{}, 11, ""}, {4, 14, "'x'"}, {3, 99, "7"}},
         {},
         {"", " CHECK ( ", " (A = 1 )  OR (A > 5 )  AND (A IS NULL  )  OR NOT (A STARTING WITH 'x' )  AND NOT (A7 ) ",
          ")"},
         nullptr},
        {"an explicit link on the first condition joins nothing; its NOT stays",
         {{"CNNAME", ""}}, {{1, 1, "1"}, {3, 3, "5"}}, {},
         {"", " CHECK ( ", " (A = 1 )  AND NOT (A > 5 ) ", ")"}, nullptr},
        {"an explicit OR NOT on the first condition", {{"CNNAME", ""}}, {{4, 1, "1"}}, {},
         {"", " CHECK ( ", " NOT (A = 1 ) ", ")"}, nullptr},
        {"a value condition after a range is linked with AND", {{"CNNAME", ""}, {"MINIMUM", "0"}}, {{{}, 8, "3"}}, {},
         {"", " CHECK ( ", " (A>= 0) ", " AND (A <> 3 ) ", ")"}, nullptr},
        {"IN list alone", {{"CNNAME", ""}}, {}, {"'a'", "'b'"}, {"", " CHECK ( ", "A IN ('a','b')", ")"}, nullptr},
        {"NOT IN list after a range", {{"CNNAME", ""}, {"MINIMUM", "1"}, {"LISTFIELDMODIFIER", 1}}, {}, {"5", "6"},
         {"", " CHECK ( ", " (A>= 1) ", " AND A NOT IN (5,6)", ")"}, nullptr},
        {"OR IN after a value condition", {{"CNNAME", ""}, {"LISTFIELDMODIFIER", 2}}, {{{}, 3, "9"}}, {"1"},
         {"", " CHECK ( ", " (A > 9 ) ", " OR A IN (1)", ")"}, nullptr},
        {"OR NOT IN after a range", {{"CNNAME", ""}, {"MAXIMUM", "3"}, {"LISTFIELDMODIFIER", 3}}, {}, {"1", "2"},
         {"", " CHECK ( ", " (A<= 3) ", " OR A NOT IN (1,2)", ")"}, nullptr},
        {"OR IN alone warns and keeps the bare list", {{"CNNAME", ""}, {"LISTFIELDMODIFIER", 2}}, {}, {"1", "2"},
         {"", " CHECK ( ", "(1,2)", ")"},
         "Warning : Could not link list values with >> OR << if no other condition is specified "},
        {"OR NOT IN alone warns and keeps the bare list", {{"CNNAME", ""}, {"LISTFIELDMODIFIER", 3}}, {}, {"1"},
         {"", " CHECK ( ", "(1)", ")"},
         "Warning : Could not link list values with >> OR NOT << if no other condition is specified "},
        {"an empty check row writes nothing", {}, {}, {}, {}, nullptr},
    };
    add(dm.RelationProps, {{"RELATION_NAME", "T"}});
    for (const auto& c : cases) {
        // Both tables are reset so each case has one column and at most one check row.
        for (auto* t : {&dm.RelationFields, &dm.CheckPropsStandard}) {
            t->close();
            t->open();
        }
        addColumn({{"NAME", "A"}, {"TYPE", 7}});
        addCheck(c.check);
        for (const auto& v : c.conditions)
            add(dm.CheckPropValues, {{"LINKOPERATOR", v.link}, {"OPERATOR", v.comparison}, {"VALUE", v.value}});
        for (const char* v : c.list) add(dm.CheckPropListValues, {{"VALUE", v}});
        dialogs.messages.clear();
        // The list starts non-empty to show the generator appends and never clears it.
        Lines list = {"kept"};
        dm.GenerateFieldCheckSql(list);
        Lines expected = {"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(list, expected) << c.what;
        EXPECT_EQ(dialogs.messages, c.warning ? Lines{c.warning} : Lines{}) << c.what;
    }
}

// GenerateFieldCheckSql reads only the check rows of the current column: with B current nothing is
// added, and with A current its range and value condition are written.
TEST_F(Generation, AColumnWithoutItsOwnCheckRowGetsNoCheck) {
    add(dm.RelationProps, {{"RELATION_NAME", "T"}});
    addColumn({{"NAME", "A"}, {"TYPE", 7}});
    addCheck({{"MINIMUM", "1"}});
    add(dm.CheckPropValues, {{"OPERATOR", 1}, {"VALUE", "2"}});
    addColumn({{"NAME", "B"}, {"TYPE", 7}});
    Lines list;
    dm.GenerateFieldCheckSql(list);  // B is current: no check row of its own
    EXPECT_TRUE(list.empty());
    dm.RelationFields.first();
    dm.GenerateFieldCheckSql(list);
    EXPECT_EQ(list, (Lines{"", " CONSTRAINT CK_T_A CHECK (", " (A>= 1) ", " AND (A = 2 ) ", ")"}));
}

// Without columns, the column name is passed in, every visible check row counts, and CNNAME is not
// written.
TEST_F(Generation, DomainChecks) {
    // The domain check window works without columns: every visible row counts, no name is written.
    dm.CloseModel();
    dm.CheckPropsStandard.open();
    add(dm.CheckPropsStandard, {{"CNNAME", "IGNORED"}, {"MINIMUM", "0"}});
    add(dm.CheckPropValues, {{"OPERATOR", 8}, {"VALUE", "13"}});
    add(dm.CheckPropListValues, {{"VALUE", "1"}});
    add(dm.CheckPropListValues, {{"VALUE", "13"}});
    Lines list;
    dm.GenerateFieldCheckSql("VALUE", list);
    EXPECT_EQ(list, (Lines{"", " CHECK ( ", " (VALUE>= 0) ", " AND (VALUE <> 13 ) ", " AND VALUE IN (1,13)", ")"}));
    // JoinLines ends every line, the empty first one included, with "\r\n".
    EXPECT_EQ(TVirtualDataDM::JoinLines(list),
              "\r\n CHECK ( \r\n (VALUE>= 0) \r\n AND (VALUE <> 13 ) \r\n AND VALUE IN (1,13)\r\n)\r\n");

    // No condition at all: nothing.
    dm.CheckPropsStandard.close();
    dm.CheckPropsStandard.open();
    add(dm.CheckPropsStandard, {{"CNNAME", "X"}});
    list.clear();
    dm.GenerateFieldCheckSql("VALUE", list);
    EXPECT_TRUE(list.empty());
}

// FK_NONE has no fields and FK_NO_PARENT has a child field without a parent field, so neither is
// written; update rules 1, 2, 3 give CASCADE, SET DEFAULT and SET NULL, delete rules 1, 2, 3 give
// CASCADE, SET DEFAULT and SET NULL, and 0 or 7 write no ON clause.
TEST_F(Generation, ForeignKeys) {
    add(dm.FKeyProps, {{"KEYNAME", "FK_NONE"}, {"PARENTTABLE", "P0"}});
    add(dm.FKeyProps, {{"KEYNAME", "FK_A"}, {"PARENTTABLE", "P1"}, {"UPDATERULE", 1}, {"DELETERULE", 2}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "A1"}, {"PFIELDNAME", "ID1"}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "A2"}, {"PFIELDNAME", "ID2"}});
    add(dm.FKeyProps, {{"KEYNAME", "FK_NO_PARENT"}, {"PARENTTABLE", "P2"}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "B"}});
    add(dm.FKeyProps, {{"KEYNAME", "FK_C"}, {"PARENTTABLE", "P3"}, {"UPDATERULE", 2}, {"DELETERULE", 3}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "C"}, {"PFIELDNAME", "ID"}});
    add(dm.FKeyProps, {{"KEYNAME", "FK_LAST"}, {"PARENTTABLE", "P4"}, {"UPDATERULE", 0}, {"DELETERULE", 7}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "D"}, {"PFIELDNAME", "ID"}});

    Lines list = {"ALTER TABLE T ADD "};
    std::string keyName;
    dm.GenerateFkIndexSql(list, keyName, "not used");
    EXPECT_EQ(list, (Lines{"ALTER TABLE T ADD ",
                           "         constraint FK_A foreign key  (A1,A2) references P1 (ID1,ID2) ON UPDATE CASCADE "
                           " ON DELETE SET DEFAULT ;",
                           "         constraint FK_C foreign key  (C) references P3 (ID) ON UPDATE SET DEFAULT  ON "
                           "DELETE SET NULL ;",
                           "         constraint FK_LAST foreign key  (D) references P4 (ID);"}));
    // keyName is set to the last key written.
    EXPECT_EQ(keyName, "FK_LAST");

    // In the relation script each line gets its own "alter table ... add " line.
    add(dm.RelationProps, {{"RELATION_NAME", "T"}});
    const Lines script = dm.GenerateRelationSql();
    // The last seven lines: each key line after its own alter line, then the closing empty line.
    const Lines tail(script.end() - 7, script.end());
    EXPECT_EQ(tail, (Lines{"alter table T add ", list[1], "alter table T add ", list[2], "alter table T add ", list[3], ""}));

    // Nothing at all without keys.
    dm.FKeyProps.close();
    dm.FKeyProps.open();
    list.clear();
    keyName = "before";
    // Without keys the list stays empty and keyName is left as it was.
    dm.GenerateFkIndexSql(list, keyName);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(keyName, "before");
}

// IX_NONE has no columns and is skipped, without an undo line; UNIQUE 1 adds UNIQUE, SORT 1 gives
// DESCENDING and anything else ASCENDING, and each written index gets an empty line before it and
// a DROP INDEX in undo.
TEST_F(Generation, IndicesInRowOrderWithTheirUndo) {
    add(dm.RelationProps, {{"RELATION_NAME", "T"}});
    struct Index {
        const char* name;
        db::Value unique, sort;
        std::vector<const char*> columns;
    } indices[] = {
        {"IX_B", {}, {}, {"B"}},
        {"IX_NONE", 1, 1, {}},
        {"IX_AB", 1, {}, {"A", "B"}},
        {"IX_D", 0, 1, {"D"}},
        {"IX_UD", 1, 1, {"C"}},
    };
    for (const auto& i : indices) {
        add(dm.IndexProps, {{"NAME", i.name}, {"UNIQUE", i.unique}, {"SORT", i.sort}});
        for (const char* c : i.columns) add(dm.IndexFields, {{"FIELDNAME", c}});
    }
    Lines list = {"first"}, undo;
    dm.GenerateIndexSql(list, &undo);
    EXPECT_EQ(list, (Lines{"first", "", "CREATE ASCENDING INDEX IX_B ON T(B);", "",
                           "CREATE UNIQUE ASCENDING INDEX IX_AB ON T(A,B);", "", "CREATE DESCENDING INDEX IX_D ON T(D);",
                           "", "CREATE UNIQUE DESCENDING INDEX IX_UD ON T(C);"}));
    EXPECT_EQ(undo, (Lines{"DROP INDEX IX_B;", "DROP INDEX IX_AB;", "DROP INDEX IX_D;", "DROP INDEX IX_UD;"}));
    Lines withoutUndo;
    dm.GenerateIndexSql(withoutUndo);
    // Without an undo list the same index lines are produced.
    EXPECT_EQ(withoutUndo, Lines(list.begin() + 1, list.end()));
}

}  // namespace
