#pragma once
// Everything the metadata script of a database is written from, read from its catalog in bulk: a
// plain value, so that the script writer (ddl_writer.h) is a function of it alone and tests can
// hand it one built by hand.
//
// Contract of a snapshot (the reader keeps it; a hand-built one must too):
// - Names are the catalog's, unquoted and without trailing blanks; source texts (defaults, checks,
//   computed expressions, bodies) are trimmed and verbatim.
// - Every text is UTF-8. Text that the catalog keeps without a character set (exception messages,
//   entry points, module and file names) holds the bytes of the client that wrote it: where they are
//   not UTF-8 the reader takes them in the database's default character set (U+FFFD for a byte that
//   set does not decode, or where there is no set to decode with, as with NONE).
// - User objects only: no system relation, trigger, procedure, ... Fields hold every RDB$FIELDS row
//   (system domains marked), because columns and parameters name their domains.
// - Relations, procedures and stored functions are sorted by name; a relation's columns by
//   position; parameters and arguments by number; an index's segments by position. Generators,
//   exceptions, filters, roles and packages are sorted by name.
// - A check constraint names its two triggers; their CHECK texts are in checkSources. A NOT NULL
//   constraint names its column in place of a trigger.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalog/code_tables.h"

namespace db { class Connection; }

namespace reverse {

struct CatalogSnapshot {
    struct Field {  // a row of RDB$FIELDS
        std::string name;
        catalog::codes::FieldTypeInfo type;  // with segment length, character set and array bounds
        int collationId = -1;                // -1: NULL
        bool notNull = false;
        bool system = false;
        std::string defaultSource, validationSource, computedSource, description;
    };

    struct Column {
        std::string name, source;  // source: its domain, a user's or the server's RDB$n
        int position = 0;
        bool notNull = false;
        int collationId = -1;
        int identityType = -1;  // -1: no identity column
        std::string defaultSource, description, generator;
    };

    struct Relation {
        std::string name;
        int type = 0;  // RDB$RELATION_TYPE
        bool view = false;
        std::string viewSource, externalFile, description;
        std::vector<Column> columns;
    };

    struct Index {
        std::string name, relation, foreignKey, expression, description;
        bool unique = false, descending = false, inactive = false;
        std::vector<std::string> segments;
    };

    struct Constraint {
        std::string name, type, relation, index;  // type: "PRIMARY KEY", "FOREIGN KEY", "UNIQUE", "CHECK", "NOT NULL"
        std::string updateRule, deleteRule;       // as stored (RESTRICT is NO ACTION)
        std::vector<std::string> triggers;        // CHECK: its triggers; NOT NULL: the column
    };

    struct Trigger {
        std::string name, relation, source, description, engine, entryPoint;
        std::int64_t type = 0;
        int sequence = 0;
        bool inactive = false;
    };

    struct Parameter {  // a procedure parameter or a stored function argument
        std::string name, source, defaultSource, description, relationName, fieldName;
        int number = 0;
        int direction = 0;  // 0 input, 1 output
        int collationId = -1;
        bool notNull = false;
        int mechanism = 0;  // 1: TYPE OF
    };

    struct Procedure {
        std::string name, source, description, engine, entryPoint;
        int type = 0;  // 1 selectable, 2 executable
        std::vector<Parameter> inputs, outputs;
    };

    struct UdfArgument {
        int position = 0;
        int mechanism = 0;  // RDB$MECHANISM
        catalog::codes::FieldTypeInfo type;
    };

    struct Function {
        std::string name, module, entryPoint, description, source, engine;
        int returnArgument = 0;
        bool legacy = false, deterministic = false;  // legacy: DECLARE EXTERNAL FUNCTION
        std::vector<UdfArgument> udfArguments;      // of an external function
        std::vector<Parameter> arguments;           // of a stored function
        Parameter result;
    };

    struct Package {
        std::string name, header, body, description;
    };

    struct Generator {
        std::string name, description;
        std::int64_t initial = 0, increment = 1, value = 0;
    };

    struct Exception {
        std::string name, message, description;
    };

    struct BlobFilter {
        std::string name, entryPoint, module, description;
        int input = 0, output = 0;
    };

    struct Role {
        std::string name, description;
    };

    struct Privilege {  // a row of RDB$USER_PRIVILEGES, but what an object's owner holds on all of it
        std::string user, grantor, privilege, object, field;
        int grantOption = 0, userType = 0, objectType = 0;
    };

    int dialect = 3;
    int databaseCharSet = 0;
    std::string databaseDescription;
    std::map<int, std::string> charSetNames;                    // by RDB$CHARACTER_SET_ID
    std::map<std::pair<int, int>, std::string> collationNames;  // by character set and collation id

    std::vector<Field> fields;
    std::vector<Relation> relations;
    std::vector<Constraint> constraints;
    std::vector<Index> indices;
    std::unordered_map<std::string, std::string> checkSources;  // check trigger -> its CHECK (...) text
    std::vector<Trigger> triggers;                              // user triggers, not the checks'
    std::vector<Procedure> procedures;
    std::vector<Function> functions;
    std::vector<Package> packages;
    std::vector<Generator> generators;
    std::unordered_map<std::string, Generator> identityGenerators;  // an identity column's, by name
    std::vector<Exception> exceptions;
    std::vector<BlobFilter> filters;
    std::vector<Role> roles;
    std::vector<Privilege> privileges;
    std::unordered_map<std::string, std::set<std::string>> viewDependencies;  // view -> relations it reads
};

// Reads the catalog of the database the connection is attached to: a handful of queries over the
// system tables in one snapshot transaction, joined in memory. Throws db::Error.
CatalogSnapshot ReadCatalogSnapshot(db::Connection& connection);

}  // namespace reverse
