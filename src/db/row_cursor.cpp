/*
 * Holds a data window's rows of one relation: open() finds the primary key in the catalog,
 * prepares a SELECT of the relation (with RDB$DB_KEY appended when there is no key) and reads it
 * into a RowStore a chunk at a time. An edit lives in editValues_ and modified_ beside the held
 * row until post() writes it through RowWriter, commits retaining and copies back what the server
 * stored. State goes Inactive to Browse on open, and Browse to Edit or Insert and back through
 * post() or cancel(); every change to the rows is bracketed by listener events.
 */
#include "db/row_cursor.h"

#include <ibase.h>

#include <algorithm>

#include "db/connection.h"
#include "db/error.h"
#include "db/sql_names.h"
#include "db/transaction.h"

namespace db {

namespace {

// The primary key's columns in key order.
constexpr const char* kPrimaryKeySql =
    "SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
    "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
    "ORDER BY S.RDB$FIELD_POSITION";

// Types that travel through Value both ways and can be read back after a post (blobs keep what was
// typed; arrays, for one, do not travel at all).
bool isPlainType(const Column& c) { return c.isSupported() && !c.isBlob() && c.type != SQL_NULL; }

}  // namespace

RowCursor::RowCursor(Connection& connection, std::string relationName, size_t chunkSize)
    : connection_(&connection), relation_(std::move(relationName)), chunk_(chunkSize ? chunkSize : kDefaultChunkSize) {
    // Enrolling lets the connection call connectionGone() when it disconnects or is destroyed; the
    // destructor leaves only while the connection still exists.
    connection_->enrol(this);
}

RowCursor::~RowCursor() {
    // The store is detached from the statement whose layout it was given in open() before that
    // statement is destroyed.
    rows_.reset(nullptr);
    select_.reset();
    if (connection_) connection_->leave(this);
}

void RowCursor::connectionGone() {
    // Closing while the connection still exists sends the listener its reset pair; with
    // connection_ null, open(), sql() and connection() then throw.
    close();
    connection_ = nullptr;
}

Connection& RowCursor::connection() const {
    if (!connection_) throw Error("The connection of the rows of " + relation_ + " was destroyed");
    return *connection_;
}

std::string RowCursor::sql() const { return "SELECT * FROM " + quoteName(relation_, connection().dialect()); }

// --- life -----------------------------------------------------------------------------------------

void RowCursor::findKey() {
    // One row per key segment; no rows leaves keyColumns_ empty, which open() takes to mean there
    // is no primary key.
    keyColumns_.clear();
    // Dialect 1 has no quoted names: the server takes any spelling in upper case.
    const std::string stored = connection_->dialect() == 1 ? toUpperAscii(relation_) : relation_;
    Statement st(*connection_, kPrimaryKeySql, nullptr, false);
    st.setParameter(size_t{0}, Value(stored));
    st.open();
    while (st.fetch()) keyColumns_.push_back(st.value(0).asString());
}

void RowCursor::open() {
    if (isOpen()) return;
    if (relation_.empty()) throw Error("No relation is named for the data window");
    Connection& connection = this->connection();
    if (!connection.isConnected()) connection.connect();
    findKey();
    const std::string name = quoteName(relation_, connection.dialect());
    std::unique_ptr<Statement> select;
    bool withDbKey = false;
    if (keyColumns_.empty()) {
        // Without a primary key, rows are found again by their record position, read behind the
        // relation's own columns so that those keep their places. A view that has no record
        // position (one of UNION or GROUP BY) is shown without it, and its rows cannot be written.
        try {
            // If this statement cannot be built, the db::Error is swallowed, withDbKey stays false
            // and the plain SELECT below is used.
            select = std::make_unique<Statement>(connection, "SELECT " + name + ".*, " + name + ".RDB$DB_KEY FROM " + name,
                                                 nullptr, false);
            withDbKey = true;
        } catch (const Error&) {
        }
    }
    if (!select) select = std::make_unique<Statement>(connection, sql(), nullptr, false);
    const std::string& text = select->sql();
    std::vector<Column> columns = select->columns();
    std::vector<int> keyIndexes;
    int dbKeyColumn = -1;
    if (withDbKey) {
        // RDB$DB_KEY is the statement's last column: it is dropped from columns_ but its index
        // stays the one key index, e.g. five relation columns give six in the statement,
        // dbKeyColumn 5 and five in columns_.
        dbKeyColumn = static_cast<int>(columns.size()) - 1;
        columns.pop_back();
        keyIndexes.push_back(dbKeyColumn);
    } else if (!keyColumns_.empty()) {
        for (const auto& k : keyColumns_) {
            // Matched by exact name; a key column the SELECT does not return makes open() fail.
            auto it = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.name == k; });
            if (it == columns.end()) throw Error("The key column " + k + " is not a column of " + relation_, text);
            keyIndexes.push_back(static_cast<int>(it - columns.begin()));
        }
    }
    // Everything that can fail before the rows change happens above, so such a failure leaves the
    // cursor as it was and sends no events.
    select->open();
    notify(RowEvent::AboutToReset);
    // The store takes its layout from the statement; moving the unique_ptr into select_ keeps that
    // Statement at the same address.
    rows_.reset(select.get());
    select_ = std::move(select);
    columns_ = std::move(columns);
    keyIndexes_ = std::move(keyIndexes);
    dbKeyColumn_ = dbKeyColumn;
    state_ = DataSetState::Browse;
    // If reading the first chunk fails, Reset answers the AboutToReset already sent, and close()
    // then sends its own pair, since state_ is already Browse.
    try {
        restart();
    } catch (...) {
        notify(RowEvent::Reset);
        close();
        throw;
    }
    notify(RowEvent::Reset);
}

