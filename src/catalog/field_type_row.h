#pragma once
// The type columns of an RDB$FIELDS row (or of a row that carries the same columns: function
// arguments, procedure parameters) read from a catalog data set, for codes::FieldTypeText.
#include <cstddef>

#include "catalog/code_tables.h"

namespace db { class DataSet; }

namespace catalog {

// The current row's RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$FIELD_LENGTH, RDB$FIELD_SCALE,
// RDB$FIELD_PRECISION and RDB$CHARACTER_LENGTH; a column the data set lacks, or NULL, reads as 0.
codes::FieldTypeInfo FieldTypeInfoOf(const db::DataSet& ds);
// The same of any row.
codes::FieldTypeInfo FieldTypeInfoAt(const db::DataSet& ds, std::size_t row);

}  // namespace catalog
