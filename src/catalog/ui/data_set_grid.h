#pragma once
// A read-only grid over a DataSetModel whose selected row is the current row of the model's
// source (a data set or an in-memory table).
//
// The source moves the selection (next(), locate(), a re-read, a filter) and the selection moves
// the source (a click, the arrow keys). While the source is closed, or in edit or insert state,
// the grid does not move it: clicks and cursor keys are ignored and any other change of the
// current index is taken back.
#include <QPointer>
#include <QTableView>

#include <vector>

#include "catalog/ui/data_set_model.h"

namespace catalog::ui {

class DataSetGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataSetGrid(QWidget* parent = nullptr);

    // Creates a model of the columns over source, owned by the grid, and shows it (replacing and
    // deleting the model of an earlier bind).
    DataSetModel* bind(db::RowSource& source, std::vector<GridColumn> columns);

    // Takes a DataSetModel (not owned) or nothing; other models are refused.
    void setModel(QAbstractItemModel* model) override;
    DataSetModel* dataSetModel() const { return model_; }

signals:
    // Moving the source to the row the user chose failed (a detail could not be read); the
    // selection went back to the source's current row.
    void moveFailed(const QString& message);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString& search) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool sourceCanMove() const;
    void showCurrentRow(int row);
    void onCurrentIndexChanged(const QModelIndex& current);

    QPointer<DataSetModel> model_;  // Not owned.
    bool following_ = false;        // the grid is showing the source's row: do not move it back
};

}  // namespace catalog::ui
