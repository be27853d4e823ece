/*
 * Smoke test on a copy of the employee example database. A master lists the user tables, leaving
 * out catalog names starting with RDB$, MON$ or SEC$. A detail lists each table's fields through
 * :RDB$RELATION_NAME, taken from the master's current row. Moving the master re-reads the detail.
 */
#include <gtest/gtest.h>
#include "db/connection.h"
#include "db/data_set.h"
#include "support/test_db.h"
using namespace testsupport;
TEST(Smoke, MasterDetailOnEmployee) {
    TempDir dir;
    db::Connection c;
    c.databaseName = copyEmployee(dir);
    c.userName = "SYSDBA";
    db::DataSet rel("Relations", c);
    rel.setSql({"SELECT * FROM RDB$RELATIONS", "WHERE NOT ( RDB$RELATION_NAME STARTING WITH 'RDB$' ) AND NOT (RDB$RELATION_NAME STARTING WITH 'MON$') AND NOT (RDB$RELATION_NAME STARTING WITH 'SEC$')", "ORDER BY RDB$RELATION_NAME"});
    rel.setKeyColumns({"RDB$RELATION_NAME"});
    db::DataSet f("RelationFields", c);
    f.setSql({"SELECT * FROM RDB$RELATION_FIELDS", "WHERE RDB$RELATION_NAME=:RDB$RELATION_NAME", "ORDER BY RDB$FIELD_POSITION"});
    f.setMaster(&rel);
    rel.open(); f.open();
    EXPECT_EQ(rel.rowCount(), 11u);
    EXPECT_EQ(rel.text("RDB$RELATION_NAME"), "COUNTRY");
    EXPECT_EQ(f.rowCount(), 2u);
    EXPECT_EQ(f.text("RDB$FIELD_NAME"), "COUNTRY");
    rel.next();
    EXPECT_EQ(rel.text("RDB$RELATION_NAME"), "CUSTOMER");
    EXPECT_EQ(f.rowCount(), 12u);
    EXPECT_EQ(c.dialect(), 3);
}
