#pragma once
// The metadata script of a whole database: generators with their values, exceptions, external
// functions, domains, tables with their keys, foreign keys, indices and checks, views, procedures,
// stored functions, packages, triggers, roles, grants and descriptions.
//
// The script re-creates the metadata in an empty database of the same dialect; it runs unchanged
// through isql and through the script executor (TIbMasterDM::Compile), with a UTF8 client: it is
// UTF-8 throughout. It holds no CREATE DATABASE and starts with SET SQL DIALECT n and a comment that
// names the source's dialect and default character set. Names the server generated (INTEG_n
// constraints, RDB$PRIMARYn, RDB$FOREIGNn and RDB$n indices, RDB$n column domains, CHECK_n
// triggers) never appear: such objects are written without a name, so that the script of a
// re-created database is the same text although the server numbers them anew. Procedures and stored functions come twice, as in `isql -x`: first
// as headers with an empty body, then, once views and tables exist, with their bodies.
#include <string>

namespace db { class Connection; }

namespace reverse {

// Reads the catalog of the database the connection is attached to (ReadCatalogSnapshot: a handful
// of queries over the system tables, in one snapshot transaction, joined in memory) and returns the
// script that WriteDdl writes of it. Throws db::Error.
std::string ExtractDdl(db::Connection& connection);

}  // namespace reverse
