#pragma once
// The model repository database: models, versions, users, the change log, the diagram tables and
// the snippet store.
#include <string>
#include <vector>

namespace db { class Connection; }

namespace app {

// The statements that create an empty repository, in order.
const std::vector<std::string>& RepositorySchemaStatements();

// Creates a repository database at path (dialect 3, character set UTF8, page size 8192) through
// connection, which is left connected to it. Throws db::Error.
void CreateRepository(db::Connection& connection, const std::string& path);

// Throws db::Error "<database> is not a Kestrel model repository" when the database that connection
// is attached to lacks the repository's tables (models, users, versions, change log).
void RequireRepository(db::Connection& connection);

// True when a local path names no existing file (the repository would have to be created).
bool RepositoryMissing(const std::string& path);

}  // namespace app