// Reads the first chunk of an opened cursor into empty rows.
void RowCursor::restart() {
    // insertedAhead_ is dropped because a fresh read returns every row, those inserted here
    // included.
    rows_.clear();
    insertedAhead_.clear();
    fetched_ = 0;
    atEnd_ = false;
    readRows(chunk_);
}

void RowCursor::close() {
    if (!isOpen()) return;
    notify(RowEvent::AboutToReset);
    rows_.release();
    rows_.reset(nullptr);
    select_.reset();
    columns_.clear();
    insertedAhead_.clear();
    fetched_ = 0;
    atEnd_ = true;
    editValues_.clear();
    modified_.clear();
    editRow_ = -1;
    state_ = DataSetState::Inactive;
    notify(RowEvent::Reset);
}

void RowCursor::refresh() {
    requireOpen();
    cancel();
    notify(RowEvent::AboutToReset);
    try {
        rows_.clear();
        // Set before reopening: if open() throws, the cursor stays in Browse with no rows and
        // nothing more is fetched.
        atEnd_ = true;
        select_->open();
        restart();
    } catch (...) {
        notify(RowEvent::Reset);
        throw;
    }
    notify(RowEvent::Reset);
}

// --- shape and rows ------------------------------------------------------------------------------

int RowCursor::columnIndex(std::string_view name) const {
    // All columns are tried exactly first, so an exact match wins over an earlier column that
    // matches only ignoring case.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name) return static_cast<int>(i);
    for (size_t i = 0; i < columns_.size(); ++i)
        if (equalsIgnoreCase(columns_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void RowCursor::requireOpen() const {
    if (!isOpen()) throw Error("The rows of " + relation_ + " are not open");
}

void RowCursor::requireBrowse(const char* what) const {
    requireOpen();
    if (state_ != DataSetState::Browse) throw Error(std::string("Post or cancel the changes of ") + relation_ + " before " + what);
}

void RowCursor::requireRow(size_t row) const {
    requireOpen();
    if (row >= rows_.size()) throw Error("Row " + std::to_string(row + 1) + " is not among the rows read of " + relation_);
}

std::vector<Value> RowCursor::keyOf(const unsigned char* data) const {
    std::vector<Value> key;
    key.reserve(keyIndexes_.size());
    // Decodes key fields straight from a raw row buffer in key order; without a primary key the
    // one index is the hidden RDB$DB_KEY, past columns_.
    for (int k : keyIndexes_) key.push_back(select_->decode(data, k));
    return key;
}

bool RowCursor::skipInsertedRow(const unsigned char* data) {
    if (insertedAhead_.empty()) return false;
    // Only the first matching entry is consumed, so each key inserted here hides exactly one
    // fetched row.
    auto it = std::find(insertedAhead_.begin(), insertedAhead_.end(), keyOf(data));
    if (it == insertedAhead_.end()) return false;
    insertedAhead_.erase(it);
    return true;
}

size_t RowCursor::readRows(size_t n) {
    if (!select_ || atEnd_) return 0;
    const unsigned char* buffer = select_->rowBuffer();
    size_t added = 0;
    try {
        while (added < n) {
            if (!select_->fetch()) {
                atEnd_ = true;
                // Nothing more will be fetched, so no entry can match any more.
                insertedAhead_.clear();
                break;
            }
            // Skipped rows count too, so fetchedCount() can exceed the rows appended.
            ++fetched_;
            if (skipInsertedRow(buffer)) continue;
            rows_.append(buffer);
            ++added;
        }
    } catch (...) {
        atEnd_ = true;  // a cursor that failed once is not asked again
        throw;
    }
    return added;
}

size_t RowCursor::fetchMore(size_t n) {
    const size_t before = rows_.size();
    try {
        readRows(n ? n : chunk_);
    } catch (...) {
        // Rows appended before the failure stay held, so the view hears of them before the error
        // goes on.
        if (rows_.size() > before) notify(RowEvent::Appended, before, rows_.size() - before);
        throw;
    }
    if (rows_.size() > before) notify(RowEvent::Appended, before, rows_.size() - before);
    return rows_.size() - before;
}

bool RowCursor::ensureRow(size_t row) {
    while (row >= rows_.size() && !atEnd_) fetchMore(std::max(chunk_, row + 1 - rows_.size()));
    return row < rows_.size();
}

void RowCursor::fetchAll() {
    while (!atEnd_) fetchMore(std::max<size_t>(chunk_, 1000));
}

Value RowCursor::value(size_t row, int column) const {
    requireRow(row);
    if (column < 0 || static_cast<size_t>(column) >= columns_.size())
        throw Error("Column " + std::to_string(column) + " is not a column of " + relation_);
    const size_t col = static_cast<size_t>(column);
    // On the row being edited, set fields come from editValues_; the rest come from the store,
    // which holds NULLs for a row being inserted.
    if (state_ != DataSetState::Browse && static_cast<long>(row) == editRow_ && modified_[col]) return editValues_[col];
    return rows_.value(row, column);
}

bool RowCursor::isNull(size_t row, int column) const {
    requireRow(row);
    if (column < 0 || static_cast<size_t>(column) >= columns_.size())
        throw Error("Column " + std::to_string(column) + " is not a column of " + relation_);
    const size_t col = static_cast<size_t>(column);
    if (state_ != DataSetState::Browse && static_cast<long>(row) == editRow_ && modified_[col]) return editValues_[col].isNull();
    return rows_.isNull(row, column);
}

Value RowCursor::value(size_t row, std::string_view column) const {
    const int idx = columnIndex(column);
    if (idx < 0) throw Error("Unknown column \"" + std::string(column) + "\" in " + relation_);
    return value(row, idx);
}

// --- editing --------------------------------------------------------------------------------------

bool RowCursor::isModified() const { return std::find(modified_.begin(), modified_.end(), true) != modified_.end(); }

bool RowCursor::isModified(int column) const {
    return column >= 0 && static_cast<size_t>(column) < modified_.size() && modified_[static_cast<size_t>(column)];
}

void RowCursor::requireKey() const {
    if (keyIndexes_.empty())
        throw Error("The rows of " + relation_ + " have neither a primary key nor a record position; they cannot be changed here");
}

void RowCursor::edit(size_t row) {
    requireBrowse("editing");
    requireRow(row);
    requireKey();
    // The key is taken when editing starts, so the update finds the stored row even if key fields
    // are changed.
    editKey_ = keyOf(rows_.data(row));
    editValues_.assign(columns_.size(), Value());
    modified_.assign(columns_.size(), false);
    editRow_ = static_cast<long>(row);
    state_ = DataSetState::Edit;
    notify(RowEvent::Changed, row, 1);
}

void RowCursor::insert(size_t before) {
    requireBrowse("inserting");
    // before may equal rowCount() to append; larger values throw before any event is sent.
    if (before > rows_.size()) throw Error("Row " + std::to_string(before + 1) + " is not among the rows read of " + relation_);
    notify(RowEvent::AboutToInsert, before, 1);
    rows_.insertNull(before);
    editKey_.clear();
    editValues_.assign(columns_.size(), Value());
    modified_.assign(columns_.size(), false);
    editRow_ = static_cast<long>(before);
    state_ = DataSetState::Insert;
    notify(RowEvent::Inserted, before, 1);
}

void RowCursor::setValue(int column, const Value& v) {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw Error("The rows of " + relation_ + " are not being edited");
    if (column < 0 || static_cast<size_t>(column) >= columns_.size())
        throw Error("Column " + std::to_string(column) + " is not a column of " + relation_);
    editValues_[static_cast<size_t>(column)] = v;
    modified_[static_cast<size_t>(column)] = true;
    notify(RowEvent::Changed, static_cast<size_t>(editRow_), 1);
}

void RowCursor::setValue(std::string_view column, const Value& v) {
    const int idx = columnIndex(column);
    if (idx < 0) throw Error("Unknown column \"" + std::string(column) + "\" in " + relation_);
    setValue(idx, v);
}

void RowCursor::leaveEdit() {
    editValues_.clear();
    modified_.clear();
    editKey_.clear();
    editRow_ = -1;
    state_ = DataSetState::Browse;
}

void RowCursor::cancel() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    const size_t row = static_cast<size_t>(editRow_);
    const bool inserted = state_ == DataSetState::Insert;
    // The edit is left before the events, so a listener reading the row sees stored values, or no
    // longer finds the cancelled insert.
    leaveEdit();
    if (inserted) {
        notify(RowEvent::AboutToRemove, row, 1);
        rows_.erase(row);
        notify(RowEvent::Removed, row, 1);
    } else {
        notify(RowEvent::Changed, row, 1);
    }
}

RowWriter RowCursor::writer() const {
    return RowWriter(connection(), nullptr, relation_, keyColumns_, dbKeyColumn_ >= 0);
}

void RowCursor::post() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    // What a posted row reads back: every column that travels through Value (blobs keep what was
    // typed), and the record position when rows are found by it. targets: the row's column per value.
    std::vector<std::string> returning;
    std::vector<int> targets;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!isPlainType(columns_[i])) continue;
        returning.push_back(columns_[i].name);
        targets.push_back(static_cast<int>(i));
    }
    // targets then has one entry more than returning has names, and stored's last value goes to
    // the hidden RDB$DB_KEY.
    if (dbKeyColumn_ >= 0) targets.push_back(dbKeyColumn_);

    RowWriter::Fields fields;
    for (size_t i = 0; i < columns_.size(); ++i) {
        // A field of a new row left NULL is not named, so that the column's default applies.
        if (!modified_[i] || (state_ == DataSetState::Insert && editValues_[i].isNull())) continue;
        fields.emplace_back(columns_[i].name, editValues_[i]);
    }
    std::vector<Value> stored;
    if (state_ == DataSetState::Insert) {
        stored = writer().insert(fields, returning);
    } else {
        // An edit in which no field was set writes and commits nothing; it only leaves edit state.
        if (fields.empty()) {
            const size_t row = static_cast<size_t>(editRow_);
            leaveEdit();
            notify(RowEvent::Changed, row, 1);
            return;
        }
        stored = writer().update(editKey_, fields, returning);
    }
    // Reached only after a successful write; if the write throws, state, typed values and the held
    // row stay as they were.
    connection_->defaultTransaction().commitRetaining();

    const size_t row = static_cast<size_t>(editRow_);
    // Read before the returned values overwrite the row, so this row's entry in insertedAhead_ is
    // still found after its key changed.
    const std::vector<Value> keyBefore = state_ == DataSetState::Edit ? keyOf(rows_.data(row)) : std::vector<Value>{};
    for (size_t j = 0; j < targets.size(); ++j) rows_.set(row, targets[j], stored[j]);
    for (size_t i = 0; i < columns_.size(); ++i)
        if (modified_[i] && columns_[i].isBlob()) rows_.set(row, static_cast<int>(i), editValues_[i]);
    // A key is recorded only while rows remain unfetched: inserting key 7 after 100 of 500 rows
    // were read makes readRows() skip the fetched row with key 7. Editing such a row moves its
    // entry to the new key.
    if (!atEnd_ && !keyIndexes_.empty()) {
        const std::vector<Value> key = keyOf(rows_.data(row));
        if (state_ == DataSetState::Insert) {
            insertedAhead_.push_back(key);
        } else {
            auto it = std::find(insertedAhead_.begin(), insertedAhead_.end(), keyBefore);
            if (it != insertedAhead_.end()) *it = key;
        }
    }
    leaveEdit();
    notify(RowEvent::Changed, row, 1);
}

void RowCursor::remove(size_t row) {
    requireBrowse("deleting");
    requireRow(row);
    requireKey();
    // The row leaves the store only after the delete and commit succeed, so a failed delete leaves
    // the rows as shown.
    const std::vector<Value> key = keyOf(rows_.data(row));
    writer().remove(key);
    connection_->defaultTransaction().commitRetaining();
    notify(RowEvent::AboutToRemove, row, 1);
    rows_.erase(row);
    // A deleted row cannot be fetched again, so no entry for its key is needed.
    std::erase(insertedAhead_, key);
    notify(RowEvent::Removed, row, 1);
}

}  // namespace db
