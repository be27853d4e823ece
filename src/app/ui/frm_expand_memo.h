#pragma once
// The description editor: a word-wrapping text editor over one column of a data set's current row.
#include <QDialog>

#include <string>

namespace db { class DataSet; }

namespace app::ui {

class TFrmExpandMemo : public QDialog {
    Q_OBJECT
public:
    // The data set is in edit mode; what the user types goes into its edit buffer. A read-only
    // editor only shows the current row's text.
    TFrmExpandMemo(db::DataSet& dataSet, const std::string& column, QWidget* parent = nullptr, bool readOnly = false);
};

// Edits the column of the data set's current row in the description editor; true when stored.
bool EditExpandMemo(db::DataSet& dataSet, const std::string& column, QWidget* parent);

// Shows the column of the data set's current row in the description editor, read-only.
void ViewExpandMemo(db::DataSet& dataSet, const std::string& column, QWidget* parent);

// The index description of the "Relations" page, which refuses foreign key indices.
bool EditRelationIndexMemo(db::DataSet& relationIndexes, QWidget* parent);

// The index description of the "Indicies" page: a foreign key index is edited with every other
// cursor closed, through the script connection.
bool EditIndexMemo(db::DataSet& indexes, QWidget* parent);

// A trigger's description; a system trigger is refused.
bool EditTriggerMemo(db::DataSet& triggers, QWidget* parent);

inline constexpr const char* kSystemTriggerRefusal = "Could not delete or modify an system generated trigger";

}  // namespace app::ui
