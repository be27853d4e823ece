// The catalog data modules of the views, triggers, procedures, functions, indices, constraints,
// users and the mixed page, on EMPLOYEE and on small catalogs in both dialects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "startup/application.h"
#include "app/ib_master_dm.h"
#include "catalog/constraints_dm.h"
#include "catalog/dependencies_dm.h"
#include "catalog/functions_dm.h"
#include "catalog/indexes_dm.h"
#include "catalog/mixed_dm.h"
#include "catalog/procedures_dm.h"
#include "catalog/relations_dm.h"
#include "catalog/trigger_dm.h"
#include "catalog/user_data_dm.h"
#include "catalog/views_dm.h"
#include "db/connection.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "support/test_db.h"

using namespace testsupport;
using namespace catalog;

namespace {

// Tests the catalog data modules against a real database. Each module owns master and detail data
// sets over the system tables, opens them masters first and closes them in its own order,
// refreshes details when a master's row changes, and can freeze and unfreeze a page to put every
// data set back on its row. Modules builds them all over one connection and hands the dependency
// module the relation, view, trigger and procedure masters, and SetDependencies picks one by kind.
// Fixtures copy the EMPLOYEE sample or build small catalogs from fixture scripts in dialects 1 and
// 3.
std::vector<std::string> column(const db::DataSet& ds, const char* name) {
    std::vector<std::string> out;
    // Values come out in row order, so tests can compare order as well as content; columnSet drops
    // order and duplicates.
    for (size_t r = 0; r < ds.rowCount(); ++r) out.push_back(ds.value(r, ds.columnIndex(name)).asString());
    return out;
}

std::set<std::string> columnSet(const db::DataSet& ds, const char* name) {
    const auto v = column(ds, name);
    return {v.begin(), v.end()};
}

size_t countWhere(const db::DataSet& ds, const char* name, long long value) {
    size_t n = 0;
    const int c = ds.columnIndex(name);
    // A null value never counts, even against 0, so rows without a flag are left out.
    for (size_t r = 0; r < ds.rowCount(); ++r) n += !ds.value(r, c).isNull() && ds.value(r, c).asInt() == value;
    return n;
}

// Every module of the catalog pages over one connection, the dependency list following them.
struct Modules {
    explicit Modules(db::Connection& c)
        : relations(c), views(c), trigger(c), procedures(c), functions(c), indexes(c), constraints(c), users(c),
          mixed(c), dependencies(c) {
        // Runs in the body, after every member is built. The four masters are the data sets that
        // SetDependencies can later bind the list to.
        dependencies.SetMasters({&relations.Relations, &views.View, &trigger.Trigger, &procedures.Procedures});
    }
    // The dependency list opens only after the four data sets handed to it in the constructor are
    // open.
    void openAll() {
        relations.OpenRelationQuerys();
        views.OpenViews();
        procedures.OpenProcedures();
        functions.OpenFunctions();
        trigger.OpenTriggers();
        indexes.OpenIndexes();
        dependencies.OpenDependencies();
        constraints.OpenConstraints();
        users.OpenUserData();
        mixed.OpenMixed();
    }
    TRelationsDM relations;
    TViewsDM views;
    TTriggerDM trigger;
    TProceduresDM procedures;
    TFunctionsDM functions;
    TIndexesDM indexes;
    TConstraintsDM constraints;
    TUserDataDM users;
    TMixedDM mixed;
    TDependenciesDM dependencies;
};

// One module as a group: its data sets in open order, the close order, and its operations.
struct Group {
    const char* name;
    // openOrder also serves as the list of all the module's data sets; closeOrder is the order in
    // which their Closed events must arrive.
    std::vector<db::DataSet*> openOrder;
    std::vector<db::DataSet*> closeOrder;
    std::function<void()> open, close, freeze, unfreeze;
};

std::vector<Group> groups(Modules& m) {
    auto& v = m.views;
    auto& t = m.trigger;
    auto& p = m.procedures;
    auto& f = m.functions;
    auto& i = m.indexes;
    auto& c = m.constraints;
    auto& u = m.users;
    auto& x = m.mixed;
    // The lambdas reach the modules through references into m, so the groups are usable only while
    // m lives. The procedures entry does not close in reverse: its field info closes first, then
    // the procedure list, then the parameters.
    return {
        {"views", {&v.Views, &v.View, &v.ViewFields, &v.ViewRelationInf, &v.ViewFieldInf},
         {&v.ViewFieldInf, &v.ViewRelationInf, &v.ViewFields, &v.View, &v.Views},
         [&] { v.OpenViews(); }, [&] { v.CloseViews(); }, [&] { v.FreezePage(); }, [&] { v.UnfreezePage(); }},
        {"trigger", {&t.Trigger, &t.TriggerMessages, &t.TrgConstraints}, {&t.TrgConstraints, &t.TriggerMessages, &t.Trigger},
         [&] { t.OpenTriggers(); }, [&] { t.CloseTriggers(); }, [&] { t.FreezePage(); }, [&] { t.UnfreezePage(); }},
        {"procedures", {&p.Procedures, &p.ProcedureParameters, &p.ProcedureParamFieldInfo},
         {&p.ProcedureParamFieldInfo, &p.Procedures, &p.ProcedureParameters},
         [&] { p.OpenProcedures(); }, [&] { p.CloseProcedures(); }, [&] { p.FreezePage(); }, [&] { p.UnfreezePage(); }},
        {"functions", {&f.Functions, &f.FunctionArguments}, {&f.FunctionArguments, &f.Functions},
         [&] { f.OpenFunctions(); }, [&] { f.CloseFunctions(); }, [&] { f.FreezePage(); }, [&] { f.UnfreezePage(); }},
        {"indexes", {&i.Indexes, &i.IndexSegments}, {&i.IndexSegments, &i.Indexes},
         [&] { i.OpenIndexes(); }, [&] { i.CloseIndexes(); }, [&] { i.FreezePage(); }, [&] { i.UnfreezePage(); }},
        {"constraints",
         {&c.Constraints, &c.ConstraintsTrigger, &c.RefConstraints, &c.RefConstInd, &c.ConstIndFields, &c.RefCnIndexFields},
         {&c.RefCnIndexFields, &c.ConstIndFields, &c.RefConstInd, &c.RefConstraints, &c.ConstraintsTrigger, &c.Constraints},
         [&] { c.OpenConstraints(); }, [&] { c.CloseConstraints(); }, [&] { c.FreezePage(); }, [&] { c.UnfreezePage(); }},
        {"users",
         {&u.Users, &u.URelations, &u.URPrivileges, &u.MemberOf, &u.Roles, &u.RoleRelation, &u.RRPrivileges, &u.MembersOf},
         {&u.MembersOf, &u.RRPrivileges, &u.RoleRelation, &u.Roles, &u.MemberOf, &u.URPrivileges, &u.URelations, &u.Users},
         [&] { u.OpenUserData(); }, [&] { u.CloseUserData(); }, [&] { u.FreezePage(); }, [&] { u.UnfreezePage(); }},
        {"mixed", {&x.Domains, &x.Exceptions, &x.Generators}, {&x.Generators, &x.Exceptions, &x.Domains},
         [&] { x.OpenMixed(); }, [&] { x.CloseMixed(); }, [&] { x.FreezePage(); }, [&] { x.UnfreezePage(); }},
    };
}

// The names of the data sets in the order they reported an event.
std::vector<std::string> eventOrder(const std::vector<db::DataSet*>& sets, db::DataSetEvent event,
                                    const std::function<void()>& action) {
    // One listener goes on each data set, the action runs, and the listeners are removed by their
    // ids before returning. The result therefore holds only events of the asked kind raised during
    // the action.
    std::vector<std::string> order;
    std::vector<int> ids;
    for (db::DataSet* ds : sets)
        ids.push_back(ds->addListener([&order, event](db::DataSet& d, db::DataSetEvent e) {
            if (e == event) order.push_back(d.name());
        }));
    action();
    for (size_t k = 0; k < sets.size(); ++k) sets[k]->removeListener(ids[k]);
    return order;
}

std::vector<std::string> names(const std::vector<db::DataSet*>& sets) {
    std::vector<std::string> out;
    for (db::DataSet* ds : sets) out.push_back(ds->name());
    return out;
}

class EmployeeModules : public ::testing::Test {
protected:
    // Each test gets its own copy of the sample, and the connection is set up before the modules
    // that use it are built.
    void SetUp() override {
        conn.databaseName = copyEmployee(dir);
        conn.userName = "SYSDBA";
        m = std::make_unique<Modules>(conn);
    }
    TempDir dir;
    db::Connection conn;
    std::unique_ptr<Modules> m;
};

TEST_F(EmployeeModules, EachModuleOpensAndClosesItsDataSetsInItsOrder) {
    for (Group& g : groups(*m)) {
        // Opening must raise Opened in the module's open order, and afterwards every data set is
        // open.
        EXPECT_EQ(eventOrder(g.openOrder, db::DataSetEvent::Opened, g.open), names(g.openOrder)) << g.name;
        for (db::DataSet* ds : g.openOrder) EXPECT_TRUE(ds->isOpen()) << ds->name();
        // Closing must raise Closed in the module's close order and leave no data set open.
        EXPECT_EQ(eventOrder(g.openOrder, db::DataSetEvent::Closed, g.close), names(g.closeOrder)) << g.name;
        for (db::DataSet* ds : g.openOrder) EXPECT_FALSE(ds->isOpen()) << ds->name();
    }
}

TEST_F(EmployeeModules, MainListsShowTheSampleObjects) {
    m->openAll();
    struct Case {
        db::DataSet& ds;
        const char* column;
        std::string first;
        size_t userRows;  // rows with RDB$SYSTEM_FLAG 0, or all rows where the data set has no flag
        bool systemRowsToo;
    };
    const Case cases[] = {
        {m->views.Views, "RDB$VIEW_NAME", "PHONE_LIST", 1, false},
        {m->procedures.Procedures, "RDB$PROCEDURE_NAME", "ADD_EMP_PROJ", 10, false},
        {m->trigger.Trigger, "RDB$TRIGGER_NAME", "CHECK_1", 4, true},
        {m->mixed.Domains, "RDB$FIELD_NAME", "ADDRESSLINE", 15, false},
        {m->mixed.Generators, "RDB$GENERATOR_NAME", "CUST_NO_GEN", 2, true},
        {m->mixed.Exceptions, "RDB$EXCEPTION_NAME", "CUSTOMER_CHECK", 5, false},
        {m->indexes.Indexes, "RDB$INDEX_NAME", "BUDGETX", 38, true},
        {m->constraints.Constraints, "RDB$CONSTRAINT_NAME", "INTEG_1", 107, false},
        {m->users.Users, "RDB$USER", "PUBLIC", 2, false},
        {m->users.Roles, "RDB$ROLE_NAME", "RDB$ADMIN", 1, false},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.ds.isEmpty()) << c.ds.name();
        // After opening, every list stands on its first row.
        EXPECT_EQ(c.ds.currentRow(), 0) << c.ds.name();
        EXPECT_EQ(c.ds.text(c.column), c.first) << c.ds.name();
        // The system flag is counted only where the data set lists system rows too; otherwise
        // every row counts as a user row.
        const size_t user = c.ds.hasColumn("RDB$SYSTEM_FLAG") && c.systemRowsToo ? countWhere(c.ds, "RDB$SYSTEM_FLAG", 0)
                                                                                 : c.ds.rowCount();
        EXPECT_EQ(user, c.userRows) << c.ds.name();
        if (c.systemRowsToo) {
            EXPECT_GT(c.ds.rowCount(), c.userRows) << c.ds.name() << " lists system objects too";
        }
    }
    // The sample has exactly two users.
    EXPECT_EQ(columnSet(m->users.Users, "RDB$USER"), (std::set<std::string>{"PUBLIC", "SYSDBA"}));
    // The sample has no functions, yet the argument set is still open, just empty.
    EXPECT_TRUE(m->functions.Functions.isEmpty());
    EXPECT_TRUE(m->functions.FunctionArguments.isOpen() && m->functions.FunctionArguments.isEmpty());
    // The domain list leaves out every name that starts with RDB$.
    for (const auto& d : column(m->mixed.Domains, "RDB$FIELD_NAME")) EXPECT_NE(d.substr(0, 4), "RDB$") << d;
}

