/*
 * Parses a PE module from a ModuleFile in a fixed order: the 64-byte MS-DOS header, the PE
 * signature at e_lfanew, the file header, and the optional header in the layout its Magic picks.
 * It then reads the import and export lists and fills the lines of text for each header. The list
 * readers turn RVAs into file offsets through GetEnclosingSectionHeader, which reads the section
 * table at sectionTableOffset_, so that offset must be set before they run. Every count and offset
 * the file declares passes through ModuleFile's range checks, and a table is read whole only after
 * the file is shown to hold it.
 */
#include "actions/peinfo/pe_file_info.h"

#include <algorithm>
#include <limits>

namespace actions::peinfo {

namespace {

constexpr std::uint16_t kMsDosSignature = 0x5A4D;  // "MZ"
constexpr std::size_t kMsDosHeaderSize = 64;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kExportDirectorySize = 40;
constexpr std::size_t kImportDescriptorSize = 20;
// The longest names read: exported names, imported module names, imported function names.
constexpr std::size_t kExportNameLimit = 256;
constexpr std::size_t kModuleNameLimit = 1024;
constexpr std::size_t kImportNameLimit = 256;

// The file offset of an RVA in a section with that delta; one beyond every file when negative.
std::uint64_t FileOffset(std::uint64_t rva, std::int64_t delta) {
    // Subtracts the section's delta from the RVA: with VirtualAddress 0x3000 and PointerToRawData
    // 0x400 the delta is 0x2C00, which maps RVA 0x3010 to offset 0x410. A negative result becomes
    // the largest value, which contains() rejects for any smaller file.
    const std::int64_t offset = static_cast<std::int64_t>(rva) - delta;
    return offset < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(offset);
}

// Only A to Z are lowered, so the order does not depend on the locale.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// A strict ordering for std::sort. Bytes compare lowered and unsigned, so bytes above 127 follow
// ASCII, and a prefix comes first ("abc" before "abcd"). Names equal ignoring case fall back to a
// plain comparison, which puts "ABC" before "abc" and keeps their order the same every time.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(LowerAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

TPEFileInfo::TPEFileInfo(const std::string& fileName, int numberFormat)
    : TPEFileInfo(ModuleFile(fileName), numberFormat) {}

TPEFileInfo::TPEFileInfo(const std::string& fileName, std::string_view bytes, int numberFormat)
    : TPEFileInfo(ModuleFile(fileName, bytes), numberFormat) {}

TPEFileInfo::TPEFileInfo(const ModuleFile& file, int numberFormat)
    : fileName_(file.fileName()), numberFormat_(numberFormat) {
    ReadPEFileFormat(file);
}

void TPEFileInfo::ReadPEFileFormat(const ModuleFile& file) {
    // The MS-DOS header. A file too short to hold it is no module, unless it starts like one.
    unsigned char dos[kMsDosHeaderSize] = {};
    // At most 64 bytes; a shorter file fills only the start, and the rest of dos stays zero.
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kMsDosHeaderSize));
    // The range lies inside the file by construction, so the result needs no check.
    file.read(0, dos, have);
    isMsDos_ = le16(dos) == kMsDosSignature;
    // A file starting with MZ must hold the whole header; one without it is read on from the
    // zero-filled buffer.
    if (isMsDos_ && have < kMsDosHeaderSize) file.fail("the file ends inside the MS-DOS header");
    MsDosHeader& h = dosHeader_;
    // The fourteen words from e_magic to e_ovno sit back to back at offsets 0 to 26 and are filled
    // in the order of this array.
    std::uint16_t* words[] = {&h.e_magic, &h.e_cblp,     &h.e_cp,     &h.e_crlc, &h.e_cparhdr, &h.e_minalloc, &h.e_maxalloc,
                              &h.e_ss,    &h.e_sp,       &h.e_csum,   &h.e_ip,   &h.e_cs,      &h.e_lfarlc,   &h.e_ovno};
    for (std::size_t i = 0; i < std::size(words); ++i) *words[i] = le16(dos + 2 * i);
    for (std::size_t i = 0; i < 4; ++i) h.e_res[i] = le16(dos + 28 + 2 * i);
    h.e_oemid = le16(dos + 36);
    h.e_oeminfo = le16(dos + 38);
    for (std::size_t i = 0; i < 10; ++i) h.e_res2[i] = le16(dos + 40 + 2 * i);
    h.e_lfanew = static_cast<std::int32_t>(le32(dos + 60));

