/*
 * Bridges a db::RowCursor to Qt's table model. The row and column counts that views see live in
 * rowsShown_ and columnsShown_, and they change only inside the begin/end notifications that the
 * cursor's listener events drive. Cell values, header text and flags are read from the cursor on
 * demand. Binary blobs show as a placeholder and take no editor, while text blobs show on one
 * line. Writes go into the cursor's edit state through setData, and failures from writing or
 * fetching are reported through the failed signal instead of being thrown.
 */
#include "app/ui/row_cursor_model.h"

#include "db/error.h"
#include "db/row_cursor.h"

namespace app::ui {

namespace {

// Binary blobs are neither shown nor typed into; text blobs are.
bool isBinaryBlob(const db::Column& c) { return c.isBlob() && !c.isTextBlob(); }

}  // namespace

// The counts are taken once here and afterwards change only inside the cursor's events, so a view
// never sees a count the model has not announced.
RowCursorModel::RowCursorModel(db::RowCursor& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {
    rowsShown_ = static_cast<int>(rows_.rowCount());
    columnsShown_ = static_cast<int>(rows_.columns().size());
    // The lambda captures this, which is why the destructor has to clear the listener again.
    rows_.setListener([this](db::RowEvent event, size_t first, size_t count) { onRowEvent(event, first, count); });
}

// Clearing the listener keeps the cursor, which outlives the model, from calling onRowEvent on a
// destroyed object.
RowCursorModel::~RowCursorModel() { rows_.setListener({}); }

// Insert, remove and reset come in pairs: the "AboutTo" event opens Qt's notification, and the
// matching event updates the counts and closes it, so the counts change between begin and end as
// Qt requires.
void RowCursorModel::onRowEvent(db::RowEvent event, size_t first, size_t count) {
    const int from = static_cast<int>(first);
    // The last row is inclusive: first 10 with count 3 gives rows 10 to 12.
    const int to = static_cast<int>(first + count) - 1;
    switch (event) {
        case db::RowEvent::AboutToReset:
            beginResetModel();
            break;
        case db::RowEvent::Reset:
            // A reset may change the columns as well as the rows, so both counts are read again
            // from the cursor.
            rowsShown_ = static_cast<int>(rows_.rowCount());
            columnsShown_ = static_cast<int>(rows_.columns().size());
            endResetModel();
            break;
        case db::RowEvent::AboutToInsert:
            beginInsertRows({}, from, to);
            break;
        case db::RowEvent::Inserted:
            rowsShown_ += static_cast<int>(count);
            endInsertRows();
            break;
        case db::RowEvent::AboutToRemove:
            beginRemoveRows({}, from, to);
            break;
        case db::RowEvent::Removed:
            rowsShown_ -= static_cast<int>(count);
            endRemoveRows();
            break;
        // The cursor has already added these rows when it reports them, so begin and end are
        // issued together here.
        case db::RowEvent::Appended:
            beginInsertRows({}, from, to);
            rowsShown_ += static_cast<int>(count);
            endInsertRows();
            break;
        case db::RowEvent::Changed:
            // A row beyond the announced count, or a table without columns, has nothing to
            // repaint; the vertical header is refreshed too because it marks the row being edited.
            if (from < rowsShown_ && columnsShown_ > 0) {
                emit dataChanged(index(from, 0), index(from, columnsShown_ - 1));
                emit headerDataChanged(Qt::Vertical, from, from);
            }
            break;
    }
}

// The table is flat: only the invisible root has rows and columns.
int RowCursorModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowsShown_; }

int RowCursorModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnsShown_; }

QVariant RowCursorModel::data(const QModelIndex& index, int role) const {
    // The columns()[...] lookup below relies on this check having bounded the index by rowCount
    // and columnCount.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const db::Column& column = rows_.columns()[static_cast<size_t>(index.column())];
    const size_t row = static_cast<size_t>(index.row());
    try {
        switch (role) {
            case Qt::DisplayRole: {
                // A binary blob is never read for display: a NULL one shows an empty cell, and any
                // other shows "(BLOB)".
                if (isBinaryBlob(column)) return rows_.isNull(row, index.column()) ? QString() : QStringLiteral("(BLOB)");
                QString text = QString::fromStdString(rows_.value(row, index.column()).asString());
                // Line breaks in a text blob become blanks so that the cell shows one line; the
                // edit role keeps them.
                if (column.isBlob()) text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                return text;
            }
            case Qt::EditRole:
                if (isBinaryBlob(column)) return {};
                return QString::fromStdString(rows_.value(row, index.column()).asString());
            case Qt::TextAlignmentRole: {
                // Blob cells keep the default alignment. Other cells are right-aligned only for
                // Integer and Double values, so 3.5 gets AlignRight|AlignVCenter and a text value
                // gets none.
                if (column.isBlob()) return {};
                const db::Value::Kind kind = rows_.value(row, index.column()).kind();
                const bool number = kind == db::Value::Kind::Integer || kind == db::Value::Kind::Double;
                return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
            }
            default:
                return {};
        }
    } catch (const db::Error&) {
        // A blob that cannot be read cannot be reported from a paint; the cell stays empty.
        return {};
    }
}

bool RowCursorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the edit role writes; returning false tells the view that nothing was stored.
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    const size_t row = static_cast<size_t>(index.row());
    // A null variant and an empty string both become an empty text, which is stored as NULL below.
    const QString text = value.isNull() ? QString() : value.toString();
    try {
        if (rows_.state() == db::DataSetState::Browse) {
            // An editor closed without a change leaves the row alone.
            if (text == data(index, Qt::EditRole).toString()) return true;
            rows_.edit(row);
        } else if (rows_.editRow() != static_cast<long>(row)) {
            throw db::Error("Post or cancel the changes of row " + std::to_string(rows_.editRow() + 1) + " first");
        }
        // The row stays unposted after this; it is marked in the vertical header until the caller
        // posts or cancels it.
        rows_.setValue(index.column(), text.isEmpty() ? db::Value() : db::Value(text.toStdString()));
        return true;
    } catch (const std::exception& e) {
        emit failed(QString::fromUtf8(e.what()));
        return false;
    }
}

QVariant RowCursorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnsShown_) return {};
        return QString::fromStdString(rows_.columns()[static_cast<size_t>(section)].name);
    }
    // The edit row shows "*" while it is being inserted and a pencil while it is being edited.
    // Every other row shows its 1-based number, so section 0 shows 1.
    if (section == rows_.editRow()) return rows_.state() == db::DataSetState::Insert ? QStringLiteral("*") : QStringLiteral("\u270E");
    return section + 1;
}

Qt::ItemFlags RowCursorModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // This matches data(): binary blobs have no edit text, so they get no editor.
    if (!isBinaryBlob(rows_.columns()[static_cast<size_t>(index.column())])) f |= Qt::ItemIsEditable;
    return f;
}

bool RowCursorModel::canFetchMore(const QModelIndex& parent) const {
    // Views ask this as they reach the bottom, and it stays true until the cursor reports its end,
    // so rows are read in steps.
    return !parent.isValid() && rows_.isOpen() && !rows_.atEnd();
}

void RowCursorModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    try {
        // This method changes no counts itself; any rows read reach the view only through the
        // listener's events.
        rows_.fetchMore();
    } catch (const std::exception& e) {
        emit failed(QString::fromUtf8(e.what()));
    }
}

}  // namespace app::ui
