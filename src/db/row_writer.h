#pragma once
// Writing one row back to the table it was read from, for DataSet (live posting) and RowCursor (the
// data window): the one place that builds INSERT, UPDATE and DELETE by a row's key, and the
// COMMENT ON that stands for an edit of a system table's row (Firebird 3 keeps those read-only).
//
// Contracts:
// - A row is found again by the values of key columns (a NULL key value matches IS NULL), or by its
//   record position, RDB$DB_KEY (one key value; a NULL one stands for no single record and is refused).
// - Names are written as the table's dialect spells them (quoteName); values travel as parameters.
// - Statements run in the writer's transaction (the connection's default one when none is given);
//   committing is the caller's choice.
// - A writer is a short-lived value: it holds its connection and transaction by reference for the
//   call it is made for (see the lifetime rule in connection.h).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/value.h"

namespace db {

class Connection;
class Transaction;

class RowWriter {
public:
    // Column name (as the catalog holds it) and the value to write.
    using Fields = std::vector<std::pair<std::string, Value>>;
    // A field of the row being written by its column name; NULL for a column the row does not have.
    using FieldReader = std::function<Value(std::string_view column)>;

    // table as the catalog holds it. keyColumns find a row by their values; with byRecordPosition the
    // key is the row's RDB$DB_KEY instead and keyColumns is not used.
    RowWriter(Connection& connection, Transaction* transaction, std::string table,
              std::vector<std::string> keyColumns, bool byRecordPosition = false);

    // INSERT INTO table (fields) VALUES (...); DEFAULT VALUES when fields is empty.
    // returning: the columns whose stored values come back, in that order, followed by RDB$DB_KEY when
    // rows are found by record position. Without either, nothing comes back.
    std::vector<Value> insert(const Fields& fields, const std::vector<std::string>& returning = {});

    // UPDATE table SET fields WHERE the key is key (one value per key column, or the record position).
    // Runs nothing and returns nothing when fields is empty. With something to return, an update that
    // met no row throws db::Error: it reads NULL for every key column it returns.
    std::vector<Value> update(const std::vector<Value>& key, const Fields& fields,
                              const std::vector<std::string>& returning = {});

    // DELETE FROM table WHERE the key is key.
    void remove(const std::vector<Value>& key);

    // --- system tables ----------------------------------------------------------------------------
    // True when rows of table carry RDB$DESCRIPTION that a COMMENT ON can write: RDB$RELATIONS (TABLE
    // or VIEW), RDB$RELATION_FIELDS (COLUMN rel.field), RDB$INDICES, RDB$TRIGGERS, RDB$PROCEDURES,
    // RDB$PROCEDURE_PARAMETERS (PARAMETER proc.param), RDB$FIELDS (DOMAIN), RDB$EXCEPTIONS,
    // RDB$GENERATORS (SEQUENCE), RDB$FUNCTIONS (EXTERNAL FUNCTION), RDB$ROLES.
    static bool takesComments(std::string_view table);
    // COMMENT ON <kind> <object> IS <description>, the object named by row's fields; an empty or NULL
    // description is written as IS NULL. Throws db::Error when the table takes no comments.
    void comment(const FieldReader& row, const Value& description);
    // DROP GENERATOR name: what deleting a row of RDB$GENERATORS stands for.
    void dropGenerator(const std::string& name);

private:
    std::string whereKey(const std::vector<Value>& key, std::vector<Value>& params) const;
    std::string returningClause(const std::vector<std::string>& returning) const;
    std::vector<Value> run(const std::string& sql, const std::vector<Value>& params, size_t returned);

    Connection& connection_;    // Not owned.
    Transaction* transaction_;  // Not owned; null: the connection's default transaction.
    std::string table_;
    std::vector<std::string> keyColumns_;
    bool byRecordPosition_;
    int dialect_;
};

}  // namespace db
