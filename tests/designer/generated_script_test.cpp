// Scripts generated from the relation model run on real Firebird databases (dialect 3 with quoted
// names, dialect 1) through TIbMasterDM::Compile, and build what the model describes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/statement_list.h"
#include "startup/application.h"
#include "app/ib_master_dm.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "designer/designer_test_support.h"
#include "designer/virtual_data_dm.h"
#include "support/test_db.h"

using designertest::add;
using Lines = std::vector<std::string>;

namespace {

// Runs when each database is created. It provides the parent table P, whose one row has ID 1, for
// the generated foreign keys to point at, and the domain DOM_MONEY that the model's AMOUNT column
// uses.
const char* kParent = R"(
CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10));
CREATE DOMAIN DOM_MONEY AS DECIMAL(9,2);
INSERT INTO P VALUES (1, 'one');
COMMIT;
)";

// open builds a fresh database for the chosen dialect and connects the application's master module
// to it. compile runs scripts through that module. rows and accepted look at the result, each over
// a connection of its own.
class GeneratedScripts : public ::testing::Test {
protected:
    void open(int dialect) {
        // The dialect is part of the file name, so dialect 3 gives "designer3.fdb" inside the
        // test's temporary directory.
        dbPath = dir.file("designer" + std::to_string(dialect) + ".fdb");
        testsupport::createDatabase(dbPath, dialect, kParent);
        // The application is built first. The two modules are then read from the globals
        // app::IbMasterDM and designer::VirtualDataDM, and neither pointer is owned by the
        // fixture.
        application = std::make_unique<startup::Application>();
        m = app::IbMasterDM;
        m->DefaultDatabase.databaseName = dbPath;
        m->DefaultDatabase.userName = "SYSDBA";
        m->DefaultDatabase.connect();
        dm = designer::VirtualDataDM;
        // The dialogs are set before OpenModel, so every message and confirmation goes to the
        // scripted double, which answers yes.
        dm->SetDialogs(&dialogs);
        dm->OpenModel();
    }

    void compile(const Lines& lines) {
        // A non-zero result fails the test. The failure shows the messages of LastScriptError,
        // when one is recorded, followed by the whole script text.
        const int result = m->Compile(db::StatementList(lines), false, false, false);
        std::string why;
        if (m->LastScriptError)
            for (const auto& l : m->LastScriptError->messages) why += l + "\n";
        ASSERT_EQ(result, 0) << why << db::StatementList(lines).text();
    }

    // The rows of sql as text, through a connection of its own.
    std::string rows(const std::string& sql) {
        db::Connection c;
        c.databaseName = dbPath;
        c.userName = "SYSDBA";
        c.connect();
        db::Statement st(c, sql);
        st.open();
        std::string out;
        // Columns are joined by ":" and each row ends with a blank, so two rows of two columns
        // read "1:0.00 4:0.00 ".
        while (st.fetch()) {
            for (size_t i = 0; i < st.columns().size(); ++i)
                out += (i ? ":" : "") + st.value(static_cast<int>(i)).asString();
            out += " ";
        }
        return out;
    }

    // Whether one DML statement is accepted (its own transaction, committed).
    bool accepted(const std::string& sql) {
        db::Connection c;
        c.databaseName = dbPath;
        c.userName = "SYSDBA";
        c.connect();
        // Each statement gets its own transaction and commits on success, so an accepted row stays
        // and counts in the later cases.
        db::Transaction t(c);
        try {
            c.execute(sql, &t);
            t.commit();
            return true;
        } catch (const db::Error&) {
            // A db::Error means the server refused the statement. The transaction is rolled back
            // only if it is still active.
            if (t.isActive()) t.rollback();
            return false;
        }
    }

    testsupport::TempDir dir;
    std::string dbPath;
    std::unique_ptr<startup::Application> application;
    app::TIbMasterDM* m = nullptr;
    designer::TVirtualDataDM* dm = nullptr;
    designertest::ScriptedDialogs dialogs;
};

