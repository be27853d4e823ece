#pragma once
// TPEFileInfo: reads a module in the Portable Executable format (a Windows DLL or EXE) from its
// bytes alone, without the operating system's loader: checks its signatures, walks its headers and
// section table, and lists the functions it exports and imports.
//
// Contracts:
// - The constructor reads the whole file (ReadPEFileFormat); the object is then a read-only result.
// - A file that cannot be opened, or that ends inside a structure the reader needs whole (the
//   headers of a PE file, its section table, its export directory and export tables), throws
//   ModuleReadError. A file without the PE signature is no error: it has empty export and import
//   lists and the file-header line "Not a PE File".
// - The optional header is read in the layout its Magic names: 0x20B is PE32+ (64-bit, 240 bytes,
//   64-bit image base, stack and heap sizes and import thunks, no "Base of data"); anything else
//   PE32 (224 bytes). The section table follows those bytes, whatever SizeOfOptionalHeader says.
// - An RVA is turned into a file offset through the section that holds the directory it belongs
//   to (GetEnclosingSectionHeader); a directory outside every section is absent.
// - Reading never goes beyond the end of the file and never allocates more than the file can hold:
//   the export tables must lie inside the file, import descriptors and thunks are read until a
//   zero or the end of the file, and the thunks read for all modules together may not outnumber
//   the thunks the file has room for (a table that points into itself is refused).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actions/peinfo/module_file.h"

namespace actions::peinfo {

// The number formats of IntToNum.
enum NumberFormat { nfDecimal = 0, nfHexadecimal = 1 };

// One imported function: its hint (imported by name) or its ordinal (name empty).
struct TImportExportItem {
    std::uint16_t number = 0;
    std::string functionName;
};

// The functions imported from one module.
struct TImportExport {
    std::string moduleName;
    std::vector<TImportExportItem> items;
};

// The MS-DOS header (64 bytes at offset 0).
struct MsDosHeader {
    std::uint16_t e_magic = 0, e_cblp = 0, e_cp = 0, e_crlc = 0, e_cparhdr = 0, e_minalloc = 0, e_maxalloc = 0,
                  e_ss = 0, e_sp = 0, e_csum = 0, e_ip = 0, e_cs = 0, e_lfarlc = 0, e_ovno = 0;
    std::uint16_t e_res[4] = {};
    std::uint16_t e_oemid = 0, e_oeminfo = 0;
    std::uint16_t e_res2[10] = {};
    std::int32_t e_lfanew = 0;
};

// The COFF file header (20 bytes after the PE signature).
struct PeFileHeader {
    std::uint16_t Machine = 0;
    std::uint16_t NumberOfSections = 0;
    std::uint32_t TimeDateStamp = 0;
    std::uint32_t PointerToSymbolTable = 0;
    std::uint32_t NumberOfSymbols = 0;
    std::uint16_t SizeOfOptionalHeader = 0;
    std::uint16_t Characteristics = 0;
};

struct DataDirectory {
    std::uint32_t VirtualAddress = 0;
    std::uint32_t Size = 0;
};

// The optional header, PE32 or PE32+ (the wider fields hold either).
struct PeOptionalHeader {
    static constexpr std::uint16_t kPe32Magic = 0x10B;
    static constexpr std::uint16_t kPe32PlusMagic = 0x20B;

    std::uint16_t Magic = 0;
    std::uint8_t MajorLinkerVersion = 0, MinorLinkerVersion = 0;
    std::uint32_t SizeOfCode = 0, SizeOfInitializedData = 0, SizeOfUninitializedData = 0;
    std::uint32_t AddressOfEntryPoint = 0, BaseOfCode = 0;
    std::uint32_t BaseOfData = 0;  // PE32 only
    std::uint64_t ImageBase = 0;
    std::uint32_t SectionAlignment = 0, FileAlignment = 0;
    std::uint16_t MajorOperatingSystemVersion = 0, MinorOperatingSystemVersion = 0;
    std::uint16_t MajorImageVersion = 0, MinorImageVersion = 0;
    std::uint16_t MajorSubsystemVersion = 0, MinorSubsystemVersion = 0;
    std::uint32_t Win32VersionValue = 0, SizeOfImage = 0, SizeOfHeaders = 0, CheckSum = 0;
    std::uint16_t Subsystem = 0, DllCharacteristics = 0;
    std::uint64_t SizeOfStackReserve = 0, SizeOfStackCommit = 0, SizeOfHeapReserve = 0, SizeOfHeapCommit = 0;
    std::uint32_t LoaderFlags = 0, NumberOfRvaAndSizes = 0;
    DataDirectory DataDirectories[16] = {};

