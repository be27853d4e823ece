// The relation catalog data sets on real catalogs: EMPLOYEE (dialect 3) and a dialect 1 fixture.
#include <gtest/gtest.h>

#include <set>

#include "catalog/relations_dm.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "support/test_db.h"

using namespace testsupport;
using catalog::TRelationsDM;

namespace {

// Reads one column as text for every row, in the data set's current order; the column index is
// looked up again for each row.
std::vector<std::string> column(db::DataSet& ds, const char* name) {
    std::vector<std::string> out;
    for (size_t r = 0; r < ds.rowCount(); ++r) out.push_back(ds.value(r, ds.columnIndex(name)).asString());
    return out;
}

// Counts how often event fires while action runs. The listener is added just before action and
// removed right after, so only events that action raises are counted.
int countEvents(db::DataSet& ds, db::DataSetEvent event, const std::function<void()>& action) {
    int n = 0;
    // The bool comparison adds 1 for a matching event and 0 for any other; n is captured by
    // reference and read after removal.
    const int id = ds.addListener([&](db::DataSet&, db::DataSetEvent e) { n += e == event; });
    action();
    ds.removeListener(id);
    return n;
}

// Each test gets a fresh copy of EMPLOYEE in its own temporary directory, opened as SYSDBA, with
// every relation query already open on the first relation.
class EmployeeRelations : public ::testing::Test {
protected:
    void SetUp() override {
        conn.databaseName = copyEmployee(dir);
        conn.userName = "SYSDBA";
        dm = std::make_unique<TRelationsDM>(conn);
        dm->OpenRelationQuerys();
    }
    // Moves the master to the named relation, and every bound detail re-reads for it; a failed
    // ASSERT returns only from this helper.
    void go(const char* relation) { ASSERT_TRUE(dm->Relations.locate({"RDB$RELATION_NAME"}, {relation})) << relation; }

