/*
 * Shows a row source's rows to views as a flat read-only table whose columns are chosen by name,
 * and keeps views in step through the listener held in subscription_. resetRows() maps each grid
 * column to the source's column index and caches the row count in rows_, which views go by until
 * the next reset. onSourceEvent() chooses between a full reset, a repaint of the current row, or
 * only announcing which row is current. data() reads each cell straight from the source and turns
 * it into text with the column's decoder or the value's own text.
 */
#include "catalog/ui/data_set_model.h"

#include "db/error.h"

namespace catalog::ui {

DataSetModel::DataSetModel(db::RowSource& source, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent),
      columns_(std::move(columns)),
      fields_(columns_.size(), -1),
      subscription_(source, [this](db::RowSource&, db::RowSourceEvent event) { onSourceEvent(event); }) {
    // The listener is already registered by now, and the mapping and count are filled before any
    // view asks for them.
    resetRows();
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::resetRows() {
    const db::RowSource& src = source();
    for (size_t c = 0; c < columns_.size(); ++c) fields_[c] = src.columnIndex(columns_[c].name);
    // rows_ changes only here, between beginResetModel() and endResetModel(), so views never see a
    // count they were not told about.
    rows_ = static_cast<int>(src.rowCount());
}

void DataSetModel::onSourceEvent(db::RowSourceEvent event) {
    switch (event) {
        case db::RowSourceEvent::Opened:
        case db::RowSourceEvent::Closed:
        case db::RowSourceEvent::RowsChanged:
            // Opening, closing or new rows can change both the column mapping and the count, so
            // the whole model is reset.
            beginResetModel();
            resetRows();
            endResetModel();
            // A reset clears the view's selection, so the current row is announced again for the
            // grid to reselect it.
            emit currentRowChanged(static_cast<int>(source().currentRow()));
            break;
        case db::RowSourceEvent::Scrolled:
            // A move changes no cell, only which row is current.
            emit currentRowChanged(static_cast<int>(source().currentRow()));
            break;
        case db::RowSourceEvent::StateChanged:
        case db::RowSourceEvent::ValueChanged:
            // Entering or leaving edit, or a changed field, alters only what the current row
            // shows.
            refreshCurrentRow();
            break;
    }
}

void DataSetModel::refreshCurrentRow() {
    const long row = source().currentRow();
    // A posted insert grows the rows before the re-read that resets the model: leave that to it.
    if (row < 0 || row >= rows_ || columns_.empty()) return;
    // For example, row 3 with 4 columns repaints index(3,0) through index(3,3).
    emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), columnCount() - 1), {Qt::DisplayRole});
}

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    // checkIndex() rejects indexes from another model and indexes outside rowCount() or
    // columnCount().
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const db::RowSource& src = source();
    const GridColumn& column = columns_[static_cast<size_t>(index.column())];
    const int field = fields_[static_cast<size_t>(index.column())];
    const size_t row = static_cast<size_t>(index.row());
    // The source can shrink before its reset reaches the views, so a row past its count shows as
    // empty.
    if (field < 0 || row >= src.rowCount()) return {};
    try {
        const db::Value value = src.rowValue(row, field);
        // The decoder gets the raw value, so it can turn codes into labels.
        return column.decoder ? column.decoder(value) : QString::fromStdString(value.asString());
    } catch (const db::Error&) {
        // A blob that cannot be read (the connection is gone) cannot be reported from a paint;
        // the cell stays empty and the next paint tries again.
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return columns_[static_cast<size_t>(section)].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // There is no ItemIsEditable, so views never open an editor.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace catalog::ui
