/*
 * Hands out the process-wide master, util and dispatcher interfaces, each fetched once on first
 * use through a function-local static, and turns a failed call's status vector into db::Error.
 * makeError reads the vector three ways: fb_interpret for readable lines, a walk over its clusters
 * for the isc_arg_gds codes, and the SQL code, state and that code's text.
 */
#include "db/fb_api.h"

#include <ibase.h>

#include <cstring>

namespace db::fb {

using namespace Firebird;

IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util() {
    static IUtil* u = master()->getUtilInterface();
    return u;
}

IProvider* provider() {
    // Kept for the life of the process: releasing it at exit would race the engine's own shutdown.
    static IProvider* p = master()->getDispatcher();
    return p;
}

Error makeError(const IStatus* status, std::string_view statement) {
    const ISC_STATUS* vector = status->getErrors();

    std::vector<std::string> lines;
    {
        const ISC_STATUS* pv = vector;
        char buf[1024];
        while (fb_interpret(buf, sizeof buf, &pv) > 0) lines.emplace_back(buf);
    }
    // Keeps messages() non-empty, so what() always has text.
    if (lines.empty()) lines.emplace_back("Unknown database error");

    std::vector<long> codes;
    // Each cluster is a tag and one value, except isc_arg_cstring, which carries a length and a
    // pointer; stepping over it as one value would misread every cluster after it.
    for (const ISC_STATUS* p = vector; *p != isc_arg_end;) {
        const ISC_STATUS arg = *p++;
        if (arg == isc_arg_gds) codes.push_back(static_cast<long>(*p));
        if (arg == isc_arg_cstring) {
            p += 2;  // length, pointer
        } else {
            ++p;
        }
    }

    const int sqlCode = static_cast<int>(isc_sqlcode(vector));
    char state[6] = {};
    fb_sqlstate(state, vector);

    std::vector<std::string> sqlLines;
    if (sqlCode != 0) {
        char buf[512];
        isc_sql_interprete(static_cast<short>(sqlCode), buf, sizeof buf);
        std::string text(buf);
        size_t start = 0;
        // Splits the SQL code's text at newlines and drops empty lines: "a\n\nb\n" gives
        // {"a","b"}.
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty()) sqlLines.push_back(line);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    return Error(std::move(lines), std::move(codes), sqlCode, std::string(state, strnlen(state, 5)),
                 std::move(sqlLines), std::string(statement));
}

}  // namespace db::fb
