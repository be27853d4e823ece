/*
 * Connects first, then reads the catalog snapshot and writes its script, so the snapshot always
 * comes from an attached connection.
 */
#include "reverse/extract_ddl.h"

#include "db/connection.h"
#include "reverse/catalog_snapshot.h"
#include "reverse/ddl_writer.h"

namespace reverse {

std::string ExtractDdl(db::Connection& connection) {
    connection.connect();
    return WriteDdl(ReadCatalogSnapshot(connection));
}

}  // namespace reverse