    // The PE signature where e_lfanew points; a signature beyond the end means no PE file.
    const std::uint64_t signatureOffset = h.e_lfanew < 0 ? file.size() : static_cast<std::uint64_t>(h.e_lfanew);
    unsigned char signature[4] = {};
    isPE_ = file.read(signatureOffset, signature, 4) && signature[0] == 'P' && signature[1] == 'E' && signature[2] == 0 &&
            signature[3] == 0;

    // The MS-DOS lines are filled for every file, before the check below returns.
    FillMSDOSHeader();
    if (!isPE_) {
        // A non-PE file stops here: the file and optional headers, the import and export lists and
        // their lines are not read.
        fileHeaderLines_ = {"Not a PE File"};
        return;
    }

    unsigned char fh[kFileHeaderSize];
    // From here on, a PE file cut short throws instead of being taken as non-PE.
    file.readWhole(signatureOffset + 4, fh, kFileHeaderSize, "file header");
    fileHeader_.Machine = le16(fh);
    fileHeader_.NumberOfSections = le16(fh + 2);
    fileHeader_.TimeDateStamp = le32(fh + 4);
    fileHeader_.PointerToSymbolTable = le32(fh + 8);
    fileHeader_.NumberOfSymbols = le32(fh + 12);
    fileHeader_.SizeOfOptionalHeader = le16(fh + 16);
    fileHeader_.Characteristics = le16(fh + 18);

    // The optional header, in the layout its Magic names.
    const std::uint64_t optionalOffset = signatureOffset + 4 + kFileHeaderSize;
    unsigned char magic[2];
    // Magic is read on its own first, since it decides the layout and the size read next.
    file.readWhole(optionalOffset, magic, 2, "optional header");
    PeOptionalHeader& o = optionalHeader_;
    o.Magic = le16(magic);
    const bool wide = o.isPe32Plus();
    unsigned char oh[240] = {};
    file.readWhole(optionalOffset, oh, o.layoutSize(), "optional header");
    o.MajorLinkerVersion = oh[2];
    o.MinorLinkerVersion = oh[3];
    o.SizeOfCode = le32(oh + 4);
    o.SizeOfInitializedData = le32(oh + 8);
    o.SizeOfUninitializedData = le32(oh + 12);
    o.AddressOfEntryPoint = le32(oh + 16);
    o.BaseOfCode = le32(oh + 20);
    // PE32+ keeps an 8-byte ImageBase at 24, where PE32 has BaseOfData and a 4-byte ImageBase.
    // Both layouts end at offset 32, so the fields that follow line up.
    if (wide) {
        o.ImageBase = le64(oh + 24);
    } else {
        o.BaseOfData = le32(oh + 24);
        o.ImageBase = le32(oh + 28);
    }
    o.SectionAlignment = le32(oh + 32);
    o.FileAlignment = le32(oh + 36);
    o.MajorOperatingSystemVersion = le16(oh + 40);
    o.MinorOperatingSystemVersion = le16(oh + 42);
    o.MajorImageVersion = le16(oh + 44);
    o.MinorImageVersion = le16(oh + 46);
    o.MajorSubsystemVersion = le16(oh + 48);
    o.MinorSubsystemVersion = le16(oh + 50);
    o.Win32VersionValue = le32(oh + 52);
    o.SizeOfImage = le32(oh + 56);
    o.SizeOfHeaders = le32(oh + 60);
    o.CheckSum = le32(oh + 64);
    o.Subsystem = le16(oh + 68);
    o.DllCharacteristics = le16(oh + 70);
    // The four sizes take 8 bytes each in PE32+ and 4 in PE32, so at reaches 104 or 88. The
    // sixteen 8-byte directories then end at 240, the size of oh, or at 224.
    std::size_t at = 72;
    for (std::uint64_t* size : {&o.SizeOfStackReserve, &o.SizeOfStackCommit, &o.SizeOfHeapReserve, &o.SizeOfHeapCommit}) {
        *size = wide ? le64(oh + at) : le32(oh + at);
        at += wide ? 8 : 4;
    }
    o.LoaderFlags = le32(oh + at);
    o.NumberOfRvaAndSizes = le32(oh + at + 4);
    // All sixteen directories are read, whatever NumberOfRvaAndSizes holds.
    for (std::size_t i = 0; i < 16; ++i) {
        o.DataDirectories[i].VirtualAddress = le32(oh + at + 8 + 8 * i);
        o.DataDirectories[i].Size = le32(oh + at + 12 + 8 * i);
    }
    // GetEnclosingSectionHeader needs this offset, so it is set before either list is read.
    sectionTableOffset_ = optionalOffset + o.layoutSize();

