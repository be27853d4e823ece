#pragma once
// The one place where the codes of the system tables are decoded: field types and sub-types (with
// the SQL type text of an RDB$FIELDS row), trigger types, object types, privileges, constraint
// types, referential rules, argument mechanisms, parameter directions, and the names the server
// makes up. Windows, reports, statement builders and the reverse engineering all ask here rather
// than decode a code of their own.
//
// A code that a table does not know shows itself (its number, its letter) rather than nothing,
// except where a label's place says otherwise below.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace catalog::codes {

// --- RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE ---------------------------------------------------------

namespace type {
inline constexpr int Smallint = 7;
inline constexpr int Integer = 8;
inline constexpr int Quad = 9;
inline constexpr int Float = 10;
inline constexpr int DFloat = 11;
inline constexpr int SqlDate = 12;
inline constexpr int Time = 13;
inline constexpr int Char = 14;
inline constexpr int Bigint = 16;
inline constexpr int Boolean = 23;
inline constexpr int Double = 27;
inline constexpr int Timestamp = 35;  // DATE (date and time) in a dialect 1 database
inline constexpr int Varchar = 37;
inline constexpr int Cstring = 40;
inline constexpr int Blob = 261;
}  // namespace type

// The sub-type of an exact number kept in an integer type.
namespace exact {
inline constexpr int None = 0;  // a plain integer, or (with a scale) a NUMERIC of a catalog older than sub-types
inline constexpr int Numeric = 1;
inline constexpr int Decimal = 2;
}  // namespace exact

// The sub-type of a blob.
namespace blob {
inline constexpr int Binary = 0;
inline constexpr int Text = 1;
inline constexpr int Blr = 2;
inline constexpr int Acl = 3;
}  // namespace blob

// Where a field type label is shown; each place has its own spelling.
enum class TypeLabel {
    RelationPage,     // "Relations" and "Views" pages, type-change dialog
    ArgumentOrDomain, // function arguments and domains
    Parameter,        // procedure parameters
    Report,           // reports, upper case
    ReportFieldList   // the relation report's field list
};

struct FieldTypeEntry {
    int code;
    const char* relationPage;
    const char* argumentOrDomain;
    const char* parameter;
    const char* report;
    const char* reportFieldList;
    const char* keyword;  // the plain SQL keyword, empty where there is none
    int virtualCode;      // the relation designer's field type code, -1 without one
};

// Every known RDB$FIELD_TYPE in code order: the order of the buttons of a field type radio group.
const std::vector<FieldTypeEntry>& FieldTypes();
const FieldTypeEntry* FindFieldType(int code);
// The label of a code for a place. An unknown code: "<unknown>" in reports, "" in the report's
// field list, its number elsewhere.
std::string FieldTypeLabel(int code, TypeLabel where);
// The radio button of a code (its index in FieldTypes()), -1 when the code is unknown.
int FieldTypeButton(int code);
// The SQL keyword of a stored type: 16 is BIGINT, or NUMERIC/DECIMAL by sub-type 1/2;
// 35 is DATE in dialect 1 and TIMESTAMP in dialect 3. Empty when there is none.
std::string FieldTypeKeyword(int code, int subType, int dialect);
// True for the types that hold characters: CHAR, VARCHAR, CSTRING and text blobs.
bool HoldsCharacters(int code, int subType);

// RDB$FIELD_SUB_TYPE (blobs).
enum class SubTypeLabel { RelationPage, Parameter, DomainPage };
struct SubTypeEntry {
    int code;
    const char* relationPage;  // nullptr: no button on the relation page
    const char* parameter;
    const char* domainPage;
};
const std::vector<SubTypeEntry>& BlobSubTypes();
std::string BlobSubTypeLabel(int code, SubTypeLabel where);  // "" when unknown or absent there
// The button of a sub-type among the buttons that the place shows, -1 when none.
int BlobSubTypeButton(int code, SubTypeLabel where);
std::vector<std::string> BlobSubTypeButtons(SubTypeLabel where);

// --- the SQL type text of an RDB$FIELDS row ------------------------------------------------------

