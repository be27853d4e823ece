#pragma once
// The data window ("Edit Data"): a grid and a navigator over the rows of one relation, read a chunk
// at a time through the open database's default transaction, and the buttons Close and Help.
//
// The user types into the grid's cells to edit a row; the row is posted (written and committed)
// when the user leaves it or presses Post; closing the window asks what to do with it. A post that fails is shown and the
// row stays as typed, current and editable, until it is posted or cancelled.
#include <QDialog>

#include <map>
#include <string>

class QTableView;
class QToolButton;

namespace db { class RowCursor; }

namespace app::ui {

class RowCursorModel;

class TEditRelDataFrm : public QDialog {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    // rows: open, not owned, outlives the window.
    explicit TEditRelDataFrm(db::RowCursor& rows, QWidget* parent = nullptr);
    ~TEditRelDataFrm() override;

    QTableView* grid() const { return grid_; }
    RowCursorModel* model() const { return model_; }
    QToolButton* button(Button b) const { return buttons_.at(b); }

    // Closing with changes of the row not saved yet asks: Save posts them (a failure is shown and the
    // window stays), Discard drops them, Cancel keeps the window open on the row as typed.
    void done(int result) override;

private:
    void run(Button b);
    void moveTo(int row);
    int currentRow() const;
    // Writes what the grid's open editor holds into the row.
    void commitEditor();
    // Leaves the row being edited: posted when changed, dropped when it is a new row left empty.
    // Throws db::Error when the post fails.
    void leaveEditedRow();
    void currentRowLeft();
    void updateButtons();
    bool hasUnsavedChanges() const;

    db::RowCursor& rows_;                   // Not owned.
    QTableView* grid_ = nullptr;            // Owned by the window.
    RowCursorModel* model_ = nullptr;       // Owned by the window.
    std::map<Button, QToolButton*> buttons_;
    bool checkingRow_ = false;
};

// Opens the rows of relationName on the open database, shows the data window modally over parent
// and closes the rows after. Errors (no database, no such relation) are shown in a message box and
// no window opens.
void EditData(const std::string& relationName, QWidget* parent);

}  // namespace app::ui
