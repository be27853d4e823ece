/*
 * Prepares one SQL statement on a Firebird connection, turns Value parameters into its input
 * message and turns result rows back into Values. The constructor can rewrite ":NAME" markers to
 * "?" with parseNamedParameters. It then prepares through prepare(), which derives the input and
 * output Column layouts and zero-filled buffers from the server's metadata, and enrols the
 * statement with its connection. execute() and open() first encode every parameter into inBuffer_;
 * fetch() fills outBuffer_, which value() and decode() read at the offsets held in columns_.
 * connectionGone() and transactionGone() free the server objects and clear the pointers, after
 * which requirePrepared() makes every run throw.
 */
#include "db/statement.h"

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "db/connection.h"
#include "db/fb_api.h"
#include "db/transaction.h"

namespace db {

using namespace Firebird;

namespace {

// Compared with Column::charSet: OCTETS fields are padded with zero bytes when written and keep
// their trailing blanks when read.
constexpr unsigned kOctets = 1;  // character set OCTETS: binary, not blank-padded text

// The characters allowed in a ":NAME" marker after the colon; digits are included, so ":1" is a
// named marker too.
bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

template <class T>
T load(const unsigned char* p) {
    T v;
    // memcpy reads the field whatever the alignment of p inside the message buffer.
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Ends a cursor or a prepared statement by its closing call, which releases the interface when it
// succeeds; when it fails, the interface is released all the same.
template <class Interface, class End>
void endOrRelease(Interface*& handle, End end) {
    // A null handle has nothing to end, so repeated calls, such as close() followed by the
    // destructor, do nothing.
    if (!handle) return;
    try {
        end(handle);
    } catch (const FbException&) {
        handle->release();
    }
    // Cleared on both paths, so the interface is never ended or released a second time.
    handle = nullptr;
}

// One Column per field of a message, carrying the offsets of the field and of its null indicator
// inside the buffer that the metadata describes.
std::vector<Column> describe(IMessageMetadata* meta, fb::Status& st) {
    std::vector<Column> cols;
    const unsigned n = meta->getCount(&st);
    cols.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        Column c;
        c.name = meta->getAlias(&st, i);
        // Without an alias, the field name is used, so columnIndex() can still find the column.
        if (c.name.empty()) c.name = meta->getField(&st, i);
        c.relation = meta->getRelation(&st, i);
        // Firebird marks a nullable field by setting the lowest bit of its type code; clearing it
        // lets the type switches compare against SQL_TEXT and the others directly.
        c.type = meta->getType(&st, i) & ~1u;
        c.subType = meta->getSubType(&st, i);
        c.scale = meta->getScale(&st, i);
        c.length = meta->getLength(&st, i);
        c.charSet = meta->getCharSet(&st, i);
        c.offset = meta->getOffset(&st, i);
        c.nullOffset = meta->getNullOffset(&st, i);
        cols.push_back(std::move(c));
    }
    return cols;
}

}  // namespace

bool Column::isBlob() const { return type == SQL_BLOB; }
// Sub-type 1 is text; binary and other blob sub-types are not.
bool Column::isTextBlob() const { return type == SQL_BLOB && subType == 1; }

// The types encodeField and decode handle. Any other type, such as ARRAY, makes isNull() report
// NULL and makes encodeField throw for a value that is not NULL.
bool Column::isSupported() const {
    switch (type) {
        case SQL_TEXT: case SQL_VARYING: case SQL_SHORT: case SQL_LONG: case SQL_INT64: case SQL_FLOAT:
        case SQL_DOUBLE: case SQL_D_FLOAT: case SQL_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TYPE_TIME:
        case SQL_BOOLEAN: case SQL_BLOB: case SQL_NULL:
            return true;
        default:
            return false;
    }
}

// Quoted spans and comments are copied verbatim, so a ":" or "?" inside them is no marker. Every
// marker adds one entry in order, so entry i names the i-th "?". Example: "a = :id and b = ? and c
// = :Id" becomes "a = ? and b = ? and c = ?" with markers {"ID", "", "ID"}.
ParsedSql parseNamedParameters(std::string_view sql) {
    ParsedSql out;
    out.sql.reserve(sql.size());
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // Quoted text or a quoted name: copy through the closing quote (a doubled quote stays inside).
            size_t j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote, as in 'it''s', is skipped whole and does not end the text.
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // An unterminated quote copies the rest of the SQL.
            j = j < n ? j + 1 : n;
            out.sql.append(sql.substr(i, j - i));
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // The newline itself is left for the next round, which copies it as ordinary text.
            size_t j = sql.find('\n', i);
            j = j == std::string_view::npos ? n : j;
            out.sql.append(sql.substr(i, j - i));
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            j = j == std::string_view::npos ? n : j + 2;
            out.sql.append(sql.substr(i, j - i));
            i = j;
        } else if (c == ':' && i + 1 < n && isNameChar(sql[i + 1])) {
            size_t j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            // Upper-cased, so :id and :ID are the same parameter.
            out.markerNames.push_back(toUpperAscii(sql.substr(i + 1, j - i - 1)));
            out.sql += '?';
            i = j;
        } else if (c == '?') {
            // An empty name marks a plain "?"; parameterNames_ leaves it out, and only its index
            // can set it.
            out.markerNames.emplace_back();
            out.sql += '?';
            ++i;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

Statement::Statement(Connection& connection, std::string sql, Transaction* transaction, bool namedParameters)
    : connection_(&connection),
      transaction_(transaction ? transaction : &connection.defaultTransaction()),
      sql_(std::move(sql)),
      status_(std::make_unique<fb::Status>()) {
    // sql_ keeps the caller's text for error messages, while the server receives the rewritten
    // text.
    std::string serverSql = sql_;
    if (namedParameters) {
        ParsedSql parsed = parseNamedParameters(sql_);
        serverSql = std::move(parsed.sql);
        markerNames_ = std::move(parsed.markerNames);
        // Keeps each distinct name once, in order of first use, so "a = :x or b = :x" yields one
        // name and two markers.
        for (const auto& name : markerNames_)
            if (!name.empty() && std::find(parameterNames_.begin(), parameterNames_.end(), name) == parameterNames_.end())
                parameterNames_.push_back(name);
    }
    // A disconnected connection is connected here, because preparing needs an attachment.
    if (!connection_->isConnected()) connection_->connect();
    ITransaction* tra = transaction_->handle();
    try {
        prepare(serverSql, tra);
    } catch (...) {
        // A constructor that throws runs no destructor: give back what was had so far.
        if (inMeta_) inMeta_->release();
        if (outMeta_) outMeta_->release();
        inMeta_ = outMeta_ = nullptr;
        if (statement_) statement_->release();
        statement_ = nullptr;
        throw;
    }
    // Without named parsing, the server's input fields give the count, each with an empty name, so
    // parameterCount() matches the server's number of parameters.
    if (!namedParameters) markerNames_.assign(inColumns_.size(), std::string());
    // All parameters start as NULL. parameters_ follows the server's count, which
    // setParameter(name) bounds together with the number of markers.
    parameters_.assign(inColumns_.size(), Value());
    // Enrolled only after preparing succeeded, so a throwing constructor leaves nothing registered
    // with the connection.
    connection_->enrol(this);
}

void Statement::prepare(const std::string& serverSql, Firebird::ITransaction* tra) {
    fb::guard(*status_, sql_, [&](fb::Status& st) {
        // Prepared in the connection's dialect, with the metadata fetched in the same call,
        // because the buffers below are sized from it.
        statement_ = connection_->handle()->prepare(&st, tra, 0, serverSql.c_str(),
                                                    static_cast<unsigned>(connection_->dialect()),
                                                    IStatement::PREPARE_PREFETCH_METADATA);
        const unsigned type = statement_->getType(&st);
        // Only SELECT and SELECT ... FOR UPDATE open a cursor. Any other type, even one with
        // output columns, runs through execute(), which passes the output message whenever
        // columns_ is not empty.
        isSelect_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
        inMeta_ = statement_->getInputMetadata(&st);
        outMeta_ = statement_->getOutputMetadata(&st);
        inColumns_ = describe(inMeta_, st);
        columns_ = describe(outMeta_, st);
        // Zero-filled, so every null indicator starts at 0.
        inBuffer_.assign(inMeta_->getMessageLength(&st), 0);
        outBuffer_.assign(outMeta_->getMessageLength(&st), 0);
    });
}

Statement::~Statement() {
    // The cursor and the prepared statement are ended before their metadata is released; leave()
    // is skipped when the connection object is already gone.
    releaseForDetach();
    if (inMeta_) inMeta_->release();
    if (outMeta_) outMeta_->release();
    if (connection_) connection_->leave(this);
}

void Statement::releaseForDetach() {
    // The cursor is closed before the statement it was opened from is freed.
    close();
    endOrRelease(statement_, [this](IStatement* s) { s->free(&*status_); });
}

void Statement::connectionGone() {
    releaseForDetach();
    connection_ = nullptr;
    // The transaction is the connection's too, and goes on without a registry to report its end.
    transaction_ = nullptr;
}

void Statement::transactionGone() {
    // Frees the prepared statement too, so isPrepared() turns false and the statement must be
    // prepared again.
    releaseForDetach();
    transaction_ = nullptr;
}

void Statement::requirePrepared() const {
    if (!transaction_) throw Error("The transaction of this statement was destroyed; prepare it again", sql_);
    if (!statement_) throw Error("The connection of this statement was closed; prepare it again", sql_);
}

Transaction& Statement::transaction() const {
    if (!transaction_) throw Error("The transaction of this statement was destroyed", sql_);
    return *transaction_;
}

bool Statement::hasParameter(std::string_view name) const {
    // Upper-cased to match markerNames_, so the lookup ignores ASCII case.
    const std::string upper = toUpperAscii(name);
    return std::find(parameterNames_.begin(), parameterNames_.end(), upper) != parameterNames_.end();
}

void Statement::setParameter(std::string_view name, const Value& value) {
    const std::string upper = toUpperAscii(name);
    bool found = false;
    // Sets every marker with that name. The bound on both sizes covers a parser count that differs
    // from the server's count.
    for (size_t i = 0; i < markerNames_.size() && i < parameters_.size(); ++i) {
        if (markerNames_[i] == upper) {
            parameters_[i] = value;
            found = true;
        }
    }
    if (!found) throw Error("The statement has no parameter \"" + std::string(name) + "\"", sql_);
}

void Statement::setParameter(size_t index, const Value& value) {
    // Zero-based, counted against the server's input fields.
    if (index >= parameters_.size()) throw Error("Parameter index out of range", sql_);
    parameters_[index] = value;
}

void Statement::clearParameters() {
    // A default Value is NULL.
    for (auto& p : parameters_) p = Value();
}

void Statement::writeBlobParameter(unsigned char* target, const std::string& text) {
    ITransaction* tra = transaction_->handle();
    // Creates the blob in the statement's transaction and writes it in pieces of at most 32768
    // bytes. 70000 bytes go as 32768, 32768 and 4464. Empty text creates an empty blob.
    fb::guard(*status_, sql_, [&](fb::Status& st) {
        ISC_QUAD id{};
        IBlob* blob = connection_->handle()->createBlob(&st, tra, &id, 0, nullptr);
        try {
            size_t pos = 0;
            while (pos < text.size()) {
                const unsigned chunk = static_cast<unsigned>(std::min<size_t>(text.size() - pos, 32768));
                blob->putSegment(&st, chunk, text.data() + pos);
                pos += chunk;
            }
            blob->close(&st);
        } catch (...) {
            // A failed write or close leaves the interface with us, so it is released here; a
            // successful close already gave it up.
            blob->release();
            throw;
        }
        // The id goes into the message only after the blob was closed without error.
        std::memcpy(target, &id, sizeof id);
    });
}

void encodeField(const Column& c, unsigned char* message, const Value& v,
                 const std::function<void(unsigned char*, const std::string&)>& writeBlob) {
    unsigned char* p = message + c.offset;
    // A column of type SQL_NULL gets only its indicator: -1 for a NULL value, 0 otherwise; no data
    // bytes are written.
    if (v.isNull() || c.type == SQL_NULL) {
        store<ISC_SHORT>(message + c.nullOffset, v.isNull() ? -1 : 0);
        return;
    }
    store<ISC_SHORT>(message + c.nullOffset, 0);
    auto tooLong = [&](size_t size) {
        return Error("The value for " + (c.name.empty() ? std::string("a parameter") : c.name) + " is " +
                     std::to_string(size) + " bytes long; at most " + std::to_string(c.length) + " fit");
    };
    switch (c.type) {
        case SQL_TEXT: {
            const std::string s = v.asString();
            // c.length counts bytes, so "abc" into a 5-byte CHAR field becomes "abc" followed by
            // two pad bytes.
            if (s.size() > c.length) throw tooLong(s.size());
            std::memcpy(p, s.data(), s.size());
            std::memset(p + s.size(), c.charSet == kOctets ? 0 : ' ', c.length - s.size());
            break;
        }
        case SQL_VARYING: {
            const std::string s = v.asString();
            if (s.size() > c.length) throw tooLong(s.size());
            // A two-byte length prefix, then the bytes; nothing after them is padded.
            store<ISC_USHORT>(p, static_cast<ISC_USHORT>(s.size()));
            std::memcpy(p + 2, s.data(), s.size());
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // A double is turned into an integer at the column's scale by multiplying by 10 to the
            // power -scale and rounding half away from zero. With scale -1, 1.25 gives 12.5, which
            // becomes 13.
            Scaled s = v.kind() == Value::Kind::Double
                           ? Scaled{static_cast<std::int64_t>(std::llround(v.asDouble() * std::pow(10.0, -c.scale))), c.scale}
                           : v.asScaled();
            // Values that already carry a scale are brought to the column's scale; the double path
            // is already there.
            const std::int64_t x = rescale(s, c.scale);
            if (c.type == SQL_SHORT) {
                // The range is checked after scaling, so 400 into a SMALLINT of scale -2 (40000)
                // is out of range.
                if (x < INT16_MIN || x > INT16_MAX) throw Error("Value out of range: " + v.asString());
                store<ISC_SHORT>(p, static_cast<ISC_SHORT>(x));
            } else if (c.type == SQL_LONG) {
                if (x < INT32_MIN || x > INT32_MAX) throw Error("Value out of range: " + v.asString());
                store<ISC_LONG>(p, static_cast<ISC_LONG>(x));
            } else {
                store<ISC_INT64>(p, x);
            }
            break;
        }
        case SQL_FLOAT: store<float>(p, static_cast<float>(v.asDouble())); break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: store<double>(p, v.asDouble()); break;
        case SQL_TIMESTAMP: {
            Timestamp ts = v.asTimestamp();
            ISC_TIMESTAMP t;
            t.timestamp_date = fb::util()->encodeDate(static_cast<unsigned>(ts.date.year), static_cast<unsigned>(ts.date.month),
                                                      static_cast<unsigned>(ts.date.day));
            t.timestamp_time = fb::util()->encodeTime(static_cast<unsigned>(ts.time.hour), static_cast<unsigned>(ts.time.minute),
                                                      static_cast<unsigned>(ts.time.second), static_cast<unsigned>(ts.time.fraction));
            store(p, t);
            break;
        }
        case SQL_TYPE_DATE: {
            Date d = v.asDate();
            store<ISC_DATE>(p, fb::util()->encodeDate(static_cast<unsigned>(d.year), static_cast<unsigned>(d.month),
                                                      static_cast<unsigned>(d.day)));
            break;
        }
        case SQL_TYPE_TIME: {
            Time t = v.asTime();
            store<ISC_TIME>(p, fb::util()->encodeTime(static_cast<unsigned>(t.hour), static_cast<unsigned>(t.minute),
                                                      static_cast<unsigned>(t.second), static_cast<unsigned>(t.fraction)));
            break;
        }
        case SQL_BOOLEAN: store<FB_BOOLEAN>(p, v.asBool() ? FB_TRUE : FB_FALSE); break;
        case SQL_BLOB:
            // Without writeBlob, a zero id is written, and no blob is created.
            if (writeBlob) {
                writeBlob(p, v.asString());
            } else {
                std::memset(p, 0, sizeof(ISC_QUAD));
            }
            break;
        default:
            // The message names no statement; encodeParameters() adds the statement and the
            // parameter number.
            throw Error("Values of SQL type " + std::to_string(c.type) + " are not supported");
    }
}

void Statement::encodeParameters() {
    for (size_t i = 0; i < inColumns_.size(); ++i) {
        try {
            // Each parameter is encoded in order, and blob parameters are created while encoding.
            encodeField(inColumns_[i], inBuffer_.data(), parameters_[i],
                        [this](unsigned char* target, const std::string& text) { writeBlobParameter(target, text); });
        } catch (const Error& e) {
            // Errors that already carry the statement, such as server errors from writing a blob,
            // pass unchanged. Others gain the 1-based parameter number: "Value out of range: 70000
            // (parameter 2)".
            if (!e.statement().empty()) throw;
            throw Error(std::string(e.what()) + " (parameter " + std::to_string(i + 1) + ")", sql_);
        }
    }
}

void Statement::execute() {
    requirePrepared();
    // A SELECT still runs through a cursor, so its first row is fetched into outBuffer_ and the
    // cursor is closed.
    if (isSelect_) {
        open();
        fetch();
        close();
        return;
    }
    encodeParameters();
    ITransaction* tra = transaction_->handle();
    fb::guard(*status_, sql_, [&](fb::Status& st) {
        // The output message is passed only when there are output columns, so their values land in
        // outBuffer_ for value() to read.
        statement_->execute(&st, tra, inMeta_, inBuffer_.data(), columns_.empty() ? nullptr : outMeta_,
                            columns_.empty() ? nullptr : outBuffer_.data());
    });
}

void Statement::open() {
    requirePrepared();
    // Any cursor still open is closed first, so opening again starts a fresh result.
    close();
    encodeParameters();
    ITransaction* tra = transaction_->handle();
    cursor_ = fb::guard(*status_, sql_, [&](fb::Status& st) {
        return statement_->openCursor(&st, tra, inMeta_, inBuffer_.data(), outMeta_, 0);
    });
}

bool Statement::fetch() {
    if (!cursor_) return false;
    // RESULT_OK means a row now lies in outBuffer_; any other result ends the rows and closes the
    // cursor.
    const int r = fb::guard(*status_, sql_, [&](fb::Status& st) { return cursor_->fetchNext(&st, outBuffer_.data()); });
    if (r == IStatus::RESULT_OK) return true;
    close();
    return false;
}

void Statement::close() {
    // Repeated calls do nothing once the cursor is gone.
    endOrRelease(cursor_, [this](IResultSet* c) { c->close(&*status_); });
}

int Statement::columnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (equalsIgnoreCase(columns_[i].name, name)) return static_cast<int>(i);
    return -1;
}

// Reads the row held in outBuffer_, the last one fetched or executed into.
Value Statement::value(int col) const { return decode(outBuffer_.data(), col); }

Value Statement::value(std::string_view name) const {
    const int col = columnIndex(name);
    if (col < 0) throw Error("Unknown column \"" + std::string(name) + "\"", sql_);
    return value(col);
}

bool Statement::isNull(const unsigned char* row, int col) const {
    const Column& c = columns_[static_cast<size_t>(col)];
    // An unsupported type reads as NULL whatever its indicator holds; otherwise any indicator
    // other than 0 means NULL.
    return !c.isSupported() || load<ISC_SHORT>(row + c.nullOffset) != 0;
}

std::string Statement::readBlob(const unsigned char* row, int col) const {
    const Column& c = columns_[static_cast<size_t>(col)];
    // A NULL blob gives an empty string without touching the server.
    if (isNull(row, col)) return {};
    // Opening a blob needs the connection and the transaction, so a statement whose connection or
    // transaction has gone throws here.
    requirePrepared();
    ISC_QUAD id = load<ISC_QUAD>(row + c.offset);
    ITransaction* tra = transaction_->handle();
    return fb::guard(*status_, sql_, [&](fb::Status& st) {
        std::string out;
        IBlob* blob = connection_->handle()->openBlob(&st, tra, &id, 0, nullptr);
        try {
            char seg[16384];
            unsigned len = 0;
            for (;;) {
                const int r = blob->getSegment(&st, sizeof seg, seg, &len);
                // RESULT_SEGMENT marks a piece larger than the 16384-byte buffer, delivered in
                // part; it is appended and reading goes on. Any other result ends the loop.
                if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) out.append(seg, len);
                else break;
            }
            blob->close(&st);
        } catch (...) {
            // As when writing: a failed read or close leaves the interface to release here.
            blob->release();
            throw;
        }
        return out;
    });
}

