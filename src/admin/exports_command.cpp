// kestrel-admin's exports command: the functions a library module exports.
#include <ostream>

#include "actions/peinfo/module_exports.h"
#include "admin/commands.h"

namespace admin {

void Exports(const std::string& moduleFile, std::ostream& out) {
    namespace peinfo = actions::peinfo;
    const peinfo::ModuleExports module = peinfo::ReadModuleExports(moduleFile, peinfo::nfDecimal);
    if (!module.isModule()) throw peinfo::ModuleReadError(moduleFile, "neither a PE module nor an ELF shared object");
    for (const std::string& entry : module.exports) out << entry << "\n";
}

}  // namespace admin
