#pragma once
// The script executor behind TIbMasterDM::Compile: runs a statement list on the script connection
// in one transaction, and the error report that a syntax check hands to the review window.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/script_splitter.h"
#include "db/statement_list.h"
#include "db/error.h"

namespace app {

class TIbMasterDM;

// One failing statement as the review window shows it: the server's message lines, its error
// codes, the SQL message lines, the statement text, and where the error stands in the script
// (line and column counted from 1; line 0 when the message names no position).
struct ScriptError {
    std::vector<std::string> messages;
    std::vector<long> errorCodes;
    std::vector<std::string> sqlMessages;
    std::string statement;
    int line = 0;
    int column = 0;
};

// Receives the errors of a syntax check; the review window sets it while it is open.
using ScriptErrorDisplay = std::function<void(const ScriptError&)>;

// The position that error message lines name, as the server writes it: "line L, column C" (older
// texts read "char C"). Scans the lines in order, a hyphen counting as a blank, and stops at the
// first line that gives both a line and a column above 0. {0, 0} when no line number is readable.
db::ScriptPosition ErrorPosition(const std::vector<std::string>& messageLines);

// The report of error, its position mapped from the failing statement's text onto the script; where
// the message names no position, the failing statement's start (statement null: the message's
// position is the script's own, as in a splitting error or a failure of the final commit).
ScriptError MakeScriptError(const db::Error& error, const db::ScriptStatement* statement);

// What a user is told when a script failed and was rolled back: the failing statement's position
// and the server's message lines, when the failure is known.
std::string ScriptFailureText(const std::optional<ScriptError>& error);

// TIbMasterDM::Compile: connects ScriptConnection (a failure there reaches the caller), optionally
// drops the main connection first, runs the script in ScriptTransaction, commits it (or rolls it
// back for a check or on failure), disconnects, and refreshes or reopens the main connection.
// Returns 0 on success, -1 when a statement, a COMMIT or the final commit failed (then nothing
// after the script's last COMMIT statement has taken effect). With dm.ShowErrors every failing
// statement goes to dm.ScriptConnectionError and the script goes on.
int CompileScript(TIbMasterDM& dm, const db::StatementList& lines, bool checkOnly, bool disconnectFirst,
                  bool reconnect);

}  // namespace app