// The columns of RDB$FIELDS (or of a function argument) that decide the type text. 0 stands for
// NULL in the columns that may be NULL (character length, precision, segment length), -1 in the
// character set.
struct FieldTypeInfo {
    int type = 0;             // RDB$FIELD_TYPE
    int subType = 0;          // RDB$FIELD_SUB_TYPE
    int length = 0;           // RDB$FIELD_LENGTH, bytes
    int characterLength = 0;  // RDB$CHARACTER_LENGTH, characters
    int precision = 0;        // RDB$FIELD_PRECISION
    int scale = 0;            // RDB$FIELD_SCALE, zero or negative (either sign is read as its size)
    int segmentLength = 0;    // RDB$SEGMENT_LENGTH
    int charSetId = -1;       // RDB$CHARACTER_SET_ID
    std::vector<std::pair<std::int64_t, std::int64_t>> bounds;  // array dimensions: lower and upper bound
};

enum class TypeTextForm {
    // "NUMERIC(15,2)", "CHAR(10)", "BLOB SUB_TYPE TEXT", "QUAD", "UNKNOWN(99)": the catalog pages
    // and the metadata script. A scaled integer without a declared precision counts the digits its
    // type holds (4, 9, 18), as Firebird reads such a column back.
    Declaration,
    // The reverse engineering's statement texts, blanks included: " NUMERIC (15,2) ", " INTEGER ",
    // " CHAR  (10) ", " BLOB  SUB_TYPE 1"; " NUMERIC (9) " without a scale; empty for QUAD, D_FLOAT
    // and unknown codes. A scaled integer without a sub-type or a declared precision is written as
    // it always was, " DECIMAL (" byte length "," scale ") ".
    ReverseStatement
};

struct TypeTextOptions {
    int dialect = 3;  // 35 is DATE in dialect 1, TIMESTAMP in dialect 3
    TypeTextForm form = TypeTextForm::Declaration;
    // The CHARACTER SET clause of a character type whose set is not databaseCharSet: the name to
    // write for a set id (quoted as the statement needs). Without it no clause is written.
    std::function<std::string(int charSetId)> characterSetName;
    int databaseCharSet = 0;
};

// The SQL type text of a field. Exact numbers: sub-type 1 is NUMERIC, 2 DECIMAL; a double kept with
// a scale (a dialect 1 NUMERIC or DECIMAL of 10 to 18 digits) is NUMERIC(15,s), as Firebird reads it
// back; the digits are the declared precision where the catalog keeps one. CHAR, VARCHAR and CSTRING
// count characters where the character length is known. A blob segment size other than 80 and array
// bounds are written where the row carries them ("BLOB SUB_TYPE TEXT SEGMENT SIZE 400", "SMALLINT
// [0:2, 4]").
std::string FieldTypeText(const FieldTypeInfo& field, const TypeTextOptions& options);
inline std::string FieldTypeText(const FieldTypeInfo& field, int dialect) {
    TypeTextOptions options;
    options.dialect = dialect;
    return FieldTypeText(field, options);
}

// The label a page shows for a field's type: a NUMERIC or DECIMAL kept in an integer type or a
// double by its kind, precision and scale ("NUMERIC(10,2)"), any other type by its label there.
std::string FieldTypeLabel(const FieldTypeInfo& field, TypeLabel where);
// The label of the field's blob sub type there; "" for a field that is no blob (the sub types of
// NUMERIC and DECIMAL are no blob sub types).
std::string FieldSubTypeLabel(const FieldTypeInfo& field, SubTypeLabel where);
// The button of the field's blob sub type there; -1 for a field that is no blob.
int FieldSubTypeButton(const FieldTypeInfo& field, SubTypeLabel where);

// True for a NUMERIC or DECIMAL kept in an integer type or a double.
bool IsExactNumber(const FieldTypeInfo& field);
// The digits of an exact number: the declared precision where the catalog keeps one, 15 for a
// double (a dialect 1 NUMERIC of 10 to 18 digits keeps none), else 0 (not known).
int DeclaredDigits(const FieldTypeInfo& field);

// --- RDB$TRIGGER_TYPE ---------------------------------------------------------------------------

