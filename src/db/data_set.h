#pragma once
// A catalog data set: a named query read through a connection, optionally the detail of a master
// data set, with key columns, bookmarks, navigation and (when live) posting of edits.
//
// Contracts:
// - Opening fetches every row (locate, bookmarks and grids rely on it); blob fields are read only
//   when a caller asks for their value, and then kept for the life of the rows.
// - A detail's parameters take the master's same-named columns from its current row. The detail
//   re-reads whenever the master moves, is re-read, closes or opens. While the master is closed or
//   has no row the detail is open and empty. Its statement is prepared once per open.
// - Opening an open data set does nothing. Opening while the connection is disconnected connects it.
// - A live data set writes a posted row to the database (through RowWriter) and keeps it in its rows
//   as written, at the row it was inserted before or edited on, even when it no longer matches the
//   query; a deleted row leaves the rows. refresh() brings back the query's own view.
// - Lifetime: a dependant of its connection and of its transaction under the rule in connection.h.
//   Disconnecting closes it; once its connection or its transaction has been destroyed it is closed
//   for good: open() throws db::Error, and so does transaction().
// - A failed open() leaves the data set closed, as it was before: nothing of a half-prepared
//   statement or key list is kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/row_source.h"
#include "db/row_store.h"
#include "db/row_writer.h"
#include "db/statement.h"
#include "db/value.h"

namespace db {

class Connection;
class Transaction;

struct Bookmark {
    std::vector<Value> keys;  // the row's key values; empty when the data set declares no key
    size_t ordinal = 0;       // position among the rows with these key values (the row index without keys)
    bool valid = false;
};

// The events of a data set are those of every row source (db/row_source.h); it sends Reread
// (RowsChanged) when its rows are replaced: refresh, a master that moved, post, delete.
using DataSetEvent = RowSourceEvent;

// How a live data set writes its edits back.
enum class PostMode {
    Table,          // INSERT / UPDATE / DELETE on the key table, by the key columns
    CatalogComment  // system tables: only RDB$DESCRIPTION, written as COMMENT ON
};

class DataSet final : public RowSource {
public:
    using Listener = std::function<void(DataSet&, DataSetEvent)>;
    using RowHook = std::function<void(DataSet&)>;

    DataSet(std::string name, Connection& connection, Transaction* transaction = nullptr);
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    const std::string& name() const { return name_; }
    // connection() throws db::Error once the connection has been destroyed, transaction() once either has.
    Connection& connection() const;
    Transaction& transaction() const;

    // --- definition -------------------------------------------------------------------------
    // Replacing the SQL of an open data set closes it; the caller reopens.
    void setSql(std::vector<std::string> lines);
    const std::vector<std::string>& sqlLines() const { return sql_; }
    std::string sqlText() const;  // the lines joined by line feeds

    void setMaster(DataSet* master);
    DataSet* master() const { return master_; }
    void setKeyColumns(std::vector<std::string> columns) { keyColumns_ = std::move(columns); }
    const std::vector<std::string>& keyColumns() const { return keyColumns_; }
    void setKeyTable(std::string table) { keyTable_ = std::move(table); }
    const std::string& keyTable() const { return keyTable_; }
    void setLive(bool live, PostMode mode = PostMode::Table) { live_ = live; postMode_ = mode; }
    bool isLive() const { return live_; }
    // On insert, a NULL column is filled from the generator when the row is posted.
    void setGeneratorField(std::string column, std::string generator);

    // A parameter not supplied by the master. Kept across close and open.
    void setParameter(std::string_view name, const Value& value);
    Value parameter(std::string_view name) const;

    // --- life -------------------------------------------------------------------------------
    void open();
    void close();
    // Re-reads the rows with the current parameters and stays on the current row by its key
    // (on the same index, clamped, when the row has gone).
    void refresh() override;
    bool isOpen() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const override { return state_; }

