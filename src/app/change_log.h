#pragma once
// The change log of a model: what each logged action is called, and the scripts built from the log.
// The central module's log operations (TIbMasterDM::NewDBAction, UndoAction, GenerateUpdateScript,
// GenerateUndoScript, ClearUndos) are defined in change_log.cpp beside them.
#include <string>
#include <vector>

#include "db/statement_list.h"

namespace db { class DataSet; }

namespace app {

// Asked before the log of the current revision is cleared.
inline constexpr const char* kClearUndosWarning =
    "Warning ! Clearing the undo list, disbaled the generating of an\r\n"
    "update script, it highly recomandet to generate an update script\r\n"
    "before you clear the undo list. Really clear undo list ?";

// The label under which the undo window shows an action code; empty for a code that is not known.
std::string ActionLabel(int code);
// Every known action code with its label, in code order.
const std::vector<std::pair<int, std::string>>& ActionLabels();

// All executed statements of the log, oldest record first; records without statements are left out.
db::StatementList BuildUpdateScript(db::DataSet& changes);
// All undo statements of the log, newest record first; records without one are left out. Each undo
// statement ends with a terminator, so that the script runs as one.
db::StatementList BuildUndoScript(db::DataSet& changes);

}  // namespace app