TEST_F(EmployeeModules, ViewChainFollowsTheViewItsContextAndField) {
    m->openAll();
    auto& v = m->views;
    // View holds one row per relation the current view draws on; PHONE_LIST draws on the two bases
    // in the cases below.
    EXPECT_EQ(v.View.rowCount(), 2u);
    EXPECT_EQ(v.ViewRelationInf.text("RDB$RELATION_NAME"), "PHONE_LIST");
    EXPECT_FALSE(v.ViewRelationInf.isNull("RDB$VIEW_SOURCE"));
    struct Case {
        const char* base;
        std::set<std::string> fields;
        const char* field;
        const char* domain;
    };
    for (const Case& c : {Case{"EMPLOYEE", {"EMP_NO", "FIRST_NAME", "LAST_NAME", "PHONE_EXT"}, "FIRST_NAME", "FIRSTNAME"},
                          Case{"DEPARTMENT", {"LOCATION", "PHONE_NO"}, "PHONE_NO", "PHONENUMBER"}}) {
        // Locating a base moves ViewFields to the view fields drawn from it, and locating a field
        // moves ViewFieldInf to its single domain row, while ViewRelationInf stays on the view
        // itself.
        ASSERT_TRUE(v.View.locate({"RDB$RELATION_NAME"}, {c.base})) << c.base;
        EXPECT_EQ(columnSet(v.ViewFields, "RDB$FIELD_NAME"), c.fields) << c.base;
        for (const auto& rel : column(v.ViewFields, "RDB$RELATION_NAME")) EXPECT_EQ(rel, "PHONE_LIST");
        ASSERT_TRUE(v.ViewFields.locate({"RDB$FIELD_NAME"}, {c.field}));
        EXPECT_EQ(v.ViewFieldInf.rowCount(), 1u);
        EXPECT_EQ(v.ViewFieldInf.text("RDB$FIELD_NAME"), c.domain);
        EXPECT_EQ(v.ViewRelationInf.text("RDB$RELATION_NAME"), "PHONE_LIST");
    }
}

