#pragma once
// An editable item model over the rows of a db::RowCursor, for the data window's grid.
//
// The model shows the rows the cursor has read and asks it for more as a view scrolls to the
// bottom (canFetchMore/fetchMore); nothing counts the relation's rows. It follows the cursor through
// its listener, so that whoever edits, inserts, deletes or refreshes through the cursor keeps the
// views told. Writing a cell (Qt::EditRole) puts the row into edit state and sets the field as
// typed; an empty text is NULL. Posting is left to the caller.
//
// Contract: the cursor outlives the model; the model is its only listener while it lives.
#include <QAbstractTableModel>

namespace db {
class RowCursor;
enum class RowEvent;
}  // namespace db

namespace app::ui {

class RowCursorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowCursorModel(db::RowCursor& rows, QObject* parent = nullptr);
    ~RowCursorModel() override;

    db::RowCursor& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // Reading more rows or writing a cell failed; the message is the server's.
    void failed(const QString& message);

private:
    void onRowEvent(db::RowEvent event, size_t first, size_t count);

    db::RowCursor& rows_;  // Not owned.
    int rowsShown_ = 0;    // the row count announced to views; the cursor changes first on appends
    int columnsShown_ = 0;
};

}  // namespace app::ui
