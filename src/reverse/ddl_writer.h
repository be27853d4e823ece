#pragma once
// The metadata script of a catalog snapshot: generators with their values, exceptions, external
// functions, filters, domains, tables with their keys, foreign keys, indices and checks, views,
// procedures, stored functions, packages, triggers, roles, grants and descriptions, in the order
// that lets each statement find what it uses.
//
// A pure function of the snapshot: it reads no database. Every name is written as the snapshot's
// dialect needs it (db::quoteName: lower case, blanks, reserved words and inner double quotes come
// back quoted); texts as string literals with inner quotes doubled (exception messages, ENTRY_POINT
// and MODULE_NAME between double quotes in dialect 1). Names the server made up (INTEG_n, RDB$n, ...)
// are left out, so that the server names the re-created objects anew.
//
// The script starts with SET SQL DIALECT n and a comment naming the source's dialect and default
// character set. It names every character set and collation but NONE (and NONE too where the
// source's default is another), so that it re-creates the same types in an empty database of the
// dialect whether that database's default is NONE or the source's. It is UTF-8 where the snapshot's
// texts are.
#include <string>

#include "reverse/catalog_snapshot.h"

namespace reverse {

std::string WriteDdl(const CatalogSnapshot& snapshot);

}  // namespace reverse
