#pragma once
// Running one statement of a script: in a chosen SQL dialect, as a script's SET SQL DIALECT asks,
// and whether or not it returns rows.
#include <string>
#include <string_view>

namespace db {

class Connection;
class Transaction;

// Runs sql without parameters in transaction, parsed in the given SQL dialect (1, 2 or 3); 0 means
// the attached database's own dialect, as Connection::execute does. A statement that returns rows
// (a SELECT, an EXECUTE BLOCK ... RETURNS, a selectable or executable procedure with outputs, a
// statement with RETURNING) runs like any other: its rows are read and dropped, as isql runs a
// script. Throws db::Error.
void executeInDialect(Connection& connection, const std::string& sql, Transaction& transaction, int dialect);

// Whether sql may return rows: its first word is SELECT, WITH or EXECUTE, or it holds the word
// RETURNING outside quotes and comments. Such statements are prepared and described before they
// run; the others go to the server in one call.
bool mayReturnRows(std::string_view sql);

}  // namespace db