    ReadImportList(file);
    ReadExportList(file);
    FillPEOptionalHeader();
    FillPEHeader();
}

bool TPEFileInfo::GetEnclosingSectionHeader(const ModuleFile& file, std::uint32_t rva, std::int64_t& delta) const {
    // Section headers are read one at a time from the file. The first whose range holds the RVA
    // wins, and a section table cut short throws.
    for (std::uint32_t i = 0; i < fileHeader_.NumberOfSections; ++i) {
        unsigned char section[kSectionHeaderSize];
        file.readWhole(sectionTableOffset_ + std::uint64_t{kSectionHeaderSize} * i, section, kSectionHeaderSize,
                       "section table");
        const std::uint64_t virtualSize = le32(section + 8);
        const std::uint64_t virtualAddress = le32(section + 12);
        const std::uint64_t pointerToRawData = le32(section + 20);
        // The bounds are 64-bit, so virtualAddress + virtualSize cannot wrap: with VirtualAddress
        // 0x1000 and VirtualSize 0x200, RVA 0x11FF is inside and 0x1200 is not.
        if (virtualAddress <= rva && rva < virtualAddress + virtualSize) {
            delta = static_cast<std::int64_t>(virtualAddress) - static_cast<std::int64_t>(pointerToRawData);
            return true;
        }
    }
    return false;
}

void TPEFileInfo::ReadExportList(const ModuleFile& file) {
    exportList_.clear();
    std::int64_t delta = 0;
    // Directory 0 holds the exports; an RVA that lies in no section leaves the list empty.
    if (!GetEnclosingSectionHeader(file, optionalHeader_.DataDirectories[0].VirtualAddress, delta)) return;
    unsigned char dir[kExportDirectorySize];
    file.readWhole(FileOffset(optionalHeader_.DataDirectories[0].VirtualAddress, delta), dir, kExportDirectorySize,
                   "export directory");
    // A non-zero first field is taken as no export directory, and the list stays empty.
    if (le32(dir) != 0) return;  // Characteristics
    const std::uint64_t base = le32(dir + 16);
    const std::uint32_t numberOfFunctions = le32(dir + 20);
    const std::uint32_t numberOfNames = le32(dir + 24);
    const std::uint64_t functions = FileOffset(le32(dir + 28), delta);
    const std::uint64_t names = FileOffset(le32(dir + 32), delta);
    const std::uint64_t ordinals = FileOffset(le32(dir + 36), delta);
    // Only named exports are listed, and no more of them than there are functions.
    const std::uint64_t count = std::min(numberOfFunctions, numberOfNames);

    // Both tables are read whole: the file must hold them, which bounds what is allocated.
    std::vector<unsigned char> nameTable, ordinalTable;
    // count is below 2^32, so count * 4 cannot overflow. Checking before resize bounds the
    // allocation by the file's size.
    if (!file.contains(names, count * 4)) file.fail("the export name table does not fit in the file");
    if (!file.contains(ordinals, count * 2)) file.fail("the export ordinal table does not fit in the file");
    nameTable.resize(static_cast<std::size_t>(count * 4));
    ordinalTable.resize(static_cast<std::size_t>(count * 2));
    file.read(names, nameTable.data(), nameTable.size());
    file.read(ordinals, ordinalTable.data(), ordinalTable.size());

    std::vector<std::string> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t nameOrdinal = le16(ordinalTable.data() + 2 * i);
        // Each name RVA is mapped with the directory's section delta; a name that starts outside
        // the file reads as empty.
        const std::string name = file.readText(FileOffset(le32(nameTable.data() + 4 * i), delta), kExportNameLimit);
        unsigned char address[4];
        // The name ordinal indexes the address table at 4 bytes per entry; an entry outside the
        // file throws.
        file.readWhole(functions + 4ull * nameOrdinal, address, 4, "export address table");
        // The listed ordinal adds the directory's base: name ordinal 2 with base 1 gives 3, so in
        // decimal an entry reads like "sqrt\t3\t4160".
        entries.push_back(name + "\t" + UIntToNum(nameOrdinal + base) + "\t" + UIntToNum(le32(address)));
    }
    std::sort(entries.begin(), entries.end(), LessIgnoringCase);
    exportList_ = std::move(entries);
}

