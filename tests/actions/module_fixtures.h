#pragma once
// Small function libraries written byte by byte, for the module export readers: PE32 and PE32+
// modules with an export table and an import table, and ELF shared objects (32 or 64 bits, either
// byte order) with a dynamic symbol table. Each builder writes what its description asks and
// nothing the readers do not look at beyond what a well-formed file needs.
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// --- bytes ------------------------------------------------------------------------------------

class Bytes {
public:
    explicit Bytes(bool bigEndian = false) : big_(bigEndian) {}
    std::string& data() { return data_; }
    std::size_t size() const { return data_.size(); }
    void padTo(std::size_t size) {
        if (data_.size() < size) data_.resize(size, '\0');
    }
    void put(std::size_t at, std::uint64_t value, int bytes) {
        padTo(at + static_cast<std::size_t>(bytes));
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (big_ ? bytes - 1 - i : i);
            data_[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> shift) & 0xFF);
        }
    }
    void put8(std::size_t at, std::uint64_t v) { put(at, v, 1); }
    void put16(std::size_t at, std::uint64_t v) { put(at, v, 2); }
    void put32(std::size_t at, std::uint64_t v) { put(at, v, 4); }
    void put64(std::size_t at, std::uint64_t v) { put(at, v, 8); }
    void putText(std::size_t at, const std::string& text) {  // with its terminating zero
        padTo(at + text.size() + 1);
        data_.replace(at, text.size(), text);
    }

private:
    bool big_;
    std::string data_;
};

inline std::size_t alignUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// --- PE ---------------------------------------------------------------------------------------

struct PeFunction {
    std::uint32_t rva = 0;   // 0: a gap in the function table
    std::string forwarder;   // not empty: a forwarded export ("OTHER.Func"), its RVA set by the builder
};

struct PeName {
    std::string name;
    std::uint16_t functionIndex;  // into the function table
};

struct PeImport {
    std::string module;
    // Imported by name (hint, name) or, with an empty name, by the ordinal in number.
    std::vector<std::pair<std::uint16_t, std::string>> functions;
};

struct PeModule {
    bool pe32Plus = false;
    std::uint16_t machine = 332;  // Intel 80386 (AMD64 is 34404)
    bool exportTable = true;
    std::uint32_t exportCharacteristics = 0;
    std::uint32_t ordinalBase = 1;
    std::vector<PeFunction> functions;
    std::vector<PeName> names;  // in the order of the name table
    std::vector<PeImport> imports;
    std::uint16_t dllCharacteristics = 0;

    // Where the layout puts things: the code section, and the data section that holds the export
    // and import tables (its delta, VirtualAddress - PointerToRawData, is not 0).
    static constexpr std::uint32_t kCodeRva = 0x1000, kCodeRaw = 0x200, kCodeSize = 0x100;
    static constexpr std::uint32_t kDataRva = 0x2000, kDataRaw = 0x400;
    static constexpr std::uint32_t kLfanew = 0x80;
};

// The module's bytes, and where its export directory lies (for the tests of forwarded exports).
struct PeBytes {
    std::string bytes;
    std::uint32_t exportRva = 0, exportSize = 0;
};

