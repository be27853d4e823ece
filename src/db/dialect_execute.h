#pragma once
// Running one statement in a chosen SQL dialect, as a script's SET SQL DIALECT asks.
#include <string>

namespace db {

class Connection;
class Transaction;

// Runs sql without parameters in transaction, parsed in the given SQL dialect (1, 2 or 3); 0 means
// the attached database's own dialect, as Connection::execute does. Throws db::Error.
void executeInDialect(Connection& connection, const std::string& sql, Transaction& transaction, int dialect);

}  // namespace db