TEST_F(EmployeeModules, ProcedureChainFollowsTheProcedureAndItsParameter) {
    m->openAll();
    auto& p = m->procedures;
    struct Case {
        const char* procedure;
        const char* parameter;
        std::set<std::string> parameters;
        int type;  // RDB$FIELD_TYPE of the parameter's domain
    };
    // The third case goes back to a procedure already visited after another one, so the details
    // must follow the master back.
    for (const Case& c : {Case{"ADD_EMP_PROJ", "PROJ_ID", {"EMP_NO", "PROJ_ID"}, 14},
                          Case{"DEPT_BUDGET", "TOT", {"DNO", "TOT"}, 16},  // DECIMAL(12,2)
                          Case{"ADD_EMP_PROJ", "EMP_NO", {"EMP_NO", "PROJ_ID"}, 7}}) {
        ASSERT_TRUE(p.Procedures.locate({"RDB$PROCEDURE_NAME"}, {c.procedure}));
        EXPECT_EQ(columnSet(p.ProcedureParameters, "RDB$PARAMETER_NAME"), c.parameters) << c.procedure;
        ASSERT_TRUE(p.ProcedureParameters.locate({"RDB$PARAMETER_NAME"}, {c.parameter}));
        ASSERT_EQ(p.ProcedureParamFieldInfo.rowCount(), 1u);
        // The domain row is matched through the parameter's RDB$FIELD_SOURCE.
        EXPECT_EQ(p.ProcedureParamFieldInfo.text("RDB$FIELD_NAME"), p.ProcedureParameters.text("RDB$FIELD_SOURCE"));
        EXPECT_EQ(p.ProcedureParamFieldInfo.value("RDB$FIELD_TYPE").asInt(), c.type) << c.parameter;
    }
    ASSERT_TRUE(p.Procedures.locate({"RDB$PROCEDURE_NAME"}, {"DELETE_EMPLOYEE"}));
    // DELETE_EMPLOYEE has a single parameter.
    EXPECT_EQ(column(p.ProcedureParameters, "RDB$PARAMETER_NAME"), std::vector<std::string>{"EMP_NUM"});
}

