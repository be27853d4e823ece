/*
 * Builds INSERT, UPDATE and DELETE text from the table, key columns and field list, quoting every
 * name for the dialect and passing every value as a positional parameter. run() then executes it
 * and reads back the requested output columns. whereKey and returningClause are shared by those
 * statements. For system tables, comment() maps the table to a COMMENT ON kind through a fixed
 * table and names the object from the row's fields.
 */
#include "db/row_writer.h"

#include <algorithm>

#include "db/connection.h"
#include "db/error.h"
#include "db/sql_names.h"
#include "db/statement.h"

namespace db {

namespace {

// Written unquoted in WHERE and RETURNING when rows are found by record position.
constexpr const char* kRecordPosition = "RDB$DB_KEY";

// COMMENT ON kinds of the system tables whose rows carry RDB$DESCRIPTION.
struct CommentTarget {
    std::string_view table;
    std::string_view kind;
    std::string_view nameColumn;
    std::string_view ownerColumn;  // COLUMN rel.field, PARAMETER proc.param
};

// Looked up case-insensitively by table name. An empty ownerColumn means the object is named by
// nameColumn alone, otherwise as owner.name.
constexpr CommentTarget kCommentTargets[] = {
    {"RDB$RELATIONS", "TABLE", "RDB$RELATION_NAME", ""},
    {"RDB$RELATION_FIELDS", "COLUMN", "RDB$FIELD_NAME", "RDB$RELATION_NAME"},
    {"RDB$INDICES", "INDEX", "RDB$INDEX_NAME", ""},
    {"RDB$TRIGGERS", "TRIGGER", "RDB$TRIGGER_NAME", ""},
    {"RDB$PROCEDURES", "PROCEDURE", "RDB$PROCEDURE_NAME", ""},
    {"RDB$PROCEDURE_PARAMETERS", "PARAMETER", "RDB$PARAMETER_NAME", "RDB$PROCEDURE_NAME"},
    {"RDB$FIELDS", "DOMAIN", "RDB$FIELD_NAME", ""},
    {"RDB$EXCEPTIONS", "EXCEPTION", "RDB$EXCEPTION_NAME", ""},
    {"RDB$GENERATORS", "SEQUENCE", "RDB$GENERATOR_NAME", ""},
    {"RDB$FUNCTIONS", "EXTERNAL FUNCTION", "RDB$FUNCTION_NAME", ""},
    {"RDB$ROLES", "ROLE", "RDB$ROLE_NAME", ""},
};

// Returns nullptr for a table with no entry, which takesComments and comment() read as taking no
// comments.
const CommentTarget* commentTarget(std::string_view table) {
    for (const auto& t : kCommentTargets)
        if (equalsIgnoreCase(t.table, table)) return &t;
    return nullptr;
}

}  // namespace

// The dialect is read once here, so every name this writer quotes uses it.
RowWriter::RowWriter(Connection& connection, Transaction* transaction, std::string table,
                     std::vector<std::string> keyColumns, bool byRecordPosition)
    : connection_(connection),
      transaction_(transaction),
      table_(std::move(table)),
      keyColumns_(std::move(keyColumns)),
      byRecordPosition_(byRecordPosition),
      dialect_(connection.dialect()) {}

std::string RowWriter::whereKey(const std::vector<Value>& key, std::vector<Value>& params) const {
    // By record position the key is one value, whatever keyColumns holds.
    const size_t parts = byRecordPosition_ ? 1 : keyColumns_.size();
    if (key.size() != parts) throw Error("The key of a row of " + table_ + " has " + std::to_string(parts) + " values");
    // A view of grouped rows reads a NULL record position: there is no single record to write.
    if (byRecordPosition_ && key[0].isNull())
        throw Error("This row of " + table_ + " stands for no single record; it cannot be changed here");
    std::string where;
    // Example: keys A and B with values 5 and NULL give WHERE A = ? AND B IS NULL (names as
    // quoteName writes them) and append only 5 to params.
    for (size_t k = 0; k < parts; ++k) {
        where += k ? " AND " : " WHERE ";
        where += byRecordPosition_ ? std::string(kRecordPosition) : quoteName(keyColumns_[k], dialect_);
        if (key[k].isNull()) {
            where += " IS NULL";
        } else {
            where += " = ?";
            params.push_back(key[k]);
        }
    }
    return where;
}

std::string RowWriter::returningClause(const std::vector<std::string>& returning) const {
    std::string list;
    // Example: returning {ID} by record position gives RETURNING ID, RDB$DB_KEY. No columns and no
    // record position give an empty string.
    for (const auto& column : returning) list += (list.empty() ? "" : ", ") + quoteName(column, dialect_);
    if (byRecordPosition_) list += (list.empty() ? "" : ", ") + std::string(kRecordPosition);
    return list.empty() ? list : " RETURNING " + list;
}

// Parameters bind by index in the order the marks were written. The first returned output columns
// are read in RETURNING order.
std::vector<Value> RowWriter::run(const std::string& sql, const std::vector<Value>& params, size_t returned) {
    Statement st(connection_, sql, transaction_, false);
    for (size_t i = 0; i < params.size(); ++i) st.setParameter(i, params[i]);
    st.execute();
    std::vector<Value> values;
    values.reserve(returned);
    for (size_t j = 0; j < returned; ++j) values.push_back(st.value(static_cast<int>(j)));
    return values;
}

std::vector<Value> RowWriter::insert(const Fields& fields, const std::vector<std::string>& returning) {
    const std::string table = quoteName(table_, dialect_);
    std::string names, marks;
    std::vector<Value> params;
    for (const auto& [column, value] : fields) {
        names += (names.empty() ? "" : ", ") + quoteName(column, dialect_);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(value);
    }
    const std::string sql = (names.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                           : "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")") +
                            returningClause(returning);
    // When used, the record position is the last returned value, after the requested columns.
    return run(sql, params, returning.size() + (byRecordPosition_ ? 1 : 0));
}

std::vector<Value> RowWriter::update(const std::vector<Value>& key, const Fields& fields,
                                     const std::vector<std::string>& returning) {
    // With nothing to set, nothing runs, so the row's existence is not checked either.
    if (fields.empty()) return {};
    std::string sets;
    std::vector<Value> params;
    for (const auto& [column, value] : fields) {
        sets += (sets.empty() ? "" : ", ") + quoteName(column, dialect_) + " = ?";
        params.push_back(value);
    }
    // whereKey appends its key values after the SET values already in params, matching the order
    // of the marks in the text.
    const std::string sql =
        "UPDATE " + quoteName(table_, dialect_) + " SET " + sets + whereKey(key, params) + returningClause(returning);
    const size_t returned = returning.size() + (byRecordPosition_ ? 1 : 0);
    std::vector<Value> stored = run(sql, params, returned);
    if (returned) {
        // An UPDATE that met no row returns NULLs, the key's columns among them.
        bool found = false;
        for (size_t j = 0; j < returned && !found; ++j) {
            // Only the trailing record position or a returned key column counts as evidence, since
            // other columns can be NULL in a real row.
            const bool isKey = j >= returning.size() ||
                               (!byRecordPosition_ &&
                                std::find(keyColumns_.begin(), keyColumns_.end(), returning[j]) != keyColumns_.end());
            // Example: returning {ID, NAME} with key column ID. A met row returns a non-NULL ID
            // and is found, while a missed row returns NULL and raises the error below.
            found = isKey && !stored[j].isNull();
        }
        if (!found) throw Error("The row is no longer in " + table_ + ": another user deleted it or changed its key", sql);
    }
    return stored;
}

void RowWriter::remove(const std::vector<Value>& key) {
    std::vector<Value> params;
    // run() reads nothing back, so a DELETE that meets no row is not reported.
    const std::string sql = "DELETE FROM " + quoteName(table_, dialect_) + whereKey(key, params);
    run(sql, params, 0);
}

bool RowWriter::takesComments(std::string_view table) { return commentTarget(table) != nullptr; }

void RowWriter::comment(const FieldReader& row, const Value& description) {
    const CommentTarget* target = commentTarget(table_);
    if (!target) throw Error("Rows of " + table_ + " cannot be changed here");
    std::string kind(target->kind);
    // A relation row carrying view BLR is a view, and COMMENT ON names it as VIEW.
    if (kind == "TABLE" && !row("RDB$VIEW_BLR").isNull()) kind = "VIEW";
    // A NULL name part throws before any statement runs.
    auto name = [&](std::string_view column) {
        const Value v = row(column);
        if (v.isNull()) throw Error("The row of " + table_ + " has no " + std::string(column));
        return quoteName(v.asString(), dialect_);
    };
    std::string object;
    // Example: for RDB$RELATION_FIELDS the object reads relation.field, each part quoted for the
    // dialect.
    if (!target->ownerColumn.empty()) object = name(target->ownerColumn) + ".";
    object += name(target->nameColumn);
    // An empty description and a NULL one both clear the comment.
    const bool clear = description.isNull() || description.asString().empty();
    // The description goes in as a quoted literal from quoteText, not as a parameter.
    connection_.execute("COMMENT ON " + kind + " " + object + " IS " +
                            (clear ? std::string("NULL") : quoteText(description.asString())),
                        transaction_);
}

void RowWriter::dropGenerator(const std::string& name) {
    // The name is quoted for the dialect, and the statement runs in the writer's transaction.
    connection_.execute("DROP GENERATOR " + quoteName(name, dialect_), transaction_);
}

}  // namespace db
