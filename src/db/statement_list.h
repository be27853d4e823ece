#pragma once
// Statement lists: the ordered text lines of one SQL script, as actions build them, the review
// window shows them, the executor runs them and the change log stores their text form.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// Normalises a list whose entries may hold line breaks into lines that hold none. An empty entry
// gives one empty line. Any other entry is cut at every CR LF, lone CR and lone LF; a break at the
// entry's end adds no empty line ("a\r\n" gives "a"), but an entry that is only a break gives one
// empty line, and two breaks in a row give an empty line between ("a\r\n\r\nb" gives "a", "", "b").
std::vector<std::string> ProcessStringList(const std::vector<std::string>& entries);

// The ordered lines of one script. No line holds a line break: every entry added is normalised by
// ProcessStringList first.
class StatementList {
public:
    StatementList() = default;
    // Each entry normalised as by ProcessStringList.
    StatementList(std::initializer_list<std::string_view> entries);
    explicit StatementList(const std::vector<std::string>& entries);

    // Reads a text form back: the lines between CR LF (a lone CR or LF also ends a line); the break
    // after the last line adds no empty line. The empty text is the empty list.
    static StatementList fromText(std::string_view text);

    // Appends the entry's lines (ProcessStringList rules: an empty entry is one empty line).
    void add(std::string_view entry);
    // Appends every line of another list.
    void append(const StatementList& other);
    void clear() { lines_.clear(); }

    // The text form: every line followed by CR LF, the last one too. Empty for an empty list.
    std::string text() const;

    const std::vector<std::string>& lines() const { return lines_; }
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const std::string& operator[](std::size_t i) const { return lines_[i]; }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

    bool operator==(const StatementList&) const = default;

private:
    std::vector<std::string> lines_;
};

}  // namespace db
