#pragma once
// A read-only item model over the rows of one row source (a catalog data set or an in-memory
// table), for the grids of the windows.
//
// The model follows its source through a listener: opening, closing and a change of the rows
// reset the model; entering or leaving edit and changing a field of the edit buffer refresh the
// current row; every change of the current row is announced by currentRowChanged(), so that a
// grid can follow it. The row being edited shows the edit buffer; an inserted row shows where the
// source lists it (a data set once it is posted, a table at once).
//
// Contract: the source outlives the model (the model removes its listener when it dies).
#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "catalog/ui/data_set_subscription.h"
#include "db/row_source.h"

namespace catalog::ui {

// The text a page shows for a field's value: a code's label, a type's name.
using ValueDecoder = std::function<QString(const db::Value&)>;

struct GridColumn {
    std::string name;      // the source's column
    QString caption;       // the header
    ValueDecoder decoder;  // empty: the value's own text (NULL shows as nothing)
};

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSetModel(db::RowSource& source, std::vector<GridColumn> columns, QObject* parent = nullptr);
    ~DataSetModel() override;

    db::RowSource& source() const { return subscription_.source(); }
    const std::vector<GridColumn>& gridColumns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The source's current row (-1: none) after it moved, opened, closed or its rows changed.
    void currentRowChanged(int row);

private:
    void onSourceEvent(db::RowSourceEvent event);
    void resetRows();
    void refreshCurrentRow();

    std::vector<GridColumn> columns_;
    std::vector<int> fields_;  // per grid column: the source's column index, -1 when it has none
    int rows_ = 0;             // the row count announced to views; the source changes first
    DataSetSubscription subscription_;  // last: removed before the members above go
};

}  // namespace catalog::ui
