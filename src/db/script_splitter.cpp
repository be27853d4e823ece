#include "db/script_splitter.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "db/error.h"

namespace db {
namespace {

constexpr std::size_t npos = std::string::npos;

// The words after SET that make a client command without effect here: those the executor has
// always known, and the other display settings of isql that its scripts may hold.
constexpr std::array<std::string_view, 19> kClientSetWords = {
    "AUTODDL", "BLOBDISPLAY", "ECHO", "LIST", "NAMES", "STATS", "TIME",
    "BAIL", "BLOB", "COUNT", "EXPLAIN", "HEADING", "PLAN", "PLANONLY", "ROWCOUNT", "SQLDA_DISPLAY",
    "WARNINGS", "WNG", "WIDTH"};
static_assert(kClientSetWords.back() == "WIDTH");

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The next word of text from pos (white space before it skipped), upper-cased; pos moves past it.
// Empty when no word follows.
std::string nextWord(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    std::string word;
    while (pos < text.size() && isWordChar(text[pos])) {
        char c = text[pos++];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        word += c;
    }
    return word;
}

// One statement's extent in the script buffer.
struct Extent {
    std::size_t first = npos;  // its first character outside comments and white space
    std::size_t end = npos;    // where its terminator starts (or the buffer's end)
    std::size_t next = npos;   // where the next statement starts
    struct LineComment {
        std::size_t from, to;  // [from, to)
        bool dashes;           // "--", which the server reads too; else "//"
    };
    std::vector<LineComment> lineComments;
};

// Only blanks stand between the start of the line and at.
bool lineStartsAt(const std::string& buf, std::size_t at) {
    while (at > 0 && buf[at - 1] != '\n') {
        if (!isSpace(buf[at - 1])) return false;
        --at;
    }
    return true;
}

// The closing delimiter of an alternate string literal q'<open>...<close>'.
char alternateQuoteClose(char open) {
    switch (open) {
        case '(': return ')';
        case '[': return ']';
        case '{': return '}';
        case '<': return '>';
        default: return open;
    }
}

Extent scanStatement(const std::string& buf, std::size_t pos, const std::string& terminator) {
    Extent e;
    const std::size_t n = buf.size();
    auto mark = [&](std::size_t at) {
        if (e.first == npos) e.first = at;
    };
    int depth = 0;
    std::size_t i = pos;
    while (i < n) {
        const char c = buf[i];
        const char d = i + 1 < n ? buf[i + 1] : '\0';
        if ((c == 'q' || c == 'Q') && d == '\'' && i + 2 < n && !isSpace(buf[i + 2]) &&
            (i == 0 || !isWordChar(buf[i - 1]))) {
            // An alternate string literal, q'{...}': it ends at its closing delimiter followed by a
            // quote, whatever quotes and terminators stand inside.
            mark(i);
            const char close[] = {alternateQuoteClose(buf[i + 2]), '\'', '\0'};
            const std::size_t end = buf.find(close, i + 3);
            i = end == npos ? n : end + 2;
        } else if (c == '\'' || c == '"') {
            // A doubled quote closes the text and opens it again at once, so it stays inside.
            mark(i);
            const std::size_t close = buf.find(c, i + 1);
            i = close == npos ? n : close + 1;
        } else if (c == '/' && d == '*') {
            const std::size_t close = buf.find("*/", i + 2);
            i = close == npos ? n : close + 2;
        } else if ((c == '-' && d == '-') || (c == '/' && d == '/' && lineStartsAt(buf, i))) {
            const std::size_t eol = std::min(buf.find('\n', i), n);
            e.lineComments.push_back({i, eol, c == '-'});
            i = eol;
        } else if (c == '(') {
            mark(i);
            ++depth;
            ++i;
        } else if (c == ')') {
            mark(i);
            if (depth > 0) --depth;
            ++i;
        } else if (depth == 0 && buf.compare(i, terminator.size(), terminator) == 0) {
            e.end = i;
            e.next = i + terminator.size();
            return e;
        } else {
            if (!isSpace(c)) mark(i);
            ++i;
        }
    }
    e.end = e.next = n;
    return e;
}

class Splitter {
public:
    explicit Splitter(const StatementList& script) {
        for (const auto& line : script) {
            lineStarts_.push_back(buf_.size());
            buf_ += line;
            buf_ += '\n';
        }
        if (!buf_.empty()) buf_.pop_back();
    }

