#pragma once
// Where jumps lead and what a page change does: the rules behind the main window's navigation.
#include <string>
#include <string_view>

namespace app {

class TIbMasterDM;

enum class JumpTarget { None, Relation, View, Trigger, Domain, Index, Constraint, Procedure, Exception, User, Field };

// The page (component name) a jump selects, empty for None and Field.
std::string JumpPageName(JumpTarget target);
// Whether the name is upper-cased before it goes into the page's locate field.
bool JumpUpperCases(JumpTarget target);

// The jump of a dependency row: by RDB$DEPENDENT_TYPE for the dependent name, by
// RDB$DEPENDED_ON_TYPE for the "Depend on" button (only there does an index, 10, lead anywhere).
JumpTarget DependencyJump(int type, bool dependedOn);

// What selecting a page (by the user, not by a jump) does.
struct PageChange {
    bool setsDependencyKind = false;
    int dependencyKind = 0;
    bool setsPageIndex = false;
    int pageIndex = 0;              // TPageIndex
    bool resetsConstraints = false; // the relation constraint list back to all types, first
};
PageChange PageChangeFor(std::string_view pageName);

// Applies the page change of pageName to the data modules and the current page index.
void ApplyPageChange(TIbMasterDM& master, std::string_view pageName);

}  // namespace app