TEST_F(EmployeeModules, ConstraintChainCoversTheWholeDatabase) {
    m->openAll();
    auto& c = m->constraints;
    // The list covers constraints of more than five relations, not only the current one.
    EXPECT_GT(columnSet(c.Constraints, "RDB$RELATION_NAME").size(), 5u);

    ASSERT_TRUE(c.Constraints.locate({"RDB$CONSTRAINT_NAME"}, {"INTEG_28"}));  // EMPLOYEE -> DEPARTMENT
    // The chain runs from the foreign key to the unique constraint it refers to, then to that
    // constraint's index on DEPARTMENT, then to the index fields on both sides.
    EXPECT_EQ(c.RefConstraints.text("RDB$CONST_NAME_UQ"), "INTEG_16");
    EXPECT_EQ(c.RefConstInd.text("RDB$INDEX_NAME"), "RDB$PRIMARY5");
    EXPECT_EQ(c.RefConstInd.text("RDB$RELATION_NAME"), "DEPARTMENT");
    EXPECT_EQ(column(c.ConstIndFields, "RDB$FIELD_NAME"), std::vector<std::string>{"DEPT_NO"});
    EXPECT_EQ(column(c.RefCnIndexFields, "RDB$FIELD_NAME"), std::vector<std::string>{"DEPT_NO"});
    // A foreign key has no check trigger.
    EXPECT_TRUE(c.ConstraintsTrigger.isEmpty());

    ASSERT_TRUE(c.Constraints.locate({"RDB$CONSTRAINT_NAME"}, {"INTEG_12"}));  // JOB's check
    // A check constraint has two triggers carrying its condition, and all its reference data sets
    // are open but empty.
    ASSERT_EQ(c.ConstraintsTrigger.rowCount(), 2u);
    EXPECT_NE(c.ConstraintsTrigger.text("RDB$TRIGGER_SOURCE").find("min_salary < max_salary"), std::string::npos);
    for (db::DataSet* ds : {&c.RefConstraints, &c.RefConstInd, &c.ConstIndFields, &c.RefCnIndexFields})
        EXPECT_TRUE(ds->isOpen() && ds->isEmpty()) << ds->name();

    // The trigger page shows the same check from the trigger's side.
    const std::string checkTrigger = c.ConstraintsTrigger.text("RDB$TRIGGER_NAME");
    ASSERT_TRUE(m->trigger.Trigger.locate({"RDB$TRIGGER_NAME"}, {checkTrigger}));
    EXPECT_EQ(column(m->trigger.TrgConstraints, "RDB$CONSTRAINT_NAME"), std::vector<std::string>{"INTEG_12"});
    EXPECT_NE(m->trigger.Trigger.value("RDB$SYSTEM_FLAG").asInt(), 0);
}

