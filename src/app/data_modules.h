#pragma once
// Global references to the central module and the catalog data modules, one each. They are
// non-owning: the composition root (startup::Application) creates the modules, sets these
// references, and clears them when it destroys the modules. Null while no application exists.
namespace catalog {
class TRelationsDM;
class TViewsDM;
class TFunctionsDM;
class TTriggerDM;
class TProceduresDM;
class TIndexesDM;
class TConstraintsDM;
class TMixedDM;
class TUserDataDM;
class TDependenciesDM;
}  // namespace catalog

namespace app {

class TIbMasterDM;

extern TIbMasterDM* IbMasterDM;
extern catalog::TRelationsDM* RelationsDM;
extern catalog::TViewsDM* ViewsDM;
extern catalog::TFunctionsDM* FunctionsDM;
extern catalog::TTriggerDM* TriggerDM;
extern catalog::TProceduresDM* ProceduresDM;
extern catalog::TIndexesDM* IndexesDM;
extern catalog::TConstraintsDM* ConstraintsDM;
extern catalog::TMixedDM* MixedDM;
extern catalog::TUserDataDM* UserDataDM;
extern catalog::TDependenciesDM* DependenciesDM;

}  // namespace app
