/*
 * Fills a codes::FieldTypeInfo from the six type columns of a catalog data set, read either from
 * the current row or from a given row. Both entry points share read and differ only in how one
 * column is fetched.
 */
#include "catalog/field_type_row.h"

#include "db/data_set.h"

namespace catalog {

namespace {

template <class Get>
codes::FieldTypeInfo read(const Get& get) {
    codes::FieldTypeInfo f;
    f.type = get("RDB$FIELD_TYPE");
    f.subType = get("RDB$FIELD_SUB_TYPE");
    f.length = get("RDB$FIELD_LENGTH");
    f.scale = get("RDB$FIELD_SCALE");
    f.precision = get("RDB$FIELD_PRECISION");
    f.characterLength = get("RDB$CHARACTER_LENGTH");
    return f;
}

}  // namespace

codes::FieldTypeInfo FieldTypeInfoOf(const db::DataSet& ds) {
    return read([&ds](const char* c) { return ds.hasColumn(c) ? static_cast<int>(ds.value(c).asIntOr(0)) : 0; });
}

codes::FieldTypeInfo FieldTypeInfoAt(const db::DataSet& ds, std::size_t row) {
    return read([&ds, row](const char* c) {
        // columnIndex is negative for a column the data set lacks, and that column then reads as
        // 0.
        const int column = ds.columnIndex(c);
        return column < 0 ? 0 : static_cast<int>(ds.value(row, column).asIntOr(0));
    });
}

}  // namespace catalog
