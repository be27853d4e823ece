#pragma once
// How kestrel-admin's commands log in to a database.
#include <string>

namespace db { class Connection; }

namespace admin {

// The login of the commands' connections: the user from the command line, else ISC_USER, else
// SYSDBA; the password from ISC_PASSWORD only (never from the command line).
struct Credentials {
    std::string user;
    std::string password;
};
Credentials EnvironmentCredentials(const std::string& userOption = {});

// Sets the database and the login of connection and connects it. Throws db::Error.
void Connect(db::Connection& connection, const std::string& database, const Credentials& login);

}  // namespace admin
