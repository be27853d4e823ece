#pragma once
// A read-only item model over the rows of one data set, for the grids of the catalog pages.
//
// The model follows its data set through a listener: opening, closing and re-reading reset the
// model; entering or leaving edit and changing a field of the edit buffer refresh the current
// row; every change of the current row is announced by currentRowChanged(), so that a grid can
// follow it. While the data set is in edit state the current row shows the edit buffer; an insert
// shows up as a row once it is posted.
//
// Contract: the data set outlives the model (the model removes its listener when it dies).
#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "catalog/ui/data_set_subscription.h"
#include "db/data_set.h"

namespace catalog::ui {

// The text a page shows for a field's value: a code's label, a type's name.
using ValueDecoder = std::function<QString(const db::Value&)>;

struct GridColumn {
    std::string name;      // the data set's column
    QString caption;       // the header
    ValueDecoder decoder;  // empty: the value's own text (NULL shows as nothing)
};

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSetModel(db::DataSet& dataSet, std::vector<GridColumn> columns, QObject* parent = nullptr);
    ~DataSetModel() override;

    db::DataSet& dataSet() const { return subscription_.dataSet(); }
    const std::vector<GridColumn>& gridColumns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The data set's current row (-1: none) after it moved, opened, closed or was re-read.
    void currentRowChanged(int row);

private:
    void onDataSetEvent(db::DataSetEvent event);
    void resetRows();
    void refreshCurrentRow();

    std::vector<GridColumn> columns_;
    std::vector<int> fields_;  // per grid column: the data set's column index, -1 when it has none
    int rows_ = 0;             // the row count announced to views; the data set changes first
    DataSetSubscription subscription_;  // last: removed before the members above go
};

}  // namespace catalog::ui
