#pragma once
// Rows with a current row, whoever holds them: a catalog data set (db::DataSet) or an in-memory
// table (memtable::Table). The grids, field bindings, search field and record navigator of the
// windows work on this interface, so that one set of widgets serves both.
//
// Contracts:
// - Ownership. The source owns its rows, its edit buffer and the listeners added to it. Whoever
//   adds a listener removes it by its id before it goes; a widget bound to a source holds a plain
//   reference, so the source outlives every widget, model and binding that follows it. Everything
//   happens on one thread (the GUI thread in the application); a listener is called synchronously,
//   after the source has changed.
// - Rows. rowCount() rows are listed, numbered from 0: the rows of the query for a data set, the
//   visible rows (master link, filter, sort) for a table. A closed source lists none.
// - Columns are numbered from 0 to columnCount() - 1 and stay as they are while the source is
//   open (a data set has none while closed). columnIndex() is -1 for a name it does not know.
// - Current row. currentRow() is -1 when there is none (closed or empty). next() on the last row
//   sets eof() and stays, prior() on the first sets bof() and stays; first(), last() and moveTo()
//   clamp to the listed rows. Navigation of a closed source throws db::Error.
// - Values. value(column) is a field of the current row, the edit buffer while the state is Edit
//   or Insert, NULL when there is no current row; an unknown column throws db::Error.
//   rowValue(row, column) is a field of a listed row, the edit buffer for the row being edited;
//   it is what a grid paints, cell by cell, and costs no lookup by name.
// - Editing. edit() copies the current row into the edit buffer, insert() starts an empty one
//   (the source fills its defaults), setValue() writes a field of it, post() stores it, cancel()
//   drops it, remove() deletes the current row. A failure throws db::Error; a refusal of a table's
//   hook throws memtable::Abort. A data set lists an inserted row once it is posted (the current
//   row stays the one the insert happened on); a table lists it at once, as the current row.
//   While a source is in Edit or Insert state a data set refuses to move (db::Error) and a table
//   first settles the edit (posts a modified row, cancels an unmodified one): a widget that moves
//   a source on the user's behalf does so in Browse state only.
// - locate() moves to the first listed row whose column matches the value (see LocateOptions);
//   it returns false and stays when none does.
// - refresh() reads the rows again (data set) or applies filter, sort and link again (table),
//   staying on the current row when it is still there.
// - Events. A listener hears each change after it happened:
//     Opened        rows read; the current row is placed (the first, or -1 when empty).
//     Closed        no rows, state Inactive.
//     RowsChanged   rows replaced, added, removed, reordered or filtered (refresh, post, delete,
//                   a master that moved, a filter or sort). The current row is already placed
//                   when it arrives, but its number may have changed without a Scrolled: a view
//                   shows all rows and the current row again.
//     Scrolled      the current row is another one; the rows are as they were.
//     StateChanged  the source entered or left Edit or Insert state.
//     ValueChanged  a field of the edit buffer changed.
//   A listener may read the source and remove listeners (its own included): a listener removed
//   during an event is not called for it any more.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "db/value.h"

namespace db {

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class RowSourceEvent {
    Opened,
    Closed,
    RowsChanged,
    Scrolled,
    StateChanged,
    ValueChanged,
    Reread = RowsChanged  // the data set's own name for it
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // a text value matches every value that starts with it
};

// Whether a field's value matches a wanted value as locate() compares them: NULL matches NULL
// only; when either is text, their texts are compared (options apply); numbers of any kind by
// their value.
bool locateMatches(const Value& field, const Value& wanted, LocateOptions options);

class RowSource {
public:
    using SourceListener = std::function<void(RowSource&, RowSourceEvent)>;

    RowSource() = default;
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;
    virtual ~RowSource() = default;

    // --- state ------------------------------------------------------------------------------
    virtual DataSetState state() const = 0;
    bool isOpen() const { return state() != DataSetState::Inactive; }
    bool isEditing() const { return state() == DataSetState::Edit || state() == DataSetState::Insert; }

    // --- rows and columns -------------------------------------------------------------------
    virtual size_t rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual const std::string& columnName(int column) const = 0;
    virtual int columnIndex(std::string_view name) const = 0;
    virtual Value rowValue(size_t row, int column) const = 0;

    // --- the current row --------------------------------------------------------------------
    virtual long currentRow() const = 0;
    virtual bool bof() const = 0;
    virtual bool eof() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual void moveTo(long row) = 0;
    virtual bool locate(int column, const Value& value, LocateOptions options) = 0;
    virtual Value value(std::string_view column) const = 0;
    virtual Value value(int column) const = 0;

    // --- editing ----------------------------------------------------------------------------
    virtual void edit() = 0;
    virtual void insert() = 0;
    virtual void setValue(std::string_view column, const Value& value) = 0;
    virtual void post() = 0;
    virtual void cancel() = 0;
    virtual void remove() = 0;
    virtual void refresh() = 0;

    // --- notification -----------------------------------------------------------------------
    // Returns an id, unique for this source, for removeListener(); removing an unknown id does
    // nothing.
    virtual int addListener(SourceListener listener) = 0;
    virtual void removeListener(int id) = 0;
};

}  // namespace db
