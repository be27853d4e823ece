/*
 * Turns the command-line user and the ISC_USER and ISC_PASSWORD variables into a login. It then
 * applies a database name and that login to a connection before connecting it.
 */
#include "admin/connect.h"

#include <cstdlib>

#include "db/connection.h"

namespace admin {

Credentials EnvironmentCredentials(const std::string& userOption) {
    Credentials c;
    const char* user = std::getenv("ISC_USER");
    // An ISC_USER that is set but empty counts as unset.
    c.user = !userOption.empty() ? userOption : (user && *user) ? user : "SYSDBA";
    if (const char* password = std::getenv("ISC_PASSWORD")) c.password = password;
    return c;
}

void Connect(db::Connection& connection, const std::string& database, const Credentials& login) {
    connection.databaseName = database;
    connection.userName = login.user;
    connection.password = login.password;
    connection.connect();
}

}  // namespace admin
