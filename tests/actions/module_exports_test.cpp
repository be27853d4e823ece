// The module export readers on small modules written byte by byte (PE32, PE32+, ELF of both
// classes and byte orders) and on Firebird's own function libraries, checked against binutils.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actions/module_fixtures.h"
#include "actions/peinfo/elf_file_info.h"
#include "actions/peinfo/module_exports.h"
#include "actions/peinfo/pe_file_info.h"
#include "support/test_db.h"

using namespace actions::peinfo;
using fixtures::PeModule;

namespace {

// The folder holding Firebird 3.0's UDF libraries on a 64-bit Linux install; the readelf
// comparison and the ResolveModulePath check with FirebirdUdfFolders both need those files there.
const std::string kFirebirdUdf = "/usr/lib/x86_64-linux-gnu/firebird/3.0/UDF/";

// A DLL whose ordinals start at 5, whose function table has gaps, whose names are not in address
// order, and which forwards one export; it imports by name and by ordinal.
PeModule sampleModule(bool pe32Plus) {
    PeModule m;
    m.pe32Plus = pe32Plus;
    // 34404 and 332 are the AMD64 and i386 machine codes, which GetCPUType must report as "AMD64"
    // and "Intel 80386".
    m.machine = pe32Plus ? 34404 : 332;
    m.ordinalBase = 5;
    // Six function slots: 0 at 0x1010, 1 empty, 2 at 0x1000, 3 forwarded, 4 at 0x1020, 5 empty;
    // with ordinal base 5 they carry ordinals 5 to 10.
    m.functions = {{0x1010, {}}, {0, {}}, {0x1000, {}}, {0, "KERNEL32.Sleep"}, {0x1020, {}}, {0, {}}};
    // Each name points at a slot: b_func at slot 2 gives ordinal 7 and 0x1000 = 4096, A_Func at 4
    // gives 9 and 4128, c_func at 0 gives 5 and 4112, Forwarded at 3 gives 8.
    m.names = {{"b_func", 2}, {"A_Func", 4}, {"Forwarded", 3}, {"c_func", 0}};
    m.imports = {{"KERNEL32.dll", {{0x2A, "ExitProcess"}, {17, ""}}}, {"ADVAPI32.dll", {{3, "RegOpenKeyA"}}}};
    // Bits 1 and 4, which the optional header description shows as two separate DLL
    // Characteristics lines.
    m.dllCharacteristics = 5;
    return m;
}

fixtures::ElfObject sampleObject(bool is64, bool bigEndian) {
    fixtures::ElfObject o;
    o.is64 = is64;
    o.bigEndian = bigEndian;
    // 62 and 3 are the little-endian x86-64 and i386 codes checked through GetCPUType; the
    // big-endian variants get a code of their own class.
    o.machine = is64 ? (bigEndian ? 22 : 62) : (bigEndian ? 20 : 3);
    // name, value, type, binding, visibility, defined
    o.symbols = {{"local", 0x4C, 2, 0, 0, true},   {"udf_one", 0x40, 2, 1, 0, true},  {"undef", 0, 2, 1, 0, false},
                 {"Weak_Two", 0x44, 2, 2, 0, true}, {"hidden", 0x48, 2, 1, 2, true},  {"object", 0x50, 1, 1, 0, true},
                 {"ifunc", 0x54, 10, 1, 0, true}};
    return o;
}

// Returns column index of each tab-separated entry, reading one getline per column up to the
// wanted one.
std::vector<std::string> field(const std::vector<std::string>& entries, int index) {
    std::vector<std::string> out;
    for (const std::string& e : entries) {
        std::istringstream in(e);
        std::string part;
        for (int i = 0; i <= index; ++i) std::getline(in, part, '\t');
        out.push_back(part);
    }
    return out;
}

// Returns the reason of the ModuleReadError, or "no error" when the bytes read without throwing,
// and checks that what() is "file: reason".
std::string errorOf(const std::string& bytes) {
    try {
        ReadModuleExports("cut.dll", bytes);
    } catch (const ModuleReadError& e) {
        EXPECT_EQ(e.fileName(), "cut.dll");
        EXPECT_EQ(std::string(e.what()), "cut.dll: " + e.reason());
        return e.reason();
    }
    return "no error";
}

// Runs a shell command and collects its standard output; empty when popen fails, and reading stops
// when fread returns 0.
std::string run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    return out;
}

