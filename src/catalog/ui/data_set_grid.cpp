/*
 * Keeps a read-only table view's selected row in step with the current row of its model's row
 * source, in both directions. bind() makes and owns a model, and setModel() connects two signals:
 * the model's currentRowChanged goes to showCurrentRow(), and the selection model's
 * currentRowChanged goes to onCurrentIndexChanged(). showCurrentRow() sets following_ while it
 * moves the selection, so the selection signal it causes does not try to move the source back.
 * Cursor keys, keyboard search, clicks and drags do nothing unless sourceCanMove() holds, and a
 * move that throws puts the selection back and emits moveFailed.
 */
#include "catalog/ui/data_set_grid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <algorithm>

#include "db/error.h"

namespace catalog::ui {

// Whole-row single selection matches the source's single current row.
DataSetGrid::DataSetGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
}

DataSetModel* DataSetGrid::bind(db::RowSource& source, std::vector<GridColumn> columns) {
    DataSetModel* previous = model_;
    // The grid is the parent, so Qt deletes the model with the grid.
    auto* model = new DataSetModel(source, std::move(columns), this);  // owned by the grid
    // setModel() cuts the old model's connections before the old model is deleted below.
    setModel(model);
    // A model the grid made for an earlier bind goes now, with its listener.
    if (previous && previous->parent() == this) delete previous;
    return model;
}

void DataSetGrid::setModel(QAbstractItemModel* model) {
    auto* dataSetModel = qobject_cast<DataSetModel*>(model);
    Q_ASSERT_X(!model || dataSetModel, "DataSetGrid::setModel", "a DataSetGrid shows a DataSetModel only");
    // Old connections must go first, or the old model and selection model would keep moving this
    // grid.
    if (model_) disconnect(model_, nullptr, this, nullptr);
    if (selectionModel()) disconnect(selectionModel(), nullptr, this, nullptr);
    model_ = dataSetModel;
    // QTableView::setModel() makes a new selection model, so the selection connection below has to
    // come after it.
    QTableView::setModel(dataSetModel);
    if (!model_) return;
    connect(model_, &DataSetModel::currentRowChanged, this, &DataSetGrid::showCurrentRow);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentIndexChanged(current); });
    // Selects the source's row at once, without waiting for the first event.
    showCurrentRow(static_cast<int>(model_->source().currentRow()));
}

bool DataSetGrid::sourceCanMove() const {
    // Closed, edit and insert states all refuse moves, and so does having no model.
    return model_ && model_->source().state() == db::DataSetState::Browse;
}

void DataSetGrid::showCurrentRow(int row) {
    // following_ stays true until every return path leaves, so the currentRowChanged raised by
    // setCurrentIndex() below is ignored by onCurrentIndexChanged().
    QScopedValueRollback guard(following_, true);
    QItemSelectionModel* selection = selectionModel();
    if (!model_ || !selection) return;
    // A closed or empty source reports row -1, so the selection is cleared rather than pointed at
    // a row that does not exist.
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) {
        selection->clear();
        return;
    }
    // Keeps the user's column; with no current index column() is -1 and std::max turns it into 0.
    const QModelIndex index = model_->index(row, std::max(0, currentIndex().column()));
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void DataSetGrid::onCurrentIndexChanged(const QModelIndex& current) {
    if (following_ || !model_ || !current.isValid()) return;
    db::RowSource& src = model_->source();
    // The source is already there, which also covers the echo after a successful move.
    if (current.row() == src.currentRow()) return;
    if (!sourceCanMove()) {
        showCurrentRow(static_cast<int>(src.currentRow()));
        return;
    }
    try {
        // On success the source's Scrolled event reaches showCurrentRow() through the model, so
        // the selection is already correct.
        src.moveTo(current.row());
    } catch (const db::Error& e) {
        // The source stayed where it was; the selection returns to that row before the error is
        // reported.
        showCurrentRow(static_cast<int>(src.currentRow()));
        emit moveFailed(QString::fromStdString(e.what()));
    }
}

QModelIndex DataSetGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Returning the current index leaves the cursor in place for arrow, page and home/end keys.
    if (!sourceCanMove()) return currentIndex();
    return QTableView::moveCursor(action, modifiers);
}

void DataSetGrid::keyboardSearch(const QString& search) {
    // Type-ahead search would select another row, so it is dropped too.
    if (sourceCanMove()) QTableView::keyboardSearch(search);
}

// Clicks and drags that would select another row are swallowed while the source cannot move, so
// that the selection never shows a row other than the source's.
void DataSetGrid::mousePressEvent(QMouseEvent* event) {
    if (!sourceCanMove()) {
        // Accepting stops the event from going on to the parent widget.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DataSetGrid::mouseMoveEvent(QMouseEvent* event) {
    // A drag would extend the selection to other rows.
    if (!sourceCanMove()) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

}  // namespace catalog::ui
