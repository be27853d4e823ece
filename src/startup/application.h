#pragma once
// The composition root: the singletons of a run, created once in a fixed order and reached through
// one global reference each (app/data_modules.h for the central and catalog modules, the designer's,
// snippets' and query builder's own headers for theirs). The references are non-owning pointers into
// an Application, so that a test can build a fresh one over a fresh database; the main window (the
// last singleton) is created by the window layer right after the Application. Only this folder
// knows every data module; the modules themselves get what they need as arguments.
#include <memory>

#include "app/data_modules.h"

namespace designer { class TVirtualDataDM; }
namespace snippets { class TMacrosDM; }
namespace querybuilder { class TQuerysDM; }

namespace startup {

class Application {
public:
    // Creates the data modules in their order and sets the global references. Only one may exist.
    Application();
    // Drops the connections with their owners (nothing is written) and clears the references.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    // Declared in creation order; destroyed in reverse.
    std::unique_ptr<app::TIbMasterDM> ibMaster_;
    std::unique_ptr<catalog::TRelationsDM> relations_;
    std::unique_ptr<designer::TVirtualDataDM> virtualData_;
    std::unique_ptr<catalog::TViewsDM> views_;
    std::unique_ptr<catalog::TFunctionsDM> functions_;
    std::unique_ptr<catalog::TTriggerDM> trigger_;
    std::unique_ptr<catalog::TProceduresDM> procedures_;
    std::unique_ptr<catalog::TIndexesDM> indexes_;
    std::unique_ptr<catalog::TConstraintsDM> constraints_;
    std::unique_ptr<catalog::TMixedDM> mixed_;
    std::unique_ptr<catalog::TUserDataDM> userData_;
    std::unique_ptr<catalog::TDependenciesDM> dependencies_;
    std::unique_ptr<snippets::TMacrosDM> macros_;
    std::unique_ptr<querybuilder::TQuerysDM> querys_;
};

}  // namespace startup
