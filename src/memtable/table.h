#pragma once
// A small in-memory table: named, typed fields; rows in insertion order; a current row; insert,
// append, edit, post, cancel and delete with row events; a filter callback, a sort field and a
// master link by field value that decide which rows are visible; saving to and loading from JSON.
//
// Contracts:
// - Opening yields an empty table; closing drops every row (and a pending edit).
// - Navigation, row indexes and rowCount() speak of the visible rows: the rows that match the
//   master link and the filter, in sort-field order (stable) or else in stored order. The row being
//   inserted stays where it was inserted until it is posted; an edited row is filtered and sorted
//   again when it is posted.
// - A master link shows the rows whose detail field equals the master's current value of its master
//   field (the edit buffer while the master edits; NULL when the master has no row, and NULL matches
//   NULL). While the master is closed the link restricts nothing. When the master's value changes
//   the detail settles a pending edit (as navigation does), shows the new rows and makes the first
//   one current. A row inserted while the link restricts gets the master's value.
// - Navigating, inserting and appending first settle a pending edit: a modified row is posted, an
//   unmodified one cancelled. Values set by onNewRecord do not count as modifications.
// - String and memo fields hold NULL for empty text; a string longer than the field's size is cut
//   to at most that many bytes, on a UTF-8 character boundary. Integer, float and boolean fields
//   convert what they are given (text included) and throw db::Error when they cannot.
// - post() refuses a required field that is NULL: db::Error "Field '<name>' must have a value";
//   the row stays in its edit state. A before-hook refuses by throwing memtable::Abort (after
//   telling the user whatever it has to); the operation then does nothing more and the Abort
//   reaches the caller.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/row_source.h"
#include "db/value.h"

namespace memtable {

enum class FieldType { String, Memo, Integer, Float, Boolean };

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0;             // String: the most bytes it holds; 0 = no limit
    bool required = false;    // post() refuses NULL
    db::Value defaultValue;   // put into a new row before onNewRecord runs
};

// A silent refusal: a before-hook throws it to stop an operation; callers stop without a message.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// What changed, for a view that follows the table: the events of every row source
// (db/row_source.h). RowsChanged: rows were added, removed, reordered, filtered or reloaded.
using TableEvent = db::RowSourceEvent;

class Table;

// One row as a filter callback sees it.
class Record {
public:
    db::Value value(std::string_view field) const;
    std::string text(std::string_view field) const { return value(field).asString(); }

private:
    friend class Table;
    Record(const Table& table, const std::vector<db::Value>& values) : table_(table), values_(values) {}
    const Table& table_;
    const std::vector<db::Value>& values_;
};

class Table final : public db::RowSource {
public:
    using Hook = std::function<void(Table&)>;
    using Filter = std::function<bool(const Record&)>;
    using Listener = std::function<void(Table&, TableEvent)>;
    using Bookmark = std::uint64_t;  // 0 = no row

    explicit Table(std::string name, std::vector<FieldDef> fields = {});
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& name() const { return name_; }

    // --- fields -------------------------------------------------------------------------------
    // Fields are defined while the table is closed (loadFromFile defines them when there are none).
    void addField(FieldDef field);
    const std::vector<FieldDef>& fields() const { return fields_; }
    // Exact name first, then ignoring ASCII case; -1 when absent.
    int fieldIndex(std::string_view name) const;

    // --- life ---------------------------------------------------------------------------------
    void open();   // opening an open table does nothing
    void close();  // drops the rows
    bool isOpen() const { return state_ != db::DataSetState::Inactive; }
    db::DataSetState state() const override { return state_; }
    bool isEditing() const { return state_ == db::DataSetState::Edit || state_ == db::DataSetState::Insert; }
    bool isModified() const { return modified_; }

