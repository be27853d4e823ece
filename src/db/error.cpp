/*
 * Builds db::Error in its two forms: a client-side failure keeps its one message as the only
 * message line, while a server failure joins its lines with newlines for what() and keeps lines,
 * ISC codes, SQL code and state apart.
 */
#include "db/error.h"

#include <algorithm>

namespace db {
namespace {

// A newline goes only between lines: {"a","b"} gives "a\nb", and an empty list gives an empty
// string.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        if (!out.empty()) out += '\n';
        out += l;
    }
    return out;
}

}  // namespace

Error::Error(const std::string& message, std::string statement)
    : std::runtime_error(message), messages_{message}, statement_(std::move(statement)) {}

Error::Error(std::vector<std::string> messageLines, std::vector<long> errorCodes, int sqlCode,
             std::string sqlState, std::vector<std::string> sqlMessageLines, std::string statement)
    : std::runtime_error(joinLines(messageLines)),
      messages_(std::move(messageLines)),
      errorCodes_(std::move(errorCodes)),
      sqlCode_(sqlCode),
      sqlState_(std::move(sqlState)),
      sqlMessages_(std::move(sqlMessageLines)),
      statement_(std::move(statement)) {}

// A linear search over every ISC code given, not just the first.
bool Error::hasCode(long code) const {
    return std::find(errorCodes_.begin(), errorCodes_.end(), code) != errorCodes_.end();
}

}  // namespace db
