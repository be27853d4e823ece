/*
 * Implements the test locate() applies to each row. NULL pairs only with NULL, any text side
 * forces a string comparison (prefix or case-folded per options), and other kinds try equality
 * first and then their numeric value.
 */
#include "db/row_source.h"

#include "db/error.h"

namespace db {

namespace {

bool startsWith(std::string_view text, std::string_view prefix, bool ignoreCase) {
    if (prefix.size() > text.size()) return false;
    return ignoreCase ? equalsIgnoreCase(text.substr(0, prefix.size()), prefix) : text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool locateMatches(const Value& field, const Value& wanted, LocateOptions options) {
    // Both NULL gives true. Exactly one NULL gives false.
    if (wanted.isNull() || field.isNull()) return wanted.isNull() && field.isNull();
    if (wanted.kind() == Value::Kind::Text || field.kind() == Value::Kind::Text) {
        const std::string a = field.asString(), b = wanted.asString();
        // With partialKey, a field of "Smith" matches a wanted "Sm", but a wanted "Smithers" fails
        // the length check in startsWith.
        if (options.partialKey) return startsWith(a, b, options.caseInsensitive);
        return options.caseInsensitive ? equalsIgnoreCase(a, b) : a == b;
    }
    if (field == wanted) return true;
    try {
        // Different numeric kinds still match by value, e.g. an integer 2 and a double 2.0. A
        // conversion reported as db::Error counts as no match.
        return field.asDouble() == wanted.asDouble();
    } catch (const Error&) {
        return false;
    }
}

}  // namespace db
