#pragma once
// The codes the relation model stores (field types of RelationFields.TYPE, comparisons of
// CheckPropValues.OPERATOR) with their captions for the dialogs and the texts the DDL writes.
#include <string>
#include <vector>

#include "db/value.h"

namespace designer {

// RelationFields.TYPE. Codes 1 to 9 are the designer's original types; 10 to 13 are the Firebird
// types it lacked.
enum FieldTypeCode : int {
    ftBlob = 1,
    ftChar = 2,
    ftDate = 3,
    ftDecimal = 4,
    ftDouble = 5,
    ftFloat = 6,
    ftInteger = 7,
    ftSmallint = 8,
    ftVarchar = 9,
    ftTime = 10,
    ftTimestamp = 11,
    ftBigint = 12,
    ftBoolean = 13
};

struct CodeCaption {
    int code;
    const char* caption;
};

// The type combo's items, in code order.
const std::vector<CodeCaption>& FieldTypeCaptions();

// The type text of a column, blanks included: " INTEGER ", " CHAR (10) ", " DECIMAL (9,2) ".
// CHAR and VARCHAR drop the parentheses when the length is not above 0; DECIMAL drops the scale
// when the precision (the scale, in this model's words) is not above 0. Empty for an unknown code.
std::string FieldTypeText(int code, const db::Value& length, const db::Value& precision);

// The comparison combo's items (codes 1 to 14).
const std::vector<CodeCaption>& ComparisonCaptions();

// The text a comparison writes, blanks included (" = ", " IS NULL "); empty for an unknown code.
std::string ComparisonText(int code);

}  // namespace designer
