#pragma once
// The change log of a model: what each logged action is called, and the scripts built from the log.
#include <string>
#include <vector>

#include "actions/statement_list.h"

namespace db { class DataSet; }

namespace app {

// The label under which the undo window shows an action code; empty for a code that is not known.
std::string ActionLabel(int code);
// Every known action code with its label, in code order.
const std::vector<std::pair<int, std::string>>& ActionLabels();

// All executed statements of the log, oldest record first; records without statements are left out.
actions::StatementList BuildUpdateScript(db::DataSet& changes);
// All undo statements of the log, newest record first; records without one are left out. Each undo
// statement ends with a terminator, so that the script runs as one.
actions::StatementList BuildUndoScript(db::DataSet& changes);

}  // namespace app
