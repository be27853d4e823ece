#pragma once
// The exports of a function library, whatever its format: a PE module (TPEFileInfo) or an ELF
// shared object (ElfFileInfo), told apart by the file's first bytes. This is what the export
// picker and kestrel-admin read.
#include <string>
#include <string_view>
#include <vector>

#include "actions/peinfo/pe_file_info.h"

namespace actions::peinfo {

struct ModuleExports {
    std::string fileName;
    // What the file is: "PE32 module, Intel 80386", "PE32+ module, AMD64", "ELF 64-bit
    // little-endian shared object, x86-64"; empty when it is neither a PE nor an ELF file.
    std::string kind;
    // "name", TAB, ordinal (ELF: the dynamic symbol index), TAB, function address; sorted ignoring
    // case.
    std::vector<std::string> exports;

    bool isModule() const { return !kind.empty(); }
};

// Reads the module file; numbers in the given format. Throws ModuleReadError (see the readers).
ModuleExports ReadModuleExports(const std::string& fileName, int numberFormat = nfDecimal);
// The same over bytes in memory, named fileName in errors.
ModuleExports ReadModuleExports(const std::string& fileName, std::string_view bytes, int numberFormat = nfDecimal);

// The export name of an export list entry: its text up to the first NUL, backspace, TAB or blank.
std::string ExportName(std::string_view entry);

// The file a module name stands for, looked up as the server looks up a MODULE_NAME: the name as
// given, then with ".so" and ".dll" appended when it has no extension; a bare name (no "/") also in
// each of the folders, in order. The first regular file found; the name itself when none is.
std::string ResolveModulePath(const std::string& moduleName, const std::vector<std::string>& folders);

// The folders where the installed Firebird keeps its function libraries: $FIREBIRD/UDF when the
// variable is set, then the UDF folder of the engine the program was built with.
std::vector<std::string> FirebirdUdfFolders();

}  // namespace actions::peinfo