    std::vector<ScriptStatement> run() {
        std::vector<ScriptStatement> out;
        std::size_t pos = 0;
        while (pos < buf_.size()) {
            const Extent e = scanStatement(buf_, pos, terminator_);
            pos = e.next;
            if (e.first == npos || e.first >= e.end) continue;  // empty, or comments only
            ScriptStatement st;
            st.text = textOf(e, false);
            st.position = positionOf(e.first);
            classify(st);
            // A statement for the server keeps its "--" comments: they are part of a procedure's,
            // trigger's or view's stored source.
            if (st.kind == StatementKind::Sql) st.text = textOf(e, true);
            st.terminator = terminator_;
            st.dialect = dialect_;
            out.push_back(std::move(st));
        }
        return out;
    }

private:
    std::string textOf(const Extent& e, bool keepDashComments) const {
        std::string text;
        std::size_t i = e.first;
        for (const auto& [from, to, dashes] : e.lineComments) {
            if (to <= i || (dashes && keepDashComments)) continue;
            if (from >= e.end) break;
            text.append(buf_, i, from - i);
            i = to;
        }
        if (i < e.end) text.append(buf_, i, e.end - i);
        return std::string(trim(text));
    }

    ScriptPosition positionOf(std::size_t at) const {
        const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), at) - 1;
        return {static_cast<int>(it - lineStarts_.begin()) + 1, static_cast<int>(at - *it) + 1};
    }

    void classify(ScriptStatement& st) {
        std::size_t pos = 0;
        const std::string first = nextWord(st.text, pos);
        if (first == "SET") {
            const std::string second = nextWord(st.text, pos);
            if (second == "TERM") {
                const std::string_view rest = trim(std::string_view(st.text).substr(pos));
                if (rest.empty())
                    throw db::Error("SET TERM names no terminator (line " + std::to_string(st.position.line) + ")",
                                    st.text);
                st.kind = StatementKind::SetTerm;
                terminator_ = std::string(rest);
            } else if (second == "SQLDIALECT" || (second == "SQL" && nextWord(st.text, pos) == "DIALECT")) {
                st.kind = StatementKind::SetSqlDialect;
                dialect_ = readDialect(st, std::string_view(st.text).substr(pos));
            } else if (std::find(kClientSetWords.begin(), kClientSetWords.end(), second) != kClientSetWords.end()) {
                st.kind = StatementKind::ClientCommand;
            }
        } else if (first == "COMMIT" || first == "ROLLBACK") {
            std::size_t after = pos;
            std::string word = nextWord(st.text, after);
            if (word == "WORK") pos = after;
            if (trim(std::string_view(st.text).substr(pos)).empty())
                st.kind = first == "COMMIT" ? StatementKind::Commit : StatementKind::Rollback;
        }
    }

    static int readDialect(const ScriptStatement& st, std::string_view rest) {
        rest = trim(rest);
        int value = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (ec != std::errc() || end != rest.data() + rest.size() || value < 1 || value > 3)
            throw db::Error("SET SQL DIALECT needs 1, 2 or 3, not \"" + std::string(rest) + "\" (line " +
                                std::to_string(st.position.line) + ")",
                            st.text);
        return value;
    }

    std::string buf_;
    std::vector<std::size_t> lineStarts_;
    std::string terminator_ = ";";
    int dialect_ = 0;
};

}  // namespace

std::vector<ScriptStatement> splitScript(const StatementList& script) { return Splitter(script).run(); }

std::vector<ScriptStatement> splitScript(std::string_view scriptText) {
    return splitScript(StatementList::fromText(scriptText));
}

ScriptPosition scriptPosition(const ScriptStatement& statement, int line, int column) {
    line = std::max(line, 1);
    column = std::max(column, 1);
    if (line == 1) return {statement.position.line, statement.position.column + column - 1};
    return {statement.position.line + line - 1, column};
}

}  // namespace db