namespace trigger {
// A table trigger packs BEFORE/AFTER and up to three actions into its type: type + 1 holds AFTER in
// bit 0 and an action (1 INSERT, 2 UPDATE, 3 DELETE) in each two-bit slot from bit 1 on.
inline constexpr int Insert = 1;
inline constexpr int Update = 2;
inline constexpr int Delete = 3;
inline constexpr int Slots = 3;
// A database trigger: this bit and the event (0 CONNECT ... 4 TRANSACTION ROLLBACK) below it.
inline constexpr std::int64_t Database = 0x2000;
// A DDL trigger: this bit, AFTER in bit 0, and a bit per DDL event.
inline constexpr std::int64_t Ddl = 0x4000;
inline constexpr std::int64_t AnyDdl = 0x7FFFFFFFFFFFDFFELL;
}  // namespace trigger

// The event of a trigger as CREATE TRIGGER writes it: "BEFORE INSERT", "AFTER UPDATE OR DELETE",
// "ON CONNECT", "AFTER CREATE TABLE OR DROP PROCEDURE", "BEFORE ANY DDL STATEMENT". A code that
// decodes to no event: its number.
std::string TriggerEventText(std::int64_t type);
// The trigger page's label: "Before Insert" ... "After Delete" for the types 1 to 6, else the event
// text (or the number).
std::string TriggerTypeLabel(std::int64_t type);
// The trigger page's type buttons (the labels of 1 to 6) and the button of a type, -1 for none.
std::vector<std::string> TriggerTypeButtons();
int TriggerTypeButton(std::int64_t type);

// --- object types: RDB$DEPENDENT_TYPE, RDB$DEPENDED_ON_TYPE, RDB$USER_TYPE, RDB$OBJECT_TYPE ------

namespace object {
inline constexpr int Relation = 0;
inline constexpr int View = 1;
inline constexpr int Trigger = 2;
inline constexpr int ComputedField = 3;
inline constexpr int Validation = 4;
inline constexpr int Procedure = 5;
inline constexpr int ExpressionIndex = 6;
inline constexpr int Exception = 7;
inline constexpr int User = 8;
inline constexpr int Field = 9;
inline constexpr int Index = 10;
inline constexpr int CharacterSet = 11;
inline constexpr int UserGroup = 12;
inline constexpr int Role = 13;
inline constexpr int Generator = 14;
inline constexpr int Function = 15;
inline constexpr int BlobFilter = 16;
inline constexpr int Collation = 17;
inline constexpr int Package = 18;
inline constexpr int PackageBody = 19;
}  // namespace object

// RDB$RELATION_TYPE.
namespace relation {
inline constexpr int Persistent = 0;
inline constexpr int View = 1;
inline constexpr int External = 2;
inline constexpr int Virtual = 3;
inline constexpr int TemporaryPreserveRows = 4;  // GLOBAL TEMPORARY ... ON COMMIT PRESERVE ROWS
inline constexpr int TemporaryDeleteRows = 5;    // GLOBAL TEMPORARY ... ON COMMIT DELETE ROWS
}  // namespace relation

enum class DependencyLabel { Grid, DependentGroup, DependedOnGroup };
// The label of an object type; the groups show buttons for the types 0 to 10 only. An unknown code
// (or one without a button in a group): its number.
std::string DependencyTypeLabel(int code, DependencyLabel where);
std::vector<std::string> DependencyTypeButtons(DependencyLabel where);
int DependencyTypeButton(int code);  // -1 when the groups have no button for it

// --- RDB$PRIVILEGE ------------------------------------------------------------------------------

// The letters Firebird 3 stores (GRANT ALL is stored as its five letters; A is InterBase's ALL).
namespace privilege {
inline constexpr std::string_view Select = "S";
inline constexpr std::string_view Insert = "I";
inline constexpr std::string_view Update = "U";
inline constexpr std::string_view Delete = "D";
inline constexpr std::string_view References = "R";
inline constexpr std::string_view Execute = "X";
inline constexpr std::string_view Usage = "G";      // on a generator or an exception
inline constexpr std::string_view Member = "M";     // of a role
inline constexpr std::string_view Create = "C";     // CREATE <kind>: the object is the kind's name, SQL$TABLES ...
inline constexpr std::string_view AlterAny = "L";   // ALTER ANY <kind>
inline constexpr std::string_view DropAny = "O";    // DROP ANY <kind>
inline constexpr std::string_view All = "A";
}  // namespace privilege

