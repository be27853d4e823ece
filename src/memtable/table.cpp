/*
 * Keeps an in-memory table of typed fields and owned rows, with a view of the visible rows, a
 * current row, one edit buffer, user hooks, listeners and JSON persistence. Values come in through
 * setValue, which converts them to the field's type into buffer_, and post copies the buffer into
 * the row. Every change of the rows goes through rebuildView and then showRows or setCurrent,
 * which place the current row, notify listeners, run the scroll hook and pass the change to linked
 * detail tables through masterChanged. Moving, locating and inserting first settle a pending edit:
 * it is posted when modified and cancelled otherwise. A detail keeps a pointer to its master and
 * the master keeps a list of its details; each side unlinks the other when destroyed.
 */
#include "memtable/table.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/error.h"

namespace memtable {
namespace {

// At most `size` bytes, never ending inside a UTF-8 sequence.
std::string cutUtf8(std::string text, size_t size) {
    // Cuts by bytes, then steps back over continuation bytes (10xxxxxx). For example "aé" is 3
    // bytes, a then two bytes for é; with size 2, text[2] is a continuation byte, so end becomes 1
    // and only "a" is kept.
    if (text.size() <= size) return text;
    size_t end = size;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// Orders two values of one field: NULL first, then by the field's type.
int compareValues(FieldType type, const db::Value& a, const db::Value& b) {
    // Two NULLs are equal, and a NULL sorts before any value, so NULLs come first in an ascending
    // sort.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (type) {
        case FieldType::Integer: {
            const auto x = a.asInt(), y = b.asInt();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case FieldType::Float: {
            const double x = a.asDouble(), y = b.asDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        // false sorts before true.
        case FieldType::Boolean: return static_cast<int>(a.asBool()) - static_cast<int>(b.asBool());
        default: {
            // String and Memo compare byte by byte, so the comparison is case-sensitive.
            const int c = a.asString().compare(b.asString());
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
    }
}

const char* typeName(FieldType type) {
    switch (type) {
        case FieldType::String: return "string";
        case FieldType::Memo: return "memo";
        case FieldType::Integer: return "integer";
        case FieldType::Float: return "float";
        case FieldType::Boolean: return "boolean";
    }
    // Reached only for a value outside the enumeration.
    return "string";
}

// The inverse of typeName, used when fields are read from JSON; an unknown name throws instead of
// guessing a type.
FieldType typeFromName(const std::string& name) {
    for (FieldType t : {FieldType::String, FieldType::Memo, FieldType::Integer, FieldType::Float, FieldType::Boolean})
        if (name == typeName(t)) return t;
    throw db::Error("Unknown field type \"" + name + "\"");
}

// Only spaces and tabs are stripped; other whitespace makes the text fail to parse.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A whole number written as text: an optional sign, digits, and optionally a fraction that is
// rounded half away from zero ("2.5" is 3). Nothing else may follow; the number must fit 64 bits.
std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    std::size_t i = 0;
    // One leading sign is allowed; "+" only moves past it.
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // At least one digit must come before any point, so "-", "" and ".5" are refused.
    if (i == digits) return std::nullopt;
    const std::string_view whole = text.substr(digits, i - digits);
    bool roundAway = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        // Only the first fraction digit decides the rounding: "2.49" gives 2, "2.5" gives 3 and
        // "-2.5" gives -3, because the sign is applied to the rounded magnitude.
        if (i < text.size() && text[i] >= '0' && text[i] <= '9') roundAway = text[i] >= '5';
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    }
    if (i != text.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    // from_chars reports an error when the digits exceed 64 unsigned bits, which refuses the
    // number instead of wrapping.
    const auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), magnitude);
    if (ec != std::errc() || end != whole.data() + whole.size()) return std::nullopt;
    if (roundAway) {
        // Rounding up the largest magnitude would wrap to 0.
        if (magnitude == UINT64_MAX) return std::nullopt;
        ++magnitude;
    }
    if (negative) {
        // A negative number may reach 2^63 in magnitude. That one value cannot be negated as a
        // signed 64-bit number, so INT64_MIN is returned directly.
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
        return magnitude == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                                      : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// A finite number written as text, with nothing after it.
std::optional<double> parseFiniteNumber(std::string_view text) {
    // from_chars does not accept a leading plus sign, so it is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text, an out-of-range result, and "inf" or "nan" (which from_chars accepts) are all
    // refused.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A double rounded half away from zero, when it is finite and the result fits 64 bits.
std::optional<std::int64_t> roundedWholeNumber(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // std::round rounds halves away from zero, matching the text rule: 2.5 becomes 3 and -2.5
    // becomes -3.
    const double rounded = std::round(value);
    // 2^63 is exactly representable; every double below it in magnitude converts safely.
    if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

// Looks the field up by name through the owning table, so an unknown name throws as it does in
// Table::value.
db::Value Record::value(std::string_view field) const {
    return values_[static_cast<size_t>(table_.requireField(field))];
}

Table::Table(std::string name, std::vector<FieldDef> fields) : name_(std::move(name)) {
    // Goes through addField, so empty and duplicate names are refused and each default is
    // converted.
    for (auto& f : fields) addField(std::move(f));
}

Table::~Table() {
    // Unlinks quietly: no edit is settled and no hook runs while a table goes away.
    if (master_) std::erase(master_->details_, this);
    // Details keep their rows but stop filtering by the link; their views are not rebuilt here.
    for (Table* d : details_) {
        d->master_ = nullptr;
        d->linkActive_ = false;
    }
}

// --- fields ---------------------------------------------------------------------------------------

void Table::addField(FieldDef field) {
    // The field list is fixed while open, because every row holds one value per field.
    if (isOpen()) throw db::Error("Table " + name_ + ": fields cannot be added while it is open");
    if (field.name.empty()) throw db::Error("Table " + name_ + ": a field needs a name");
    for (const auto& f : fields_)
        if (f.name == field.name) throw db::Error("Table " + name_ + " already has a field " + field.name);
    fields_.push_back(std::move(field));
    // The default is kept in the field's own form.
    const int i = static_cast<int>(fields_.size()) - 1;
    fields_.back().defaultValue = convert(i, fields_.back().defaultValue);
}

// An exact match wins over a case-insensitive one, so "Name" and "NAME" can both exist and still
// be found exactly.
int Table::fieldIndex(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (db::equalsIgnoreCase(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

int Table::requireField(std::string_view name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw db::Error("Table " + name_ + " has no field '" + std::string(name) + "'");
    return i;
}

void Table::requireOpen(const char* what) const {
    if (!isOpen()) throw db::Error(std::string("Cannot ") + what + ": table " + name_ + " is closed");
}

// Brings a value to the field's own form. NULL stays NULL, and empty text becomes NULL in every
// type. String text longer than size is cut at a UTF-8 boundary, while Memo is never cut. Integer
// fields accept trimmed text ("  7 " gives 7, "2.5" gives 3), doubles rounded half away from zero,
// and other kinds as asInt gives them. Float fields accept finite numbers only. Anything that
// cannot be converted throws db::Error, so a failed setValue leaves the buffer unchanged.
db::Value Table::convert(int field, const db::Value& value) const {
    const FieldDef& f = fields_[static_cast<size_t>(field)];
    if (value.isNull()) return {};
    switch (f.type) {
        case FieldType::String:
        case FieldType::Memo: {
            std::string text = value.asString();
            if (text.empty()) return {};
            if (f.type == FieldType::String && f.size > 0) text = cutUtf8(std::move(text), static_cast<size_t>(f.size));
            return db::Value(std::move(text));
        }
        case FieldType::Integer: {
            std::optional<std::int64_t> number;
            // Text goes through the strict parser, so "12abc" is refused rather than read as 12.
            if (const std::string* text = value.text()) {
                const std::string_view t = trimmed(*text);
                if (t.empty()) return {};
                number = parseWholeNumber(t);
            } else if (value.kind() == db::Value::Kind::Double) {
                number = roundedWholeNumber(value.asDouble());
            } else {
                number = value.asInt();
            }
            if (!number)
                throw db::Error("Field '" + f.name + "' takes a whole number of 64 bits, not \"" + value.asString() + "\"");
            return db::Value(static_cast<long long>(*number));
        }
        case FieldType::Float: {
            std::optional<double> number;
            if (const std::string* text = value.text()) {
                const std::string_view t = trimmed(*text);
                if (t.empty()) return {};
                number = parseFiniteNumber(t);
            } else {
                const double d = value.asDouble();
                if (std::isfinite(d)) number = d;
            }
            if (!number) throw db::Error("Field '" + f.name + "' takes a finite number, not \"" + value.asString() + "\"");
            return db::Value(*number);
        }
        case FieldType::Boolean:
            if (value.text() && value.text()->empty()) return {};
            return db::Value(value.asBool());
    }
    // Reached only for a field type outside the enumeration.
    return value;
}

// --- life -----------------------------------------------------------------------------------------

void Table::open() {
    // Opening starts from no rows: rows are filled afterwards by inserts or fromJson. Opening an
    // open table does nothing and keeps its rows.
    if (isOpen()) return;
    state_ = db::DataSetState::Browse;
    rows_.clear();
    view_.clear();
    current_ = -1;
    currentRow_ = nullptr;
    bof_ = eof_ = true;
    linkActive_ = false;
    linkKey_ = db::Value();
    // A detail takes its link key from the master's current row when the master is already open;
    // otherwise it shows all its rows until the master opens.
    if (master_) {
        linkActive_ = master_->isOpen();
        if (linkActive_) linkKey_ = linkValue();
    }
    // Listeners hear first, then the afterOpen hook runs, then details of this table re-read their
    // link.
    notify(TableEvent::Opened);
    run(afterOpen);
    notifyDetails();
}

void Table::close() {
    if (!isOpen()) return;
    // A pending edit is dropped without being posted, and every row is discarded.
    state_ = db::DataSetState::Inactive;
    editRow_ = nullptr;
    buffer_.clear();
    modified_ = false;
    rows_.clear();
    view_.clear();
    current_ = -1;
    currentRow_ = nullptr;
    bof_ = eof_ = true;
    notify(TableEvent::Closed);
    run(afterClose);
    // Details see this table closed and stop filtering by it.
    notifyDetails();
}

// --- visible rows -----------------------------------------------------------------------------------

bool Table::visible(const Row& row) const {
    // A detail row is visible only when its detail field equals the master's current key.
    if (linkActive_) {
        const int f = fieldIndex(detailField_);
        if (f >= 0 && !(row.values[static_cast<size_t>(f)] == linkKey_)) return false;
    }
    // The filter applies only while filtering is switched on and a filter is set.
    if (filtered_ && filter_ && !filter_(Record(*this, row.values))) return false;
    return true;
}

void Table::rebuildView() {
    view_.clear();
    // The row being inserted is left out of filtering and sorting and put back below at its insert
    // position, so it stays where it was inserted until it is posted.
    for (auto& r : rows_)
        if (r.get() != editRow_ || state_ != db::DataSetState::Insert)
            if (visible(*r)) view_.push_back(r.get());
    const int sortIndex = sortField_.empty() ? -1 : fieldIndex(sortField_);
    if (sortIndex >= 0) {
        const FieldType type = fields_[static_cast<size_t>(sortIndex)].type;
        // A stable sort keeps stored order among equal keys, with NULLs first.
        std::stable_sort(view_.begin(), view_.end(), [&](const Row* a, const Row* b) {
            return compareValues(type, a->values[static_cast<size_t>(sortIndex)],
                                 b->values[static_cast<size_t>(sortIndex)]) < 0;
        });
    }
    if (state_ == db::DataSetState::Insert && editRow_) {
        // The view may have shrunk since the insert began, so the position is clamped to its end.
        insertViewPos_ = std::min(insertViewPos_, view_.size());
        view_.insert(view_.begin() + static_cast<long>(insertViewPos_), editRow_);
    }
}

long Table::viewIndexOf(const Row* row) const {
    for (size_t i = 0; i < view_.size(); ++i)
        if (view_[i] == row) return static_cast<long>(i);
    return -1;
}

// Gives rows_.size() when the row is not stored.
size_t Table::storedIndexOf(const Row* row) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == row) return i;
    return rows_.size();
}

// Clamps to the view: with 3 rows, 7 becomes 2 and -1 becomes 0; an empty view gives -1. It
// reports a move only when the row object changes, so a scroll event fires only for a real move
// unless one is forced.
bool Table::placeCurrent(long row) {
    if (view_.empty()) {
        row = -1;
    } else {
        row = std::clamp(row, 0L, static_cast<long>(view_.size()) - 1);
    }
    current_ = row;
    const Row* now = row < 0 ? nullptr : view_[static_cast<size_t>(row)];
    const bool moved = now != currentRow_;
    currentRow_ = now;
    return moved;
}

void Table::scrolled() {
    notify(TableEvent::Scrolled);
    run(afterScroll);
}

void Table::setCurrent(long row, bool forceScrollEvent) {
    if (placeCurrent(row) || forceScrollEvent) scrolled();
    notifyDetails();
}

// Listeners hear of new rows with the current row already placed among them.
void Table::showRows(long row, bool forceScrollEvent) {
    const bool moved = placeCurrent(row);
    notify(TableEvent::RowsChanged);
    if (moved || forceScrollEvent) scrolled();
    notifyDetails();
}

void Table::refresh() {
    requireOpen("refresh");
    const Row* keep = currentRow_;
    // Keeps the same row current if it is still visible; otherwise keeps the same position,
    // clamped.
    const long old = current_;
    rebuildView();
    const long at = viewIndexOf(keep);
    showRows(at >= 0 ? at : old);
}

void Table::setFilter(Filter filter) {
    filter_ = std::move(filter);
    // A new filter takes effect at once only while filtering is on.
    if (isOpen() && filtered_) refresh();
}

void Table::setFiltered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    if (isOpen()) refresh();
}

void Table::setSortField(std::string field) {
    // An unknown field throws before anything changes; an empty name turns sorting off.
    if (!field.empty()) requireField(field);
    sortField_ = std::move(field);
    if (isOpen()) refresh();
}

// --- navigation -----------------------------------------------------------------------------------

void Table::first() {
    requireOpen("move");
    // A pending edit is settled before moving: posted if modified, cancelled otherwise.
    checkBrowseMode();
    bof_ = true;
    eof_ = view_.empty();
    setCurrent(0);
}

void Table::last() {
    requireOpen("move");
    checkBrowseMode();
    eof_ = true;
    bof_ = view_.empty();
    setCurrent(static_cast<long>(view_.size()) - 1);
}

void Table::next() {
    requireOpen("move");
    checkBrowseMode();
    // At the last row, next sets eof and stays, so a loop that runs until eof visits each visible
    // row once.
    if (current_ + 1 < static_cast<long>(view_.size())) {
        bof_ = eof_ = false;
        setCurrent(current_ + 1);
    } else {
        eof_ = true;
    }
}

void Table::prior() {
    requireOpen("move");
    checkBrowseMode();
    // At the first row, prior sets bof and stays.
    if (current_ > 0) {
        bof_ = eof_ = false;
        setCurrent(current_ - 1);
    } else {
        bof_ = true;
    }
}

void Table::moveTo(long row) {
    requireOpen("move");
    checkBrowseMode();
    bof_ = eof_ = view_.empty();
    setCurrent(row);
}

// The value is converted to the field's type first, so "5" finds 5 in an Integer field. The first
// match in view order becomes current; when nothing matches, the current row stays (although a
// pending edit may already have been settled).
bool Table::locate(std::string_view field, const db::Value& value) {
    requireOpen("locate");
    const int f = requireField(field);
    const db::Value wanted = convert(f, value);
    checkBrowseMode();
    for (size_t i = 0; i < view_.size(); ++i) {
        if (view_[i]->values[static_cast<size_t>(f)] == wanted) {
            bof_ = eof_ = false;
            setCurrent(static_cast<long>(i));
            return true;
        }
    }
    return false;
}

// Compares through db::locateMatches with the given options and no conversion; a field number out
// of range throws.
bool Table::locate(int field, const db::Value& value, db::LocateOptions options) {
    requireOpen("locate");
    if (field < 0 || static_cast<size_t>(field) >= fields_.size())
        throw db::Error("Table " + name_ + " has no field number " + std::to_string(field));
    checkBrowseMode();
    for (size_t i = 0; i < view_.size(); ++i) {
        if (db::locateMatches(view_[i]->values[static_cast<size_t>(field)], value, options)) {
            bof_ = eof_ = false;
            setCurrent(static_cast<long>(i));
            return true;
        }
    }
    return false;
}

// The row id is given out once per table, so a bookmark survives sorting and filtering; going to
// it fails while the row is hidden or deleted.
Table::Bookmark Table::bookmark() const { return currentRow_ ? currentRow_->id : 0; }

bool Table::gotoBookmark(Bookmark bookmark) {
    requireOpen("move");
    checkBrowseMode();
    for (size_t i = 0; i < view_.size(); ++i) {
        if (view_[i]->id == bookmark) {
            bof_ = eof_ = false;
            setCurrent(static_cast<long>(i));
            return true;
        }
    }
    return false;
}

// --- values ---------------------------------------------------------------------------------------

const std::vector<db::Value>& Table::currentValues(const Row& row) const {
    // The row being edited or inserted reads from the buffer, so readers see values that are not
    // posted yet.
    return &row == editRow_ ? buffer_ : row.values;
}

db::Value Table::value(std::string_view field) const { return value(requireField(field)); }

db::Value Table::value(int field) const {
    if (field < 0 || static_cast<size_t>(field) >= fields_.size())
        throw db::Error("Table " + name_ + " has no field number " + std::to_string(field));
    // With no current row, every field reads as NULL.
    if (!currentRow_) return {};
    return currentValues(*currentRow_)[static_cast<size_t>(field)];
}

// Indexes the view, so it counts only visible rows, in their sorted order.
db::Value Table::value(size_t row, int field) const {
    if (row >= view_.size() || field < 0 || static_cast<size_t>(field) >= fields_.size())
        throw db::Error("Table " + name_ + ": no row " + std::to_string(row) + ", field " + std::to_string(field));
    return currentValues(*view_[row])[static_cast<size_t>(field)];
}

// Indexes every stored row, ignoring the link, the filter and the sort.
db::Value Table::storedValue(size_t row, std::string_view field) const {
    const int f = requireField(field);
    if (row >= rows_.size()) throw db::Error("Table " + name_ + ": no stored row " + std::to_string(row));
    return currentValues(*rows_[row])[static_cast<size_t>(f)];
}

// --- editing --------------------------------------------------------------------------------------

void Table::beginInsert(bool atEnd) {
    requireOpen("insert");
    checkBrowseMode();
    auto row = std::make_unique<Row>();
    row->id = nextId_++;
    row->values.resize(fields_.size());
    Row* raw = row.get();
    // Without a current row, or when appending, the row is stored last; otherwise it is stored
    // before the current row and appears at the current row's place in the view.
    if (atEnd || !currentRow_) {
        rows_.push_back(std::move(row));
        insertViewPos_ = view_.size();
    } else {
        rows_.insert(rows_.begin() + static_cast<long>(storedIndexOf(currentRow_)), std::move(row));
        insertViewPos_ = static_cast<size_t>(current_);
    }
    editRow_ = raw;
    buffer_.assign(fields_.size(), db::Value());
    // Defaults come first, then the link key, so a new detail row belongs to the master's current
    // row even when its field has a default.
    for (size_t i = 0; i < fields_.size(); ++i) buffer_[i] = fields_[i].defaultValue;
    if (linkActive_) {
        const int f = fieldIndex(detailField_);
        if (f >= 0) buffer_[static_cast<size_t>(f)] = linkKey_;
    }
    state_ = db::DataSetState::Insert;
    rebuildView();
    // The new row is current while its defaults are filled in.
    placeCurrent(static_cast<long>(insertViewPos_));
    bof_ = eof_ = false;
    notify(TableEvent::RowsChanged);
    // Values the onNewRecord hook sets do not count as edits. If the hook throws, the new row is
    // removed and the exception is passed on.
    inNewRecord_ = true;
    try {
        run(onNewRecord);
    } catch (...) {
        inNewRecord_ = false;
        cancel();
        throw;
    }
    inNewRecord_ = false;
    // A new row that nobody changes after its defaults is cancelled, not posted, when the table is
    // next settled.
    modified_ = false;
    notify(TableEvent::StateChanged);
    notifyDetails();
    run(afterInsert);
    scrolled();
}

void Table::insert() { beginInsert(false); }

void Table::append() { beginInsert(true); }

void Table::edit() {
    requireOpen("edit");
    // Calling edit during an edit or insert keeps the current buffer.
    if (isEditing()) return;
    if (!currentRow_) throw db::Error("Cannot edit: table " + name_ + " has no current row");
    // currentRow_ is a const pointer into rows_, which this table owns and may change.
    editRow_ = const_cast<Row*>(currentRow_);
    buffer_ = editRow_->values;
    modified_ = false;
    state_ = db::DataSetState::Edit;
    notify(TableEvent::StateChanged);
}

void Table::setValue(std::string_view field, const db::Value& value) { setValue(requireField(field), value); }

void Table::setValue(int field, const db::Value& value) {
    if (!isEditing()) throw db::Error("Cannot set a value: table " + name_ + " is not in edit or insert state");
    if (field < 0 || static_cast<size_t>(field) >= fields_.size())
        throw db::Error("Table " + name_ + " has no field number " + std::to_string(field));
    buffer_[static_cast<size_t>(field)] = convert(field, value);
    // Values set while onNewRecord runs count as defaults and do not mark the row modified.
    if (!inNewRecord_) modified_ = true;
    notify(TableEvent::ValueChanged);
    // Details read the master through value(), which reads the buffer, so changing the master's
    // link field moves the details at once.
    notifyDetails();
}

void Table::post() {
    if (!isEditing()) return;
    // beforePost may throw to refuse the post, which leaves the table editing. Required fields are
    // checked after the hook, so the hook can fill them in.
    run(beforePost);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].required && buffer_[i].isNull())
            throw db::Error("Field '" + fields_[i].name + "' must have a value");
    Row* posted = editRow_;
    posted->values = buffer_;
    const long old = current_;
    // After the post the row may be hidden by the filter or the link, or moved by the sort; when
    // it is no longer visible, the current row stays at its old position.
    leaveEdit();
    rebuildView();
    const long at = viewIndexOf(posted);
    showRows(at >= 0 ? at : old);
    run(afterPost);
    notifyDetails();
}

void Table::leaveEdit() {
    editRow_ = nullptr;
    buffer_.clear();
    modified_ = false;
    state_ = db::DataSetState::Browse;
    notify(TableEvent::StateChanged);
}

void Table::cancel() {
    if (!isEditing()) return;
    if (state_ == db::DataSetState::Insert) {
        Row* gone = editRow_;
        const long at = static_cast<long>(insertViewPos_);
        leaveEdit();
        rows_.erase(rows_.begin() + static_cast<long>(storedIndexOf(gone)));
        // Clearing the pointer makes showRows report a move, so listeners and the scroll hook run
        // even though the position is unchanged.
        currentRow_ = nullptr;  // the cancelled row was current
        rebuildView();
        // The removed row's place goes to the row after it. A row inserted before view row 2
        // leaves row 2 current again, and an appended row leaves the last row current.
        showRows(at);
    } else {
        // The stored values were never touched, because the edit lived only in the buffer.
        leaveEdit();
        notify(TableEvent::RowsChanged);
        notifyDetails();
    }
}

void Table::checkBrowseMode() {
    if (!isEditing()) return;
    if (modified_) post();
    else cancel();
}

void Table::remove() {
    requireOpen("delete");
    // Deleting a row that is being inserted just cancels it; no delete hook runs.
    if (state_ == db::DataSetState::Insert) {
        cancel();
        return;
    }
    // A pending edit is discarded, not posted, before the row goes.
    if (state_ == db::DataSetState::Edit) cancel();
    if (!currentRow_) throw db::Error("Cannot delete: table " + name_ + " is empty");
    // beforeDelete may throw to refuse the delete, which leaves the row in place.
    run(beforeDelete);
    // The hook may have moved; it deletes the row that is current now, as a data set does.
    if (!currentRow_) return;
    const Row* gone = currentRow_;
    const long at = current_;
    rows_.erase(rows_.begin() + static_cast<long>(storedIndexOf(gone)));
    currentRow_ = nullptr;
    rebuildView();
    // The same position becomes current, that is the row after the deleted one, or the new last
    // row when the last row was deleted.
    placeCurrent(at);
    bof_ = eof_ = view_.empty();
    notify(TableEvent::RowsChanged);
    notifyDetails();
    run(afterDelete);
    scrolled();
}

// Removes every stored row, visible or not, whose field equals the converted value. It runs no
// delete hook and sends no notification when nothing matches. On a closed table it returns 0.
size_t Table::removeWhere(std::string_view field, const db::Value& value) {
    if (!isOpen()) return 0;
    const int f = requireField(field);
    const db::Value wanted = convert(f, value);
    // A row being edited or inserted that matches is cancelled first. Any other row being edited
    // is kept by the erase below.
    if (isEditing() && currentValues(*editRow_)[static_cast<size_t>(f)] == wanted) cancel();
    const Row* keep = currentRow_;
    const long old = current_;
    const size_t before = rows_.size();
    std::erase_if(rows_, [&](const std::unique_ptr<Row>& r) {
        return r.get() != editRow_ && r->values[static_cast<size_t>(f)] == wanted;
    });
    const size_t removed = before - rows_.size();
    if (removed == 0) return 0;
    const bool kept = std::any_of(rows_.begin(), rows_.end(), [&](const auto& r) { return r.get() == keep; });
    // When the current row was removed, its position is kept, clamped.
    if (!kept) currentRow_ = nullptr;
    rebuildView();
    const long at = kept ? viewIndexOf(keep) : -1;
    showRows(at >= 0 ? at : old);
    return removed;
}

// --- master link ----------------------------------------------------------------------------------

void Table::setMasterLink(Table& master, std::string detailField, std::string masterField) {
    if (&master == this) throw db::Error("Table " + name_ + " cannot be its own master");
    // Both fields are checked before any link changes, so a bad name leaves the old link in place.
    requireField(detailField);
    master.requireField(masterField);
    // A table has at most one master; linking again replaces the old link.
    clearMasterLink();
    master_ = &master;
    master.details_.push_back(this);
    detailField_ = std::move(detailField);
    masterField_ = std::move(masterField);
    // When both tables are open, the rows are filtered by the master's current row at once.
    masterChanged();
}

void Table::clearMasterLink() {
    if (!master_) return;
    std::erase(master_->details_, this);
    master_ = nullptr;
    detailField_.clear();
    masterField_.clear();
    // Without the link, every row shows again and the first row becomes current with a forced
    // scroll event.
    if (linkActive_) {
        linkActive_ = false;
        linkKey_ = db::Value();
        if (isOpen()) {
            checkBrowseMode();
            rebuildView();
            bof_ = true;
            eof_ = view_.empty();
            showRows(0, true);
        }
    }
}

void Table::masterChanged() {
    const bool active = master_ && master_->isOpen();
    const db::Value key = active ? linkValue() : db::Value();
    // Nothing happens when the link state and key are unchanged, so moving among master rows with
    // the same key keeps the detail's current row.
    if (active == linkActive_ && (!active || key == linkKey_)) return;
    if (isOpen()) checkBrowseMode();  // a pending edit belongs to the old master row
    linkActive_ = active;
    linkKey_ = key;
    if (!isOpen()) return;
    rebuildView();
    bof_ = true;
    eof_ = view_.empty();
    // A new key always starts at the first visible detail row, and the scroll event is forced even
    // when the row object stays the same.
    showRows(0, true);
}

db::Value Table::linkValue() const {
    // Reads through the master's value(), so a master being edited links by its unposted value.
    const db::Value v = master_->value(masterField_);
    try {
        // The master value is converted to the detail field's type, so an Integer detail matches a
        // master that holds "5" as text.
        return convert(fieldIndex(detailField_), v);
    } catch (const db::Error&) {
        return v;  // matches no row of this field's type
    }
}

void Table::notifyDetails() {
    // A detail may unlink itself while reacting; walk a copy.
    const std::vector<Table*> details = details_;
    for (Table* d : details) d->masterChanged();
}

// --- listeners ------------------------------------------------------------------------------------

int Table::addListener(Listener listener) {
    // Ids only grow, so an id removed once is never given to another listener.
    listeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

int Table::addListener(SourceListener listener) {
    return addListener(Listener([listener = std::move(listener)](Table& t, TableEvent event) { listener(t, event); }));
}

void Table::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Table::notify(TableEvent event) {
    // A listener may remove others (a window closing its views): those are not called any more.
    const auto listeners = listeners_;
    for (const auto& [id, fn] : listeners) {
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
        if (stillThere) fn(*this, event);
    }
}

// --- persistence ----------------------------------------------------------------------------------

std::string Table::toJson() const {
    using nlohmann::json;
    // Writes the field definitions and every stored row, visible or not, from the row values
    // rather than the edit buffer. NULL values are left out of each row object.
    json doc;
    doc["table"] = name_;
    json fields = json::array();
    for (const auto& f : fields_)
        fields.push_back({{"name", f.name}, {"type", typeName(f.type)}, {"size", f.size}, {"required", f.required}});
    doc["fields"] = std::move(fields);
    json rows = json::array();
    for (const auto& r : rows_) {
        json row = json::object();
        for (size_t i = 0; i < fields_.size(); ++i) {
            const db::Value& v = r->values[i];
            if (v.isNull()) continue;
            switch (fields_[i].type) {
                case FieldType::Integer: row[fields_[i].name] = v.asInt(); break;
                case FieldType::Float: row[fields_[i].name] = v.asDouble(); break;
                case FieldType::Boolean: row[fields_[i].name] = v.asBool(); break;
                default: row[fields_[i].name] = v.asString(); break;
            }
        }
        rows.push_back(std::move(row));
    }
    doc["rows"] = std::move(rows);
    // Indent of one space; invalid UTF-8 in text is replaced rather than making dump throw.
    return doc.dump(1, ' ', false, json::error_handler_t::replace);
}

void Table::fromJson(const std::string& text) {
    using nlohmann::json;
    json doc;
    try {
        doc = json::parse(text);
        if (!doc.is_object() || !doc.contains("rows") || !doc["rows"].is_array())
            throw db::Error("no \"rows\" array");
        // Fields are read from the document only when the table has none; otherwise the table's
        // own fields are kept and the document's field list is ignored.
        if (fields_.empty()) {
            if (isOpen()) close();
            for (const auto& f : doc.at("fields")) {
                const std::string name = f.at("name").get<std::string>();
                int size = 0;
                if (f.contains("size")) {
                    const json& given = f.at("size");
                    // A size must be an integer from 0 to INT_MAX; the unsigned check catches
                    // values that a signed read would wrap.
                    if (!given.is_number_integer() || given.get<std::int64_t>() < 0 || given.get<std::int64_t>() > INT_MAX ||
                        (given.is_number_unsigned() && given.get<std::uint64_t>() > INT_MAX))
                        throw db::Error("Table " + name_ + ": the size of field " + name + " is not a size: " +
                                        given.dump());
                    size = given.get<int>();
                }
                addField({name, typeFromName(f.at("type").get<std::string>()), size, f.value("required", false), {}});
            }
        }
    } catch (const json::exception& e) {
        throw db::Error("Table " + name_ + ": cannot read JSON: " + e.what());
    }

    // All rows are read before the table's rows change, so a bad row throws and leaves the current
    // rows as they were.
    std::vector<std::unique_ptr<Row>> loaded;
    for (const auto& r : doc["rows"]) {
        if (!r.is_object()) throw db::Error("Table " + name_ + ": a row is not an object");
        auto row = std::make_unique<Row>();
        row->id = nextId_++;
        row->values.resize(fields_.size());
        for (auto it = r.begin(); it != r.end(); ++it) {
            // Row keys are matched like field names (exactly first, then ignoring case); unknown
            // keys and JSON nulls are skipped and leave the value NULL.
            const int f = fieldIndex(it.key());
            if (f < 0 || it->is_null()) continue;
            db::Value v;
            if (it->is_boolean()) v = db::Value(it->get<bool>());
            else if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
                throw db::Error("Table " + name_ + ": field " + it.key() + " holds a number out of range: " + it->dump());
            else if (it->is_number_integer()) v = db::Value(static_cast<long long>(it->get<std::int64_t>()));
            else if (it->is_number()) v = db::Value(it->get<double>());
            else if (it->is_string()) v = db::Value(it->get<std::string>());
            else throw db::Error("Table " + name_ + ": field " + it.key() + " holds neither text, number nor boolean");
            // Each value goes through convert, so a value that does not fit its field's type
            // throws.
            row->values[static_cast<size_t>(f)] = convert(f, v);
        }
        loaded.push_back(std::move(row));
    }

    // A closed table is opened here; an open one keeps its state. The loaded rows replace all the
    // rows, they are not added to them.
    open();
    // A pending edit is dropped without being posted.
    if (isEditing()) leaveEdit();
    rows_ = std::move(loaded);
    // Clearing the pointer makes showRows report a move, so listeners and the scroll hook run for
    // the new rows.
    currentRow_ = nullptr;
    rebuildView();
    bof_ = true;
    eof_ = view_.empty();
    showRows(0, true);
}

void Table::saveToFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw db::Error("Cannot write " + path);
    out << toJson();
    out.close();
    // This second check catches a write that failed while flushing or closing.
    if (!out) throw db::Error("Cannot write " + path);
}

void Table::loadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw db::Error("Cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        fromJson(text.str());
    } catch (const db::Error& e) {
        // Errors from parsing are passed on with the file path in front.
        throw db::Error(path + ": " + e.what());
    }
}

}  // namespace memtable