TEST_F(EmployeeModules, ReferencedIndexQueryMatchesTheInFormForEveryConstraint) {
    m->constraints.OpenConstraints();
    auto& c = m->constraints;
    // The IN form picks the indices named by RDB$FOREIGN_KEY of the constraint's own index, that
    // is, the index a foreign key points to.
    db::Statement in(conn,
                     "SELECT * FROM RDB$INDICES\nWHERE RDB$INDEX_NAME IN \n  (  SELECT RDB$FOREIGN_KEY  \n"
                     "     FROM   RDB$INDICES\n     WHERE RDB$INDEX_NAME =:RDB$INDEX_NAME )");
    size_t referencing = 0;
    // Walks every constraint. Each move refreshes RefConstInd, whose index names must equal the IN
    // query's rows in the same order.
    for (c.Constraints.first(); !c.Constraints.eof(); c.Constraints.next()) {
        in.setParameter("RDB$INDEX_NAME", c.Constraints.value("RDB$INDEX_NAME"));
        in.open();
        std::vector<std::string> expected;
        while (in.fetch()) expected.push_back(in.value("RDB$INDEX_NAME").asString());
        EXPECT_EQ(column(c.RefConstInd, "RDB$INDEX_NAME"), expected) << c.Constraints.text("RDB$CONSTRAINT_NAME");
        referencing += !expected.empty();
    }
    EXPECT_EQ(referencing, 14u);  // the foreign keys of EMPLOYEE
}

TEST_F(EmployeeModules, TriggerAndIndexDetailsFollowTheirMaster) {
    m->openAll();
    auto& t = m->trigger;
    // A user trigger without messages or constraints has empty details.
    ASSERT_TRUE(t.Trigger.locate({"RDB$TRIGGER_NAME"}, {"SET_EMP_NO"}));
    EXPECT_TRUE(t.TriggerMessages.isEmpty());
    EXPECT_TRUE(t.TrgConstraints.isEmpty());
    // This system trigger has six messages, all tied to it.
    ASSERT_TRUE(t.Trigger.locate({"RDB$TRIGGER_NAME"}, {"RDB$TRIGGER_9"}));
    EXPECT_EQ(t.TriggerMessages.rowCount(), 6u);
    EXPECT_EQ(t.TriggerMessages.text("RDB$TRIGGER_NAME"), "RDB$TRIGGER_9");

    auto& i = m->indexes;
    ASSERT_TRUE(i.Indexes.locate({"RDB$INDEX_NAME"}, {"NAMEX"}));
    // A set, because only membership of the two segments is checked, not their order.
    EXPECT_EQ(columnSet(i.IndexSegments, "RDB$FIELD_NAME"), (std::set<std::string>{"LAST_NAME", "FIRST_NAME"}));
    ASSERT_TRUE(i.Indexes.locate({"RDB$INDEX_NAME"}, {"RDB$FOREIGN8"}));
    EXPECT_EQ(column(i.IndexSegments, "RDB$FIELD_NAME"), std::vector<std::string>{"DEPT_NO"});
}

TEST_F(EmployeeModules, FreezeAndUnfreezePutEveryDataSetBackOnItsRow) {
    for (Group& g : groups(*m)) {
        g.open();
        // Away from the first row wherever there is more than one, masters before their details.
        std::vector<long> rows;
        for (db::DataSet* ds : g.openOrder) {
            // Masters are moved before their details, because moving a master refreshes its
            // details and would undo a detail's move made earlier.
            if (ds->rowCount() > 1) ds->moveTo(static_cast<long>(ds->rowCount()) - 1);
        }
        // Rows are recorded only after all moves, since moving a master may have reset its
        // details' positions.
        for (db::DataSet* ds : g.openOrder) rows.push_back(ds->currentRow());
        g.freeze();
        // Sending every set to its first row scrambles the positions; unfreeze must bring back
        // each recorded row.
        for (db::DataSet* ds : g.openOrder) ds->first();
        g.unfreeze();
        for (size_t k = 0; k < rows.size(); ++k)
            EXPECT_EQ(g.openOrder[k]->currentRow(), rows[k]) << g.name << " " << g.openOrder[k]->name();
        g.close();
    }
}

