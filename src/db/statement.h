#pragma once
// A prepared statement: prepared once, executed many times with typed parameter values.
//
// A dependant of its connection and of its transaction under the lifetime rule in connection.h:
// it gives up its cursor and handle when the connection detaches, and is inert (isPrepared() false,
// running throws db::Error) once its connection or its transaction has been destroyed.
//
// Column types: every type of Firebird 3 but ARRAY travels through Value. An ARRAY field (and any
// other type Value cannot hold) reads as NULL, from value(), decode() and isNull() alike; writing a
// value other than NULL to one throws db::Error.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/value.h"

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
class ITransaction;
}  // namespace Firebird

namespace db {

class Connection;
class Transaction;
namespace fb { class Status; }

// Column description of a result, with the layout of its field in the row buffer.
struct Column {
    std::string name;      // the alias (equal to the field name unless the query renames it)
    std::string relation;  // the table it comes from, empty for expressions
    unsigned type = 0;     // SQL_TEXT, SQL_VARYING, ... without the nullable bit
    int subType = 0;
    int scale = 0;
    unsigned length = 0;   // bytes
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    bool isBlob() const;
    bool isTextBlob() const;
    bool isSupported() const;  // false for a type Value cannot hold (ARRAY): its fields read as NULL
};

// SQL with ":NAME" parameters turned into "?" (quoted text and comments are left alone).
// Writes v into a message buffer laid out by c (a parameter or a row of a result). A blob field is
// written through writeBlob, or left as a zero id when writeBlob is empty. Throws db::Error.
void encodeField(const Column& c, unsigned char* message, const Value& v,
                 const std::function<void(unsigned char*, const std::string&)>& writeBlob);

struct ParsedSql {
    std::string sql;                       // what the server sees
    std::vector<std::string> markerNames;  // one per "?", upper case; empty for a plain "?"
};
ParsedSql parseNamedParameters(std::string_view sql);

class Statement {
public:
    // Prepares sql in transaction (the connection's default transaction if null). With
    // namedParameters, ":NAME" markers are parameters; without, the text reaches the server as is.
    Statement(Connection& connection, std::string sql, Transaction* transaction = nullptr,
              bool namedParameters = true);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const std::string& sql() const { return sql_; }
    bool isSelect() const { return isSelect_; }
    // Throws db::Error once the transaction (or the connection) has been destroyed.
    Transaction& transaction() const;

    // Distinct parameter names in order of first use.
    const std::vector<std::string>& parameterNames() const { return parameterNames_; }
    bool hasParameter(std::string_view name) const;
    size_t parameterCount() const { return markerNames_.size(); }
    void setParameter(std::string_view name, const Value& value);  // every marker of that name
    void setParameter(size_t index, const Value& value);           // the index-th "?"
    void clearParameters();                                        // all NULL

    // Runs a statement that returns no cursor (for a SELECT, the first row is fetched and dropped).
    void execute();

    // Cursor: open, then fetch() until it returns false (the cursor closes itself at the end).
    void open();
    bool fetch();
    void close();
    bool isCursorOpen() const { return cursor_ != nullptr; }

    const std::vector<Column>& columns() const { return columns_; }
    int columnIndex(std::string_view name) const;  // ignores ASCII case; -1 when absent
    const unsigned char* rowBuffer() const { return outBuffer_.data(); }
    unsigned rowLength() const { return static_cast<unsigned>(outBuffer_.size()); }

    // The value of column col of the current row. Blob columns read their content (text as is).
    Value value(int col) const;
    Value value(std::string_view name) const;

    // Decoding of one field from any row buffer laid out like this statement's rows.
    bool isNull(const unsigned char* row, int col) const;
    Value decode(const unsigned char* row, int col) const;  // blobs are read through the transaction
    std::string readBlob(const unsigned char* row, int col) const;

    // False once the connection has detached, or the connection or the transaction has been
    // destroyed: the statement can no longer run.
    bool isPrepared() const { return statement_ != nullptr; }

private:
    friend class Connection;

    // The connection is about to detach; the cursor and the prepared statement are given up while
    // the attachment still exists (after the detach the client library has already freed an open
    // cursor).
    void releaseForDetach();
    // The connection object, or the transaction, goes away.
    void connectionGone();
    void transactionGone();

    void prepare(const std::string& serverSql, Firebird::ITransaction* transaction);
    void encodeParameters();
    void writeBlobParameter(unsigned char* target, const std::string& text);
    void requirePrepared() const;

    Connection* connection_;    // Not owned; null once the connection is destroyed.
    Transaction* transaction_;  // Not owned; null once the transaction is destroyed.
    std::string sql_;
    // One status for every call of this statement (a fetch per row allocates none).
    std::unique_ptr<fb::Status> status_;
    std::vector<std::string> markerNames_;
    std::vector<std::string> parameterNames_;
    std::vector<Value> parameters_;
    bool isSelect_ = false;

    Firebird::IStatement* statement_ = nullptr;
    Firebird::IResultSet* cursor_ = nullptr;
    Firebird::IMessageMetadata* inMeta_ = nullptr;
    Firebird::IMessageMetadata* outMeta_ = nullptr;
    std::vector<unsigned char> inBuffer_;
    std::vector<unsigned char> outBuffer_;
    std::vector<Column> inColumns_;
    std::vector<Column> columns_;
};

}  // namespace db