Value Statement::decode(const unsigned char* row, int col) const {
    const Column& c = columns_[static_cast<size_t>(col)];
    if (isNull(row, col)) return Value();
    const unsigned char* p = row + c.offset;
    switch (c.type) {
        case SQL_TEXT: {
            std::string_view s(reinterpret_cast<const char*>(p), c.length);
            if (c.charSet != kOctets) {
                // Trailing blanks are dropped except for OCTETS: "ab   " reads as "ab", and an
                // all-blank field reads as "".
                const size_t end = s.find_last_not_of(' ');
                s = end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
            }
            return Value(s);
        }
        case SQL_VARYING:
            // The two-byte prefix gives the length of the text that follows it.
            return Value(std::string_view(reinterpret_cast<const char*>(p + 2), load<ISC_USHORT>(p)));
        // The raw integer keeps the column's scale: 12.34 in a scale -2 column arrives as 1234
        // with scale -2.
        case SQL_SHORT: return Value(Scaled{load<ISC_SHORT>(p), c.scale});
        case SQL_LONG: return Value(Scaled{load<ISC_LONG>(p), c.scale});
        case SQL_INT64: return Value(Scaled{load<ISC_INT64>(p), c.scale});
        case SQL_FLOAT: return Value(static_cast<double>(load<float>(p)));
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return Value(load<double>(p));
        case SQL_TIMESTAMP: {
            auto t = load<ISC_TIMESTAMP>(p);
            unsigned y, m, d, h, mi, s, f;
            fb::util()->decodeDate(t.timestamp_date, &y, &m, &d);
            fb::util()->decodeTime(t.timestamp_time, &h, &mi, &s, &f);
            return Value(Timestamp{{int(y), int(m), int(d)}, {int(h), int(mi), int(s), int(f)}});
        }
        case SQL_TYPE_DATE: {
            unsigned y, m, d;
            fb::util()->decodeDate(load<ISC_DATE>(p), &y, &m, &d);
            return Value(Date{int(y), int(m), int(d)});
        }
        case SQL_TYPE_TIME: {
            unsigned h, mi, s, f;
            fb::util()->decodeTime(load<ISC_TIME>(p), &h, &mi, &s, &f);
            return Value(Time{int(h), int(mi), int(s), int(f)});
        }
        case SQL_BOOLEAN: return Value(load<FB_BOOLEAN>(p) != FB_FALSE);
        // The blob's whole content is read at once, for text and binary blobs alike.
        case SQL_BLOB: return Value(readBlob(row, col));
        default: return Value();  // SQL_NULL, and the types isSupported() refuses (isNull() said so)
    }
}

}  // namespace db
