#pragma once
// ElfFileInfo: reads the exports of an ELF shared object (a function library on Linux and other
// Unix systems) from its bytes alone, 32-bit or 64-bit, either byte order.
//
// Contracts:
// - The exports are the defined function symbols of the dynamic symbol table (the section of type
//   SHT_DYNSYM): type FUNC or GNU_IFUNC, binding GLOBAL, WEAK or GNU_UNIQUE, visibility DEFAULT or
//   PROTECTED, a section index other than UNDEF, a non-empty name. The list has the form of
//   TPEFileInfo's: "name", TAB, the symbol's index in the dynamic symbol table (ELF has no
//   ordinals; the index is what identifies the symbol), TAB, its value (the function's address),
//   sorted ignoring case.
// - A file that cannot be opened, that starts with the ELF signature but names no known class or
//   byte order, or that ends inside its header, its section table or its dynamic symbol and string
//   tables, throws ModuleReadError. A file without the ELF signature, and an ELF file without a
//   dynamic symbol table, have an empty export list.
// - Every table must lie inside the file before it is read, so that what is read and allocated is
//   bounded by the file's size; names are cut at their zero, at 256 bytes or at the end of their
//   string table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "actions/peinfo/module_file.h"

namespace actions::peinfo {

class ElfFileInfo {
public:
    // Reads the file; numbers of the export list in the given format (NumberFormat).
    ElfFileInfo(const std::string& fileName, int numberFormat);
    // The same over bytes in memory, named fileName in errors.
    ElfFileInfo(const std::string& fileName, std::string_view bytes, int numberFormat);
    // The same over a module file already open.
    ElfFileInfo(const ModuleFile& file, int numberFormat);

    // True when the bytes start with the ELF signature "\x7F" "ELF".
    static bool HasElfSignature(std::string_view firstBytes);

    const std::vector<std::string>& GetExportList() const { return exportList_; }
    bool isElf() const { return isElf_; }
    bool is64Bit() const { return is64_; }
    bool isBigEndian() const { return bigEndian_; }
    std::uint16_t fileType() const { return type_; }  // e_type: 3 shared object
    std::uint16_t machine() const { return machine_; }
    // The processor of e_machine ("x86-64", "Intel 80386", ...; "Unknown CPU"); empty when the
    // file is not ELF.
    std::string GetCPUType() const;
    // "ELF 64-bit little-endian shared object, x86-64"; empty when the file is not ELF.
    std::string Description() const;

private:
    void Read(const ModuleFile& file);

    int numberFormat_;
    bool isElf_ = false;
    bool is64_ = false;
    bool bigEndian_ = false;
    std::uint16_t type_ = 0;
    std::uint16_t machine_ = 0;
    std::vector<std::string> exportList_;
};

}  // namespace actions::peinfo
