#pragma once
// The SQL type text of a field or domain, decoded from its RDB$FIELDS row, with lengths,
// precision and scale (the plain keywords are in code_tables.h).
#include <string>

namespace catalog::codes {

// The columns of RDB$FIELDS that decide the type text. 0 stands for NULL in the columns that
// may be NULL (character length, precision).
struct FieldTypeInfo {
    int type = 0;             // RDB$FIELD_TYPE
    int subType = 0;          // RDB$FIELD_SUB_TYPE
    int length = 0;           // RDB$FIELD_LENGTH, bytes
    int characterLength = 0;  // RDB$CHARACTER_LENGTH, characters
    int precision = 0;        // RDB$FIELD_PRECISION
    int scale = 0;            // RDB$FIELD_SCALE, zero or negative
};

// SMALLINT, INTEGER, BIGINT, NUMERIC(p,s), DECIMAL(p,s), FLOAT, DOUBLE PRECISION, DATE, TIME,
// TIMESTAMP, CHAR(n), VARCHAR(n), BOOLEAN, BLOB SUB_TYPE ..., QUAD, D_FLOAT; type 35 is DATE in a
// dialect 1 database and TIMESTAMP in dialect 3. A code this table does not know reads
// "UNKNOWN(code)".
std::string FieldTypeText(const FieldTypeInfo& field, int dialect);

}  // namespace catalog::codes
