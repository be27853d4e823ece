#pragma once
// Editing the description (RDB$DESCRIPTION) of the current row of a live catalog data set, around a
// modal editor window, and the special roads that index descriptions take.
#include <functional>
#include <string>

namespace db { class DataSet; }

namespace app {

class TIbMasterDM;

inline constexpr const char* kDescriptionNotUpdated = "An error occurs, did not update field";
inline constexpr const char* kForeignKeyIndexRefusal =
    "Sorry, this index referenced another index, i need an exclusive access to edit the description "
    "field. Please go to index page, and enter your description of this index there. ";

// What the editor window does: shown modally over the data set in edit mode, its text bound to the
// column; true when it closed with OK.
using ShowDescriptionEditor = std::function<bool(db::DataSet& dataSet, const std::string& column)>;
using ShowMessage = std::function<void(const std::string& text)>;

// Starts the data set's transaction, edits the row in the editor, then on OK posts and commits
// retaining (a failed post is reported and rolled back); on any other close cancels and rolls back,
// keeping the transaction usable. Returns true when the description was stored.
bool EditDescription(db::DataSet& dataSet, const std::string& column, const ShowDescriptionEditor& editor,
                     const ShowMessage& message);

// The "Relations" page: a foreign key index (one with a referenced key) is refused with a message.
bool EditRelationIndexDescription(db::DataSet& relationIndexes, const ShowDescriptionEditor& editor,
                                  const ShowMessage& message);

// The "Indicies" page's road for a foreign key index: every open cursor is given up, the index row is
// edited through the script connection alone, then everything reopens on its rows.
bool EditIndexDescriptionExclusive(TIbMasterDM& master, const std::string& indexName,
                                   const ShowDescriptionEditor& editor, const ShowMessage& message);

}  // namespace app
