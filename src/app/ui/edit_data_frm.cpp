/*
 * Builds the modal data window over one relation's rows: a grid shows a model over the row cursor,
 * and navigator buttons drive the cursor. A typed value goes from the cell editor into the model,
 * and the cursor then posts or cancels the row. leaveEditedRow is the shared step run before each
 * move, and currentRowLeft runs it when the grid's current row leaves the edited one.
 * updateButtons sets each button's enabled state from the current row, the row count and the
 * cursor state after each change. done catches each close to settle unsaved changes first.
 */
#include "app/ui/edit_data_frm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "catalog/ui/data_set_navigator.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"
#include "app/ui/row_cursor_model.h"
#include "db/error.h"
#include "db/row_cursor.h"

namespace app::ui {

using catalog::ui::showError;
using catalog::ui::showMessage;
using catalog::ui::askYesNo;
using catalog::ui::makeButton;
using catalog::ui::buttonRow;
using catalog::ui::DataSetNavigator;
using catalog::ui::askSaveDiscardCancel;
using catalog::ui::UnsavedAnswer;

namespace {

// Shown by the Help button.
constexpr const char* kHelpText =
    "The rows of the relation, read from the database a screenful at a time as you scroll.\n\n"
    "Type into a cell to change its row. Leaving the row or Post writes the row to the database and "
    "commits it; Cancel drops the changes of the row; Close asks what to do with them. Insert adds a row before the current one, "
    "Delete removes the current row, Refresh reads the rows again.";

// Asked by done whenever hasUnsavedChanges holds.
constexpr const char* kUnsavedQuestion = "The current row has changes that are not saved yet. Save them?";

// A grid whose open cell editor can be written back or dropped from outside, for the navigator, and
// that says when an editor opens or closes.
class DataGrid : public QTableView {
public:
    using QTableView::QTableView;

    // Called after edit opens an editor and after each closeEditor; the window points it at
    // updateButtons so Post and Cancel follow the editor.
    std::function<void()> editorOpenedOrClosed;

    bool hasOpenEditor() const { return openEditor() != nullptr; }

