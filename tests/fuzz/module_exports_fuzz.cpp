// Fuzz target: the module export readers (PE and ELF) on any bytes. They must end, either refuse
// the file with a ModuleReadError or read it, and what they read must keep the lists' form: every
// export entry a name, TAB, ordinal, TAB, address, sorted ignoring case, no more entries than the
// file has room for; no lists at all for a file without the PE or ELF signature.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "actions/peinfo/elf_file_info.h"
#include "actions/peinfo/module_exports.h"
#include "actions/peinfo/pe_file_info.h"
#include "fuzz/fuzz_check.h"

using namespace actions::peinfo;

namespace {

bool isNumber(std::string_view text, int format) {
    if (text.empty()) return false;
    if (format == nfHexadecimal && text.size() != 16) return false;
    for (char c : text)
        if (!(c >= '0' && c <= '9') && !(format == nfHexadecimal && c >= 'A' && c <= 'F')) return false;
    return true;
}

void checkExports(const std::vector<std::string>& list, std::size_t size, int format) {
    FUZZ_CHECK(list.size() <= size / 4);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& entry = list[i];
        const std::size_t second = entry.rfind('\t');
        FUZZ_CHECK(second != std::string::npos && second > 0);
        const std::size_t first = entry.rfind('\t', second - 1);
        FUZZ_CHECK(first != std::string::npos);
        FUZZ_CHECK(first <= 256);  // the name
        FUZZ_CHECK(isNumber(std::string_view(entry).substr(first + 1, second - first - 1), format));
        FUZZ_CHECK(isNumber(std::string_view(entry).substr(second + 1), format));
        FUZZ_CHECK(entry.compare(0, ExportName(entry).size(), ExportName(entry)) == 0);
        if (i > 0) FUZZ_CHECK(!LessIgnoringCase(entry, list[i - 1]));
    }
}

void readPe(std::string_view bytes, int format) {
    try {
        const TPEFileInfo pe("fuzz.dll", bytes, format);
        checkExports(pe.GetExportList(), bytes.size(), format);
        FUZZ_CHECK(pe.msDosHeaderLines().size() == 17);
        if (!pe.isPE()) {
            FUZZ_CHECK(pe.GetExportList().empty() && pe.importList().empty());
            FUZZ_CHECK(pe.fileHeaderLines().size() == 1 && pe.fileHeaderLines()[0] == "Not a PE File");
            FUZZ_CHECK(pe.GetCPUType().empty());
            return;
        }
        FUZZ_CHECK(pe.fileHeaderLines().size() == 7);
        for (const std::string& line : pe.optionalHeaderLines()) FUZZ_CHECK(line.find('\t') != std::string::npos);
        std::size_t items = 0;
        for (std::size_t i = 0; i < pe.importList().size(); ++i) {
            items += pe.importList()[i].items.size();
            FUZZ_CHECK(pe.importList()[i].moduleName.size() <= 1024);
            if (i > 0) FUZZ_CHECK(!LessIgnoringCase(pe.importList()[i].moduleName, pe.importList()[i - 1].moduleName));
        }
        FUZZ_CHECK(items <= bytes.size() / 4);
    } catch (const ModuleReadError& e) {
        FUZZ_CHECK(!e.reason().empty());
    }
}

void readElf(std::string_view bytes, int format) {
    try {
        const ElfFileInfo elf("fuzz.so", bytes, format);
        FUZZ_CHECK(elf.isElf() == ElfFileInfo::HasElfSignature(bytes));
        if (!elf.isElf()) FUZZ_CHECK(elf.GetExportList().empty());
        checkExports(elf.GetExportList(), bytes.size() / 4, format);  // a symbol takes 16 bytes at least
    } catch (const ModuleReadError& e) {
        FUZZ_CHECK(ElfFileInfo::HasElfSignature(bytes));
        FUZZ_CHECK(!e.reason().empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int format : {nfDecimal, nfHexadecimal}) {
        readPe(bytes, format);
        readElf(bytes, format);
    }
    // The dispatch reads what the reader of the file's kind reads.
    try {
        const ModuleExports exports = ReadModuleExports("fuzz.mod", bytes);
        if (ElfFileInfo::HasElfSignature(bytes))
            FUZZ_CHECK(exports.exports == ElfFileInfo("fuzz.mod", bytes, nfDecimal).GetExportList());
        else
            FUZZ_CHECK(exports.exports == TPEFileInfo("fuzz.mod", bytes, nfDecimal).GetExportList());
    } catch (const ModuleReadError&) {
    }
    return 0;
}
