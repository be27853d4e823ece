#pragma once
// The sequence every catalog action follows: keep the page's place, build the script, let the user
// review it when the action offers that, run it as one transaction, log it, and come back to the
// page's place.
#include <functional>
#include <optional>
#include <string>

#include "db/statement_list.h"
#include "app/page_index.h"

namespace app { class TIbMasterDM; }

namespace actions {

class ActionDialogs;

// What one action runs and logs. The build step fills statements, undoStatement and oldSql.
struct CatalogAction {
    app::TPageIndex page = app::idRelations;
    int code = 0;               // the change log's action code
    std::string object;         // the object's name
    std::string subObject;      // field, constraint, index, user or role; empty for none
    std::string oldSql;         // the definition the change replaces; empty for none
    db::StatementList statements;   // the script to run
    std::string undoStatement;  // the statement that reverses it
    // The logged statement text; by default the text form of the script as it ran.
    std::optional<std::string> newSql;
    bool review = false;        // show the script in the review window before running it
    bool disconnectFirst = false;
    bool reconnect = false;
};

// Fills the action's script and undo; false cancels the action before anything ran.
using BuildAction = std::function<bool(CatalogAction&)>;

// Runs the sequence; 0 when the script ran and was logged, -1 when the build or the review was
// cancelled or the script failed (then nothing is logged). The page's place is restored in every
// case; an exception of the build, of connecting the script connection or of the log's post still
// reaches the caller after that. dialogs may be null only for actions without review.
int RunCatalogAction(app::TIbMasterDM& dm, ActionDialogs* dialogs, CatalogAction& action,
                     const BuildAction& build = {});

}  // namespace actions