TEST_F(EmployeeModules, FreezeKeepsTheViewAndProcedureDetailRows) {
    m->openAll();
    ASSERT_TRUE(m->views.View.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    ASSERT_TRUE(m->views.ViewFields.locate({"RDB$FIELD_NAME"}, {"LAST_NAME"}));
    ASSERT_TRUE(m->procedures.Procedures.locate({"RDB$PROCEDURE_NAME"}, {"SHIP_ORDER"}));
    m->views.FreezePage();
    m->procedures.FreezePage();
    m->views.View.first();
    m->procedures.Procedures.first();
    // The detail rows were chosen by locate rather than by position, and after unfreezing the
    // domain row follows the restored field too.
    m->views.UnfreezePage();
    m->procedures.UnfreezePage();
    EXPECT_EQ(m->views.View.text("RDB$RELATION_NAME"), "EMPLOYEE");
    EXPECT_EQ(m->views.ViewFields.text("RDB$FIELD_NAME"), "LAST_NAME");
    EXPECT_EQ(m->views.ViewFieldInf.text("RDB$FIELD_NAME"), "LASTNAME");
    EXPECT_EQ(m->procedures.Procedures.text("RDB$PROCEDURE_NAME"), "SHIP_ORDER");
}

// The application hands the view, trigger and procedure data sets to the dependency list.
TEST(ApplicationDependencies, KindsFollowTheirPagesAndSwitchBackToTheRelation) {
    TempDir dir;
    // Building the application makes the global modules available; their default database is set
    // up before anything opens.
    startup::Application application;
    db::Connection& c = app::IbMasterDM->DefaultDatabase;
    c.databaseName = copyEmployee(dir);
    c.userName = "SYSDBA";
    auto& dep = *app::DependenciesDM;
    app::RelationsDM->OpenRelationQuerys();
    app::ViewsDM->OpenViews();
    app::ProceduresDM->OpenProcedures();
    app::TriggerDM->OpenTriggers();
    dep.OpenDependencies();

    struct Case {
        int kind;
        db::DataSet* master;
    };
    // Each kind binds the list to a different master, and each bound query has two SQL lines.
    for (const Case& k : {Case{1, &app::RelationsDM->Relations}, Case{2, &app::ViewsDM->View},
                          Case{3, &app::TriggerDM->Trigger}, Case{6, &app::ProceduresDM->Procedures}}) {
        dep.SetDependencies(k.kind);
        EXPECT_EQ(dep.Dependencies.master(), k.master) << k.kind;
        EXPECT_EQ(dep.Dependencies.sqlLines().size(), 2u) << k.kind;
    }

    dep.SetDependencies(6);
    ASSERT_TRUE(app::ProceduresDM->Procedures.locate({"RDB$PROCEDURE_NAME"}, {"DEPT_BUDGET"}));
    EXPECT_TRUE(columnSet(dep.Dependencies, "RDB$DEPENDENT_NAME").count("DEPT_BUDGET")) << "it calls itself";
    app::ProceduresDM->Procedures.first();  // ADD_EMP_PROJ: nothing calls it
    EXPECT_TRUE(dep.Dependencies.isEmpty());

    // Relations -> domains page: everything -> relations again: bound to the current relation.
    ASSERT_TRUE(app::RelationsDM->Relations.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    dep.SetDependencies(1);
    const auto onEmployee = columnSet(dep.Dependencies, "RDB$DEPENDENT_NAME");
    EXPECT_TRUE(onEmployee.count("PHONE_LIST"));
    // Kind 0 has no master and only the base line, so it lists dependents across the whole
    // database, more than for EMPLOYEE alone.
    dep.SetDependencies(0);
    EXPECT_EQ(dep.Dependencies.master(), nullptr);
    EXPECT_EQ(dep.Dependencies.sqlLines(), std::vector<std::string>{TDependenciesDM::kBaseLine});
    EXPECT_GT(columnSet(dep.Dependencies, "RDB$DEPENDENT_NAME").size(), onEmployee.size());
    // Back on kind 1 the list binds again to the relation's current row and gives the same set;
    // moving the relation to another row refreshes it at once.
    dep.SetDependencies(1);
    EXPECT_EQ(columnSet(dep.Dependencies, "RDB$DEPENDENT_NAME"), onEmployee);
    app::RelationsDM->Relations.first();  // COUNTRY
    EXPECT_FALSE(columnSet(dep.Dependencies, "RDB$DEPENDENT_NAME").count("PHONE_LIST"));
}

TEST(ViewDependencies, KindTwoListsTheViewsOverTheCurrentBaseView) {
    TempDir dir;
    const std::string path = dir.file("views.fdb");
    // A dialect 3 database with a view on a table and a second view on that view.
    createDatabase(path, 3,
                   "CREATE TABLE A (X INTEGER);\n"
                   "CREATE VIEW V1 AS SELECT X FROM A;\n"
                   "CREATE VIEW V2 (Y) AS SELECT X FROM V1;\n");
    db::Connection conn;
    conn.databaseName = path;
    Modules m(conn);
    m.openAll();
    EXPECT_EQ(column(m.views.Views, "RDB$VIEW_NAME"), (std::vector<std::string>{"V1", "V2"}));
    // Kind 2 follows View, the base of the current view. For V1 that base is table A, and the list
    // stays empty.
    m.dependencies.SetDependencies(2);
    EXPECT_EQ(m.views.View.text("RDB$RELATION_NAME"), "A");
    EXPECT_TRUE(m.dependencies.Dependencies.isEmpty()) << "A is no view";
    // Moving to V2 makes V1 the base, and V2 is listed as its dependent. ViewFields shows V2's
    // renamed column Y.
    m.views.Views.next();
    EXPECT_EQ(m.views.View.text("RDB$RELATION_NAME"), "V1");
    EXPECT_EQ(columnSet(m.dependencies.Dependencies, "RDB$DEPENDENT_NAME"), std::set<std::string>{"V2"});
    EXPECT_EQ(column(m.views.ViewFields, "RDB$FIELD_NAME"), std::vector<std::string>{"Y"});
}

// The small catalog in both dialects.
class SmallCatalog : public ::testing::TestWithParam<int> {
protected:
    // The parameter is the dialect; the fixture builds the catalog and every module is opened
    // before each test.
    void SetUp() override {
        path = dir.file("small.fdb");
        createDatabaseFromFixture(path, GetParam(), "catalog_modules.sql");
        conn.databaseName = path;
        m = std::make_unique<Modules>(conn);
        m->openAll();
    }
    TempDir dir;
    std::string path;
    db::Connection conn;
    std::unique_ptr<Modules> m;
};

TEST_P(SmallCatalog, WithoutViewsEveryViewDataSetAndKindTwoAreEmpty) {
    // The connection reports the dialect the database was created with.
    EXPECT_EQ(conn.dialect(), GetParam());
    for (db::DataSet* ds : {&m->views.Views, &m->views.View, &m->views.ViewFields, &m->views.ViewRelationInf,
                            &m->views.ViewFieldInf})
        EXPECT_TRUE(ds->isOpen() && ds->isEmpty()) << ds->name();
    m->dependencies.SetDependencies(2);
    EXPECT_TRUE(m->dependencies.Dependencies.isOpen() && m->dependencies.Dependencies.isEmpty());
}

TEST_P(SmallCatalog, DomainsLeaveOutTheSystemPrefixesOnly) {
    EXPECT_EQ(column(m->mixed.Domains, "RDB$FIELD_NAME"),
              (std::vector<std::string>{"D_AMOUNT", "MONTHS", "SECURITY_LEVEL"}));
    // Confirms there really are RDB$ domains in the catalog that the list filtered out.
    db::Statement implicit(conn, "SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME STARTING WITH 'RDB$'");
    implicit.open();
    ASSERT_TRUE(implicit.fetch());
    EXPECT_GT(implicit.value(0).asInt(), 0) << "there are RDB$ domains to leave out";
}

TEST_P(SmallCatalog, PagesShowTheFixtureObjects) {
    EXPECT_EQ(column(m->mixed.Exceptions, "RDB$EXCEPTION_NAME"), std::vector<std::string>{"E_OVERDRAWN"});
    EXPECT_EQ(countWhere(m->mixed.Generators, "RDB$SYSTEM_FLAG", 0), 1u);
    EXPECT_EQ(column(m->functions.Functions, "RDB$FUNCTION_NAME"), std::vector<std::string>{"F_ABS"});
    EXPECT_EQ(m->functions.FunctionArguments.rowCount(), 2u);  // the result and the argument
    ASSERT_TRUE(m->indexes.Indexes.locate({"RDB$INDEX_NAME"}, {"IX_MOVEMENT_AMOUNT"}));
    EXPECT_EQ(columnSet(m->indexes.IndexSegments, "RDB$FIELD_NAME"), (std::set<std::string>{"AMOUNT", "ACCOUNT_ID"}));
    ASSERT_TRUE(m->constraints.Constraints.locate({"RDB$CONSTRAINT_NAME"}, {"FK_MOVEMENT_ACCOUNT"}));
    EXPECT_EQ(m->constraints.RefConstInd.text("RDB$RELATION_NAME"), "ACCOUNT");
    EXPECT_EQ(column(m->constraints.RefCnIndexFields, "RDB$FIELD_NAME"), std::vector<std::string>{"ID"});
    ASSERT_TRUE(m->constraints.Constraints.locate({"RDB$CONSTRAINT_NAME"}, {"CK_MOVEMENT_AMOUNT"}));
    EXPECT_EQ(m->constraints.ConstraintsTrigger.rowCount(), 2u);
    ASSERT_TRUE(m->trigger.Trigger.locate({"RDB$TRIGGER_NAME"}, {"T_MOVEMENT_BI"}));
    EXPECT_EQ(m->trigger.Trigger.value("RDB$TRIGGER_TYPE").asInt(), 1);
    ASSERT_TRUE(m->procedures.Procedures.locate({"RDB$PROCEDURE_NAME"}, {"P_BALANCE"}));
    ASSERT_TRUE(m->procedures.ProcedureParameters.locate({"RDB$PARAMETER_NAME"}, {"TOTAL"}));
    EXPECT_EQ(m->procedures.ProcedureParamFieldInfo.text("RDB$FIELD_NAME"), "D_AMOUNT");
}

TEST_P(SmallCatalog, DescriptionsPostedOnAParameterAndAnExceptionAreInTheCatalog) {
    auto& p = m->procedures;
    ASSERT_TRUE(p.Procedures.locate({"RDB$PROCEDURE_NAME"}, {"P_BALANCE"}));
    ASSERT_TRUE(p.ProcedureParameters.locate({"RDB$PARAMETER_NAME"}, {"ACC"}));
    // Edits go through the data sets: a detail row and a list row are posted, then committed with
    // commitRetaining.
    p.ProcedureParameters.edit();
    p.ProcedureParameters.setValue("RDB$DESCRIPTION", "The account's number");
    p.ProcedureParameters.post();
    ASSERT_TRUE(m->mixed.Exceptions.locate({"RDB$EXCEPTION_NAME"}, {"E_OVERDRAWN"}));
    m->mixed.Exceptions.edit();
    m->mixed.Exceptions.setValue("RDB$DESCRIPTION", "Raised when a movement goes below zero");
    m->mixed.Exceptions.post();
    conn.defaultTransaction().commitRetaining();
    // Modules and connection are dropped first, so the values below are read fresh from the file
    // through another connection, not from cached rows.
    m.reset();
    conn.disconnect();

    db::Connection other;
    other.databaseName = path;
    auto description = [&other](const std::string& sql) {
        db::Statement st(other, sql);
        st.open();
        // A missing row gives "<no row>", so the comparison fails with a readable value.
        return st.fetch() ? st.value(0).asString() : std::string("<no row>");
    };
    EXPECT_EQ(description("SELECT RDB$DESCRIPTION FROM RDB$PROCEDURE_PARAMETERS "
                          "WHERE RDB$PROCEDURE_NAME = 'P_BALANCE' AND RDB$PARAMETER_NAME = 'ACC'"),
              "The account's number");
    EXPECT_EQ(description("SELECT RDB$DESCRIPTION FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'E_OVERDRAWN'"),
              "Raised when a movement goes below zero");
}

// The test names get the suffixes Dialect1 and Dialect3.
INSTANTIATE_TEST_SUITE_P(Dialects, SmallCatalog, ::testing::Values(1, 3),
                         [](const auto& info) { return "Dialect" + std::to_string(info.param); });

TEST(UsersAndRoles, UsersAreGranteesThatAreNoRoles) {
    TempDir dir;
    const std::string path = dir.file("users.fdb");
    createDatabaseFromFixture(path, 3, "catalog_users.sql");
    db::Connection conn;
    conn.databaseName = path;
    TUserDataDM u(conn);
    u.OpenUserData();

    const auto users = columnSet(u.Users, "RDB$USER");
    EXPECT_TRUE(users.count("SOMEUSER") && users.count("OTHERUSER") && users.count("SYSDBA"));
    EXPECT_FALSE(users.count("GONE")) << "no privilege left";
    EXPECT_FALSE(users.count("R1")) << "a role that holds privileges";
    EXPECT_FALSE(users.count("R_EMPTY"));
    // The role list includes RDB$ADMIN besides the fixture's roles.
    EXPECT_EQ(columnSet(u.Roles, "RDB$ROLE_NAME"), (std::set<std::string>{"RDB$ADMIN", "R1", "R_EMPTY"}));

    ASSERT_TRUE(u.Users.locate({"RDB$USER"}, {"OTHERUSER"}));
    // OTHERUSER holds privileges on T and U, in this order, and belongs to no role.
    EXPECT_EQ(column(u.URelations, "RDB$RELATION_NAME"), (std::vector<std::string>{"T", "U"}));
    EXPECT_TRUE(u.MemberOf.isEmpty());
    ASSERT_TRUE(u.URelations.locate({"RDB$RELATION_NAME"}, {"U"}));
    EXPECT_EQ(columnSet(u.URPrivileges, "RDB$PRIVILEGE"), (std::set<std::string>{"I", "U"}));
    // Every privilege on U was granted with grant option, stored as "1".
    for (const auto& g : column(u.URPrivileges, "RDB$GRANT_OPTION")) EXPECT_EQ(g, "1");

    ASSERT_TRUE(u.Users.locate({"RDB$USER"}, {"SOMEUSER"}));
    // Membership in R1 is itself a privilege, M, on R1, so the role also shows among SOMEUSER's
    // relations.
    EXPECT_EQ(column(u.MemberOf, "RDB$RELATION_NAME"), std::vector<std::string>{"R1"});
    EXPECT_EQ(column(u.URelations, "RDB$RELATION_NAME"), std::vector<std::string>{"R1"}) << "membership: the role";
    EXPECT_EQ(column(u.URPrivileges, "RDB$PRIVILEGE"), std::vector<std::string>{"M"});

    ASSERT_TRUE(u.Roles.locate({"RDB$ROLE_NAME"}, {"R1"}));
    // R1 holds a select privilege on T, and SOMEUSER is its only member.
    EXPECT_EQ(column(u.RoleRelation, "RDB$RELATION_NAME"), std::vector<std::string>{"T"});
    EXPECT_EQ(column(u.RRPrivileges, "RDB$PRIVILEGE"), std::vector<std::string>{"S"});
    EXPECT_EQ(column(u.MembersOf, "RDB$USER"), std::vector<std::string>{"SOMEUSER"});
    ASSERT_TRUE(u.Roles.locate({"RDB$ROLE_NAME"}, {"R_EMPTY"}));
    // A role without privileges or members leaves all three details empty.
    for (db::DataSet* ds : {&u.RoleRelation, &u.RRPrivileges, &u.MembersOf}) EXPECT_TRUE(ds->isEmpty()) << ds->name();
}

}  // namespace