void TPEFileInfo::ReadImportList(const ModuleFile& file) {
    importList_.clear();
    std::int64_t delta = 0;
    // Directory 1 holds the imports; an RVA that lies in no section leaves the list empty.
    if (!GetEnclosingSectionHeader(file, optionalHeader_.DataDirectories[1].VirtualAddress, delta)) return;
    // Each thunk of a sound file has bytes of its own: more than the file holds means the
    // descriptors share or overlap their thunk arrays.
    std::uint64_t thunkBudget = file.size() / (optionalHeader_.isPe32Plus() ? 8 : 4);
    for (std::uint64_t at = FileOffset(optionalHeader_.DataDirectories[1].VirtualAddress, delta);; at += kImportDescriptorSize) {
        unsigned char descriptor[kImportDescriptorSize];
        // Descriptors run until one lies past the end of the file or has a zero name RVA.
        if (!file.read(at, descriptor, kImportDescriptorSize)) break;
        const std::uint32_t name = le32(descriptor + 12);
        if (name == 0) break;
        const std::string moduleName = file.readText(FileOffset(name, delta), kModuleNameLimit);
        // Modules whose names differ only in case share one entry, so their functions gather in
        // one list.
        auto module = std::find_if(importList_.begin(), importList_.end(), [&](const TImportExport& m) {
            return !LessIgnoringCase(m.moduleName, moduleName) && !LessIgnoringCase(moduleName, m.moduleName);
        });
        if (module == importList_.end()) {
            importList_.push_back(TImportExport{moduleName, {}});
            module = importList_.end() - 1;
        }
        const std::uint32_t lookupTable = le32(descriptor);
        // The lookup array whose RVA sits at offset 0 is used, or the array at offset 16 when that
        // RVA is zero.
        GetImportFunctions(file, delta, lookupTable != 0 ? lookupTable : le32(descriptor + 16), *module, thunkBudget);
    }
    std::sort(importList_.begin(), importList_.end(), [](const TImportExport& a, const TImportExport& b) {
        return LessIgnoringCase(a.moduleName, b.moduleName);
    });
}