inline PeBytes BuildPe(const PeModule& m) {
    Bytes f;
    const std::size_t optionalSize = m.pe32Plus ? 240 : 224;
    // MS-DOS header.
    f.put16(0, 0x5A4D);
    f.put16(2, 0x90);
    f.put16(4, 3);
    f.put16(8, 4);
    f.put16(12, 0xFFFF);
    f.put16(16, 0xB8);
    f.put16(24, 0x40);
    f.put32(60, PeModule::kLfanew);
    // Signature and file header.
    const std::size_t fh = PeModule::kLfanew + 4;
    f.putText(PeModule::kLfanew, "PE");
    f.put16(fh, m.machine);
    f.put16(fh + 2, 2);  // .text and .rdata
    f.put32(fh + 4, 0x5F000000);
    f.put16(fh + 16, optionalSize);
    f.put16(fh + 18, m.pe32Plus ? 0x2022 : 0x2102);

    // The data section's contents, laid out at RVAs from kDataRva.
    Bytes d;
    auto rvaOf = [](std::size_t at) { return static_cast<std::uint32_t>(PeModule::kDataRva + at); };
    std::uint32_t exportRva = 0, exportSize = 0;
    if (m.exportTable) {
        const std::size_t functions = 40, names = functions + 4 * m.functions.size(), ordinals = names + 4 * m.names.size();
        std::size_t strings = alignUp(ordinals + 2 * m.names.size(), 4);
        d.put32(0, m.exportCharacteristics);
        d.put32(12, rvaOf(strings));
        d.putText(strings, "FIXTURE.DLL");
        strings += 12;
        d.put32(16, m.ordinalBase);
        d.put32(20, m.functions.size());
        d.put32(24, m.names.size());
        d.put32(28, rvaOf(functions));
        d.put32(32, rvaOf(names));
        d.put32(36, rvaOf(ordinals));
        for (std::size_t i = 0; i < m.names.size(); ++i) {
            d.put32(names + 4 * i, rvaOf(strings));
            d.put16(ordinals + 2 * i, m.names[i].functionIndex);
            d.putText(strings, m.names[i].name);
            strings += m.names[i].name.size() + 1;
        }
        for (std::size_t i = 0; i < m.functions.size(); ++i) {
            std::uint32_t rva = m.functions[i].rva;
            if (!m.functions[i].forwarder.empty()) {
                rva = rvaOf(strings);
                d.putText(strings, m.functions[i].forwarder);
                strings += m.functions[i].forwarder.size() + 1;
            }
            d.put32(functions + 4 * i, rva);
        }
        exportRva = rvaOf(0);
        exportSize = static_cast<std::uint32_t>(strings);
    }
    std::uint32_t importRva = 0, importSize = 0;
    if (!m.imports.empty()) {
        const std::size_t thunk = m.pe32Plus ? 8 : 4;
        const std::size_t descriptors = alignUp(d.size(), 8);
        std::size_t at = descriptors + 20 * (m.imports.size() + 1);
        for (std::size_t i = 0; i < m.imports.size(); ++i) {
            const PeImport& imp = m.imports[i];
            const std::size_t lookup = alignUp(at, 8);
            at = lookup + thunk * (imp.functions.size() + 1);
            d.put32(descriptors + 20 * i, rvaOf(lookup));
            for (std::size_t k = 0; k < imp.functions.size(); ++k) {
                const auto& [number, name] = imp.functions[k];
                std::uint64_t value;
                if (name.empty()) {
                    value = (m.pe32Plus ? 0x8000000000000000ull : 0x80000000ull) | number;
                } else {
                    at = alignUp(at, 2);
                    value = rvaOf(at);
                    d.put16(at, number);
                    d.putText(at + 2, name);
                    at += 2 + name.size() + 1;
                }
                d.put(lookup + thunk * k, value, static_cast<int>(thunk));
            }
            d.put(lookup + thunk * imp.functions.size(), 0, static_cast<int>(thunk));
            d.put32(descriptors + 20 * i + 12, rvaOf(at));
            d.putText(at, imp.module);
            at += imp.module.size() + 1;
            d.put32(descriptors + 20 * i + 16, rvaOf(lookup));  // the address table: the same thunks here
        }
        d.padTo(at);
        importRva = rvaOf(descriptors);
        importSize = static_cast<std::uint32_t>(20 * (m.imports.size() + 1));
    }
    d.padTo(alignUp(std::max<std::size_t>(d.size(), 1), 0x200));

    // Optional header.
    const std::size_t oh = fh + 20;
    f.put16(oh, m.pe32Plus ? 0x20B : 0x10B);
    f.put8(oh + 2, 2);
    f.put8(oh + 3, 25);
    f.put32(oh + 4, PeModule::kCodeSize);
    f.put32(oh + 8, d.size());
    f.put32(oh + 16, PeModule::kCodeRva);
    f.put32(oh + 20, PeModule::kCodeRva);
    if (m.pe32Plus) {
        f.put64(oh + 24, 0x180000000ull);
    } else {
        f.put32(oh + 24, PeModule::kDataRva);
        f.put32(oh + 28, 0x10000000);
    }
    f.put32(oh + 32, 0x1000);
    f.put32(oh + 36, 0x200);
    f.put16(oh + 40, 4);
    f.put16(oh + 48, 4);
    f.put32(oh + 56, 0x3000);
    f.put32(oh + 60, 0x200);
    f.put16(oh + 68, 2);  // Windows GUI
    f.put16(oh + 70, m.dllCharacteristics);
    const std::size_t sizes = oh + 72, width = m.pe32Plus ? 8 : 4;
    const std::uint64_t stackHeap[] = {0x100000, 0x1000, 0x100000, 0x1000};
    for (std::size_t i = 0; i < 4; ++i) f.put(sizes + width * i, stackHeap[i], static_cast<int>(width));
    const std::size_t loader = sizes + 4 * width;
    f.put32(loader, 0);
    f.put32(loader + 4, 16);
    f.put32(loader + 8, exportRva);
    f.put32(loader + 12, exportSize);
    f.put32(loader + 16, importRva);
    f.put32(loader + 20, importSize);

    // Section table, right after the optional header.
    const std::size_t st = oh + optionalSize;
    f.putText(st, ".text");
    f.put32(st + 8, PeModule::kCodeSize);
    f.put32(st + 12, PeModule::kCodeRva);
    f.put32(st + 16, 0x200);
    f.put32(st + 20, PeModule::kCodeRaw);
    f.put32(st + 36, 0x60000020);
    f.putText(st + 40, ".rdata");
    f.put32(st + 48, d.size());
    f.put32(st + 52, PeModule::kDataRva);
    f.put32(st + 56, d.size());
    f.put32(st + 60, PeModule::kDataRaw);
    f.put32(st + 76, 0x40000040);

    // Code: a "ret" per byte; then the data section.
    f.padTo(PeModule::kCodeRaw);
    f.data() += std::string(0x200, '\xC3');
    f.padTo(PeModule::kDataRaw);
    f.data() += d.data();
    return {f.data(), exportRva, exportSize};
}

