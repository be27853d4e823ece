/*
 * Runs one SQL statement on a connection's transaction in a chosen parse dialect. executeInDialect
 * passes statements that cannot return rows, in the connection's own dialect, to
 * Connection::execute. Otherwise it connects if needed and either prepares the statement and
 * drains its rows through runReadingRows, or executes it directly on the attachment.
 * mayReturnRows, a lexical scan of the text, decides which path is taken.
 */
#include "db/dialect_execute.h"

#include <vector>

#include "db/connection.h"
#include "db/fb_api.h"
#include "db/transaction.h"

namespace db {

namespace {

// Identifier characters, with the dollar sign included; any byte outside ASCII counts as a
// separator.
bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Case-insensitive comparison that folds only ASCII letters of word, so upper must already be in
// upper case.
bool sameWord(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

// Releases what the client library handed out, however the run ends.
struct Released {
    Firebird::IStatement* statement = nullptr;
    Firebird::IMessageMetadata* output = nullptr;
    Firebird::IResultSet* cursor = nullptr;
    ~Released() {
        if (cursor) cursor->release();
        if (output) output->release();
        if (statement) statement->release();
    }
};

// Prepares with metadata prefetched. With a cursor it fetches every row into one reused buffer and
// discards them; without one it executes once, passing the output message only when there are
// output columns.
void runReadingRows(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, const std::string& sql,
                    unsigned dialect) {
    fb::guard(sql, [&](fb::Status& st) {
        Released r;
        r.statement = attachment->prepare(&st, transaction, 0, sql.c_str(), dialect,
                                          Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        r.output = r.statement->getOutputMetadata(&st);
        const bool hasOutput = r.output->getCount(&st) > 0;
        // Sized to the output message; stays empty when the statement has no output columns.
        std::vector<unsigned char> row(hasOutput ? r.output->getMessageLength(&st) : 0);
        if (r.statement->getFlags(&st) & Firebird::IStatement::FLAG_HAS_CURSOR) {
            r.cursor = r.statement->openCursor(&st, transaction, nullptr, nullptr, r.output, 0);
            while (r.cursor->fetchNext(&st, row.data()) == Firebird::IStatus::RESULT_OK) {
            }
            r.cursor->close(&st);
            r.cursor = nullptr;  // closed and released
        } else {
            r.statement->execute(&st, transaction, nullptr, nullptr, hasOutput ? r.output : nullptr,
                                 hasOutput ? row.data() : nullptr);
        }
        r.statement->free(&st);
        r.statement = nullptr;  // freed and released
    });
}

}  // namespace

bool mayReturnRows(std::string_view sql) {
    bool first = true;
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        const char d = i + 1 < n ? sql[i + 1] : '\0';
        if (c == '\'' || c == '"') {
            const std::size_t close = sql.find(c, i + 1);
            i = close == std::string_view::npos ? n : close + 1;
            first = false;
        } else if (c == '/' && d == '*') {
            const std::size_t close = sql.find("*/", i + 2);
            i = close == std::string_view::npos ? n : close + 2;
        } else if (c == '-' && d == '-') {
            const std::size_t eol = sql.find('\n', i);
            i = eol == std::string_view::npos ? n : eol + 1;
        } else if (isWordChar(c)) {
            std::size_t end = i;
            while (end < n && isWordChar(sql[end])) ++end;
            const std::string_view word = sql.substr(i, end - i);
            if (first && (sameWord(word, "SELECT") || sameWord(word, "WITH") || sameWord(word, "EXECUTE"))) return true;
            if (sameWord(word, "RETURNING")) return true;
            first = false;
            i = end;
        } else {
            // Only whitespace and an opening parenthesis leave the first word still to come.
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '(') first = false;
            ++i;
        }
    }
    return false;
}

void executeInDialect(Connection& connection, const std::string& sql, Transaction& transaction, int dialect) {
    // A dialect of 0 means the connection's own, so such statements take the connection's ordinary
    // execute path.
    if (!mayReturnRows(sql) && (dialect == 0 || dialect == connection.dialect())) {
        connection.execute(sql, &transaction);
        return;
    }
    if (!connection.isConnected()) connection.connect();
    const unsigned parseDialect = static_cast<unsigned>(dialect == 0 ? connection.dialect() : dialect);
    Firebird::ITransaction* th = transaction.handle();
    if (mayReturnRows(sql)) {
        runReadingRows(connection.handle(), th, sql, parseDialect);
        return;
    }
    // Statements without rows in a different dialect run directly on the attachment, with no input
    // or output messages.
    fb::guard(sql, [&](fb::Status& st) {
        connection.handle()->execute(&st, th, 0, sql.c_str(), parseDialect, nullptr, nullptr, nullptr, nullptr);
    });
}

}  // namespace db
