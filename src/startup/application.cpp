/*
 * Creates the run's data modules in a fixed order and destroys them in reverse. The create helper
 * stores each module in its unique_ptr member and publishes it through its global pointer. The
 * destructor resets each member, then clears its global, with the central module last. The catalog
 * modules share the central module's DefaultDatabase, and the snippet store uses its
 * IBModellConnection. The designer's module reads the dialect through a callback into that same
 * connection.
 */
#include "startup/application.h"

#include "app/ib_master_dm.h"
#include "backup/backup_tool.h"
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
#include "db/error.h"
#include "designer/virtual_data_dm.h"
#include "querybuilder/querys_dm.h"
#include "snippets/macros_dm.h"

namespace startup {

using namespace app;
using designer::VirtualDataDM;
using snippets::MacrosDM;
using querybuilder::QuerysDM;

namespace {

// Assigning to owner destroys any module it held before, and global is then set from the new
// pointer, so the reference and its owner name the same object.
template <class T, class... Args>
T* create(std::unique_ptr<T>& owner, T*& global, Args&&... args) {
    owner = std::make_unique<T>(std::forward<Args>(args)...);
    global = owner.get();
    return global;
}

}  // namespace

Application::Application() {
    // A non-null IbMasterDM means another Application still lives; the throw comes before any
    // member is created, so that instance's globals stay untouched.
    if (IbMasterDM) throw db::Error("Only one Kestrel application can exist at a time");
    // All data sets are closed when created; nothing connects before the login.
    TIbMasterDM* master = create(ibMaster_, IbMasterDM);
    // True when FindBackupTool returns a non-empty path for the given directory.
    master->BackupToolFound = [](const std::string& dir) { return !backup::FindBackupTool(dir).empty(); };
    db::Connection& catalogDb = master->DefaultDatabase;
    create(relations_, RelationsDM, catalogDb);
    create(virtualData_, VirtualDataDM);
    // The callback holds a reference into the central module's connection, which stays valid
    // because the destructor resets virtualData_ before ibMaster_.
    VirtualDataDM->SetDatabaseDialect([&catalogDb] { return catalogDb.dialect(); });
    create(views_, ViewsDM, catalogDb);
    create(functions_, FunctionsDM, catalogDb);
    create(trigger_, TriggerDM, catalogDb);
    create(procedures_, ProceduresDM, catalogDb);
    create(indexes_, IndexesDM, catalogDb);
    create(constraints_, ConstraintsDM, catalogDb);
    create(mixed_, MixedDM, catalogDb);
    create(userData_, UserDataDM, catalogDb);
    create(dependencies_, DependenciesDM, catalogDb);
    // Kinds 1, 2, 3 and 6 follow the current relation, base relation of the view, trigger, procedure.
    DependenciesDM->SetMasters({&RelationsDM->Relations, &ViewsDM->View, &TriggerDM->Trigger, &ProceduresDM->Procedures});
    create(macros_, MacrosDM, master->IBModellConnection);
    create(querys_, QuerysDM);
}

Application::~Application() {
    // The data modules go first (their data sets unregister from the connections), the
    // central module with its connections last.
    querys_.reset(); QuerysDM = nullptr;
    macros_.reset(); MacrosDM = nullptr;
    dependencies_.reset(); DependenciesDM = nullptr;
    userData_.reset(); UserDataDM = nullptr;
    mixed_.reset(); MixedDM = nullptr;
    constraints_.reset(); ConstraintsDM = nullptr;
    indexes_.reset(); IndexesDM = nullptr;
    procedures_.reset(); ProceduresDM = nullptr;
    trigger_.reset(); TriggerDM = nullptr;
    functions_.reset(); FunctionsDM = nullptr;
    views_.reset(); ViewsDM = nullptr;
    virtualData_.reset(); VirtualDataDM = nullptr;
    relations_.reset(); RelationsDM = nullptr;
    ibMaster_.reset(); IbMasterDM = nullptr;
}

}  // namespace startup
