/*
 * Maps jump targets to the page names that the catalog pages carry as object names, and maps
 * dependency type codes to jump targets. It also turns a selected page name into a PageChange.
 * PageChangeFor only computes that value. ApplyPageChange then writes it to the relation and
 * dependency data modules and to the master's CurrentPage, and it is the only function here that
 * touches shared state.
 */
#include "app/navigation.h"

#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "catalog/dependencies_dm.h"
#include "catalog/relations_dm.h"

namespace app {

// Exception shares the "Domains" page, where its locate field is registered next to the Domain
// one. None and Field fall through to the empty string, so a caller gets no page for them.
std::string JumpPageName(JumpTarget target) {
    switch (target) {
        case JumpTarget::Relation: return "Relations";
        case JumpTarget::View: return "Views";
        case JumpTarget::Trigger: return "Trigger";
        case JumpTarget::Domain: return "Domains";
        case JumpTarget::Index: return "Indicies";
        case JumpTarget::Constraint: return "Constraints";
        case JumpTarget::Procedure: return "Procedures";
        case JumpTarget::Exception: return "Domains";
        case JumpTarget::User: return "Users";
        case JumpTarget::None:
        case JumpTarget::Field: break;
    }
    return {};
}

bool JumpUpperCases(JumpTarget target) {
    return target == JumpTarget::Trigger || target == JumpTarget::Domain || target == JumpTarget::Index;
}

// Codes 3 and 9 both give Field, which has no page. Code 10 leads to Index only on the depended-on
// side, and code 4 falls to default with any other value, giving None.
JumpTarget DependencyJump(int type, bool dependedOn) {
    switch (type) {
        case 0: return JumpTarget::Relation;
        case 1: return JumpTarget::View;
        case 2: return JumpTarget::Trigger;
        case 3:
        case 9: return JumpTarget::Field;
        case 5: return JumpTarget::Procedure;
        case 6: return JumpTarget::Index;
        case 7: return JumpTarget::Exception;
        case 8: return JumpTarget::User;
        case 10: return dependedOn ? JumpTarget::Index : JumpTarget::None;
        default: return JumpTarget::None;
    }
}

PageChange PageChangeFor(std::string_view page) {
    PageChange c;
    // A negative kind leaves the dependency kind untouched, as for Constraints, while every
    // recognised page name sets the page index. An unknown name, "Functions" included, returns a
    // PageChange with all flags false.
    auto set = [&](int kind, int index) {
        if (kind >= 0) {
            c.setsDependencyKind = true;
            c.dependencyKind = kind;
        }
        c.setsPageIndex = true;
        c.pageIndex = index;
    };
    if (page == "Relations") set(1, idRelations);
    else if (page == "Views") set(2, idView);
    else if (page == "Indicies") set(11, idIndexes);
    else if (page == "Procedures") set(6, idProcedures);
    else if (page == "Trigger") set(3, idTriggers);
    else if (page == "Constraints") set(-1, idConstraints);
    else if (page == "Users") set(9, idUsers);
    else if (page == "Domains") {
        set(0, idMixed);
        c.resetsConstraints = true;
    }
    // "Functions" changes nothing.
    return c;
}

void ApplyPageChange(TIbMasterDM& master, std::string_view pageName) {
    const PageChange c = PageChangeFor(pageName);
    // The constraint list is reset before the dependency kind and the page index change, matching
    // the order the PageChange fields describe.
    if (c.resetsConstraints) RelationsDM->SetRelationsConstraints(catalog::ctAll);
    if (c.setsDependencyKind) DependenciesDM->SetDependencies(c.dependencyKind);
    if (c.setsPageIndex) master.CurrentPage = static_cast<TPageIndex>(c.pageIndex);
}

}  // namespace app
