/*
 * Implements a data set that fetches every row of one query into memory, keeps a current row with
 * bof and eof flags, and adds master-detail links, bookmarks, locating and editing. Opening
 * prepares a Statement, binds each parameter from the master column of the same name or else from
 * setParameter, reads all rows and enters Browse. Every change of state or position goes through
 * notify, which first lets the details re-read and then calls the listeners. Edits live in
 * editValues_ and modified_ until post writes them, through a RowWriter or as a catalog
 * description, and copies them into rows_; cancel drops them instead.
 */
#include "db/data_set.h"

#include <algorithm>

#include "db/connection.h"
#include "db/error.h"
#include "db/sql_names.h"
#include "db/transaction.h"

namespace db {

namespace {

const std::vector<Column> kNoColumns;

}  // namespace

// A null transaction means the connection's default one; enrolling lets the connection close or
// detach this set later.
DataSet::DataSet(std::string name, Connection& connection, Transaction* transaction)
    : name_(std::move(name)),
      connection_(&connection),
      transaction_(transaction ? transaction : &connection.defaultTransaction()) {
    connection_->enrol(this);
}

DataSet::~DataSet() {
    // Unlinks both ways before the rows and statement go: each detail loses its master pointer,
    // and the master drops this set from its list.
    for (DataSet* d : details_) d->master_ = nullptr;
    if (master_) std::erase(master_->details_, this);
    // rows_ reads through the statement (see prepare), so it lets go of it before the statement is
    // destroyed.
    rows_.reset(nullptr);
    statement_.reset();
    if (connection_) connection_->leave(this);
}

// Afterwards connection() and transaction() throw, so every use that needs the database fails with
// this set's name.
void DataSet::connectionGone() {
    close();
    statement_.reset();
    connection_ = nullptr;
    // The transaction is the connection's too, and goes on without a registry to report its end.
    transaction_ = nullptr;
}

// The connection stays, but open will throw from now on, because prepare needs a transaction.
void DataSet::transactionGone() {
    close();
    statement_.reset();
    transaction_ = nullptr;
}

Connection& DataSet::connection() const {
    if (!connection_) throw Error("The data set " + name_ + " has lost its connection");
    return *connection_;
}

Transaction& DataSet::transaction() const {
    if (!transaction_) throw Error("The data set " + name_ + " has lost its transaction");
    return *transaction_;
}

// Example: {"SELECT *", "FROM T"} gives "SELECT *\nFROM T", with no trailing newline.
std::string DataSet::sqlText() const {
    std::string out;
    for (size_t i = 0; i < sql_.size(); ++i) {
        if (i) out += '\n';
        out += sql_[i];
    }
    return out;
}

// Dropping the statement makes the next open prepare the new text.
void DataSet::setSql(std::vector<std::string> lines) {
    if (isOpen()) close();
    statement_.reset();
    sql_ = std::move(lines);
}

// A set is first removed from its old master's list, so it is never listed by two masters; passing
// null only unlinks it.
void DataSet::setMaster(DataSet* master) {
    if (master_) std::erase(master_->details_, this);
    master_ = master;
    if (master_) master_->details_.push_back(this);
}

void DataSet::setGeneratorField(std::string column, std::string generator) {
    generatorColumn_ = std::move(column);
    generatorName_ = std::move(generator);
}

// Names are compared upper-cased in ASCII, so "grantee" and "GRANTEE" are one parameter; setting a
// name again replaces its value.
void DataSet::setParameter(std::string_view name, const Value& value) {
    const std::string upper = toUpperAscii(name);
    for (auto& [n, v] : explicitParameters_) {
        if (n == upper) {
            v = value;
            return;
        }
    }
    explicitParameters_.emplace_back(upper, value);
}

// An unknown name gives a default-constructed Value.
Value DataSet::parameter(std::string_view name) const {
    const std::string upper = toUpperAscii(name);
    for (const auto& [n, v] : explicitParameters_)
        if (n == upper) return v;
    return {};
}

// --- life ---------------------------------------------------------------------------------------

void DataSet::prepare() {
    // The connection and transaction are checked first, so an inert set fails with its own message
    // before anything is built.
    Connection& c = connection();
    Transaction& t = transaction();
    if (sql_.empty()) throw Error("The data set " + name_ + " has no SQL");
    // Built in locals and kept only when complete: a key column that is missing leaves nothing behind.
    auto statement = std::make_unique<Statement>(c, sqlText(), &t);
    std::vector<int> keyIndexes;
    for (const auto& k : keyColumns_) {
        const int idx = statement->columnIndex(k);
        if (idx < 0) throw Error("The key column " + k + " is not a column of " + name_, statement->sql());
        keyIndexes.push_back(idx);
    }
    // rows_ is pointed at the new statement only after every key column was found.
    rows_.reset(statement.get());
    statement_ = std::move(statement);
    keyIndexes_ = std::move(keyIndexes);
}

// One entry per statement parameter: the index of the master column with that name, or -1 when
// there is no open master or no such column. Example: the parameter RDB$USER of a detail of Users
// gives the index of Users' RDB$USER column.
void DataSet::computeParameterSources() {
    masterColumnOfParameter_.clear();
    for (const auto& p : statement_->parameterNames())
        masterColumnOfParameter_.push_back(master_ && master_->isOpen() ? master_->columnIndex(p) : -1);
}

bool DataSet::bindParameters() {
    const auto& names = statement_->parameterNames();
    std::vector<Value> values;
    values.reserve(names.size());
    const bool fromMaster = master_ != nullptr;
    // A detail of a closed master, or of a master with no current row, binds nothing; readRows
    // then leaves rows_ empty and parametersBound_ false.
    if (fromMaster && (!master_->isOpen() || master_->current_ < 0)) return false;
    for (size_t i = 0; i < names.size(); ++i) {
        // A parameter without a computed entry falls back to its explicit value.
        const int mc = i < masterColumnOfParameter_.size() ? masterColumnOfParameter_[i] : -1;
        values.push_back(mc >= 0 ? master_->value(mc) : parameter(names[i]));
    }
    // Every value is gathered before any is set. boundParameters_ records them so that a master
    // re-read can tell whether they changed.
    for (size_t i = 0; i < names.size(); ++i) statement_->setParameter(names[i], values[i]);
    boundParameters_ = std::move(values);
    return true;
}

void DataSet::readRows() {
    rows_.clear();
    parametersBound_ = bindParameters();
    if (!parametersBound_) return;
    statement_->open();
    const unsigned char* buf = statement_->rowBuffer();
    while (statement_->fetch()) rows_.append(buf);
}

void DataSet::open() {
    if (isOpen()) return;
    // The statement exists only between open and close, so this prepares again after each close or
    // setSql.
    if (!statement_) prepare();
    // Worked out again on each open, since the master may have opened or closed in the meantime.
    computeParameterSources();
    try {
        readRows();
    } catch (...) {
        rows_.reset(nullptr);
        statement_.reset();
        throw;
    }
    state_ = DataSetState::Browse;
    // Example: 5 rows give current 0, bof true and eof false; no rows give current -1 with both
    // flags true.
    current_ = rowCount() ? 0 : -1;
    bof_ = true;
    eof_ = rowCount() == 0;
    notify(DataSetEvent::Opened);
}

void DataSet::close() {
    if (!isOpen()) return;
    state_ = DataSetState::Inactive;
    editValues_.clear();
    modified_.clear();
    rows_.release();
    rows_.reset(nullptr);
    statement_.reset();
    current_ = -1;
    bof_ = eof_ = true;
    // Details re-read against the closed master and so end up open but empty.
    notify(DataSetEvent::Closed);
}

// Keeps the row the bookmark names; when that row is gone, the old index is clamped to the new row
// count. Example: index 7 with only 5 rows left gives row 4.
void DataSet::rereadKeeping(const Bookmark* keep, long fallbackIndex) {
    readRows();
    long row = -1;
    if (rowCount()) {
        if (keep && keep->valid) row = findBookmark(*keep);
        if (row < 0) row = std::clamp<long>(fallbackIndex, 0, static_cast<long>(rowCount()) - 1);
    }
    current_ = row;
    bof_ = row <= 0;
    eof_ = rowCount() == 0;
    notify(DataSetEvent::Reread);
}

void DataSet::refresh() {
    requireOpen();
    // Pending edits are cancelled, not carried across the re-read.
    if (state_ != DataSetState::Browse) cancel();
    const Bookmark keep = bookmark();
    rereadKeeping(&keep, current_);
}

void DataSet::masterEvent(DataSetEvent event) {
    if (!isOpen()) return;
    // Edits and value changes in the master do not move its row, so the detail keeps its rows.
    if (event == DataSetEvent::StateChanged || event == DataSetEvent::ValueChanged) return;
    // The master moved away from the row this detail's edit belonged to: the edit is dropped, and
    // those who show it are told.
    if (state_ != DataSetState::Browse) cancel();
    // Once the master is open its columns exist, so the parameter sources can be resolved.
    if (event == DataSetEvent::Opened) computeParameterSources();
    if (event == DataSetEvent::Reread) {
        // The master read its rows again: when it supplies the same values, keep our row.
        const std::vector<Value> before = boundParameters_;
        const bool wasBound = parametersBound_;
        const Bookmark keep = bookmark();
        const long index = current_;
        readRows();
        // Example: the master re-reads and still supplies the same user, so the detail's
        // bookmarked row is found again. If another user is supplied, the detail goes to its first
        // row.
        if (wasBound && parametersBound_ && boundParameters_ == before) {
            long row = rowCount() ? findBookmark(keep) : -1;
            if (row < 0 && rowCount()) row = std::clamp<long>(index, 0, static_cast<long>(rowCount()) - 1);
            current_ = row;
        } else {
            current_ = rowCount() ? 0 : -1;
        }
    } else {
        // Scrolled, Opened or Closed: the master's row has changed, so the detail reads again and
        // starts at its first row.
        readRows();
        current_ = rowCount() ? 0 : -1;
    }
    bof_ = current_ <= 0;
    eof_ = rowCount() == 0;
    notify(DataSetEvent::Reread);
}

void DataSet::notify(DataSetEvent event) {
    // Details come first so that listeners see them already re-read; a copy is walked because
    // handling an event may change details_.
    for (DataSet* d : std::vector<DataSet*>(details_)) d->masterEvent(event);
    if (listeners_.empty()) return;
    // Callbacks run from a snapshot, but a listener removed by an earlier callback in the same
    // pass is skipped.
    const auto snapshot = listeners_;
    for (const auto& entry : snapshot) {
        const int id = entry.first;
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
        if (stillThere) entry.second(*this, event);
    }
}

int DataSet::addListener(Listener listener) {
    listeners_.emplace_back(nextListenerId_, std::move(listener));
    // Ids only grow, so a removed id is never handed out again.
    return nextListenerId_++;
}

void DataSet::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// --- navigation ---------------------------------------------------------------------------------

void DataSet::requireOpen() const {
    // Every navigation and edit entry checks this first, so a closed set throws instead of reading
    // rows_.
    if (!isOpen()) throw Error("The data set " + name_ + " is not open");
}

void DataSet::requireBrowse(const char* what) const {
    requireOpen();
    if (state_ != DataSetState::Browse)
        throw Error(std::string("Post or cancel the changes of ") + name_ + " before " + what);
}

// Scrolled is sent only when the row really changes.
void DataSet::setCurrent(long row) {
    if (row == current_) return;
    current_ = row;
    notify(DataSetEvent::Scrolled);
}

void DataSet::first() {
    requireBrowse("moving");
    bof_ = true;
    eof_ = rowCount() == 0;
    setCurrent(rowCount() ? 0 : -1);
}

void DataSet::last() {
    requireBrowse("moving");
    eof_ = true;
    bof_ = rowCount() == 0;
    setCurrent(rowCount() ? static_cast<long>(rowCount()) - 1 : -1);
}

void DataSet::next() {
    requireBrowse("moving");
    // At the last row, or with no rows, next only sets eof and does not move.
    if (rowCount() == 0 || current_ + 1 >= static_cast<long>(rowCount())) {
        eof_ = true;
        return;
    }
    bof_ = false;
    eof_ = false;
    setCurrent(current_ + 1);
}

void DataSet::prior() {
    requireBrowse("moving");
    // At the first row, or with no rows, prior only sets bof and does not move.
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    bof_ = false;
    eof_ = false;
    setCurrent(current_ - 1);
}

void DataSet::moveTo(long row) {
    requireBrowse("moving");
    if (row < 0 || row >= static_cast<long>(rowCount())) throw Error("Row " + std::to_string(row) + " is outside " + name_);
    bof_ = row == 0;
    eof_ = false;
    setCurrent(row);
}

std::vector<Value> DataSet::keyValuesOf(size_t row) const {
    std::vector<Value> keys;
    keys.reserve(keyIndexes_.size());
    for (int k : keyIndexes_) keys.push_back(rows_.value(row, k));
    return keys;
}

// With key columns, the bookmark keeps the key values plus how many earlier rows share them, so
// duplicates can be told apart; without keys it is the position. Example: keys A, B, A, A with
// current row 3 give keys {A} and ordinal 2.
Bookmark DataSet::bookmark() const {
    Bookmark b;
    if (!isOpen() || current_ < 0) return b;
    b.valid = true;
    const size_t cur = static_cast<size_t>(current_);
    if (keyIndexes_.empty()) {
        b.ordinal = cur;
        return b;
    }
    b.keys = keyValuesOf(cur);
    for (size_t r = 0; r < cur; ++r)
        if (keyValuesOf(r) == b.keys) ++b.ordinal;
    return b;
}

// Looks for the ordinal-th row with equal keys. A keyless set or bookmark falls back to the
// position, and -1 means past the end.
long DataSet::findBookmark(const Bookmark& b) const {
    if (!b.valid || !isOpen()) return -1;
    if (keyIndexes_.empty() || b.keys.empty()) return b.ordinal < rowCount() ? static_cast<long>(b.ordinal) : -1;
    size_t seen = 0;
    for (size_t r = 0; r < rowCount(); ++r) {
        bool same = true;
        for (size_t k = 0; k < keyIndexes_.size() && same; ++k)
            same = rows_.value(r, keyIndexes_[k]) == b.keys[k];
        // The post-increment compares before counting, so ordinal 0 matches the first equal row.
        if (same && seen++ == b.ordinal) return static_cast<long>(r);
    }
    return -1;
}

bool DataSet::rowExists(const Bookmark& b) const { return findBookmark(b) >= 0; }

void DataSet::gotoBookmark(const Bookmark& b) {
    requireBrowse("moving");
    const long row = findBookmark(b);
    if (row < 0) {
        std::string keys;
        // The message names the key values, or the 1-based position when there are none.
        for (const auto& k : b.keys) keys += (keys.empty() ? "" : ", ") + k.asString();
        throw Error("The row " + (keys.empty() ? std::to_string(b.ordinal + 1) : keys) + " is no longer in " + name_);
    }
    bof_ = row == 0;
    eof_ = false;
    setCurrent(row);
}

bool DataSet::locate(const std::vector<std::string>& columns, const std::vector<Value>& values, LocateOptions options) {
    requireBrowse("locating");
    // Every column is checked before the scan. The first row where all columns match becomes
    // current; with no match, the position and flags stay as they were.
    if (columns.size() != values.size()) throw Error("locate needs one value per column");
    std::vector<int> idx;
    for (const auto& c : columns) {
        const int i = columnIndex(c);
        if (i < 0) throw Error("Unknown column \"" + c + "\" in " + name_);
        idx.push_back(i);
    }
    for (size_t r = 0; r < rowCount(); ++r) {
        bool all = true;
        for (size_t k = 0; k < idx.size() && all; ++k) all = locateMatches(value(r, idx[k]), values[k], options);
        if (all) {
            bof_ = r == 0;
            eof_ = false;
            setCurrent(static_cast<long>(r));
            return true;
        }
    }
    return false;
}

// --- fields -------------------------------------------------------------------------------------

const std::vector<Column>& DataSet::columns() const { return statement_ ? statement_->columns() : kNoColumns; }

int DataSet::columnIndex(std::string_view name) const { return statement_ ? statement_->columnIndex(name) : -1; }

// A set without a statement answers a default Value for any name; a prepared set throws for an
// unknown column.
Value DataSet::value(std::string_view column) const {
    const int idx = columnIndex(column);
    if (idx < 0) {
        if (!statement_) return {};
        throw Error("Unknown column \"" + std::string(column) + "\" in " + name_);
    }
    return value(idx);
}

// During Edit or Insert the pending values are read rather than the stored row; with no current
// row the result is a default Value.
Value DataSet::value(int column) const {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return editValues_.at(static_cast<size_t>(column));
    if (current_ < 0) return {};
    return value(static_cast<size_t>(current_), column);
}

Value DataSet::value(size_t row, int column) const {
    if (row >= rowCount() || column < 0 || static_cast<size_t>(column) >= columns().size())
        throw Error("No such field in " + name_);
    return rows_.value(row, column);
}

// --- editing ------------------------------------------------------------------------------------

void DataSet::edit() {
    // The current row is copied into the edit buffer, and its original key values are kept so the
    // UPDATE still finds the row if a key column is edited.
    requireBrowse("editing");
    if (!live_) throw Error("The data set " + name_ + " is read-only");
    if (current_ < 0) throw Error("The data set " + name_ + " has no row to edit");
    const size_t n = columns().size();
    editValues_.clear();
    for (size_t i = 0; i < n; ++i) editValues_.push_back(value(static_cast<size_t>(current_), static_cast<int>(i)));
    modified_.assign(n, false);
    editOriginalKeys_ = keyValuesOf(static_cast<size_t>(current_));
    state_ = DataSetState::Edit;
    notify(DataSetEvent::StateChanged);
}

void DataSet::insert() {
    requireBrowse("inserting");
    if (!live_) throw Error("The data set " + name_ + " is read-only");
    // In catalog-comment mode only existing rows can be changed, never added.
    if (postMode_ == PostMode::CatalogComment) throw Error("Rows cannot be inserted into " + name_ + " here");
    editValues_.assign(columns().size(), Value());
    modified_.assign(columns().size(), false);
    editOriginalKeys_.clear();
    state_ = DataSetState::Insert;
    // onNewRecord runs before StateChanged, so defaults it sets are already in place when
    // listeners see the insert.
    if (onNewRecord) onNewRecord(*this);
    notify(DataSetEvent::StateChanged);
}

void DataSet::setValue(std::string_view column, const Value& v) {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw Error("The data set " + name_ + " is not being edited");
    const int idx = columnIndex(column);
    if (idx < 0) throw Error("Unknown column \"" + std::string(column) + "\" in " + name_);
    editValues_[static_cast<size_t>(idx)] = v;
    modified_[static_cast<size_t>(idx)] = true;
    notify(DataSetEvent::ValueChanged);
}

void DataSet::cancel() {
    // Does nothing in Browse; otherwise drops the buffer and returns to Browse.
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    editValues_.clear();
    modified_.clear();
    state_ = DataSetState::Browse;
    notify(DataSetEvent::StateChanged);
}

RowWriter DataSet::writer() const {
    return RowWriter(connection(), &transaction(), keyTable_, keyColumns_);
}

void DataSet::postTable() {
    if (keyTable_.empty()) throw Error("The data set " + name_ + " names no table to write to");
    const auto& cols = columns();
    // Columns with no source relation, or from keyTable_, are written; columns joined in from
    // other tables are left out.
    auto belongs = [&](const Column& c) { return c.relation.empty() || equalsIgnoreCase(c.relation, keyTable_); };

    RowWriter::Fields fields;
    if (state_ == DataSetState::Insert) {
        // A NULL generator column takes the generator's next value, read in this set's transaction
        // before the INSERT. Example: a generator standing at 41 gives 42.
        if (!generatorColumn_.empty()) {
            const int g = columnIndex(generatorColumn_);
            if (g >= 0 && editValues_[static_cast<size_t>(g)].isNull()) {
                Statement gen(connection(),
                              "SELECT GEN_ID(" + quoteName(generatorName_, connection_->dialect()) + ", 1) FROM RDB$DATABASE",
                              transaction_);
                gen.open();
                if (!gen.fetch()) throw Error("The generator " + generatorName_ + " gave no value");
                editValues_[static_cast<size_t>(g)] = gen.value(0);
                gen.close();
            }
        }
        // Only non-null values go into the INSERT; the other columns are omitted from it.
        for (size_t i = 0; i < cols.size(); ++i)
            if (belongs(cols[i]) && !editValues_[i].isNull()) fields.emplace_back(cols[i].name, editValues_[i]);
        if (fields.empty()) throw Error("The new row of " + name_ + " has no values");
        writer().insert(fields);
    } else {
        // Only fields set through setValue are written, even if their value did not change.
        for (size_t i = 0; i < cols.size(); ++i)
            if (modified_[i] && belongs(cols[i])) fields.emplace_back(cols[i].name, editValues_[i]);
        if (fields.empty()) return;  // nothing changed
        if (keyColumns_.empty()) throw Error("The data set " + name_ + " declares no key to write by");
        writer().update(editOriginalKeys_, fields);
    }
}

void DataSet::postCatalogComment() {
    // Catalog rows take only a new description: any other modified column stops the post before
    // anything is written.
    if (!RowWriter::takesComments(keyTable_))
        throw Error("Rows of " + (keyTable_.empty() ? name_ : keyTable_) + " cannot be changed here");
    const auto& cols = columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (modified_[i] && !equalsIgnoreCase(cols[i].name, "RDB$DESCRIPTION"))
            throw Error("Only the description of " + name_ + " can be changed here, not " + cols[i].name);
    const int d = columnIndex("RDB$DESCRIPTION");
    if (d < 0 || !modified_[static_cast<size_t>(d)]) return;

    Value& text = editValues_[static_cast<size_t>(d)];
    // The writer reads the row's other values through this callback, which reads the edit buffer.
    writer().comment([this](std::string_view column) {
        const int i = columnIndex(column);
        return i < 0 ? Value() : value(i);
    }, text);
    // An empty description is stored as NULL; the posted row shows what the catalog holds.
    if (text.isNull() || text.asString().empty()) text = Value();
}

void DataSet::post() {
    // Does nothing outside Edit or Insert. The database write comes first, and only when it
    // succeeds is the row copied into rows_ and the state returned to Browse; a failed write
    // leaves the edit pending.
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    if (beforePost) beforePost(*this);
    if (postMode_ == PostMode::CatalogComment) postCatalogComment(); else postTable();
    // With autoCommit the write is committed at once, keeping the transaction context.
    if (transaction_->autoCommit()) transaction_->commitRetaining();

    // The posted row stays in the rows as it was written, also when it no longer matches the
    // query (a new model is listed only once a user row names it); refresh() shows the query's view.
    size_t row;
    if (state_ == DataSetState::Insert) {
        // A new row goes in at the current index, or at the end when there is no current row.
        row = current_ < 0 ? rowCount() : static_cast<size_t>(current_);
        rows_.insertNull(row);
    } else {
        row = static_cast<size_t>(current_);
    }
    for (size_t i = 0; i < editValues_.size(); ++i) rows_.set(row, static_cast<int>(i), editValues_[i]);
    editValues_.clear();
    modified_.clear();
    state_ = DataSetState::Browse;
    current_ = static_cast<long>(row);
    bof_ = row == 0;
    eof_ = false;
    notify(DataSetEvent::StateChanged);
    // StateChanged ends the edit; Reread then lets details and views pick up the posted values.
    notify(DataSetEvent::Reread);
    if (afterPost) afterPost(*this);
}

void DataSet::remove() {
    requireBrowse("deleting");
    if (!live_) throw Error("The data set " + name_ + " is read-only");
    if (current_ < 0) throw Error("The data set " + name_ + " has no row to delete");
    // In catalog-comment mode only generators can be deleted, through dropGenerator; other rows
    // are deleted by their key values.
    if (postMode_ == PostMode::CatalogComment) {
        if (!equalsIgnoreCase(keyTable_, "RDB$GENERATORS")) throw Error("Rows of " + name_ + " cannot be deleted here");
        writer().dropGenerator(value("RDB$GENERATOR_NAME").asString());
    } else {
        if (keyColumns_.empty()) throw Error("The data set " + name_ + " declares no key to write by");
        writer().remove(keyValuesOf(static_cast<size_t>(current_)));
    }
    if (transaction_->autoCommit()) transaction_->commitRetaining();
    const size_t row = static_cast<size_t>(current_);
    rows_.erase(row);
    // Example: deleting row 4 of 5 leaves 4 rows and current 3; deleting the only row gives -1.
    current_ = rowCount() ? std::min<long>(current_, static_cast<long>(rowCount()) - 1) : -1;
    bof_ = current_ <= 0;
    eof_ = rowCount() == 0;
    notify(DataSetEvent::Reread);
    if (afterDelete) afterDelete(*this);
}

// --- as a row source ------------------------------------------------------------------------------

bool DataSet::locate(int column, const Value& value, LocateOptions options) {
    // The index form used through the row-source interface: it resolves the column's name and runs
    // the name-based search.
    requireOpen();
    if (column < 0 || column >= columnCount()) throw Error("No such field in " + name_);
    return locate({columns()[static_cast<size_t>(column)].name}, {value}, options);
}

Value DataSet::rowValue(size_t row, int column) const {
    // While the current row is being edited it shows its pending values; rows in Insert and all
    // other rows show what is stored.
    if (state_ == DataSetState::Edit && static_cast<long>(row) == current_) return value(column);
    return value(row, column);
}

int DataSet::addListener(SourceListener listener) {
    // Wraps a source listener as a data set listener; the returned id removes it again through
    // removeListener.
    return addListener(Listener([listener = std::move(listener)](DataSet& ds, DataSetEvent event) { listener(ds, event); }));
}

}  // namespace db
