// Fuzz target: the script splitter on any bytes. It must end (no hang), either refuse the script
// with a db::Error or cut it into statements that lie inside the script, in order, each non-empty,
// and whose positions map back onto the script.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/error.h"
#include "db/script_splitter.h"
#include "db/statement_list.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const db::StatementList script = db::StatementList::fromText(text);
    std::vector<db::ScriptStatement> statements;
    try {
        statements = db::splitScript(script);
    } catch (const db::Error&) {
        return 0;  // a SET TERM without terminator, a wrong SET SQL DIALECT
    }
    db::ScriptPosition previous{0, 0};
    for (const db::ScriptStatement& st : statements) {
        FUZZ_CHECK(!st.text.empty());
        FUZZ_CHECK(!st.terminator.empty());
        FUZZ_CHECK(st.dialect >= 0 && st.dialect <= 3);
        const db::ScriptPosition p = st.position;
        FUZZ_CHECK(p.line >= 1 && static_cast<std::size_t>(p.line) <= script.size());
        FUZZ_CHECK(p.column >= 1 && static_cast<std::size_t>(p.column) <= script[p.line - 1].size());
        FUZZ_CHECK(p.line > previous.line || (p.line == previous.line && p.column > previous.column));
        previous = p;
        // The statement's first character stands where its position says.
        FUZZ_CHECK(script[p.line - 1][p.column - 1] == st.text.front());
        // A position inside the statement's own text maps onto the script, the first one onto p.
        FUZZ_CHECK(db::scriptPosition(st, 1, 1) == p);
    }
    // Splitting the text form of the same lines gives the same statements.
    const std::vector<db::ScriptStatement> again = db::splitScript(script.text());
    FUZZ_CHECK(again.size() == statements.size());
    for (std::size_t i = 0; i < again.size(); ++i) FUZZ_CHECK(again[i].text == statements[i].text);
    return 0;
}
