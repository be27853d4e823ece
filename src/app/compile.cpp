#include "app/compile.h"

#include <cctype>
#include <exception>
#include <string_view>

#include "app/ib_master_dm.h"
#include "db/connection.h"
#include "db/dialect_execute.h"
#include "db/transaction.h"

namespace app {

using db::ScriptPosition;
using db::ScriptStatement;
using db::StatementKind;

namespace {

// The integer at the start of text after blanks; 0 when there is none.
int leadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    int value = 0;
    bool any = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000000) {
        value = value * 10 + (text[i] - '0');
        any = true;
        ++i;
    }
    return any ? value : 0;
}

// The script itself, on the connected script connection: split it, start the transaction, run every
// statement, and commit (or roll back for a check or on failure). 0 on success, -1 on failure.
int runScript(TIbMasterDM& dm, const db::StatementList& lines, bool checkOnly) {
    db::Connection& connection = dm.ScriptConnection;
    db::Transaction& transaction = dm.ScriptTransaction;

    std::vector<ScriptStatement> statements;
    try {
        statements = db::splitScript(lines);
    } catch (const db::Error& e) {
        // A script that cannot be cut into statements runs nothing; a check shows why.
        bool raise = true;
        dm.ScriptConnectionError(e, nullptr, raise);
        return -1;
    }

    try {
        if (transaction.isActive()) transaction.rollback();
        transaction.start();
        for (const ScriptStatement& s : statements) {
            try {
                switch (s.kind) {
                    case StatementKind::Sql:
                        // A SET SQL DIALECT of the script chooses the dialect the server parses it in.
                        db::executeInDialect(connection, s.text, transaction, s.dialect);
                        break;
                    case StatementKind::Commit:
                        // A check never keeps anything: what came before is rolled back instead.
                        if (checkOnly) transaction.rollback(); else transaction.commit();
                        transaction.start();
                        break;
                    case StatementKind::Rollback:
                        transaction.rollback();
                        transaction.start();
                        break;
                    case StatementKind::SetTerm:
                    case StatementKind::SetSqlDialect:
                    case StatementKind::ClientCommand:
                        break;  // the splitter has applied them
                }
            } catch (const db::Error& e) {
                bool raise = true;
                dm.ScriptConnectionError(e, &s, raise);
                if (raise) throw;
                // Skipped. A COMMIT that failed leaves its transaction open: it is given up.
                if (s.kind == StatementKind::Commit && transaction.isActive()) transaction.rollback();
                if (!transaction.isActive()) transaction.start();
            }
        }
        if (checkOnly) {
            transaction.rollback();
        } else {
            try {
                transaction.commit();
            } catch (const db::Error& e) {
                // What only the commit finds wrong belongs to no statement.
                bool raise = true;
                dm.ScriptConnectionError(e, nullptr, raise);
                throw;
            }
        }
        return 0;
    } catch (const std::exception&) {
        // The first failure ends the run; whatever the script did since its last COMMIT is undone,
        // including what only the final commit found wrong (a foreign key over violating rows).
        try {
            transaction.rollback();
        } catch (const std::exception&) {
        }
        return -1;
    }
}

}  // namespace

ScriptPosition ErrorPosition(const std::vector<std::string>& messageLines) {
    ScriptPosition pos;
    for (std::string text : messageLines) {
        for (char& ch : text)
            if (ch == '-') ch = ' ';
        if (const size_t at = text.find("line"); at != std::string::npos) {
            const size_t comma = text.find(',', at + 4);
            const std::string_view rest = std::string_view(text).substr(at + 4, comma == std::string::npos
                                                                                    ? std::string_view::npos
                                                                                    : comma - (at + 4));
            if (const int n = leadingInt(rest); n > 0) pos.line = n;
        }
        size_t at = text.find("column");
        size_t keyword = 6;
        if (at == std::string::npos) {
            at = text.find("char");
            keyword = 4;
        }
        if (at != std::string::npos) {
            pos.column = leadingInt(std::string_view(text).substr(at + keyword));
            if (pos.line > 0 && pos.column > 0) break;
        }
    }
    if (pos.line == 0) pos.column = 0;
    return pos;
}

ScriptError MakeScriptError(const db::Error& error, const ScriptStatement* statement) {
    ScriptError out;
    out.messages = error.messages();
    out.errorCodes = error.errorCodes();
    out.sqlMessages = error.sqlMessages();
    out.statement = error.statement();
    ScriptPosition pos = ErrorPosition(error.messages());
    if (pos.line > 0 && statement) {
        pos = db::scriptPosition(*statement, pos.line, pos.column);
    } else if (statement) {
        // The message names no place (a failed metadata update, a violated constraint, a read-only
        // database): the statement's own start does, so that it can be found in a long script.
        pos = statement->position;
    }
    out.line = pos.line;
    out.column = pos.column;
    return out;
}

std::string ScriptFailureText(const std::optional<ScriptError>& error) {
    std::string text = "The script failed and was rolled back.";
    if (!error) return text;
    text += "\n";
    if (error->line > 0)
        text += "Line " + std::to_string(error->line) + ", column " + std::to_string(error->column) + ":\n";
    for (const std::string& line : error->messages) text += line + "\n";
    text.pop_back();
    return text;
}

int CompileScript(TIbMasterDM& dm, const db::StatementList& lines, bool checkOnly, bool disconnectFirst,
                  bool reconnect) {
    // A script connection that cannot be opened is the caller's error: nothing has run.
    dm.LastScriptError.reset();
    dm.ScriptConnection.connect();

    int result = -1;
    auto run = [&] {
        try {
            result = runScript(dm, lines, checkOnly);
        } catch (...) {
            dm.ScriptConnection.disconnect();
            throw;
        }
        dm.ScriptConnection.disconnect();
    };

    if (disconnectFirst && reconnect) {
        // Every cursor on the open database is dropped while the script runs; the main connection
        // and every data set come back afterwards on the rows they were on.
        dm.Reconnect(run);
        return result;
    }
    if (disconnectFirst) dm.DefaultDatabase.disconnect();
    run();
    if (dm.DefaultDatabase.isConnected()) {
        dm.DefaultDatabase.refresh();
    } else if (reconnect) {
        dm.DefaultDatabase.connect();
        dm.OpenAllIntrb();
    }
    return result;
}

}  // namespace app
