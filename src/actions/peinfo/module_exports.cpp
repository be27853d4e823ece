/*
 * Sorts a module file into ELF or PE by its first four bytes, and gathers its kind and export list
 * through the matching reader; both readers share one ModuleFile. It also finds the file a module
 * name stands for, trying the name and then the name with .so and .dll, first as given and then in
 * each given folder. It also lists the Firebird UDF folders to search.
 */
#include "actions/peinfo/module_exports.h"

#include <sys/stat.h>

#include <cstdlib>

#include "actions/peinfo/elf_file_info.h"

namespace actions::peinfo {

namespace {

ModuleExports Read(const ModuleFile& file, int numberFormat) {
    ModuleExports out;
    out.fileName = file.fileName();
    char start[4] = {};
    // A file shorter than four bytes fails this read and goes on to the PE reader.
    if (file.read(0, start, sizeof start) && ElfFileInfo::HasElfSignature(std::string_view(start, sizeof start))) {
        const ElfFileInfo elf(file, numberFormat);
        out.kind = elf.Description();
        out.exports = elf.GetExportList();
        return out;
    }
    // Every file without the ELF signature comes here; kind stays empty when the PE reader finds
    // no PE signature.
    const TPEFileInfo pe(file, numberFormat);
    if (pe.isPE()) out.kind = (pe.optionalHeader().isPe32Plus() ? "PE32+ module, " : "PE32 module, ") + pe.GetCPUType();
    out.exports = pe.GetExportList();
    return out;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

ModuleExports ReadModuleExports(const std::string& fileName, int numberFormat) {
    return Read(ModuleFile(fileName), numberFormat);
}

ModuleExports ReadModuleExports(const std::string& fileName, std::string_view bytes, int numberFormat) {
    return Read(ModuleFile(fileName, bytes), numberFormat);
}

std::string ExportName(std::string_view entry) {
    // The stop set is given with length 4, so the NUL counts as a stop: "sqrt\t3\t4160" gives
    // "sqrt". An entry with no stop is kept whole.
    return std::string(entry.substr(0, entry.find_first_of(std::string_view("\0\b\t ", 4))));
}

std::string ResolveModulePath(const std::string& moduleName, const std::vector<std::string>& folders) {
    if (moduleName.empty()) return moduleName;
    const size_t slash = moduleName.rfind('/');
    const bool bare = slash == std::string::npos;
    // Only dots after the last slash count: in "lib.d/udf" the dot lies in a folder name, so .so
    // and .dll are still tried.
    const bool hasExtension = moduleName.find('.', bare ? 0 : slash + 1) != std::string::npos;
    std::vector<std::string> names = {moduleName};
    if (!hasExtension) {
        names.push_back(moduleName + ".so");
        names.push_back(moduleName + ".dll");
    }
    // Each candidate is tried first as given, so a relative name is looked up from the current
    // directory.
    for (const std::string& name : names)
        if (IsRegularFile(name)) return name;
    if (bare) {
        for (const std::string& folder : folders)
            for (const std::string& name : names)
                if (const std::string path = folder + "/" + name; IsRegularFile(path)) return path;
    }
    return moduleName;
}

std::vector<std::string> FirebirdUdfFolders() {
    std::vector<std::string> folders;
    // A FIREBIRD variable that is set but empty adds no folder.
    if (const char* root = std::getenv("FIREBIRD"); root && *root) folders.push_back(std::string(root) + "/UDF");
#ifdef KESTREL_FIREBIRD_UDF_DIR
    folders.push_back(KESTREL_FIREBIRD_UDF_DIR);
#endif
    return folders;
}

}  // namespace actions::peinfo