// What binutils' readelf lists as the defined, visible function symbols of the dynamic symbol
// table, as "name TAB index TAB value", in its order.
std::vector<std::string> readelfExports(const std::string& file) {
    std::vector<std::string> out;
    std::istringstream in(run("readelf --dyn-syms -W " + file));
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string num, value, size, type, bind, vis, ndx, name;
        // The stream extraction needs all eight columns, and the symbol number must end in ':';
        // this skips readelf's headings and blank lines.
        if (!(l >> num >> value >> size >> type >> bind >> vis >> ndx >> name) || num.back() != ':') continue;
        if ((type != "FUNC" && type != "IFUNC") || (bind != "GLOBAL" && bind != "WEAK" && bind != "UNIQUE")) continue;
        if ((vis != "DEFAULT" && vis != "PROTECTED") || ndx == "UND") continue;
        // Drops a symbol version suffix such as "@@..." so the name matches what the export reader
        // lists.
        name = name.substr(0, name.find('@'));
        // readelf prints the value in hexadecimal; it is converted to decimal to match nfDecimal
        // export lines.
        out.push_back(name + "\t" + num.substr(0, num.size() - 1) + "\t" + std::to_string(std::stoull(value, nullptr, 16)));
    }
    return out;
}

// True when each entry is not greater than the next after lowercasing both, so "A_Func" may come
// before "b_func".
bool orderedIgnoringCase(const std::vector<std::string>& list) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (size_t i = 1; i < list.size(); ++i)
        if (lower(list[i - 1]) > lower(list[i])) return false;
    return true;
}

}  // namespace

TEST(PeFileInfo, ExportsPairEachNameWithItsOwnFunctionAndOrdinal) {
    for (const bool plus : {false, true}) {
        const fixtures::PeBytes dll = fixtures::BuildPe(sampleModule(plus));
        // nfDecimal makes every number in the lines decimal, so "A_Func\t9\t4128" is ordinal 9 at
        // 0x1020.
        const TPEFileInfo info("sample.dll", dll.bytes, nfDecimal);
        ASSERT_TRUE(info.isMsDos() && info.isPE()) << plus;
        EXPECT_EQ(info.optionalHeader().isPe32Plus(), plus);
        const std::vector<std::string>& list = info.GetExportList();
        ASSERT_EQ(list.size(), 4u) << plus;
        // Sorted ignoring case; ordinal = the name's function index + 5; gaps take no name.
        EXPECT_EQ(list[0], "A_Func\t9\t4128") << plus;
        EXPECT_EQ(list[1], "b_func\t7\t4096") << plus;
        EXPECT_EQ(list[2], "c_func\t5\t4112") << plus;
        // A forwarded export's address lies inside the export directory, on its forwarder text.
        EXPECT_EQ(field({list[3]}, 0)[0], "Forwarded");
        EXPECT_EQ(field({list[3]}, 1)[0], "8");
        const std::uint64_t rva = std::stoull(field({list[3]}, 2)[0]);
        ASSERT_GE(rva, dll.exportRva);
        ASSERT_LT(rva, dll.exportRva + dll.exportSize);
        // The RVA is turned into a file offset through the data section's mapping of kDataRva to
        // kDataRaw, and the forwarder text is read there as a C string.
        EXPECT_EQ(std::string(dll.bytes.c_str() + (rva - PeModule::kDataRva + PeModule::kDataRaw)), "KERNEL32.Sleep");
        EXPECT_EQ(info.GetCPUType(), plus ? "AMD64" : "Intel 80386");
    }
}

TEST(PeFileInfo, ExportTablesThatListNothing) {
    struct Case {
        const char* what;
        bool exportTable;
        std::uint32_t characteristics;
    } cases[] = {{"an executable without export table", false, 0}, {"an export directory with Characteristics", true, 1}};
    for (const Case& c : cases) {
        PeModule m = sampleModule(false);
        m.exportTable = c.exportTable;
        m.exportCharacteristics = c.characteristics;
        const TPEFileInfo info("app.exe", fixtures::BuildPe(m).bytes, nfDecimal);
        EXPECT_TRUE(info.isPE()) << c.what;
        EXPECT_TRUE(info.GetExportList().empty()) << c.what;
        EXPECT_EQ(info.importList().size(), 2u) << c.what << ": the imports are still read";
    }
}

