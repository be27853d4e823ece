// Fuzz target: loading an in-memory table from any text, as a design file is loaded. It must end,
// either refuse the text with a db::Error or load it, and what it loaded must save and load again
// to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/error.h"
#include "fuzz/fuzz_check.h"
#include "memtable/table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    memtable::Table loaded("Fuzz");
    try {
        loaded.fromJson(text);
    } catch (const db::Error&) {
        return 0;
    }
    FUZZ_CHECK(loaded.isOpen());
    for (loaded.first(); !loaded.eof(); loaded.next())
        for (std::size_t f = 0; f < loaded.fields().size(); ++f) (void)loaded.value(static_cast<int>(f)).asString();
    const std::string saved = loaded.toJson();
    memtable::Table again("Fuzz");
    again.fromJson(saved);  // what was saved loads, or the fault shows as an uncaught error
    FUZZ_CHECK(again.rowCount() == loaded.rowCount());
    FUZZ_CHECK(again.toJson() == saved);
    return 0;
}
