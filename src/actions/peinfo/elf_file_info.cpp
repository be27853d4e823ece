/*
 * Reads an ELF file's header for its class, byte order, type and machine, then lists the exported
 * functions from its first dynamic symbol table. Every constructor passes a ModuleFile to Read.
 * Read returns quietly when the signature is absent and passes each malformed structure it finds
 * to the file's fail. Fields decodes integers in the file's byte order and chooses 4- or 8-byte
 * words by class, while SectionAt and ReadTable turn raw section headers into bounded byte copies.
 * GetCPUType and Description format the values Read stored.
 */
#include "actions/peinfo/elf_file_info.h"

#include <algorithm>

#include "actions/peinfo/pe_file_info.h"

namespace actions::peinfo {

namespace {

constexpr std::uint32_t kSymbolTableDynamic = 11;  // SHT_DYNSYM
// Bounds the search for a name's terminating zero, so a longer name is cut to 256 bytes.
constexpr std::size_t kNameLimit = 256;

// Reads the fields of one byte order and class.
struct Fields {
    bool big;
    bool wide;
    std::uint16_t u16(const unsigned char* p) const { return big ? be16(p) : le16(p); }
    std::uint32_t u32(const unsigned char* p) const { return big ? be32(p) : le32(p); }
    std::uint64_t u64(const unsigned char* p) const { return big ? be64(p) : le64(p); }
    // An address or offset: 4 bytes in a 32-bit file, 8 in a 64-bit one.
    std::uint64_t word(const unsigned char* p) const { return wide ? u64(p) : u32(p); }
};

struct Section {
    std::uint32_t type = 0;
    std::uint64_t offset = 0, size = 0, entrySize = 0;
    std::uint32_t link = 0;
};

// The 32-bit layout holds offset, size, link and entry size at 16, 20, 24 and 36. The 64-bit
// layout holds them at 24, 32, 40 and 56, because its offsets and sizes take 8 bytes.
Section SectionAt(const Fields& f, const unsigned char* p) {
    Section s;
    s.type = f.u32(p + 4);
    if (f.wide) {
        s.offset = f.u64(p + 24);
        s.size = f.u64(p + 32);
        s.link = f.u32(p + 40);
        s.entrySize = f.u64(p + 56);
    } else {
        s.offset = f.u32(p + 16);
        s.size = f.u32(p + 20);
        s.link = f.u32(p + 24);
        s.entrySize = f.u32(p + 36);
    }
    return s;
}

// Reads a table that must lie whole inside the file.
std::vector<unsigned char> ReadTable(const ModuleFile& file, std::uint64_t offset, std::uint64_t size, const char* what) {
    // The message tells a table that starts inside the file but runs past its end apart from one
    // that starts beyond the end.
    if (!file.contains(offset, size)) file.fail(std::string(offset < file.size() ? "the file ends inside the " : "the ") + what +
                                                (offset < file.size() ? "" : " lies beyond the end of the file"));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    file.read(offset, bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

ElfFileInfo::ElfFileInfo(const std::string& fileName, int numberFormat) : ElfFileInfo(ModuleFile(fileName), numberFormat) {}

ElfFileInfo::ElfFileInfo(const std::string& fileName, std::string_view bytes, int numberFormat)
    : ElfFileInfo(ModuleFile(fileName, bytes), numberFormat) {}

ElfFileInfo::ElfFileInfo(const ModuleFile& file, int numberFormat) : numberFormat_(numberFormat) { Read(file); }

// Input shorter than four bytes gives a shorter substring, so the comparison is false.
bool ElfFileInfo::HasElfSignature(std::string_view firstBytes) { return firstBytes.substr(0, 4) == "\x7F" "ELF"; }

void ElfFileInfo::Read(const ModuleFile& file) {
    unsigned char ident[16] = {};
    // A file that is too short or lacks the signature is not ELF. isElf_ then stays false and both
    // getters return empty strings.
    if (!file.read(0, ident, 4) || !HasElfSignature(std::string_view(reinterpret_cast<const char*>(ident), 4))) return;
    isElf_ = true;
    file.readWhole(0, ident, sizeof ident, "ELF header");
    if (ident[4] != 1 && ident[4] != 2) file.fail("unknown ELF class " + std::to_string(ident[4]));
    if (ident[5] != 1 && ident[5] != 2) file.fail("unknown ELF byte order " + std::to_string(ident[5]));
    // The two checks above leave only 1 or 2 in each byte. Class 2 means 64-bit, and byte order 2
    // means big-endian.
    is64_ = ident[4] == 2;
    bigEndian_ = ident[5] == 2;
    const Fields f{bigEndian_, is64_};

    unsigned char header[64];
    // The header is 52 bytes in a 32-bit file and 64 in a 64-bit one.
    file.readWhole(0, header, is64_ ? 64 : 52, "ELF header");
    type_ = f.u16(header + 16);
    machine_ = f.u16(header + 18);
    const std::uint64_t sectionTable = f.word(header + (is64_ ? 40 : 32));
    const unsigned char* counts = header + (is64_ ? 58 : 46);
    const std::uint64_t entrySize = f.u16(counts);
    std::uint64_t sections = f.u16(counts + 2);
    if (sectionTable == 0) return;  // no section table: nothing names the dynamic symbols

    // This is the smallest header that holds every field SectionAt reads. It also keeps the
    // division below from dividing by zero.
    const std::uint64_t minimumEntry = is64_ ? 64 : 40;
    if (entrySize < minimumEntry) file.fail("the section headers are too small (" + std::to_string(entrySize) + " bytes)");
    if (sections == 0) {
        // More sections than the header can count: the first section header's size holds the number.
        std::vector<unsigned char> first = ReadTable(file, sectionTable, entrySize, "section table");
        sections = SectionAt(f, first.data()).size;
    }
    // Keeps sections times entrySize no larger than the file size, so the product below cannot
    // overflow.
    if (sections > file.size() / entrySize) file.fail("the section table does not fit in the file");
    const std::vector<unsigned char> table = ReadTable(file, sectionTable, sections * entrySize, "section table");

    for (std::uint64_t i = 0; i < sections; ++i) {
        const Section symbols = SectionAt(f, table.data() + i * entrySize);
        if (symbols.type != kSymbolTableDynamic) continue;
        const std::uint64_t symbolSize = is64_ ? 24 : 16;
        if (symbols.entrySize != 0 && symbols.entrySize < symbolSize)
            file.fail("the dynamic symbols are too small (" + std::to_string(symbols.entrySize) + " bytes)");
        // A zero entry size falls back to the standard symbol size: 16 bytes in 32-bit files, 24
        // in 64-bit ones.
        const std::uint64_t stride = symbols.entrySize != 0 ? symbols.entrySize : symbolSize;
        // The link field is the index of the symbol table's string table, so it must name one of
        // the sections just read.
        if (symbols.link >= sections) file.fail("the dynamic symbol table names no string table");
        const Section strings = SectionAt(f, table.data() + symbols.link * entrySize);
        const std::vector<unsigned char> symbolBytes = ReadTable(file, symbols.offset, symbols.size, "dynamic symbol table");
        const std::vector<unsigned char> stringBytes = ReadTable(file, strings.offset, strings.size, "dynamic string table");

        std::vector<std::string> entries;
        // A trailing partial entry is skipped. For example, a 100-byte 64-bit table with stride 24
        // yields 4 symbols.
        for (std::uint64_t index = 0; index < symbols.size / stride; ++index) {
            const unsigned char* s = symbolBytes.data() + index * stride;
            const std::uint32_t nameOffset = f.u32(s);
            // A 32-bit symbol puts value and size before info, so info, other and the section
            // index sit at bytes 12 to 15. In the 64-bit layout they sit at bytes 4 to 7.
            const unsigned char info = s[is64_ ? 4 : 12];
            const unsigned char other = s[is64_ ? 5 : 13];
            const std::uint16_t sectionIndex = f.u16(s + (is64_ ? 6 : 14));
            const std::uint64_t value = is64_ ? f.u64(s + 8) : f.u32(s + 4);
            const unsigned type = info & 0xF, binding = info >> 4, visibility = other & 3;
            const bool function = type == 2 || type == 10;                       // FUNC, GNU_IFUNC
            const bool global = binding == 1 || binding == 2 || binding == 10;   // GLOBAL, WEAK, GNU_UNIQUE
            const bool visible = visibility == 0 || visibility == 3;            // DEFAULT, PROTECTED
            // Section index 0 marks an undefined, imported symbol. Only defined, visible, global
            // functions whose name starts inside the string table are kept.
            if (!function || !global || !visible || sectionIndex == 0 || nameOffset >= stringBytes.size()) continue;
            const auto* name = reinterpret_cast<const char*>(stringBytes.data() + nameOffset);
            const std::size_t room = std::min<std::size_t>(stringBytes.size() - nameOffset, kNameLimit);
            // The name ends at its zero byte or after room bytes, whichever comes first.
            const std::string text(name, std::find(name, name + room, '\0'));
            if (text.empty()) continue;
            // Each entry holds the name, the symbol's index and its value, separated by tabs and
            // formatted with numberFormat_.
            entries.push_back(text + "\t" + FormatNumber(index, numberFormat_) + "\t" + FormatNumber(value, numberFormat_));
        }
        std::sort(entries.begin(), entries.end(), LessIgnoringCase);
        exportList_ = std::move(entries);
        return;  // one dynamic symbol table per object
    }
}

// Machine numbers not listed give "Unknown CPU".
std::string ElfFileInfo::GetCPUType() const {
    if (!isElf_) return {};
    switch (machine_) {
        case 2: return "SPARC";
        case 3: return "Intel 80386";
        case 8: return "MIPS";
        case 20: return "PowerPC";
        case 21: return "PowerPC 64";
        case 22: return "IBM S/390";
        case 40: return "ARM";
        case 43: return "SPARC V9";
        case 50: return "Intel Itanium";
        case 62: return "x86-64";
        case 183: return "AArch64";
        case 243: return "RISC-V";
        case 258: return "LoongArch";
        default: return "Unknown CPU";
    }
}

// For example, a 64-bit little-endian file of type 3 for machine 62 gives "ELF 64-bit
// little-endian shared object, x86-64".
std::string ElfFileInfo::Description() const {
    if (!isElf_) return {};
    std::string kind;
    switch (type_) {
        case 1: kind = "relocatable file"; break;
        case 2: kind = "executable"; break;
        case 3: kind = "shared object"; break;
        case 4: kind = "core file"; break;
        default: kind = "file of type " + std::to_string(type_); break;
    }
    return std::string("ELF ") + (is64_ ? "64-bit " : "32-bit ") + (bigEndian_ ? "big-endian " : "little-endian ") + kind +
           ", " + GetCPUType();
}

}  // namespace actions::peinfo
