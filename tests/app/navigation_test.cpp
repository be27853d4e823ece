// Where jumps lead and what selecting a page changes.
#include <gtest/gtest.h>

#include "startup/application.h"
#include "app/ib_master_dm.h"
#include "app/navigation.h"
#include "catalog/dependencies_dm.h"
#include "catalog/relations_dm.h"
#include "support/test_db.h"

using app::JumpTarget;

TEST(Navigation, DependencyTypesJumpByTheirTable) {
    struct Case { int type; JumpTarget dependent, dependedOn; } cases[] = {
        {0, JumpTarget::Relation, JumpTarget::Relation}, {1, JumpTarget::View, JumpTarget::View},
        {2, JumpTarget::Trigger, JumpTarget::Trigger},   {3, JumpTarget::Field, JumpTarget::Field},
        {4, JumpTarget::None, JumpTarget::None},         {5, JumpTarget::Procedure, JumpTarget::Procedure},
        {6, JumpTarget::Index, JumpTarget::Index},       {7, JumpTarget::Exception, JumpTarget::Exception},
        {8, JumpTarget::User, JumpTarget::User},         {9, JumpTarget::Field, JumpTarget::Field},
        {10, JumpTarget::None, JumpTarget::Index},       {42, JumpTarget::None, JumpTarget::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::DependencyJump(c.type, false), c.dependent) << c.type;
        EXPECT_EQ(app::DependencyJump(c.type, true), c.dependedOn) << c.type;
    }
    EXPECT_EQ(app::JumpPageName(JumpTarget::Exception), "Domains");
    EXPECT_EQ(app::JumpPageName(JumpTarget::Field), "");
    EXPECT_TRUE(app::JumpUpperCases(JumpTarget::Index));
    EXPECT_FALSE(app::JumpUpperCases(JumpTarget::Relation));
}

TEST(Navigation, PageChangesSetTheDependencyKindAndThePageIndex) {
    struct Case { const char* page; bool setsKind; int kind; bool setsIndex; int index; } cases[] = {
        {"Relations", true, 1, true, app::idRelations},  {"Views", true, 2, true, app::idView},
        {"Indicies", true, 11, true, app::idIndexes},    {"Procedures", true, 6, true, app::idProcedures},
        {"Trigger", true, 3, true, app::idTriggers},     {"Constraints", false, 0, true, app::idConstraints},
        {"Users", true, 9, true, app::idUsers},          {"Domains", true, 0, true, app::idMixed},
        {"Functions", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        const app::PageChange p = app::PageChangeFor(c.page);
        EXPECT_EQ(p.setsDependencyKind, c.setsKind) << c.page;
        if (c.setsKind) {
            EXPECT_EQ(p.dependencyKind, c.kind) << c.page;
        }
        EXPECT_EQ(p.setsPageIndex, c.setsIndex) << c.page;
        if (c.setsIndex) {
            EXPECT_EQ(p.pageIndex, c.index) << c.page;
        }
        EXPECT_EQ(p.resetsConstraints, std::string(c.page) == "Domains");
    }
}

// Needs a running application with the employee database copied in. The relation and dependency
// queries are opened first, and the filter is set to primary constraints so that the reset to
// ctAll can be seen.
TEST(Navigation, DomainsPageResetsTheConstraintTypeAndListsEveryDependency) {
    testsupport::TempDir dir;
    startup::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    m.DefaultDatabase.databaseName = testsupport::copyEmployee(dir);
    app::RelationsDM->OpenRelationQuerys();
    app::DependenciesDM->OpenDependencies();
    app::RelationsDM->SetRelationsConstraints(catalog::ctPrimary);
    app::ApplyPageChange(m, "Domains");
    EXPECT_EQ(app::RelationsDM->currentConstraintType(), catalog::ctAll);
    EXPECT_EQ(app::DependenciesDM->dependencyKind(), 0);
    // With dependency kind 0 the dependency query has no master, so it lists every dependency
    // instead of those of the current relation.
    EXPECT_EQ(app::DependenciesDM->Dependencies.master(), nullptr);
    EXPECT_EQ(m.CurrentPage, app::idMixed);
    // "Functions" sets no page index, so CurrentPage keeps the value the Domains page gave it.
    app::ApplyPageChange(m, "Functions");
    EXPECT_EQ(m.CurrentPage, app::idMixed);
    // Moving to a relation-type page links the dependency query to Relations as its master again.
    app::ApplyPageChange(m, "Relations");
    EXPECT_EQ(app::DependenciesDM->Dependencies.master(), &app::RelationsDM->Relations);
    EXPECT_EQ(m.CurrentPage, app::idRelations);
}