    // Commits, then closes with NoHint so the grid leaves EditingState; without the close the
    // editor would stay open and hasOpenEditor would still report true.
    void commitEditor() {
        if (QWidget* editor = openEditor()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // RevertModelCache closes without commitData, so the typed text never reaches the row.
    void revertEditor() {
        if (QWidget* editor = openEditor()) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }

protected:
    // Only a real open is reported: the base edit returns false when no editor opens, e.g. for a
    // trigger that is not enabled.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        const bool opened = QTableView::edit(index, trigger, event);
        if (opened && editorOpenedOrClosed) editorOpenedOrClosed();
        return opened;
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        QTableView::closeEditor(editor, hint);
        if (editorOpenedOrClosed) editorOpenedOrClosed();
    }

private:
    // Outside EditingState no editor is reported; inside it, only the widget at the current index
    // is looked at.
    QWidget* openEditor() const { return state() == EditingState ? indexWidget(currentIndex()) : nullptr; }
};

// Holds only because grid_ is always created as a DataGrid in the constructor.
DataGrid* dataGrid(QTableView* view) { return static_cast<DataGrid*>(view); }

}  // namespace

// rows_ must already be open: the model and the column widths read from it at once.
TEditRelDataFrm::TEditRelDataFrm(db::RowCursor& rows, QWidget* parent) : QDialog(parent), rows_(rows) {
    setObjectName("EditRelDataFrm");
    setWindowTitle("Edit Data");
    setWindowFlag(Qt::Tool);
    setModal(true);
    resize(760, 480);

    // The hook is set before any editor can open, so no open or close goes unreported.
    auto* grid = new DataGrid(this);
    grid->editorOpenedOrClosed = [this] { updateButtons(); };
    grid_ = grid;
    grid_->setObjectName("DataGrid");
    model_ = new RowCursorModel(rows_, this);
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    // Widths from a screenful of rows: no more blobs are read than are shown.
    grid_->horizontalHeader()->setResizeContentsPrecision(25);
    grid_->resizeColumnsToContents();
    // Keeps each width within 60 to 300 pixels: a 12-pixel column grows to 60, a 900-pixel blob
    // column shrinks to 300.
    for (int c = 0; c < model_->columnCount(); ++c)
        grid_->setColumnWidth(c, std::clamp(grid_->columnWidth(c), 60, 300));

    auto* navigator = new DataSetNavigator([this](DataSetNavigator::Button b) { run(static_cast<Button>(b)); }, this);
    navigator->setObjectName("DataNavigator");
    // The two button sets are in the same order.
    for (int b = First; b <= Refresh; ++b) buttons_[static_cast<Button>(b)] = navigator->button(static_cast<DataSetNavigator::Button>(b));

    auto* closeBtn = makeButton("CloseBtn", "Close", this);
    auto* helpBtn = makeButton("HelpBtn", "Help", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(navigator);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttonRow({}, {closeBtn, helpBtn}));

    // accept goes through done, so Close settles unsaved changes first.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(helpBtn, &QPushButton::clicked, this, [this] { showMessage(this, kHelpText); });
    // showError takes an exception, so the model's message is wrapped in a db::Error.
    connect(model_, &RowCursorModel::failed, this, [this](const QString& message) {
        showError(this, db::Error(message.toStdString()));
    });
    // Leaving the row being edited posts it, once the grid has written its editor back.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { QMetaObject::invokeMethod(this, [this] { currentRowLeft(); }, Qt::QueuedConnection); });
    // Any change to the rows, headers or current cell can change which buttons apply.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { updateButtons(); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this] { updateButtons(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });

    // An empty relation leaves no current cell, and currentRow then gives -1.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
    grid_->setFocus();
    updateButtons();
}

TEditRelDataFrm::~TEditRelDataFrm() = default;

int TEditRelDataFrm::currentRow() const {
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Out-of-range rows are ignored, so Prior from row 0 (asking for -1) does nothing. The column is
// kept, and -1 with no current cell becomes 0.
void TEditRelDataFrm::moveTo(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const int column = std::max(grid_->currentIndex().column(), 0);
    grid_->setCurrentIndex(model_->index(row, column));
    grid_->scrollTo(grid_->currentIndex());
}

void TEditRelDataFrm::commitEditor() { dataGrid(grid_)->commitEditor(); }

// A new row with nothing typed is cancelled rather than posted, so pressing Insert and moving away
// adds nothing.
void TEditRelDataFrm::leaveEditedRow() {
    commitEditor();
    if (rows_.state() == db::DataSetState::Insert && !rows_.isModified()) rows_.cancel();
    else rows_.post();
}

// Runs queued, after the grid has finished moving. checkingRow_ stops re-entry: moveTo back to the
// edited row changes the current row again and would call this once more. Moving between cells of
// the same row, or having nothing in edit, leaves the row alone.
void TEditRelDataFrm::currentRowLeft() {
    if (checkingRow_ || rows_.state() == db::DataSetState::Browse) return;
    const long edited = rows_.editRow();
    if (currentRow() == edited) return;
    checkingRow_ = true;
    try {
        leaveEditedRow();
    } catch (const std::exception& e) {
        // The row stays as typed: the user goes back to it to put it right or cancel it.
        moveTo(static_cast<int>(edited));
        showError(this, e);
    }
    // Reset on both paths so the next move is checked again.
    checkingRow_ = false;
    updateButtons();
}

// row is read before any step, so Delete acts on the row current when the button was pressed. Each
// move first leaves the edited row; if that throws, the move is skipped and the error shown, so
// the user stays on the row as typed.
void TEditRelDataFrm::run(Button b) {
    const int row = currentRow();
    try {
        switch (b) {
            case First:
                leaveEditedRow();
                moveTo(0);
                break;
            case Prior:
                leaveEditedRow();
                moveTo(currentRow() - 1);
                break;
            case Next:
                leaveEditedRow();
                // The next row may not be read yet: from row 24 with 25 rows read, ensureRow is
                // asked for row 25 and the move happens only if it returns true.
                if (rows_.ensureRow(static_cast<size_t>(currentRow() + 1))) moveTo(currentRow() + 1);
                break;
            case Last:
                leaveEditedRow();
                // All rows are read first so the model's last row is the relation's last row.
                rows_.fetchAll();
                moveTo(model_->rowCount() - 1);
                break;
            case Insert: {
                leaveEditedRow();
                // With no current row, e.g. an empty relation, the new row goes at 0.
                const int at = std::max(currentRow(), 0);
                rows_.insert(static_cast<size_t>(at));
                moveTo(at);
                grid_->setFocus();
                break;
            }
            case Delete:
                // A new row is only dropped; a row being edited loses its changes with it.
                if (rows_.state() == db::DataSetState::Insert) {
                    dataGrid(grid_)->revertEditor();
                    rows_.cancel();
                    break;
                }
                // An existing row is removed only after the user confirms; its pending edit is
                // dropped before the removal.
                if (row < 0 || !askYesNo(this, "Delete record?")) break;
                dataGrid(grid_)->revertEditor();
                rows_.cancel();
                rows_.remove(static_cast<size_t>(row));
                // Stays at the same index, now the following row, or the new last row: deleting
                // row 9 of rows 0 to 9 leaves 9 rows and moves to row 8. Deleting the only row
                // asks for -1, which moveTo ignores.
                moveTo(std::min(row, model_->rowCount() - 1));
                break;
            case Edit:
                if (row < 0) break;
                // The cursor enters edit state only from Browse; the cell editor is then opened on
                // the current cell.
                if (rows_.state() == db::DataSetState::Browse) rows_.edit(static_cast<size_t>(row));
                grid_->setFocus();
                grid_->edit(grid_->currentIndex());
                break;
            case Post:
                // The editor's value is written first, or the typed text would not be part of the
                // post.
                commitEditor();
                rows_.post();
                break;
            case Cancel:
                dataGrid(grid_)->revertEditor();
                rows_.cancel();
                break;
            case Refresh:
                leaveEditedRow();
                rows_.refresh();
                // After a refresh the window goes back to the top.
                moveTo(0);
                break;
        }
    } catch (const std::exception& e) {
        showError(this, e);
    }
    // Runs after a failure too, so the buttons match the state that was left.
    updateButtons();
}

void TEditRelDataFrm::updateButtons() {
    const int row = currentRow();
    const int count = model_->rowCount();
    const bool editing = rows_.state() == db::DataSetState::Edit || rows_.state() == db::DataSetState::Insert;
    const bool more = !rows_.atEnd();
    // On row 0, or with no current row, First and Prior are disabled.
    buttons_[First]->setEnabled(row > 0);
    buttons_[Prior]->setEnabled(row > 0);
    // Enabled while a later row is already read or the cursor has more to read.
    buttons_[Next]->setEnabled(row + 1 < count || more);
    buttons_[Last]->setEnabled(row + 1 < count || more);
    buttons_[Insert]->setEnabled(rows_.isOpen());
    buttons_[Delete]->setEnabled(row >= 0);
    buttons_[Edit]->setEnabled(row >= 0 && !editing);
    // Typing into a cell opens an editor before the row is in edit state: that counts as editing.
    const bool changing = editing || dataGrid(grid_)->hasOpenEditor();
    buttons_[Post]->setEnabled(changing);
    buttons_[Cancel]->setEnabled(changing);
    buttons_[Refresh]->setEnabled(rows_.isOpen());
}

// An open editor counts as a change even when its text equals the cell's, because the two are not
// compared.
bool TEditRelDataFrm::hasUnsavedChanges() const {
    if (dataGrid(grid_)->hasOpenEditor()) return true;
    return (rows_.state() == db::DataSetState::Edit || rows_.state() == db::DataSetState::Insert) && rows_.isModified();
}

// reject also ends here, so Escape and the window's close button ask the same question as Close.
void TEditRelDataFrm::done(int result) {
    if (hasUnsavedChanges()) {
        switch (askSaveDiscardCancel(this, kUnsavedQuestion)) {
            case UnsavedAnswer::Cancel: return;  // back to the row, as typed
            case UnsavedAnswer::Discard:
                dataGrid(grid_)->revertEditor();
                rows_.cancel();
                break;
            case UnsavedAnswer::Save:
                try {
                    leaveEditedRow();
                } catch (const std::exception& e) {
                    showError(this, e);  // the row stays as typed, to be put right or discarded
                    updateButtons();
                    return;
                }
                break;
        }
    } else if (rows_.state() != db::DataSetState::Browse) {
        rows_.cancel();  // an edit without a change, or a new row left empty
    }
    QDialog::done(result);
}

// rows lives on the stack for the whole modal exec, so it outlives the window as the constructor
// requires.
void EditData(const std::string& relationName, QWidget* parent) {
    try {
        // With no open database the error is shown and no window opens.
        if (!app::IbMasterDM) throw db::Error("No database is open");
        db::RowCursor rows(app::IbMasterDM->DefaultDatabase, relationName);
        rows.open();
        TEditRelDataFrm window(rows, parent);
        window.exec();
    } catch (const std::exception& e) {
        showError(parent, e);
    }
}

}  // namespace app::ui
