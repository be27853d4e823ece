#pragma once
// How a script is cut into the statements that the executor runs, one by one.
//
// The terminator is ";" at the start. A statement runs up to the next terminator that stands
// outside '...' and "..." text (a doubled quote stays inside), outside alternate string literals
// (q'{...}', with the delimiter pairs () [] {} <> or any other character closing itself), outside
// /* ... */ comments, outside "--" comments and outside parentheses; the terminator is dropped, and
// text after the last terminator is one more statement. A line that begins with "//" (after blanks)
// is a comment line too, as scripts of this tool have always allowed; elsewhere "//" is no comment
// (the server reads 10//* c */2 as 10 divided by 2). "//" comment lines are removed, and so are
// "--" comments of client commands; other comments inside a statement are passed on with it (a
// procedure keeps them in its source), those before its first word are dropped. Surrounding white
// space is trimmed, and a statement that is empty (or only comments) is skipped.
//
// Statements that begin with SET and one of AUTODDL, BLOBDISPLAY, ECHO, LIST, NAMES, STATS, TERM,
// TIME, SQLDIALECT (or SQL DIALECT), and the other display settings of isql, are client commands:
// SET TERM makes the trimmed rest the terminator from here on, SET SQLDIALECT n and SET SQL
// DIALECT n set the dialect of the statements after it, the others have no effect. COMMIT [WORK]
// and ROLLBACK [WORK] end the script's transaction instead of going to the server.
#include <string>
#include <string_view>
#include <vector>

#include "db/statement_list.h"

namespace db {

enum class StatementKind {
    Sql,            // sent to the server
    SetTerm,        // SET TERM: terminator holds the new terminator
    SetSqlDialect,  // SET SQLDIALECT n or SET SQL DIALECT n: dialect holds n
    ClientCommand,  // another client SET command, without effect here
    Commit,         // COMMIT [WORK]
    Rollback,       // ROLLBACK [WORK]
};

// A place in the script: line and column counted from 1. Columns count bytes, as the server does
// in its error positions (a tab is one column, a two-byte UTF-8 character two).
struct ScriptPosition {
    int line = 0;
    int column = 0;
    bool operator==(const ScriptPosition&) const = default;
};

struct ScriptStatement {
    StatementKind kind = StatementKind::Sql;
    // The statement as it is sent: lines joined by "\n", "//" comment lines removed (and "--"
    // comments from client commands), comments before it left out, trimmed, without its
    // terminator. The line structure is the script's, so that a position inside the text maps back
    // onto the script (scriptPosition below).
    std::string text;
    // Where the statement's first character stands in the script.
    ScriptPosition position;
    // The terminator in effect after this statement (for SetTerm the new one).
    std::string terminator;
    // The SQL dialect set by the last SET SQL DIALECT up to and including this statement; 0 while
    // the script has set none (the connection's own dialect applies).
    int dialect = 0;
};

// The statements of a script, in order. Throws db::Error for a SET TERM without a terminator and
// for a SET SQL DIALECT whose value is not 1, 2 or 3 (the message names the script line).
std::vector<ScriptStatement> splitScript(const StatementList& script);
// The same for script text (lines end with CR LF, CR or LF).
std::vector<ScriptStatement> splitScript(std::string_view scriptText);

// The script position of a position that the server reports inside a statement's text ("line L,
// column C", both counted from 1).
ScriptPosition scriptPosition(const ScriptStatement& statement, int line, int column);

}  // namespace db