    // --- visible rows and the current row -----------------------------------------------------
    size_t rowCount() const override { return view_.size(); }
    bool isEmpty() const { return view_.empty(); }
    long currentRow() const override { return current_; }  // -1 when there is none
    bool bof() const override { return bof_; }
    bool eof() const override { return eof_; }
    void first() override;
    void last() override;
    void next() override;   // at the last row sets eof and stays
    void prior() override;  // at the first row sets bof and stays
    void moveTo(long row) override;
    // Moves to the first visible row whose field equals the value (converted to the field's
    // type); false (and stays) when none does.
    bool locate(std::string_view field, const db::Value& value);
    // The same by field number, comparing as db::locateMatches() does.
    bool locate(int field, const db::Value& value, db::LocateOptions options) override;
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark);  // false when the row is gone or not visible

    // The current row's field (the edit buffer while editing); NULL when there is no current row.
    db::Value value(std::string_view field) const override;
    db::Value value(int field) const override;
    std::string text(std::string_view field) const { return value(field).asString(); }
    bool isNull(std::string_view field) const { return value(field).isNull(); }
    // A visible row's field, for grids (the edit buffer for the row being edited).
    db::Value value(size_t row, int field) const;
    db::Value rowValue(size_t row, int field) const override { return value(row, field); }

    // The fields as a row source's columns.
    int columnCount() const override { return static_cast<int>(fields_.size()); }
    const std::string& columnName(int field) const override { return fields_.at(static_cast<size_t>(field)).name; }
    int columnIndex(std::string_view name) const override { return fieldIndex(name); }

    // Every stored row, in stored order, whatever is visible (the edit buffer for the row being
    // edited). For walking all the rows that belong to something without moving the cursor.
    size_t storedRowCount() const { return rows_.size(); }
    db::Value storedValue(size_t row, std::string_view field) const;

    // --- editing ------------------------------------------------------------------------------
    void insert() override;  // a new row before the current one (appended when there is none)
    void append();           // a new row after the last
    void edit() override;    // the current row; nothing when already editing
    void setValue(std::string_view field, const db::Value& value) override;
    void setValue(int field, const db::Value& value);
    void post() override;    // nothing in browse state
    void cancel() override;  // an inserted row goes away; an edited row keeps what it held
    void remove() override;  // deletes the current row (an inserted one is cancelled)
    // Posts a modified pending edit, cancels an unmodified one.
    void checkBrowseMode();
    // Deletes every stored row whose field equals the value, without row events (a pending edit of
    // such a row is cancelled first). Returns how many went.
    size_t removeWhere(std::string_view field, const db::Value& value);

    // --- which rows are visible ---------------------------------------------------------------
    void setFilter(Filter filter);  // takes effect while filtered
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    void setSortField(std::string field);  // empty: stored order
    const std::string& sortField() const { return sortField_; }
    // This table follows master: visible rows have detailField == master's masterField.
    void setMasterLink(Table& master, std::string detailField, std::string masterField);
    void clearMasterLink();
    Table* master() const { return master_; }
    // Applies filter, sort and link again; stays on the current row when it is still visible.
    void refresh() override;

    // --- row events (each may be empty) -------------------------------------------------------
    Hook onNewRecord;   // fills defaults of an inserted row; may call setValue
    Hook afterInsert;
    Hook beforePost;    // may change the buffer, or throw Abort
    Hook afterPost;
    Hook beforeDelete;  // may throw Abort; the current row is the one to go
    Hook afterDelete;
    Hook afterScroll;   // the current row is another one (navigation, insert, post, delete, link)
    Hook afterOpen;
    Hook afterClose;

    int addListener(Listener listener);
    int addListener(SourceListener listener) override;  // shares the ids of the listeners above
    void removeListener(int id) override;

    // --- persistence --------------------------------------------------------------------------
    // {"table": name, "fields": [{"name", "type", "size", "required"}...], "rows": [{field: value}...]}
    // Saves the stored rows (not a pending edit). Loading opens the table, replaces its rows
    // without row events and makes the first row current; fields are matched by name (a table
    // without fields takes the file's). Both throw db::Error naming the file on failure.
    std::string toJson() const;
    void fromJson(const std::string& text);
    void saveToFile(const std::string& path) const;
    void loadFromFile(const std::string& path);

private:
    struct Row {
        Bookmark id = 0;
        std::vector<db::Value> values;
    };

    friend class Record;
    int requireField(std::string_view name) const;
    void requireOpen(const char* what) const;
    db::Value convert(int field, const db::Value& value) const;
    const std::vector<db::Value>& currentValues(const Row& row) const;
    bool visible(const Row& row) const;
    void rebuildView();
    long viewIndexOf(const Row* row) const;
    size_t storedIndexOf(const Row* row) const;
    bool placeCurrent(long row);  // without events; true when another row became current
    void scrolled();
    void setCurrent(long row, bool forceScrollEvent = false);
    void showRows(long row, bool forceScrollEvent = false);  // after rebuildView()
    db::Value linkValue() const;
    void beginInsert(bool atEnd);
    void leaveEdit();
    void masterChanged();
    void notifyDetails();
    void notify(TableEvent event);
    void run(const Hook& hook) {
        if (hook) hook(*this);
    }

    std::string name_;
    std::vector<FieldDef> fields_;

    std::vector<std::unique_ptr<Row>> rows_;  // stored order
    std::vector<Row*> view_;                  // visible rows
    Bookmark nextId_ = 1;
    long current_ = -1;
    const Row* currentRow_ = nullptr;  // identity of the current row, for afterScroll
    bool bof_ = true, eof_ = true;

    db::DataSetState state_ = db::DataSetState::Inactive;
    Row* editRow_ = nullptr;            // the row being edited or inserted
    std::vector<db::Value> buffer_;
    bool modified_ = false;
    bool inNewRecord_ = false;
    size_t insertViewPos_ = 0;          // where the row being inserted shows until posted

    Filter filter_;
    bool filtered_ = false;
    std::string sortField_;

    Table* master_ = nullptr;  // Not owned.
    std::string detailField_, masterField_;
    bool linkActive_ = false;
    db::Value linkKey_;
    std::vector<Table*> details_;  // Not owned.

    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
};

}  // namespace memtable