void TPEFileInfo::GetImportFunctions(const ModuleFile& file, std::int64_t delta, std::uint64_t thunkRva,
                                     TImportExport& module, std::uint64_t& thunkBudget) {
    const bool wide = optionalHeader_.isPe32Plus();
    const std::size_t thunkSize = wide ? 8 : 4;
    const std::uint64_t byOrdinal = wide ? 0x8000000000000000ull : 0x80000000ull;
    // The thunks run until a zero thunk or the end of the file.
    for (std::uint64_t at = FileOffset(thunkRva, delta);; at += thunkSize) {
        unsigned char bytes[8];
        if (!file.read(at, bytes, thunkSize)) return;
        const std::uint64_t thunk = wide ? le64(bytes) : le32(bytes);
        if (thunk == 0) return;
        // Every non-zero thunk of every module costs one from the budget, so a file cannot make
        // this loop run longer than its size allows.
        if (thunkBudget == 0) file.fail("the import table reads more functions than the file holds");
        --thunkBudget;
        // With the top bit set, the low 16 bits are the ordinal and the name stays empty.
        if (thunk & byOrdinal) {
            module.items.push_back(TImportExportItem{static_cast<std::uint16_t>(thunk & 0xFFFF), {}});
            continue;
        }
        // The RVA of a hint-and-name entry: two bytes of hint, then the name.
        const std::uint64_t entry = FileOffset(thunk & 0x7FFFFFFF, delta);
        unsigned char hint[2];
        // A hint outside the file ends this module's list without an error.
        if (!file.read(entry, hint, 2)) return;
        module.items.push_back(TImportExportItem{le16(hint), file.readText(entry + 2, kImportNameLimit)});
    }
}

std::string TPEFileInfo::GetCPUType() const {
    // Empty for a non-PE file; each Machine value listed below maps to its text.
    if (!isPE_) return {};
    switch (fileHeader_.Machine) {
        case 332: return "Intel 80386";
        case 333: return "Intel 80486";
        case 334: return "Intel Pentium";
        case 352: return "MIPS R3000 (Big Endian)?";
        case 354: return "MIPS Mark I (R2000, R3000)";
        case 355: return "MIPS Mark II (R6000)";
        case 358: return "MIPS Mark III (R4000)";
        case 360: return "MIPS R10000";
        case 388: return "DEC Alpha XP";
        case 496: return "Power PC";
        case 616: return "Motorola 68000";
        case 656: return "PA RISC";
        case 34404: return "AMD64";
        case 43620: return "ARM64";
        default: return "Unknown CPU";
    }
}

// Gives signed decimal in the decimal format; otherwise the bit pattern is formatted, so -1 in the
// hexadecimal format gives sixteen F digits.
std::string TPEFileInfo::IntToNum(std::int64_t value) const {
    if (numberFormat_ == nfDecimal) return std::to_string(value);
    return UIntToNum(static_cast<std::uint64_t>(value));
}

// Every line's number goes through here; a format other than 0 or 1 leaves it empty.
std::string TPEFileInfo::UIntToNum(std::uint64_t value) const { return FormatNumber(value, numberFormat_); }

// A label and its number, separated by a TAB as in the export lists.
std::string TPEFileInfo::line(const std::string& label, std::uint64_t value) const {
    return label + "\t" + UIntToNum(value);
}

// Called for every file; e_lfanew is signed, so it goes through IntToNum.
void TPEFileInfo::FillMSDOSHeader() {
    const MsDosHeader& h = dosHeader_;
    msDosLines_ = {line("Magic number", h.e_magic),
                   line("Bytes on last page of file", h.e_cblp),
                   line("Pages in file", h.e_cp),
                   line("Relocations", h.e_crlc),
                   line("Size of header in paragraphs", h.e_cparhdr),
                   line("Minimum extra paragraphs", h.e_minalloc),
                   line("Maximum extra paragraphs", h.e_maxalloc),
                   line("Initial (relative) SS value", h.e_ss),
                   line("Initial SP value", h.e_sp),
                   line("Checksum", h.e_csum),
                   line("Initial IP value", h.e_ip),
                   line("Initial (relative) CS value", h.e_cs),
                   line("File address of relocation table", h.e_lfarlc),
                   line("Overlay number", h.e_ovno),
                   line("OEM identifier", h.e_oemid),
                   line("OEM information", h.e_oeminfo),
                   std::string("PE header address\t") + IntToNum(h.e_lfanew)};
}