TEST(PeFileInfo, ImportsByNameAndByOrdinalPerModuleSorted) {
    for (const bool plus : {false, true}) {
        const TPEFileInfo info("sample.dll", fixtures::BuildPe(sampleModule(plus)).bytes, nfDecimal);
        const std::vector<TImportExport>& imports = info.importList();
        // Modules come sorted by name, so ADVAPI32.dll precedes KERNEL32.dll although the fixture
        // lists it second; items keep their own order.
        ASSERT_EQ(imports.size(), 2u) << plus;
        EXPECT_EQ(imports[0].moduleName, "ADVAPI32.dll");
        ASSERT_EQ(imports[0].items.size(), 1u);
        EXPECT_EQ(imports[0].items[0].number, 3);
        EXPECT_EQ(imports[0].items[0].functionName, "RegOpenKeyA");
        EXPECT_EQ(imports[1].moduleName, "KERNEL32.dll");
        ASSERT_EQ(imports[1].items.size(), 2u) << plus;
        EXPECT_EQ(imports[1].items[0].number, 0x2A);
        EXPECT_EQ(imports[1].items[0].functionName, "ExitProcess");
        EXPECT_EQ(imports[1].items[1].number, 17) << "imported by ordinal 17";
        // An import by ordinal has no name, only its number.
        EXPECT_EQ(imports[1].items[1].functionName, "");
    }
}

TEST(PeFileInfo, DescriptionLinesInTheirOrder) {
    auto labels = [](const std::vector<std::string>& lines) { return field(lines, 0); };
    const std::vector<std::string> dosLabels = {
        "Magic number", "Bytes on last page of file", "Pages in file", "Relocations", "Size of header in paragraphs",
        "Minimum extra paragraphs", "Maximum extra paragraphs", "Initial (relative) SS value", "Initial SP value",
        "Checksum", "Initial IP value", "Initial (relative) CS value", "File address of relocation table",
        "Overlay number", "OEM identifier", "OEM information", "PE header address"};
    // Not const because the PE32+ check below removes "Base of data", index 8, which that format
    // lacks.
    std::vector<std::string> optionalLabels = {
        "Magic", "Major linker version", "Minor linker version", "Size of Code", "Size of initialized data",
        "Size of uninitialized data", "Address of entry point", "Base of code", "Base of data", "Image base",
        "Section alignment", "File alignment", "Major OS version", "Minor OS version", "Major image version",
        "Minor image version", "Major subsystem version", "Minor subsystem version", "Reserved, not used",
        "Size of image", "Size of headers", "CRC Checksum", "Subsystem", "DLL Characteristics", "DLL Characteristics",
        "Size of stack reserve", "Size of stack commit", "Size of heap reserve", "Size of heap commit", "Loader Flags",
        "Number of entries in data directory"};

    const TPEFileInfo pe32("sample.dll", fixtures::BuildPe(sampleModule(false)).bytes, nfDecimal);
    EXPECT_EQ(labels(pe32.msDosHeaderLines()), dosLabels);
    // 23117 is 0x5A4D, the same value HexadecimalNumbers expects in hexadecimal.
    EXPECT_EQ(pe32.msDosHeaderLines().front(), "Magic number\t23117");
    EXPECT_EQ(pe32.msDosHeaderLines().back(), "PE header address\t128");
    EXPECT_EQ(pe32.fileHeaderLines(),
              (std::vector<std::string>{"Machine\tIntel 80386", "Number of sections\t2", "Time/Date stamp\t1593835520",
                                        "Address of symbol table\t0", "Number of symbols\t0",
                                        "Size of optional header\t224", "Characteristics\t8450"}));
    EXPECT_EQ(labels(pe32.optionalHeaderLines()), optionalLabels);
    const std::vector<std::string>& o = pe32.optionalHeaderLines();
    // 267 is 0x10B and 523 below is 0x20B, the PE32 and PE32+ optional header magics; 224 and 240
    // are those two headers' sizes.
    EXPECT_EQ(o[0], "Magic\t267");
    EXPECT_EQ(o[8], "Base of data\t8192");
    // 268435456 is 0x10000000; the PE32+ image base 6442450944 below is 0x180000000 and needs 64
    // bits.
    EXPECT_EQ(o[9], "Image base\t268435456");
    EXPECT_EQ(o[22], "Subsystem\tWindows GUI subsystem required");
    EXPECT_EQ(o[23], "DLL Characteristics\tPer-process library initialization");
    EXPECT_EQ(o[24], "DLL Characteristics\tPer-thread library initialization");
    EXPECT_EQ(o[25], "Size of stack reserve\t1048576");
    EXPECT_EQ(o[29], "Loader Flags\tNo flags set");
    EXPECT_EQ(o[30], "Number of entries in data directory\t16");

    // PE32+: no base of data, a 64-bit image base.
    const TPEFileInfo pe64("sample.dll", fixtures::BuildPe(sampleModule(true)).bytes, nfDecimal);
    optionalLabels.erase(optionalLabels.begin() + 8);
    EXPECT_EQ(labels(pe64.optionalHeaderLines()), optionalLabels);
    EXPECT_EQ(pe64.optionalHeaderLines()[0], "Magic\t523");
    EXPECT_EQ(pe64.optionalHeaderLines()[8], "Image base\t6442450944");
    EXPECT_EQ(pe64.fileHeaderLines()[5], "Size of optional header\t240");
}

