#include "catalog/ui/data_set_model.h"

#include "db/error.h"

namespace catalog::ui {

DataSetModel::DataSetModel(db::DataSet& dataSet, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent),
      columns_(std::move(columns)),
      fields_(columns_.size(), -1),
      subscription_(dataSet, [this](db::DataSet&, db::DataSetEvent event) { onDataSetEvent(event); }) {
    resetRows();
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::resetRows() {
    const db::DataSet& ds = dataSet();
    for (size_t c = 0; c < columns_.size(); ++c) fields_[c] = ds.columnIndex(columns_[c].name);
    rows_ = static_cast<int>(ds.rowCount());
}

void DataSetModel::onDataSetEvent(db::DataSetEvent event) {
    switch (event) {
        case db::DataSetEvent::Opened:
        case db::DataSetEvent::Closed:
        case db::DataSetEvent::Reread:
            beginResetModel();
            resetRows();
            endResetModel();
            emit currentRowChanged(static_cast<int>(dataSet().currentRow()));
            break;
        case db::DataSetEvent::Scrolled:
            emit currentRowChanged(static_cast<int>(dataSet().currentRow()));
            break;
        case db::DataSetEvent::StateChanged:
        case db::DataSetEvent::ValueChanged:
            refreshCurrentRow();
            break;
    }
}

void DataSetModel::refreshCurrentRow() {
    const long row = dataSet().currentRow();
    // A posted insert grows the rows before the re-read that resets the model: leave that to it.
    if (row < 0 || row >= rows_ || columns_.empty()) return;
    emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), columnCount() - 1), {Qt::DisplayRole});
}

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const db::DataSet& ds = dataSet();
    const GridColumn& column = columns_[static_cast<size_t>(index.column())];
    const int field = fields_[static_cast<size_t>(index.column())];
    const size_t row = static_cast<size_t>(index.row());
    if (field < 0 || row >= ds.rowCount()) return {};
    try {
        const bool editing = ds.state() == db::DataSetState::Edit && static_cast<long>(row) == ds.currentRow();
        const db::Value value = editing ? ds.value(field) : ds.value(row, field);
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace catalog::ui