void TPEFileInfo::FillPEHeader() {
    const PeFileHeader& f = fileHeader_;
    // The Machine line comes from GetCPUType, which needs isPE_ set; this runs only for PE files.
    fileHeaderLines_ = {"Machine\t" + GetCPUType(),
                        line("Number of sections", f.NumberOfSections),
                        line("Time/Date stamp", f.TimeDateStamp),
                        line("Address of symbol table", f.PointerToSymbolTable),
                        line("Number of symbols", f.NumberOfSymbols),
                        line("Size of optional header", f.SizeOfOptionalHeader),
                        line("Characteristics", f.Characteristics)};
}

void TPEFileInfo::FillPEOptionalHeader() {
    const PeOptionalHeader& o = optionalHeader_;
    std::vector<std::string>& l = optionalHeaderLines_;
    l = {line("Magic", o.Magic),
         line("Major linker version", o.MajorLinkerVersion),
         line("Minor linker version", o.MinorLinkerVersion),
         line("Size of Code", o.SizeOfCode),
         line("Size of initialized data", o.SizeOfInitializedData),
         line("Size of uninitialized data", o.SizeOfUninitializedData),
         line("Address of entry point", o.AddressOfEntryPoint),
         line("Base of code", o.BaseOfCode)};
    if (!o.isPe32Plus()) l.push_back(line("Base of data", o.BaseOfData));  // PE32+ has none
    for (std::string text : {line("Image base", o.ImageBase),
                             line("Section alignment", o.SectionAlignment),
                             line("File alignment", o.FileAlignment),
                             line("Major OS version", o.MajorOperatingSystemVersion),
                             line("Minor OS version", o.MinorOperatingSystemVersion),
                             line("Major image version", o.MajorImageVersion),
                             line("Minor image version", o.MinorImageVersion),
                             line("Major subsystem version", o.MajorSubsystemVersion),
                             line("Minor subsystem version", o.MinorSubsystemVersion),
                             line("Reserved, not used", o.Win32VersionValue),
                             line("Size of image", o.SizeOfImage),
                             line("Size of headers", o.SizeOfHeaders),
                             line("CRC Checksum", o.CheckSum)})
        l.push_back(std::move(text));
    // A subsystem not listed here adds no line.
    switch (o.Subsystem) {
        case 1: l.push_back("Subsystem\tNative, no subsystem required"); break;
        case 2: l.push_back("Subsystem\tWindows GUI subsystem required"); break;
        case 3: l.push_back("Subsystem\tWindows console subsystem required"); break;
        case 5: l.push_back("Subsystem\tOS/2 console subsystem required"); break;
        case 7: l.push_back("Subsystem\tPOSIX console subsystem required"); break;
        default: break;
    }
    const std::pair<std::uint16_t, const char*> flags[] = {{1, "Per-process library initialization"},
                                                           {2, "Per-process library termination"},
                                                           {4, "Per-thread library initialization"},
                                                           {8, "Per-thread library termination"}};
    // Each set flag adds its own line; when none is set, none is added.
    for (const auto& [bit, text] : flags)
        if (o.DllCharacteristics & bit) l.push_back(std::string("DLL Characteristics\t") + text);
    l.push_back(line("Size of stack reserve", o.SizeOfStackReserve));
    l.push_back(line("Size of stack commit", o.SizeOfStackCommit));
    l.push_back(line("Size of heap reserve", o.SizeOfHeapReserve));
    l.push_back(line("Size of heap commit", o.SizeOfHeapCommit));
    // Any LoaderFlags value other than exactly 1 or 2 reads as no flags set.
    l.push_back(o.LoaderFlags == 1   ? "Loader Flags\tInvoke a breakpoint before starting process"
                : o.LoaderFlags == 2 ? "Loader Flags\tInvoke a debugger after process has been loaded"
                                     : "Loader Flags\tNo flags set");
    l.push_back(line("Number of entries in data directory", o.NumberOfRvaAndSizes));
}

}  // namespace actions::peinfo
