/*
 * Splits text entries into lines without breaks and joins lines back into CR LF text for
 * StatementList. The only splitter is appendEntry. ProcessStringList, both constructors, fromText
 * and add all pass their entries through it. text() writes each line followed by CR LF, so
 * fromText reads back the lines that text() wrote.
 */
#include "db/statement_list.h"

namespace db {
namespace {

// The lines of one entry, appended to out.
void appendEntry(std::string_view entry, std::vector<std::string>& out) {
    // An empty entry still counts as one line, because the loop below would add nothing for it.
    if (entry.empty()) {
        out.emplace_back();
        return;
    }
    std::string line;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == '\r' || c == '\n') {
            out.push_back(std::move(line));
            line.clear();
            // CR LF counts as one break because the LF is skipped. A lone CR or LF also ends a
            // line, so "a\r\nb" and "a\nb" both give "a", "b".
            if (c == '\r' && i + 1 < entry.size() && entry[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Text left after the last break is kept. A break at the very end leaves line empty, so no
    // empty line follows it.
    if (!line.empty()) out.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> ProcessStringList(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& e : entries) appendEntry(e, out);
    return out;
}

StatementList::StatementList(std::initializer_list<std::string_view> entries) {
    for (auto e : entries) appendEntry(e, lines_);
}

StatementList::StatementList(const std::vector<std::string>& entries) : lines_(ProcessStringList(entries)) {}

StatementList StatementList::fromText(std::string_view text) {
    StatementList list;
    // Empty text is skipped here, because appendEntry would turn it into one empty line.
    if (!text.empty()) appendEntry(text, list.lines_);
    return list;
}

void StatementList::add(std::string_view entry) { appendEntry(entry, lines_); }

void StatementList::append(const StatementList& other) {
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
}

std::string StatementList::text() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace db
