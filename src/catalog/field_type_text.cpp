#include "catalog/field_type_text.h"

namespace catalog::codes {

namespace {

// The precision an exact number of the type holds when the catalog does not say.
int defaultPrecision(int type) {
    switch (type) {
        case 7: return 4;
        case 8: return 9;
        case 27: return 15;
        default: return 18;
    }
}

std::string exactNumber(const FieldTypeInfo& f, const char* kind) {
    const int precision = f.precision > 0 ? f.precision : defaultPrecision(f.type);
    return std::string(kind) + "(" + std::to_string(precision) + "," + std::to_string(-f.scale) + ")";
}

std::string withCharacters(const char* kind, const FieldTypeInfo& f) {
    const int n = f.characterLength > 0 ? f.characterLength : f.length;
    return std::string(kind) + "(" + std::to_string(n) + ")";
}

}  // namespace

std::string FieldTypeText(const FieldTypeInfo& f, int dialect) {
    switch (f.type) {
        case 7:
        case 8:
        case 16:
            // Sub-type 1 is NUMERIC, 2 DECIMAL; a scale without a sub-type (old catalogs) is NUMERIC.
            if (f.subType == 2) return exactNumber(f, "DECIMAL");
            if (f.subType == 1 || f.scale < 0) return exactNumber(f, "NUMERIC");
            return f.type == 7 ? "SMALLINT" : f.type == 8 ? "INTEGER" : "BIGINT";
        case 9: return "QUAD";
        case 10: return "FLOAT";
        case 11: return "D_FLOAT";
        case 12: return "DATE";
        case 13: return "TIME";
        case 14: return withCharacters("CHAR", f);
        case 23: return "BOOLEAN";
        case 27:
            // Dialect 1 stores NUMERIC(15,2) as a double with a scale.
            if (f.scale < 0) return exactNumber(f, f.subType == 2 ? "DECIMAL" : "NUMERIC");
            return "DOUBLE PRECISION";
        case 35: return dialect == 1 ? "DATE" : "TIMESTAMP";
        case 37: return withCharacters("VARCHAR", f);
        case 40: return withCharacters("CSTRING", f);
        case 261:
            if (f.subType == 1) return "BLOB SUB_TYPE TEXT";
            return "BLOB SUB_TYPE " + std::to_string(f.subType);
        default: return "UNKNOWN(" + std::to_string(f.type) + ")";
    }
}

}  // namespace catalog::codes