TEST(PeFileInfo, HexadecimalNumbers) {
    const TPEFileInfo info("sample.dll", fixtures::BuildPe(sampleModule(false)).bytes, nfHexadecimal);
    // Hexadecimal numbers are sixteen upper-case digits with leading zeros: ordinal 5 and address
    // 0x1010 of c_func.
    EXPECT_EQ(info.GetExportList()[2], "c_func\t0000000000000005\t0000000000001010");
    EXPECT_EQ(info.msDosHeaderLines().front(), "Magic number\t0000000000005A4D");
    // -1 prints as sixteen F digits, its 64-bit two's complement.
    EXPECT_EQ(info.IntToNum(-1), "FFFFFFFFFFFFFFFF");
    const TPEFileInfo other("sample.dll", fixtures::BuildPe(sampleModule(false)).bytes, 7);
    EXPECT_EQ(other.IntToNum(12), "") << "an unknown format formats nothing";
}

TEST(PeFileInfo, AFileThatIsNoModule) {
    // Plain text, 200 repeated bytes and an empty string are all read without error as
    // non-modules.
    for (const std::string& text : {std::string("plain text, no module at all\n"), std::string(200, 'x'), std::string()}) {
        const TPEFileInfo info("notes.txt", text, nfDecimal);
        EXPECT_FALSE(info.isPE());
        EXPECT_FALSE(info.isMsDos());
        EXPECT_EQ(info.fileHeaderLines(), std::vector<std::string>{"Not a PE File"});
        EXPECT_TRUE(info.GetExportList().empty());
        EXPECT_TRUE(info.importList().empty());
        EXPECT_EQ(info.GetCPUType(), "");
        // The MS-DOS header still gives its 17 labelled lines, as many as dosLabels has, for a
        // file that is no module.
        EXPECT_EQ(info.msDosHeaderLines().size(), 17u);
        const ModuleExports exports = ReadModuleExports("notes.txt", text);
        EXPECT_FALSE(exports.isModule());
        EXPECT_TRUE(exports.exports.empty());
    }
}

