/*
 * Decides whether a name can stand bare in generated SQL, and quotes names and text literals.
 * isPlainName checks the characters and then searches the reserved-word table, and quoteName
 * builds on it. quoteName quotes only in dialect 3 and above, while quoteText always quotes.
 */
#include "db/sql_names.h"

#include <algorithm>
#include <array>

namespace db {
namespace {

// Firebird 3 reserved words: a name equal to one of them must be quoted.
constexpr std::array<std::string_view, 196> kReserved = {
    "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT",
    "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHARACTER", "CHARACTER_LENGTH",
    "CHAR_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT", "CONNECT", "CONSTRAINT", "CORR", "COUNT",
    "COVAR_POP", "COVAR_SAMP", "CREATE", "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE",
    "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR",
    "DATE", "DAY", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC", "DISCONNECT",
    "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL", "EXTRACT", "FALSE",
    "FETCH", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE", "GLOBAL", "GRANT",
    "GROUP", "HAVING", "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT", "INSERTING", "INT", "INTEGER",
    "INTO", "IS", "JOIN", "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX", "MERGE", "MIN", "MINUTE", "MONTH",
    "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC", "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY",
    "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER", "PLAN", "POSITION", "POST_EVENT", "PRECISION",
    "PRIMARY", "PROCEDURE", "RDB$DB_KEY", "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE",
    "RECURSIVE", "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2",
    "REGR_SLOPE", "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN", "RETURNING_VALUES", "RETURNS",
    "REVOKE", "RIGHT", "ROLLBACK",
    "ROW", "ROWS", "ROW_COUNT", "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR",
    "SMALLINT", "SOME", "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN",
    "TIME", "TIMESTAMP", "TO", "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE",
    "UPDATING", "UPPER", "USER", "USING", "VALUE", "VALUES", "VARCHAR", "VARIABLE", "VARYING", "VAR_POP",
    "VAR_SAMP", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR"};
// The size above is counted by hand: a short count would leave empty entries at the end.
static_assert(kReserved.back() == "YEAR");

}  // namespace

bool isPlainName(std::string_view name) {
    // The first character must be an upper-case ASCII letter, so any name with a lower-case letter
    // or a leading digit or "_" is not plain. In dialect 3, "Orders" is therefore quoted as
    // "\"Orders\"".
    if (name.empty() || !(name[0] >= 'A' && name[0] <= 'Z')) return false;
    // The loop checks the first character again, which it already passed. After it, digits, "_"
    // and "$" are allowed too: "T$1" passes and "MY-TABLE" fails at "-".
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) return false;
    // Linear, case-sensitive search; every name reaching it is upper case, like the table. "USER"
    // is in the table, so it is not plain.
    return std::find(kReserved.begin(), kReserved.end(), name) == kReserved.end();
}

bool isDialect1Name(std::string_view name) {
    // Unlike isPlainName, both letter cases are accepted and no reserved word is refused, so
    // "select" passes here.
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.empty() || !letter(name[0])) return false;
    for (char c : name)
        if (!(letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$')) return false;
    return true;
}

std::string quoteName(std::string_view name, int dialect) {
    // Below dialect 3 the name comes back unchanged whatever characters it holds, since no quoting
    // exists there.
    if (dialect < 3 || isPlainName(name)) return std::string(name);
    std::string out = "\"";
    for (char c : name) {
        out += c;
        // Doubling keeps an inner quote inside the quoted name: a"b becomes "a""b".
        if (c == '"') out += '"';
    }
    return out + "\"";
}

std::string quoteText(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        // O'Brien becomes 'O''Brien'; empty text becomes ''.
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

}  // namespace db