    bool isPe32Plus() const { return Magic == kPe32PlusMagic; }
    // The bytes the layout takes in the file: 224 (PE32) or 240 (PE32+).
    std::uint32_t layoutSize() const { return isPe32Plus() ? 240 : 224; }
};

class TPEFileInfo {
public:
    // Create: reads the module file; numbers of the lists in the given format (NumberFormat).
    // Throws ModuleReadError.
    TPEFileInfo(const std::string& fileName, int numberFormat);
    // The same over bytes in memory, named fileName in errors.
    TPEFileInfo(const std::string& fileName, std::string_view bytes, int numberFormat);
    // The same over a module file already open.
    TPEFileInfo(const ModuleFile& file, int numberFormat);

    // One entry per exported name: "name", TAB, ordinal, TAB, function RVA; sorted ignoring case.
    const std::vector<std::string>& GetExportList() const { return exportList_; }
    // The processor of the file header's Machine (the names of the 32-bit era, and "AMD64" and
    // "ARM64" for the machines of PE32+ modules); empty when the file is not PE.
    std::string GetCPUType() const;
    // The number in the chosen format: decimal, or 16 hexadecimal digits (upper case); empty text
    // for a format that is neither.
    std::string IntToNum(std::int64_t value) const;
    std::string UIntToNum(std::uint64_t value) const;

    const std::string& fileName() const { return fileName_; }
    int numberFormat() const { return numberFormat_; }
    bool isMsDos() const { return isMsDos_; }  // starts with the MS-DOS signature "MZ"
    bool isPE() const { return isPE_; }        // carries the PE signature
    const MsDosHeader& msDosHeader() const { return dosHeader_; }
    const PeFileHeader& fileHeader() const { return fileHeader_; }
    const PeOptionalHeader& optionalHeader() const { return optionalHeader_; }
    std::uint64_t sectionTableOffset() const { return sectionTableOffset_; }

    // One entry per imported module, sorted ignoring case.
    const std::vector<TImportExport>& importList() const { return importList_; }
    // "label", TAB, "value" lines.
    const std::vector<std::string>& msDosHeaderLines() const { return msDosLines_; }
    const std::vector<std::string>& fileHeaderLines() const { return fileHeaderLines_; }
    const std::vector<std::string>& optionalHeaderLines() const { return optionalHeaderLines_; }

private:
    void ReadPEFileFormat(const ModuleFile& file);
    void ReadImportList(const ModuleFile& file);
    void GetImportFunctions(const ModuleFile& file, std::int64_t delta, std::uint64_t thunkRva, TImportExport& module,
                            std::uint64_t& thunkBudget);
    // The delta (VirtualAddress - PointerToRawData) of the first section that holds rva; false when
    // no section does.
    bool GetEnclosingSectionHeader(const ModuleFile& file, std::uint32_t rva, std::int64_t& delta) const;
    void ReadExportList(const ModuleFile& file);
    void FillMSDOSHeader();
    void FillPEHeader();
    void FillPEOptionalHeader();

    std::string line(const std::string& label, std::uint64_t value) const;

    std::string fileName_;
    int numberFormat_ = nfDecimal;
    bool isMsDos_ = false;
    bool isPE_ = false;
    MsDosHeader dosHeader_;
    PeFileHeader fileHeader_;
    PeOptionalHeader optionalHeader_;
    std::uint64_t sectionTableOffset_ = 0;
    std::vector<std::string> exportList_;
    std::vector<TImportExport> importList_;
    std::vector<std::string> msDosLines_;
    std::vector<std::string> fileHeaderLines_;
    std::vector<std::string> optionalHeaderLines_;
};

// The order of the export and import lists: ASCII letters compared ignoring case, then the texts
// as they are, so that the order is total.
bool LessIgnoringCase(std::string_view a, std::string_view b);

}  // namespace actions::peinfo