TEST(PeFileInfo, TruncatedFilesAreErrorsNamingWhereTheyEnd) {
    const std::string dll = fixtures::BuildPe(sampleModule(false)).bytes;
    // The file header follows the 4-byte signature at kLfanew, the optional header follows the
    // 20-byte file header, and the section table follows the 224-byte PE32 optional header.
    const size_t fileHeader = PeModule::kLfanew + 4, optional = fileHeader + 20, sections = optional + 224;
    // The name table follows the 40-byte export directory and six 4-byte function slots, and the
    // ordinal table follows four 4-byte name pointers.
    const size_t exports = PeModule::kDataRaw, names = exports + 40 + 4 * 6, ordinals = names + 4 * 4;
    struct Case {
        size_t length;
        const char* reason;
    } cases[] = {
        {10, "the file ends inside the MS-DOS header"},
        {fileHeader + 10, "the file ends inside the file header"},
        {optional + 100, "the file ends inside the optional header"},
        {sections + 50, "the file ends inside the section table"},
        {exports + 16, "the file ends inside the export directory"},
        {names + 6, "the export name table does not fit in the file"},
        {ordinals + 4, "the export ordinal table does not fit in the file"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(dll.substr(0, c.length)), c.reason) << c.length;
    // A file cut before its PE signature is no PE file; any other cut ends in a result or an error.
    EXPECT_EQ(errorOf(dll.substr(0, PeModule::kLfanew + 2)), "no error");
    int errors = 0;
    // Every prefix of the module is tried; each must either read or fail with a reason, and more
    // than 300 of them must fail.
    for (size_t length = 0; length < dll.size(); ++length)
        if (errorOf(dll.substr(0, length)) != "no error") ++errors;
    EXPECT_GT(errors, 300);
}

TEST(PeFileInfo, CountsTheFileCannotHoldAreRefused) {
    std::string dll = fixtures::BuildPe(sampleModule(false)).bytes;
    // Setting both counts to 0xFFFFFFFF makes the name table far larger than the file.
    for (size_t at : {20, 24}) {  // NumberOfFunctions, NumberOfNames
        for (int i = 0; i < 4; ++i) dll[PeModule::kDataRaw + at + static_cast<size_t>(i)] = '\xFF';
    }
    EXPECT_EQ(errorOf(dll), "the export name table does not fit in the file");
    // A name ordinal far beyond the function table.
    std::string far = fixtures::BuildPe(sampleModule(false)).bytes;
    const size_t ordinals = PeModule::kDataRaw + 40 + 4 * 6 + 4 * 4;
    // The first name ordinal becomes 65535, far past the six function slots, so its address slot
    // lies beyond the file.
    far[ordinals] = '\xFF';
    far[ordinals + 1] = '\xFF';
    EXPECT_EQ(errorOf(far), "the export address table lies beyond the end of the file");
}

TEST(ElfFileInfo, ExportsAreTheDefinedVisibleFunctionsInEveryClassAndByteOrder) {
    for (const bool is64 : {false, true}) {
        for (const bool big : {false, true}) {
            const std::string so = fixtures::BuildElf(sampleObject(is64, big));
            const ElfFileInfo info("sample.so", so, nfDecimal);
            EXPECT_TRUE(info.isElf());
            EXPECT_EQ(info.is64Bit(), is64);
            EXPECT_EQ(info.isBigEndian(), big);
            // Sorted ignoring case; the middle column is the symbol's index in the dynamic symbol
            // table, where entry 0 is the null symbol, so ifunc, the seventh fixture symbol, is 7.
            EXPECT_EQ(info.GetExportList(), (std::vector<std::string>{"ifunc\t7\t84", "udf_one\t2\t64", "Weak_Two\t4\t68"}))
                << is64 << big;
            const ModuleExports exports = ReadModuleExports("sample.so", so);
            // ReadModuleExports must list the same exports as ElfFileInfo, and its kind text names
            // class, byte order and CPU.
            EXPECT_EQ(exports.exports, info.GetExportList());
            EXPECT_EQ(exports.kind, std::string("ELF ") + (is64 ? "64" : "32") + "-bit " + (big ? "big" : "little") +
                                        "-endian shared object, " + info.GetCPUType());
        }
    }
    EXPECT_EQ(ElfFileInfo("s.so", fixtures::BuildElf(sampleObject(true, false)), nfDecimal).GetCPUType(), "x86-64");
    EXPECT_EQ(ElfFileInfo("s.so", fixtures::BuildElf(sampleObject(false, false)), nfDecimal).GetCPUType(), "Intel 80386");
}

TEST(ElfFileInfo, DamagedFilesAreErrors) {
    const std::string so = fixtures::BuildElf(sampleObject(true, false));
    std::string badClass = so, badOrder = so;
    // Byte 4 of the ELF identification is the class and byte 5 the byte order; 3 and 0 are neither
    // of the values the standard defines.
    badClass[4] = 3;
    badOrder[5] = 0;
    // The test assumes the fixture puts five 64-byte section headers at the end of the file,
    // aligned to 8.
    const size_t sectionTable = static_cast<size_t>(fixtures::alignUp(so.size() - 5 * 64, 8));
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {so.substr(0, 10), "the file ends inside the ELF header"},
        {so.substr(0, 40), "the file ends inside the ELF header"},
        {badClass, "unknown ELF class 3"},
        {badOrder, "unknown ELF byte order 0"},
        {so.substr(0, sectionTable + 70), "the file ends inside the section table"},
        {so.substr(0, sectionTable - 8), "the section table lies beyond the end of the file"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.bytes), c.reason);
    int errors = 0;
    // Starting at length 4, every prefix must fail with a reason, unlike a PE file, which reads as
    // a non-module when cut before its signature.
    for (size_t length = 4; length < so.size(); ++length)
        if (errorOf(so.substr(0, length)) != "no error") ++errors;
    EXPECT_EQ(errors, static_cast<int>(so.size() - 4)) << "every cut of an ELF file is an error";
}