TEST_F(GeneratedScripts, ARelationWithEveryPartInDialect3) {
    open(3);
    EXPECT_EQ(dm->Dialect(), 3);
    // With this flag set, the model checks and normalises each field row as it is posted.
    dm->NewRelationWindowOpen = true;
    // The name "Order Lines" holds a blank, so dialect 3 must quote it. The table check refers to
    // BIG, a column added further down.
    add(dm->RelationProps, {{"RELATION_NAME", "Order Lines"},
                            {"PRIMARY_KEY_CONSTR", "PK_ORDER_LINES"},
                            {"CNNAME", "CK_LINES_BIG"},
                            {"CHECK", "BIG >= 0"}});
    add(dm->RelationFields, {{"NAME", "ID"}, {"TYPE", 7}, {"PRIMARY", 1}});
    add(dm->RelationFields, {{"NAME", "LINE"}, {"TYPE", 8}, {"PRIMARY", 1}, {"MANDANTORY", 1}});
    add(dm->RelationFields, {{"NAME", "P_ID"}, {"TYPE", 7}, {"MANDANTORY", 1}});
    add(dm->RelationFields, {{"NAME", "QTY"}, {"TYPE", 4}, {"LENGTH", 9}, {"PRECISION", 2}, {"DEFAULT", "1"}});
    // The check row attaches to the current field row, QTY. Per the cases below, 2000 is refused
    // above the maximum, while 5000 from the list is accepted.
    add(dm->CheckPropsStandard, {{"MINIMUM", "0"}, {"MAXIMUM", "1000"}, {"LISTFIELDMODIFIER", 2}});
    add(dm->CheckPropValues, {{"OPERATOR", 8}, {"VALUE", "13"}});
    add(dm->CheckPropListValues, {{"VALUE", "5000"}});
    add(dm->CheckPropListValues, {{"VALUE", "6000"}});
    add(dm->RelationFields, {{"NAME", "note"}, {"TYPE", 9}, {"LENGTH", 40}});
    // CNNAME is blanked, so the check on "note" is created without a name.
    add(dm->CheckPropsStandard, {{"CNNAME", ""}, {"LISTFIELDMODIFIER", 1}});
    add(dm->CheckPropValues, {{"OPERATOR", 13}, {"VALUE", "'o'"}});
    add(dm->CheckPropListValues, {{"VALUE", "'no'"}});
    add(dm->RelationFields, {{"NAME", "AMOUNT"}, {"DOMAIN", "DOM_MONEY"}, {"DEFAULT", "0"}, {"MANDANTORY", 1}});
    const struct {
        const char* name;
        int type;
        int length;
    } plain[] = {{"B", 1, 0},   {"CH", 2, 3}, {"DT", 3, 0},    {"D", 5, 0},     {"F", 6, 0},
                 {"S", 8, 0},   {"T", 10, 0}, {"STAMP", 11, 0}, {"BIG", 12, 0}, {"FLAG", 13, 0}};
    for (const auto& p : plain) add(dm->RelationFields, {{"NAME", p.name}, {"TYPE", p.type}, {"LENGTH", p.length}});
    add(dm->FKeyProps, {{"KEYNAME", "FK_LINES_P"}, {"PARENTTABLE", "P"}, {"UPDATERULE", 1}, {"DELETERULE", 1}});
    add(dm->FKeyFieldProps, {{"CFIELDNAME", "P_ID"}, {"PFIELDNAME", "ID"}});
    add(dm->IndexProps, {{"NAME", "IX_LINES_QTY"}, {"UNIQUE", 1}, {"SORT", 1}});
    add(dm->IndexFields, {{"FIELDNAME", "QTY"}});
    add(dm->IndexProps, {{"NAME", "ix lines note"}});
    add(dm->IndexFields, {{"FIELDNAME", "note"}});
    add(dm->IndexFields, {{"FIELDNAME", "LINE"}});

    // An empty message list shows that generating the script raised no warning or refusal.
    const Lines script = dm->GenerateRelationSql();
    EXPECT_TRUE(dialogs.messages.empty());
    compile(script);

    // Field positions follow posting order. The domain column AMOUNT comes before the plain ones,
    // and "note" keeps its lower case.
    EXPECT_EQ(rows("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'Order Lines' "
                   "ORDER BY RDB$FIELD_POSITION"),
              "ID LINE P_ID QTY note AMOUNT B CH DT D F S T STAMP BIG FLAG ");
    // The unnamed check of "note" gets a name of the server's.
    EXPECT_EQ(rows("SELECT TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS "
                   "WHERE RDB$RELATION_NAME = 'Order Lines' AND RDB$CONSTRAINT_NAME NOT STARTING 'INTEG_' ORDER BY 1"),
              "CK_LINES_BIG:CHECK CK_ORDER _QTY:CHECK FK_LINES_P:FOREIGN KEY PK_ORDER_LINES:PRIMARY KEY ");
    // There are three checks: CK_LINES_BIG, the unnamed one on "note", and CK_ORDER _QTY. The last
    // name is CK_, plus the first six characters of "Order Lines" upper-cased ("ORDER "), plus
    // _QTY.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = 'Order Lines' "
                   "AND RDB$CONSTRAINT_TYPE = 'CHECK'"),
              "3 ");
    // Leaving out the RDB$, PK_ and FK_ names keeps only the two model indices. The unique one on
    // QTY reads 1:1, and the one on "note" and LINE reads 0:0.
    EXPECT_EQ(rows("SELECT TRIM(RDB$INDEX_NAME), COALESCE(RDB$UNIQUE_FLAG, 0), COALESCE(RDB$INDEX_TYPE, 0) "
                   "FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'Order Lines' AND RDB$INDEX_NAME NOT STARTING 'RDB$' "
                   "AND RDB$INDEX_NAME NOT STARTING 'PK_' AND RDB$INDEX_NAME NOT STARTING 'FK_' ORDER BY 1"),
              "IX_LINES_QTY:1:1 ix lines note:0:0 ");

    // The checks, defaults and key behave as the model says.
    struct Case {
        const char* values;
        bool ok;
    } cases[] = {
        {"1, 1, 1, 5, 'ok'", true},
        {"1, 2, 1, 13, NULL", false},    // QTY <> 13
        {"1, 3, 1, 2000, NULL", false},  // above the maximum
        {"1, 4, 1, 5000, NULL", true},   // OR IN the list
        {"1, 5, 1, 6, 'no'", false},     // note NOT IN
        {"1, 6, 1, 7, 'a'", false},      // note CONTAINING 'o'
        {"1, 7, 2, 8, 'go'", false},     // no parent 2
        {"1, 1, 1, 9, 'on'", false},     // primary key
    };
    // AMOUNT is left out of every insert so its default is used. The first case's row stays
    // committed and makes the last case a key clash.
    for (const auto& c : cases)
        EXPECT_EQ(accepted("INSERT INTO \"Order Lines\" (ID, LINE, P_ID, QTY, \"note\") VALUES (" + std::string(c.values) + ")"),
                  c.ok)
            << c.values;
    EXPECT_EQ(rows("SELECT LINE, AMOUNT FROM \"Order Lines\" ORDER BY LINE"), "1:0.00 4:0.00 ");
    EXPECT_FALSE(accepted("UPDATE \"Order Lines\" SET BIG = -1"));  // the table check

    // The undo list of the indices drops them again.
    Lines indices, undo;
    // Only the undo list is compiled here; the create statements for the indices are not used.
    dm->GenerateIndexSql(indices, &undo);
    compile(undo);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('IX_LINES_QTY', 'ix lines note')"), "0 ");
}

