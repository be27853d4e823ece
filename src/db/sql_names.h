#pragma once
// How names and text literals are written into generated SQL.
#include <string>
#include <string_view>

namespace db {

// A name as a statement must spell it: plain upper-case names (letters, digits, "_", "$", starting
// with a letter, not reserved) stay as they are; in dialect 3 every other name is put between
// double quotes with inner double quotes doubled. Dialect 1 has no quoted names.
std::string quoteName(std::string_view name, int dialect);

// True when the name can stand in a statement without quotes.
bool isPlainName(std::string_view name);

// True when a dialect 1 statement can hold the name: dialect 1 has no quoted names, so the name
// begins with a letter and holds only letters, digits, "_" and "$" (the server upper-cases it).
bool isDialect1Name(std::string_view name);

// A string literal between single quotes, inner single quotes doubled.
std::string quoteText(std::string_view text);

}  // namespace db