struct PrivilegeEntry {
    std::string_view letter;
    const char* label;    // the users and roles page
    const char* keyword;  // GRANT's word
    bool onObject;        // granted ON an object (the order a GRANT lists them in)
};
// Every letter, object privileges first in the order a GRANT lists them.
const std::vector<PrivilegeEntry>& Privileges();
// The page's label of a letter; an unknown letter shows itself.
std::string PrivilegeLabel(std::string_view letter);
// GRANT's word for a letter: SELECT, INSERT, UPDATE, DELETE, REFERENCES, EXECUTE, USAGE, MEMBER OF,
// CREATE, ALTER ANY, DROP ANY, ALL; an unknown letter unchanged.
std::string PrivilegeKeyword(std::string_view letter);

// --- constraints and referential rules -----------------------------------------------------------

// RDB$CONSTRAINT_TYPE: 1 "PRIMARY KEY" ... 5 "NOT NULL"; "" for 0 and anything else.
std::string ConstraintTypeText(int type);
const std::vector<std::string>& ShowConstraintButtons();  // "All", "Primary", "Foreign", "Unique", "Check"

// RDB$UPDATE_RULE / RDB$DELETE_RULE. The relation model keeps a rule as its code.
namespace rule {
inline constexpr int NoAction = 0;  // stored as RESTRICT
inline constexpr int Cascade = 1;
inline constexpr int SetDefault = 2;
inline constexpr int SetNull = 3;
}  // namespace rule
// The drop-down items, in code order: "NO ACTION", "CASCADE", "SET DEFAULT", "SET NULL".
const std::vector<std::string>& ReferentialRules();
// The code of a stored rule (RESTRICT and NO ACTION are 0); -1 for anything else.
int ReferentialRuleCode(std::string_view stored);
// The words of a code as a statement writes them after ON UPDATE / ON DELETE; "" for an unknown code.
std::string ReferentialRuleText(int code);
// The drop-down item of a stored rule; Firebird stores NO ACTION as "RESTRICT". Anything else shows
// itself.
std::string ReferentialRuleLabel(const std::string& stored);

// --- function arguments and procedure parameters -------------------------------------------------

// RDB$MECHANISM: how an external function's argument is passed; a negative mechanism is the same
// with FREE_IT (a returned value the engine frees).
namespace mechanism {
inline constexpr int ByValue = 0;
inline constexpr int ByReference = 1;
inline constexpr int ByDescriptor = 2;
inline constexpr int BlobDescriptor = 3;
inline constexpr int ScalarArray = 4;
inline constexpr int ReferenceWithNull = 5;
}  // namespace mechanism
std::string MechanismLabel(int code);  // "call by value", "call by reference"; "" for the others
// The words that declare the passing of a mechanism (its size, FREE_IT aside): "BY VALUE",
// "BY DESCRIPTOR", "BY SCALAR_ARRAY", "NULL"; "" for by reference and a blob's structure.
std::string PassingKeyword(int mechanism);

// RDB$PARAMETER_TYPE.
std::string ParameterDirectionLabel(int code);

// --- names the server makes up -------------------------------------------------------------------

enum class ServerName {
    None,
    Constraint,       // INTEG_n: a constraint declared without a name
    PrimaryKeyIndex,  // RDB$PRIMARYn
    ForeignKeyIndex,  // RDB$FOREIGNn
    Numbered,         // RDB$n: a unique key's index, or a column's or parameter's own domain
    CheckTrigger      // CHECK_n: a trigger of a check constraint
};
// Which kind of server-made name a name is (the prefix followed by digits alone), or None: a user
// may name an index RDB$MINE, and a column may use a system domain such as RDB$DESCRIPTION.
ServerName ServerMadeName(std::string_view name);
bool IsServerConstraintName(std::string_view name);  // INTEG_n
bool IsServerIndexName(std::string_view name);       // RDB$PRIMARYn, RDB$FOREIGNn, RDB$n
bool IsServerDomainName(std::string_view name);      // RDB$n
// The number of a server-made name (INTEG_12 -> 12), the order the server made them in; 0 for
// another name.
long ServerNameNumber(std::string_view name);

}  // namespace catalog::codes