// --- ELF --------------------------------------------------------------------------------------

struct ElfSymbol {
    std::string name;
    std::uint64_t value = 0;
    unsigned char type = 2;      // STT_FUNC; 1 OBJECT, 10 GNU_IFUNC
    unsigned char binding = 1;   // STB_GLOBAL; 0 LOCAL, 2 WEAK
    unsigned char visibility = 0;
    bool defined = true;         // in .text, or undefined (section index 0)
};

struct ElfObject {
    bool is64 = true;
    bool bigEndian = false;
    std::uint16_t machine = 62;
    std::vector<ElfSymbol> symbols;  // after the null symbol, which every table starts with
};

inline std::string BuildElf(const ElfObject& o) {
    Bytes f(o.bigEndian);
    const bool w = o.is64;
    const std::size_t ehsize = w ? 64 : 52, shentsize = w ? 64 : 40, symsize = w ? 24 : 16;
    f.put8(0, 0x7F);
    f.putText(1, "ELF");
    f.put8(4, w ? 2 : 1);
    f.put8(5, o.bigEndian ? 2 : 1);
    f.put8(6, 1);
    f.put8(7, 0);
    f.put16(16, 3);  // shared object
    f.put16(18, o.machine);
    f.put32(20, 1);
    f.padTo(ehsize);

    // .text (a few bytes), .dynstr, .dynsym, .shstrtab, then the section table.
    const std::size_t text = alignUp(ehsize, 16);
    f.padTo(text);
    f.data() += std::string(64, '\0');
    std::string dynstr(1, '\0');
    std::vector<std::size_t> nameAt;
    for (const ElfSymbol& s : o.symbols) {
        nameAt.push_back(dynstr.size());
        dynstr += s.name + '\0';
    }
    const std::size_t strtab = f.size();
    f.data() += dynstr;
    const std::size_t symtab = alignUp(f.size(), 8);
    f.padTo(symtab + symsize * (o.symbols.size() + 1));
    for (std::size_t i = 0; i < o.symbols.size(); ++i) {
        const ElfSymbol& s = o.symbols[i];
        const std::size_t at = symtab + symsize * (i + 1);
        const unsigned char info = static_cast<unsigned char>(s.binding << 4 | s.type);
        const std::uint16_t shndx = s.defined ? 1 : 0;
        f.put32(at, nameAt[i]);
        if (w) {
            f.put8(at + 4, info);
            f.put8(at + 5, s.visibility);
            f.put16(at + 6, shndx);
            f.put64(at + 8, s.value);
            f.put64(at + 16, 4);
        } else {
            f.put32(at + 4, s.value);
            f.put32(at + 8, 4);
            f.put8(at + 12, info);
            f.put8(at + 13, s.visibility);
            f.put16(at + 14, shndx);
        }
    }
    std::uint32_t locals = 1;  // the null symbol, then the local ones, which come first
    while (locals <= o.symbols.size() && o.symbols[locals - 1].binding == 0) ++locals;
    const std::string shstr = std::string("\0.text\0.dynstr\0.dynsym\0.shstrtab\0", 33);
    const std::size_t shstrtab = f.size();
    f.data() += shstr;
    const std::size_t shoff = alignUp(f.size(), 8);
    f.padTo(shoff + shentsize * 5);
    struct Sh {
        std::uint32_t name, type;
        std::uint64_t flags, offset, size;
        std::uint32_t link, info;
        std::uint64_t entsize;
    };
    const Sh sections[5] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {1, 1, 6, text, 64, 0, 0, 0},                                       // .text
        {7, 3, 2, strtab, dynstr.size(), 0, 0, 0},                          // .dynstr
        {15, 11, 2, symtab, symsize * (o.symbols.size() + 1), 2, locals, symsize},  // .dynsym, strings in 2
        {23, 3, 0, shstrtab, shstr.size(), 0, 0, 0},                        // .shstrtab
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const Sh& s = sections[i];
        const std::size_t at = shoff + shentsize * i;
        f.put32(at, s.name);
        f.put32(at + 4, s.type);
        if (w) {
            f.put64(at + 8, s.flags);
            f.put64(at + 16, s.offset);  // address = offset in this layout
            f.put64(at + 24, s.offset);
            f.put64(at + 32, s.size);
            f.put32(at + 40, s.link);
            f.put32(at + 44, s.info);
            f.put64(at + 48, 8);
            f.put64(at + 56, s.entsize);
        } else {
            f.put32(at + 8, s.flags);
            f.put32(at + 12, s.offset);
            f.put32(at + 16, s.offset);
            f.put32(at + 20, s.size);
            f.put32(at + 24, s.link);
            f.put32(at + 28, s.info);
            f.put32(at + 32, 4);
            f.put32(at + 36, s.entsize);
        }
    }
    // Header fields that point at the section table.
    if (w) {
        f.put64(40, shoff);
        f.put16(52, ehsize);
        f.put16(58, shentsize);
        f.put16(60, 5);
        f.put16(62, 4);
    } else {
        f.put32(32, shoff);
        f.put16(40, ehsize);
        f.put16(46, shentsize);
        f.put16(48, 5);
        f.put16(50, 4);
    }
    return f.data();
}

}  // namespace fixtures