    // Members are destroyed in reverse order: the data module first, then the connection, and the
    // temporary directory last, after the database is no longer in use.
    TempDir dir;
    db::Connection conn;
    std::unique_ptr<TRelationsDM> dm;
};

// The list must match exactly: the eleven user relations of EMPLOYEE, in ascending name order,
// with none from the system catalog.
TEST_F(EmployeeRelations, ListsTheUserRelationsOnlyInNameOrder) {
    const auto names = column(dm->Relations, "RDB$RELATION_NAME");
    EXPECT_EQ(names, (std::vector<std::string>{"COUNTRY", "CUSTOMER", "DEPARTMENT", "EMPLOYEE", "EMPLOYEE_PROJECT", "JOB",
                                               "PHONE_LIST", "PROJECT", "PROJ_DEPT_BUDGET", "SALARY_HISTORY", "SALES"}));
    // This checks the prefix rule on its own, apart from the exact list above.
    for (const auto& n : names) EXPECT_NE(n.substr(0, 4), "RDB$");
}

// The first open resolves the constraint type to ctAll and keeps the unfiltered SQL, so EMPLOYEE
// shows constraints of all four kinds it has.
TEST_F(EmployeeRelations, FirstOpenShowsEveryConstraintType) {
    EXPECT_EQ(dm->currentConstraintType(), catalog::ctAll);
    EXPECT_FALSE(dm->constraintFilterApplied());
    EXPECT_EQ(dm->RelationConstraints.sqlLines(), TRelationsDM::kRelationConstraintsAllSql);
    go("EMPLOYEE");
    std::set<std::string> types;
    for (const auto& t : column(dm->RelationConstraints, "RDB$CONSTRAINT_TYPE")) types.insert(t);
    EXPECT_EQ(types, (std::set<std::string>{"PRIMARY KEY", "FOREIGN KEY", "CHECK", "NOT NULL"}));
}

// RelationFields follows the current relation, and Fields follows the current relation field to
// its domain.
TEST_F(EmployeeRelations, FieldsFollowTheRelationAndTheirDomain) {
    go("EMPLOYEE");
    EXPECT_EQ(dm->RelationFields.text("RDB$FIELD_NAME"), "EMP_NO");
    EXPECT_EQ(dm->RelationFields.rowCount(), 11u);
    // On the first row, EMP_NO, the domain behind it is EMPNO.
    EXPECT_EQ(dm->Fields.text("RDB$FIELD_NAME"), "EMPNO");  // the domain behind EMP_NO
    ASSERT_TRUE(dm->RelationFields.locate({"RDB$FIELD_NAME"}, {"FULL_NAME"}));
    // FULL_NAME is a computed column, so its domain carries the computed source, which mentions
    // last_name.
    EXPECT_NE(dm->Fields.text("RDB$COMPUTED_SOURCE").find("last_name"), std::string::npos);
    // next() moves to the following name in order, and the fields re-read to that relation's two
    // columns.
    dm->Relations.next();
    EXPECT_EQ(dm->Relations.text("RDB$RELATION_NAME"), "EMPLOYEE_PROJECT");
    EXPECT_EQ(column(dm->RelationFields, "RDB$FIELD_NAME"), (std::vector<std::string>{"EMP_NO", "PROJ_ID"}));
}

// Walks the foreign key chain: constraint, then its reference, then the referenced key's index,
// then that index's segments.
TEST_F(EmployeeRelations, ForeignKeyChainReachesTheReferencedIndexAndItsColumns) {
    go("EMPLOYEE");
    // RDB$FOREIGN8 is EMPLOYEE's key into DEPARTMENT, whose unique key is INTEG_16 on index
    // RDB$PRIMARY5.
    ASSERT_TRUE(dm->RelationConstraints.locate({"RDB$INDEX_NAME"}, {"RDB$FOREIGN8"}));
    EXPECT_EQ(dm->RefConstraints.rowCount(), 1u);
    EXPECT_EQ(dm->RefConstraints.text("RDB$CONST_NAME_UQ"), "INTEG_16");  // DEPARTMENT's key
    ASSERT_EQ(dm->RefConstInd.rowCount(), 1u);
    EXPECT_EQ(dm->RefConstInd.text("RDB$INDEX_NAME"), "RDB$PRIMARY5");
    EXPECT_EQ(dm->RefConstInd.text("RDB$RELATION_NAME"), "DEPARTMENT");
    EXPECT_EQ(column(dm->RefConstIndexSegment, "RDB$FIELD_NAME"), std::vector<std::string>{"DEPT_NO"});
    // RelConstIndexSegInformation lists the segments of the constraint's own index. For this key
    // that index is also on DEPT_NO.
    EXPECT_EQ(column(dm->RelConstIndexSegInformation, "RDB$FIELD_NAME"), std::vector<std::string>{"DEPT_NO"});
    // A foreign key constraint has no constraint triggers.
    EXPECT_TRUE(dm->RelConstraintTrigger.isEmpty());

    // The primary key has no reference: everything behind it but its own segments is empty.
    ASSERT_TRUE(dm->RelationConstraints.locate({"RDB$CONSTRAINT_TYPE"}, {"PRIMARY KEY"}));
    EXPECT_TRUE(dm->RefConstraints.isEmpty());
    EXPECT_TRUE(dm->RefConstInd.isEmpty());
    EXPECT_TRUE(dm->RefConstIndexSegment.isEmpty());
    // Only the primary key's own index segments remain, on EMP_NO.
    EXPECT_EQ(column(dm->RelConstIndexSegInformation, "RDB$FIELD_NAME"), std::vector<std::string>{"EMP_NO"});
}

// JOB's CHECK constraint is backed by triggers whose source holds the check condition.
TEST_F(EmployeeRelations, CheckConstraintShowsItsTriggers) {
    go("JOB");
    ASSERT_TRUE(dm->RelationConstraints.locate({"RDB$CONSTRAINT_TYPE"}, {"CHECK"}));
    // One trigger before insert and one before update, both under the constraint's name.
    ASSERT_EQ(dm->RelConstraintTrigger.rowCount(), 2u);
    EXPECT_EQ(dm->RelConstraintTrigger.text("RDB$CONSTRAINT_NAME"), "INTEG_12");
    EXPECT_NE(dm->RelConstraintTrigger.text("RDB$TRIGGER_SOURCE").find("min_salary < max_salary"), std::string::npos);
    // Bookmarks tell the two rows apart although their key is the same.
    dm->RelConstraintTrigger.last();
    const std::string second = dm->RelConstraintTrigger.text("RDB$TRIGGER_NAME");
    // The bookmark is taken on the last row. After first() it must bring back that same row, which
    // is told apart by its trigger name.
    const auto mark = dm->RelConstraintTrigger.bookmark();
    dm->RelConstraintTrigger.first();
    dm->RelConstraintTrigger.gotoBookmark(mark);
    EXPECT_EQ(dm->RelConstraintTrigger.text("RDB$TRIGGER_NAME"), second);
}

// SetRelationsConstraints rewrites the SQL only when it moves between all types and one type.
// Between two single types it just sets the parameter and re-reads.
TEST_F(EmployeeRelations, ConstraintTypeSwitchesRewriteOrRefreshAsNeeded) {
    go("EMPLOYEE");
    // All -> Primary: the SQL gets the type condition.
    dm->SetRelationsConstraints(catalog::ctPrimary);
    EXPECT_EQ(dm->RelationConstraints.sqlLines(), TRelationsDM::kRelationConstraintsFilteredSql);
    EXPECT_TRUE(dm->constraintFilterApplied());
    EXPECT_EQ(column(dm->RelationConstraints, "RDB$CONSTRAINT_TYPE"), std::vector<std::string>{"PRIMARY KEY"});

    // Primary -> Foreign: only the parameter changes, and the data set is refreshed.
    int closes = 0;
    // Counts Closed events during the switch. Zero shows the data set is re-read in place, not
    // closed and reopened.
    const int id = dm->RelationConstraints.addListener([&](db::DataSet&, db::DataSetEvent e) { closes += e == db::DataSetEvent::Closed; });
    const int rereads = countEvents(dm->RelationConstraints, db::DataSetEvent::Reread, [&] { dm->SetRelationsConstraints(catalog::ctForeign); });
    dm->RelationConstraints.removeListener(id);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(rereads, 1);
    // The CNTYPE parameter carries the constraint type text used by the filtered SQL.
    EXPECT_EQ(dm->RelationConstraints.parameter("CNTYPE").asString(), "FOREIGN KEY");
    // EMPLOYEE has two foreign keys, RDB$FOREIGN8 and RDB$FOREIGN9.
    EXPECT_EQ(column(dm->RelationConstraints, "RDB$INDEX_NAME"), (std::vector<std::string>{"RDB$FOREIGN8", "RDB$FOREIGN9"}));

    // The type that is already current does nothing.
    EXPECT_EQ(countEvents(dm->RelationConstraints, db::DataSetEvent::Reread, [&] { dm->SetRelationsConstraints(catalog::ctForeign); }), 0);

    // -> All rewrites without the condition; back to a type rewrites with it.
    dm->SetRelationsConstraints(catalog::ctAll);
    EXPECT_EQ(dm->RelationConstraints.sqlLines(), TRelationsDM::kRelationConstraintsAllSql);
    // With every type back, the count exceeds the four rows of a single kind shown earlier.
    EXPECT_GT(dm->RelationConstraints.rowCount(), 4u);
    dm->SetRelationsConstraints(catalog::ctCheck);
    EXPECT_EQ(dm->RelationConstraints.sqlLines(), TRelationsDM::kRelationConstraintsFilteredSql);
    // INTEG_30 is EMPLOYEE's only check constraint, and its triggers follow into
    // RelConstraintTrigger.
    EXPECT_EQ(column(dm->RelationConstraints, "RDB$CONSTRAINT_NAME"), std::vector<std::string>{"INTEG_30"});
    EXPECT_TRUE(dm->RelConstraintTrigger.rowCount() > 0);

    // A relation without constraints of the type: every data set of the chain is empty.
    dm->SetRelationsConstraints(catalog::ctUnique);
    EXPECT_TRUE(dm->RelationConstraints.isEmpty());
    // Each detail must stay open with no rows rather than be closed; name() labels the failing
    // data set.
    for (db::DataSet* ds : {&dm->RefConstraints, &dm->RefConstInd, &dm->RelConstraintTrigger,
                            &dm->RelConstIndexSegInformation, &dm->RefConstIndexSegment})
        EXPECT_TRUE(ds->isOpen() && ds->isEmpty()) << ds->name();
}

// While the data sets are closed, a type switch still rewrites the SQL but opens nothing. The next
// open keeps ctCheck instead of resetting to ctAll.
TEST_F(EmployeeRelations, TypeChangedWhileClosedTakesEffectAtTheNextOpen) {
    dm->CloseRelationsQuerys();
    dm->SetRelationsConstraints(catalog::ctCheck);
    EXPECT_FALSE(dm->RelationConstraints.isOpen());
    EXPECT_EQ(dm->RelationConstraints.sqlLines(), TRelationsDM::kRelationConstraintsFilteredSql);
    dm->OpenRelationQuerys();
    EXPECT_EQ(dm->currentConstraintType(), catalog::ctCheck) << "only the first open resolves the initial type";
    go("JOB");
    EXPECT_EQ(column(dm->RelationConstraints, "RDB$CONSTRAINT_TYPE"), std::vector<std::string>{"CHECK"});
}

// The shipped referenced-index query must give the same rows as an IN-subquery form for every
// index in the catalog.
TEST_F(EmployeeRelations, AmendedReferencedIndexQueryMatchesTheInForm) {
    const std::string inForm =
        "SELECT * FROM RDB$INDICES\nWHERE   RDB$INDEX_NAME IN \n        ( SELECT RDB$FOREIGN_KEY  \n"
        "          FROM   RDB$INDICES\n          WHERE RDB$INDEX_NAME =:RDB$INDEX_NAME )";
    std::string eqForm;
    // The lines are joined with newlines, with no leading newline before the first line.
    for (const auto& l : TRelationsDM::kRefConstIndSql) eqForm += (eqForm.empty() ? "" : "\n") + l;
    db::Statement a(conn, inForm), b(conn, eqForm);
    db::Statement all(conn, "SELECT RDB$INDEX_NAME FROM RDB$INDICES");
    int compared = 0, referencing = 0;
    all.open();
    std::vector<std::string> indices;
    while (all.fetch()) indices.push_back(all.value(0).asString());
    for (const auto& index : indices) {
        std::vector<std::string> ra, rb;
        // Each statement is paired with its result vector, and each is reopened with the index
        // name as its parameter.
        for (auto [st, out] : {std::pair{&a, &ra}, std::pair{&b, &rb}}) {
            st->setParameter("RDB$INDEX_NAME", index);
            st->open();
            while (st->fetch()) out->push_back(st->value("RDB$INDEX_NAME").asString());
        }
        EXPECT_EQ(ra, rb) << index;
        ++compared;
        // An index counts as referencing when the query finds a referenced index for it, which is
        // true of foreign key indexes.
        referencing += !ra.empty();
    }
    // This makes sure the loop really ran over the catalog and did not pass on an empty index
    // list.
    EXPECT_GT(compared, 30);
    EXPECT_GE(referencing, 7);  // every foreign key index of EMPLOYEE
}

// A description posted on a column survives commitRetaining, closing, disconnecting and reopening,
// so it is read back from the database.
TEST_F(EmployeeRelations, DescriptionPostedOnAFieldIsInTheCatalogAfterReopening) {
    go("COUNTRY");
    dm->RelationFields.edit();
    dm->RelationFields.setValue("RDB$DESCRIPTION", "ISO name of the country");
    dm->RelationFields.post();
    conn.defaultTransaction().commitRetaining();
    dm->CloseRelationsQuerys();
    conn.disconnect();
    dm->OpenRelationQuerys();
    go("COUNTRY");
    EXPECT_EQ(dm->RelationFields.text("RDB$DESCRIPTION"), "ISO name of the country");
}

// The same chain is run on a dialect 1 database, where the catalog stores some types differently.
TEST(RelationsDialect1, ChainAndTypesOnADialect1Catalog) {
    TempDir dir;
    const std::string path = dir.file("d1.fdb");
    createDatabaseFromFixture(path, 1, "catalog_dialect1.sql");
    db::Connection conn;
    conn.databaseName = path;
    TRelationsDM dm(conn);
    dm.OpenRelationQuerys();
    EXPECT_EQ(conn.dialect(), 1);
    EXPECT_EQ(column(dm.Relations, "RDB$RELATION_NAME"), (std::vector<std::string>{"CUSTOMER", "NOTES", "ORDERS"}));

    ASSERT_TRUE(dm.Relations.locate({"RDB$RELATION_NAME"}, {"CUSTOMER"}));
    ASSERT_TRUE(dm.RelationFields.locate({"RDB$FIELD_NAME"}, {"CREATED"}));
    EXPECT_EQ(dm.Fields.value("RDB$FIELD_TYPE").asInt(), 35);  // DATE holds date and time in dialect 1

    ASSERT_TRUE(dm.Relations.locate({"RDB$RELATION_NAME"}, {"ORDERS"}));
    ASSERT_TRUE(dm.RelationFields.locate({"RDB$FIELD_NAME"}, {"TOTAL"}));
    // TOTAL's domain is AMOUNT.
    EXPECT_EQ(dm.Fields.text("RDB$FIELD_NAME"), "AMOUNT");
    EXPECT_EQ(dm.Fields.value("RDB$FIELD_TYPE").asInt(), 27);  // NUMERIC(15,2) is a double in dialect 1
    // A scale of -2 means two decimal places, as in NUMERIC(15,2).
    EXPECT_EQ(dm.Fields.value("RDB$FIELD_SCALE").asInt(), -2);

    ASSERT_TRUE(dm.RelationConstraints.locate({"RDB$CONSTRAINT_NAME"}, {"FK_ORDERS_CUSTOMER"}));
    // The referential row carries the delete rule, here CASCADE.
    EXPECT_EQ(dm.RefConstraints.text("RDB$DELETE_RULE"), "CASCADE");
    EXPECT_EQ(dm.RefConstInd.text("RDB$RELATION_NAME"), "CUSTOMER");
    EXPECT_EQ(column(dm.RefConstIndexSegment, "RDB$FIELD_NAME"), std::vector<std::string>{"CUST_ID"});
    ASSERT_TRUE(dm.RelationConstraints.locate({"RDB$CONSTRAINT_NAME"}, {"CK_ORDERS_QTY"}));
    // In dialect 1 too, a check constraint has two triggers.
    EXPECT_EQ(dm.RelConstraintTrigger.rowCount(), 2u);

    ASSERT_TRUE(dm.RelationIndexes.locate({"RDB$INDEX_NAME"}, {"IX_ORDERS_TOTAL"}));
    EXPECT_EQ(dm.RelationIndexes.value("RDB$INDEX_TYPE").asInt(), 1);  // descending
    EXPECT_EQ(column(dm.RelationIndexFields, "RDB$FIELD_NAME"), std::vector<std::string>{"TOTAL"});

    // NOTES has no constraints and no indexes, so those details and the index fields below them
    // are empty.
    ASSERT_TRUE(dm.Relations.locate({"RDB$RELATION_NAME"}, {"NOTES"}));
    EXPECT_TRUE(dm.RelationConstraints.isEmpty());
    EXPECT_TRUE(dm.RelationIndexes.isEmpty());
    EXPECT_TRUE(dm.RelationIndexFields.isEmpty());
}

// FreezePage records the position on every level. When a frozen row is gone, UnfreezePage throws,
// and the levels restored so far keep their rows.
TEST(RelationsFreeze, DroppedIndexEndsTheRestoreAtTheIndexList) {
    TempDir dir;
    const std::string path = dir.file("freeze.fdb");
    // IX_T_D has the two segments D and C, so its last segment is C; Z only gives the relation
    // list a row after T.
    createDatabase(path, 3,
                   "CREATE TABLE A (X INTEGER NOT NULL PRIMARY KEY);\n"
                   "CREATE TABLE T (K INTEGER NOT NULL, B INTEGER, C INTEGER, D INTEGER,\n"
                   "  CONSTRAINT PK_T PRIMARY KEY (K), CONSTRAINT FK_T_A FOREIGN KEY (B) REFERENCES A (X));\n"
                   "CREATE INDEX IX_T_C ON T (C);\nCREATE INDEX IX_T_D ON T (D, C);\n"
                   "CREATE TABLE Z (Y INTEGER);\n");
    db::Connection conn;
    conn.databaseName = path;
    TRelationsDM dm(conn);
    dm.OpenRelationQuerys();
    ASSERT_TRUE(dm.Relations.locate({"RDB$RELATION_NAME"}, {"T"}));
    ASSERT_TRUE(dm.RelationFields.locate({"RDB$FIELD_NAME"}, {"C"}));
    ASSERT_TRUE(dm.RelationConstraints.locate({"RDB$CONSTRAINT_NAME"}, {"FK_T_A"}));
    ASSERT_TRUE(dm.RelationIndexes.locate({"RDB$INDEX_NAME"}, {"IX_T_D"}));
    // The index fields are left on the second segment, so the freeze also records a non-first row.
    dm.RelationIndexFields.last();
    ASSERT_EQ(dm.RelationIndexFields.text("RDB$FIELD_NAME"), "C");
    dm.FreezePage();

    {
        // The drop is done and committed on a separate attachment. The data module's connection
        // sees it only after refresh().
        db::Connection other;
        other.databaseName = path;
        db::Transaction t(other);
        other.execute("DROP INDEX IX_T_D", &t);
        t.commit();
    }
    // Refreshes the connection so it sees the drop committed by the other attachment.
    conn.refresh();
    dm.Relations.first();  // away from T: every detail re-reads
    EXPECT_THROW(dm.UnfreezePage(), db::Error);

    // The levels above the index list were restored before the throw: relation, field, constraint
    // and referenced index.
    EXPECT_EQ(dm.Relations.text("RDB$RELATION_NAME"), "T");
    EXPECT_EQ(dm.RelationFields.text("RDB$FIELD_NAME"), "C");
    EXPECT_EQ(dm.RelationConstraints.text("RDB$CONSTRAINT_NAME"), "FK_T_A");
    EXPECT_EQ(dm.RefConstInd.text("RDB$RELATION_NAME"), "A");
    // The dropped index can't be restored, so the index list stays on its first row after the
    // re-read.
    EXPECT_NE(dm.RelationIndexes.text("RDB$INDEX_NAME"), "IX_T_D");
    EXPECT_EQ(dm.RelationIndexes.currentRow(), 0) << "left where the re-read put it";
}

}  // namespace
