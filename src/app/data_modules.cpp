/*
 * Storage for the global module references declared in data_modules.h. Each starts null and stays
 * null until the application that creates the modules sets it.
 */
#include "app/data_modules.h"

namespace app {

TIbMasterDM* IbMasterDM = nullptr;
catalog::TRelationsDM* RelationsDM = nullptr;
catalog::TViewsDM* ViewsDM = nullptr;
catalog::TFunctionsDM* FunctionsDM = nullptr;
catalog::TTriggerDM* TriggerDM = nullptr;
catalog::TProceduresDM* ProceduresDM = nullptr;
catalog::TIndexesDM* IndexesDM = nullptr;
catalog::TConstraintsDM* ConstraintsDM = nullptr;
catalog::TMixedDM* MixedDM = nullptr;
catalog::TUserDataDM* UserDataDM = nullptr;
catalog::TDependenciesDM* DependenciesDM = nullptr;

}  // namespace app
