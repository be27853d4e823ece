#pragma once
// The rows of one relation for a data window: one live cursor over "SELECT * FROM <relation>" on a
// connection's default transaction, read a chunk at a time.
//
// Contracts:
// - open() reads the first chunk only; further rows are read when a caller asks for them
//   (fetchMore, ensureRow, fetchAll). Nothing counts the rows in advance: atEnd() turns true when
//   the cursor has returned its last row.
// - Rows are kept as the server sent them (raw message buffers) and decoded when asked for; a blob
//   is read when its value is first asked for and then kept with its row.
// - Edits are written back to the relation by its primary key columns, or by RDB$DB_KEY when it has
//   none (the cursor then reads RDB$DB_KEY as a hidden column behind the relation's own; a view
//   without a record position is read without it, and its rows can be inserted but not changed). Every
//   post and delete commits the default transaction retaining its context, so that other
//   attachments see the change and the cursor stays open.
// - A post that fails throws db::Error and leaves the row in edit or insert state, as typed.
// - A posted row shows what the server stored (defaults, values set by triggers), and stays where it
//   was inserted or edited. A row inserted here before the cursor reached its end is not listed a
//   second time when the cursor comes to it.
// - Rows are kept in a RowStore and written through RowWriter, as DataSet's are.
// - Lifetime: a dependant of its connection under the rule in connection.h. Disconnecting closes it
//   (the listener hears AboutToReset and Reset); once the connection has been destroyed it stays
//   closed: open() and connection() throw db::Error.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/data_set.h"
#include "db/row_store.h"
#include "db/row_writer.h"
#include "db/statement.h"
#include "db/value.h"

namespace db {

class Connection;

// What changed in a RowCursor's rows, for a view that follows them. "About to" events come before
// the rows change, the others after.
enum class RowEvent {
    AboutToReset,   // open, refresh, close
    Reset,
    AboutToInsert,  // insert(): first is the new row's place, count 1
    Inserted,
    AboutToRemove,  // remove(), or cancelling an insert: first is the row, count 1
    Removed,
    Appended,       // rows read from the cursor: first is the first new row
    Changed         // row first shows other values or left or entered edit state
};

class RowCursor {
public:
    static constexpr size_t kDefaultChunkSize = 100;

    // relationName as the catalog holds it (RDB$RELATION_NAME). Nothing is read before open().
    RowCursor(Connection& connection, std::string relationName, size_t chunkSize = kDefaultChunkSize);
    ~RowCursor();
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;

    // The one follower of the rows (a view's model); called on the caller's thread.
    using Listener = std::function<void(RowEvent event, size_t first, size_t count)>;
    void setListener(Listener listener) { listener_ = std::move(listener); }

    Connection& connection() const;
    const std::string& relationName() const { return relation_; }
    size_t chunkSize() const { return chunk_; }
    // The query as the user sees it: "SELECT * FROM " and the name as the dialect spells it.
    std::string sql() const;

    // --- life ---------------------------------------------------------------------------------
    // Finds the key, opens the cursor and reads the first chunk. Throws db::Error (no such
    // relation, no connection). Opening an open cursor does nothing.
    void open();
    void close();
    bool isOpen() const { return state_ != DataSetState::Inactive; }
    // Drops an edit and reads again from the start (the first chunk only).
    void refresh();

    // --- shape --------------------------------------------------------------------------------
    // The relation's columns (without the hidden RDB$DB_KEY).
    const std::vector<Column>& columns() const { return columns_; }
    // Exact name first, then ignoring ASCII case; -1 when absent.
    int columnIndex(std::string_view name) const;
    // The primary key's columns in key order; empty when rows are written by RDB$DB_KEY.
    const std::vector<std::string>& keyColumns() const { return keyColumns_; }

    // --- rows ---------------------------------------------------------------------------------
    size_t rowCount() const { return rows_.size(); }  // rows held, a row being inserted among them
    size_t fetchedCount() const { return fetched_; }  // rows the server returned since open or refresh
    bool atEnd() const { return atEnd_; }
    // Reads up to n more rows (a chunk when n is 0); returns how many were added. A failing fetch
    // ends the reading (atEnd) and throws db::Error.
    size_t fetchMore(size_t n = 0);
    // Reads until row exists or the cursor ends; true when the row exists.
    bool ensureRow(size_t row);
    void fetchAll();

    // A field of any held row; the typed value for the row being edited or inserted.
    Value value(size_t row, int column) const;
    Value value(size_t row, std::string_view column) const;
    // Whether the field is NULL, without reading a blob's content.
    bool isNull(size_t row, int column) const;

    // --- editing ------------------------------------------------------------------------------
    DataSetState state() const { return state_; }
    long editRow() const { return editRow_; }  // the row being edited or inserted; -1 otherwise
    bool isModified() const;                   // a field of the edit has been set
    bool isModified(int column) const;

    void edit(size_t row);
    // A new empty row before `before` (rowCount() appends); its fields are NULL until set.
    void insert(size_t before);
    void setValue(int column, const Value& value);
    void setValue(std::string_view column, const Value& value);
    void post();
    void cancel();  // an inserted row leaves the rows; an edited row shows what it held before
    void remove(size_t row);

private:
    friend class Connection;

    void connectionGone();  // see connection.h
    void requireOpen() const;
    void requireBrowse(const char* what) const;
    void requireRow(size_t row) const;
    void requireKey() const;
    void findKey();
    std::vector<Value> keyOf(const unsigned char* data) const;
    RowWriter writer() const;
    bool skipInsertedRow(const unsigned char* data);
    size_t readRows(size_t n);
    void restart();
    void leaveEdit();
    void notify(RowEvent event, size_t first = 0, size_t count = 0) const {
        if (listener_) listener_(event, first, count);
    }

    Connection* connection_;  // Not owned; null once the connection is destroyed.
    std::string relation_;
    size_t chunk_;

    std::unique_ptr<Statement> select_;
    std::vector<Column> columns_;
    std::vector<std::string> keyColumns_;
    std::vector<int> keyIndexes_;  // the key's columns; the hidden RDB$DB_KEY without a primary key
    int dbKeyColumn_ = -1;

    RowStore rows_;  // laid out like select_'s rows
    size_t fetched_ = 0;
    bool atEnd_ = true;
    // Keys of rows inserted here while the cursor had not reached its end.
    std::vector<std::vector<Value>> insertedAhead_;

    DataSetState state_ = DataSetState::Inactive;
    long editRow_ = -1;
    std::vector<Value> editValues_;
    std::vector<bool> modified_;
    std::vector<Value> editKey_;

    Listener listener_;
};

}  // namespace db
