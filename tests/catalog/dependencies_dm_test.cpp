// The dependency list follows the page's current object, or lists every dependency.
#include <gtest/gtest.h>

#include <set>

#include "catalog/dependencies_dm.h"
#include "catalog/relations_dm.h"
#include "db/connection.h"
#include "support/test_db.h"

using namespace testsupport;

// The dependency list binds to the relations data set as its master only for kind 1. Kinds 0 and 9
// drop the master and list every row.
TEST(Dependencies, KindsFollowTheRelationOrListEverything) {
    TempDir dir;
    db::Connection conn;
    conn.databaseName = copyEmployee(dir);
    catalog::TRelationsDM rel(conn);
    catalog::TDependenciesDM dep(conn);
    // Only the first of the four masters is given, a relations data set that is not yet open; the
    // other three stay null.
    dep.SetMasters({&rel.Relations, nullptr, nullptr, nullptr});
    // Before the first open the kind is still 0 and the SQL is the initial text, so nothing has
    // been rewritten yet.
    EXPECT_EQ(dep.dependencyKind(), 0);
    EXPECT_EQ(dep.Dependencies.sqlLines(), catalog::TDependenciesDM::kInitialSql);

    rel.OpenRelationQuerys();
    dep.OpenDependencies();  // kind 0 becomes 1: the current relation
    EXPECT_EQ(dep.dependencyKind(), 1);
    ASSERT_TRUE(rel.Relations.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    std::set<std::string> dependents;
    for (size_t r = 0; r < dep.Dependencies.rowCount(); ++r)
        dependents.insert(dep.Dependencies.value(r, dep.Dependencies.columnIndex("RDB$DEPENDENT_NAME")).asString());
    EXPECT_TRUE(dependents.count("PHONE_LIST")) << "the view over EMPLOYEE";
    EXPECT_TRUE(dependents.count("SAVE_SALARY_CHANGE")) << "the trigger on EMPLOYEE";
    // The row count for EMPLOYEE is kept as the reference for the comparisons after each kind
    // switch.
    const size_t onEmployee = dep.Dependencies.rowCount();

    dep.SetDependencies(0);  // the domains page: everything
    EXPECT_EQ(dep.Dependencies.master(), nullptr);
    // Without a master the list holds every dependency, so it has strictly more rows than EMPLOYEE
    // alone.
    EXPECT_GT(dep.Dependencies.rowCount(), onEmployee);
    const size_t all = dep.Dependencies.rowCount();
    // Kind 9 is treated like 0: the same unbound list with the same count.
    dep.SetDependencies(9);
    EXPECT_EQ(dep.Dependencies.rowCount(), all);

    dep.SetDependencies(1);  // back on relations: bound to the current relation again
    EXPECT_EQ(dep.Dependencies.rowCount(), onEmployee);
    // Moving the master re-reads the bound detail, and COUNTRY has fewer dependencies than the
    // full list.
    rel.Relations.first();  // COUNTRY
    EXPECT_LT(dep.Dependencies.rowCount(), all);
}
