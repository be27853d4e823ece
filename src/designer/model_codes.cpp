/*
 * Pairs the designer model's integer codes with combo captions and with the text the DDL writes.
 * Field type captions are a fixed static list, and FieldTypeText builds a column's type clause
 * from its code, length and precision. Comparisons come from one array, kComparisons, which feeds
 * both the caption list and ComparisonText, so each code's caption and text stay together.
 */
#include "designer/model_codes.h"

namespace designer {

const std::vector<CodeCaption>& FieldTypeCaptions() {
    // Built once on the first call. The returned reference stays valid for the rest of the
    // program.
    static const std::vector<CodeCaption> captions = {
        {ftBlob, "BLOB"},       {ftChar, "CHAR"},         {ftDate, "DATE"},         {ftDecimal, "DECIMAL"},
        {ftDouble, "DOUBLE"},   {ftFloat, "FLOAT"},       {ftInteger, "INTEGER"},   {ftSmallint, "SMALLINT"},
        {ftVarchar, "VARCHAR"}, {ftTime, "TIME"},         {ftTimestamp, "TIMESTAMP"}, {ftBigint, "BIGINT"},
        {ftBoolean, "BOOLEAN"}};
    return captions;
}

std::string FieldTypeText(int code, const db::Value& length, const db::Value& precision) {
    // A NULL length is written as nothing, as the field's text would show it.
    const std::string len = length.asString();
    // A NULL, zero or negative length counts as no length, so CHAR with length 0 gives " CHAR ".
    const bool hasLength = !length.isNull() && length.asInt() > 0;
    switch (code) {
        case ftBlob: return " BLOB ";
        case ftChar: return hasLength ? " CHAR (" + len + ") " : " CHAR ";
        case ftDate: return " DATE ";
        case ftDecimal:
            if (!precision.isNull() && precision.asInt() > 0)
                return " DECIMAL (" + len + "," + precision.asString() + ") ";
            // Without a positive precision only the length is written: length 9 gives " DECIMAL
            // (9) ".
            return " DECIMAL (" + len + ") ";
        case ftDouble: return " DOUBLE PRECISION ";
        case ftFloat: return " FLOAT ";
        case ftInteger: return " INTEGER ";
        case ftSmallint: return " SMALLINT ";
        case ftVarchar: return hasLength ? " VARCHAR (" + len + ") " : " VARCHAR ";
        case ftTime: return " TIME ";
        case ftTimestamp: return " TIMESTAMP ";
        case ftBigint: return " BIGINT ";
        case ftBoolean: return " BOOLEAN ";
        default: return {};
    }
}

namespace {

struct Comparison {
    int code;
    const char* caption;
    const char* text;
};

// Codes 8 and 9 write the same " <> " text; only their captions differ.
const Comparison kComparisons[] = {
    {1, "Field =", " = "},          {2, "Field <", " < "},
    {3, "Field >", " > "},          {4, "Field <=", " <= "},
    {5, "Field >=", " >= "},        {6, "Field !<", " !< "},
    {7, "Field !>", " !> "},        {8, "Field <>", " <> "},
    {9, "Field !=", " <> "},        {10, "Field LIKE", " LIKE "},
    {11, "IS NULL", " IS NULL "},   {12, "IS NOT NULL", " IS NOT NULL "},
    {13, "CONTAINING", " CONTAINING "}, {14, "STARTING WITH", " STARTING WITH "},
};

}  // namespace

const std::vector<CodeCaption>& ComparisonCaptions() {
    // Built once from kComparisons, in array order.
    static const std::vector<CodeCaption> captions = [] {
        std::vector<CodeCaption> c;
        for (const auto& k : kComparisons) c.push_back({k.code, k.caption});
        return c;
    }();
    return captions;
}

std::string ComparisonText(int code) {
    // Linear search that returns the first entry with the code.
    for (const auto& k : kComparisons)
        if (k.code == code) return k.text;
    return {};
}

}  // namespace designer
