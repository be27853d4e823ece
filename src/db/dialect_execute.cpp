#include "db/dialect_execute.h"

#include "db/connection.h"
#include "db/fb_api.h"
#include "db/transaction.h"

namespace db {

void executeInDialect(Connection& connection, const std::string& sql, Transaction& transaction, int dialect) {
    if (dialect == 0 || dialect == connection.dialect()) {
        connection.execute(sql, &transaction);
        return;
    }
    if (!connection.isConnected()) connection.connect();
    Firebird::ITransaction* th = transaction.handle();
    fb::guard(sql, [&](fb::Status& st) {
        connection.handle()->execute(&st, th, 0, sql.c_str(), static_cast<unsigned>(dialect), nullptr, nullptr,
                                     nullptr, nullptr);
    });
}

}  // namespace db