TEST(ModuleExports, FirebirdsOwnLibrariesListWhatReadelfLists) {
    for (const char* library : {"ib_udf.so", "fbudf.so"}) {
        const std::string path = kFirebirdUdf + library;
        const ModuleExports exports = ReadModuleExports(path);
        EXPECT_EQ(exports.kind, "ELF 64-bit little-endian shared object, x86-64") << library;
        // readelf gives symbol table order while the reader sorts ignoring case, so the order is
        // checked on its own and the contents are compared after both lists are sorted.
        std::vector<std::string> expected = readelfExports(path), got = exports.exports;
        ASSERT_GT(expected.size(), 20u) << library << ": readelf found too few functions";
        EXPECT_TRUE(orderedIgnoringCase(got)) << library;
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << library;
    }
    const ModuleExports ib = ReadModuleExports(kFirebirdUdf + "ib_udf.so");
    // A fixed entry of the installed ib_udf.so: its IB_UDF_abs symbol at index 48 with value 4688.
    EXPECT_NE(std::find(ib.exports.begin(), ib.exports.end(), "IB_UDF_abs\t48\t4688"), ib.exports.end());
}

TEST(ModuleExports, FilesAndNames) {
    testsupport::TempDir dir;
    const std::string dll = fixtures::BuildPe(sampleModule(false)).bytes;
    std::ofstream(dir.file("sample.dll"), std::ios::binary) << dll;
    // From a file as from memory.
    EXPECT_EQ(TPEFileInfo(dir.file("sample.dll"), nfDecimal).GetExportList(),
              TPEFileInfo("sample.dll", dll, nfDecimal).GetExportList());
    EXPECT_EQ(ReadModuleExports(dir.file("sample.dll")).kind, "PE32 module, Intel 80386");
    // A missing file and a directory fail with different reasons, and both errors carry the path
    // as given.
    for (const std::string& missing : {dir.file("missing.dll"), dir.path().string()}) {
        try {
            ReadModuleExports(missing);
            ADD_FAILURE() << missing;
        } catch (const ModuleReadError& e) {
            EXPECT_EQ(e.fileName(), missing);
            EXPECT_EQ(e.reason(), missing == dir.path().string() ? "not a regular file"
                                                                 : "cannot open the file (No such file or directory)");
        }
    }

    // A module name as the catalog holds it.
    std::ofstream(dir.file("mylib.so"), std::ios::binary) << "x";
    // A name without suffix resolves to the existing file with ".so" added; the search list is not
    // needed when the name already carries a folder.
    EXPECT_EQ(ResolveModulePath(dir.file("mylib"), {}), dir.file("mylib.so"));
    // Folders are tried in order, and one that does not exist is skipped.
    EXPECT_EQ(ResolveModulePath("mylib", {"/nonexistent", dir.path().string()}), dir.file("mylib.so"));
    EXPECT_EQ(ResolveModulePath("sample", {dir.path().string()}), dir.file("sample.dll"));
    // When no folder holds a matching file, the name comes back unchanged.
    EXPECT_EQ(ResolveModulePath("missing", {dir.path().string()}), "missing");
    EXPECT_EQ(ResolveModulePath("ib_udf", FirebirdUdfFolders()), kFirebirdUdf + "ib_udf.so");

    EXPECT_EQ(ExportName("IB_UDF_abs\t48\t4688"), "IB_UDF_abs");
    // ExportName keeps only what precedes the first tab, space, NUL or backspace.
    EXPECT_EQ(ExportName("two words\t1\t2"), "two");
    EXPECT_EQ(ExportName(std::string("nul\0x\t1", 7)), "nul");
    EXPECT_EQ(ExportName("back\bspace"), "back");
}