    // --- navigation -------------------------------------------------------------------------
    size_t rowCount() const override { return rows_.size(); }
    bool isEmpty() const { return rows_.size() == 0; }
    long currentRow() const override { return current_; }  // -1 when there is none
    bool bof() const override { return bof_; }
    bool eof() const override { return eof_; }
    void first() override;
    void last() override;
    void next() override;   // at the last row sets eof and stays
    void prior() override;  // at the first row sets bof and stays
    void moveTo(long row) override;

    Bookmark bookmark() const;
    // Moves to the bookmarked row; throws db::Error when the row is no longer there.
    void gotoBookmark(const Bookmark& bookmark);
    bool rowExists(const Bookmark& bookmark) const;

    // Moves to the first row whose columns equal the values; returns false and stays when none does.
    bool locate(const std::vector<std::string>& columns, const std::vector<Value>& values,
                LocateOptions options = {});
    bool locate(int column, const Value& value, LocateOptions options) override;

    // --- fields -----------------------------------------------------------------------------
    const std::vector<Column>& columns() const;
    int columnIndex(std::string_view name) const override;  // -1 when absent
    int columnCount() const override { return static_cast<int>(columns().size()); }
    const std::string& columnName(int column) const override { return columns().at(static_cast<size_t>(column)).name; }
    bool hasColumn(std::string_view name) const { return columnIndex(name) >= 0; }
    // The current row's field (the edit buffer while editing); NULL when there is no current row.
    Value value(std::string_view column) const override;
    Value value(int column) const override;
    // Any row's field, for grids.
    Value value(size_t row, int column) const;
    // The same, but the edit buffer for the row being edited.
    Value rowValue(size_t row, int column) const override;
    bool isNull(std::string_view column) const { return value(column).isNull(); }
    std::string text(std::string_view column) const { return value(column).asString(); }

    // --- editing ----------------------------------------------------------------------------
    void edit() override;
    void insert() override;  // an empty row in the edit buffer; onNewRecord fills its defaults
    void setValue(std::string_view column, const Value& value) override;
    void post() override;
    void cancel() override;
    void remove() override;  // deletes the current row

    RowHook onNewRecord;
    RowHook beforePost;
    RowHook afterPost;
    RowHook afterDelete;

    // --- notification -----------------------------------------------------------------------
    int addListener(Listener listener);
    int addListener(SourceListener listener) override;  // shares the ids of the listeners above
    void removeListener(int id) override;

private:
    friend class Connection;

    // The connection, or the transaction, is being destroyed (see connection.h).
    void connectionGone();
    void transactionGone();

    void requireOpen() const;
    void requireBrowse(const char* what) const;
    void prepare();
    void computeParameterSources();
    bool bindParameters();  // false when the master has no row to supply them
    void readRows();
    void rereadKeeping(const Bookmark* keep, long fallbackIndex);
    void setCurrent(long row);
    void notify(DataSetEvent event);
    void masterEvent(DataSetEvent event);
    std::vector<Value> keyValuesOf(size_t row) const;
    long findBookmark(const Bookmark& bookmark) const;
    RowWriter writer() const;
    void postTable();
    void postCatalogComment();

    std::string name_;
    Connection* connection_;    // Not owned; null once the connection is destroyed.
    Transaction* transaction_;  // Not owned; null once the transaction is destroyed.
    std::vector<std::string> sql_;
    DataSet* master_ = nullptr;
    std::vector<DataSet*> details_;
    std::vector<std::string> keyColumns_;
    std::string keyTable_;
    bool live_ = false;
    PostMode postMode_ = PostMode::Table;
    std::string generatorColumn_, generatorName_;
    std::vector<std::pair<std::string, Value>> explicitParameters_;

    DataSetState state_ = DataSetState::Inactive;
    std::unique_ptr<Statement> statement_;
    std::vector<int> masterColumnOfParameter_;  // per parameter name: the master's column, or -1
    std::vector<Value> boundParameters_;        // what the last read used
    bool parametersBound_ = false;
    RowStore rows_;  // laid out like statement_'s rows
    long current_ = -1;
    bool bof_ = true, eof_ = true;
    std::vector<int> keyIndexes_;

    std::vector<Value> editValues_;
    std::vector<bool> modified_;
    std::vector<Value> editOriginalKeys_;

    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
};

}  // namespace db