TEST_F(GeneratedScripts, ForeignKeyAndIndexStatementsOnAnExistingRelationAndADomainCheck) {
    open(1);
    EXPECT_EQ(dm->Dialect(), 1);
    // CHILD is created outside the model. The model then describes only the key and the index to
    // add, and has no field rows.
    compile({"CREATE TABLE CHILD (ID INTEGER NOT NULL, P_ID INTEGER, BORN DATE);"});
    add(dm->RelationProps, {{"RELATION_NAME", "CHILD"}});
    add(dm->FKeyProps, {{"KEYNAME", "FK_CHILD_P"}, {"PARENTTABLE", "P"}, {"DELETERULE", 3}});
    add(dm->FKeyFieldProps, {{"CFIELDNAME", "P_ID"}, {"PFIELDNAME", "ID"}});
    add(dm->IndexProps, {{"NAME", "IX_CHILD_BORN"}, {"SORT", 1}});
    add(dm->IndexFields, {{"FIELDNAME", "BORN"}});

    // The list starts with the ALTER TABLE prefix. GenerateFkIndexSql appends the key clause and
    // reports the key's name through keyName.
    Lines statement = {"ALTER TABLE CHILD ADD "};
    std::string keyName;
    dm->GenerateFkIndexSql(statement, keyName, "");
    EXPECT_EQ(keyName, "FK_CHILD_P");
    compile(statement);
    Lines indices, undo;
    dm->GenerateIndexSql(indices, &undo);
    compile(indices);
    // The foreign key brings its own index, named after the key, which is listed beside
    // IX_CHILD_BORN.
    EXPECT_EQ(rows("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'CHILD' ORDER BY 1"),
              "FK_CHILD_P IX_CHILD_BORN ");

    // A domain check as the domain dialog builds it.
    dm->CloseModel();
    // With the model closed, the check rows are opened on their own, with no relation or field row
    // as owner.
    dm->CheckPropsStandard.open();
    add(dm->CheckPropsStandard, {{"MINIMUM", "0"}, {"MAXIMUM", "150"}});
    add(dm->CheckPropValues, {{"LINKOPERATOR", 2}, {"OPERATOR", 11}});
    Lines check;
    // "VALUE" is the operand of the check. JoinLines turns the generated lines into the one clause
    // that follows the domain's type.
    dm->GenerateFieldCheckSql("VALUE", check);
    compile({"CREATE DOMAIN D_AGE AS INTEGER " + designer::TVirtualDataDM::JoinLines(check) + ";",
             "CREATE TABLE PERSON (AGE D_AGE);"});
    EXPECT_TRUE(accepted("INSERT INTO PERSON VALUES (40)"));
    // NULL passes the domain check.
    EXPECT_TRUE(accepted("INSERT INTO PERSON VALUES (NULL)"));
    // 151 is above the MAXIMUM of 150.
    EXPECT_FALSE(accepted("INSERT INTO PERSON VALUES (151)"));
}

}  // namespace
