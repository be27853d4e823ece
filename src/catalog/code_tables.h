#pragma once
// The one place where the codes of the system tables are decoded: field types and sub-types,
// trigger types, dependency object types, privileges, constraint types, referential rules,
// argument mechanisms and parameter directions. Windows, reports and statement builders all ask here.
#include <string>
#include <vector>

namespace catalog::codes {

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
// The label of a code for a place; "<unknown>" in reports and "" elsewhere for an unknown code.
std::string FieldTypeLabel(int code, TypeLabel where);
// The radio button of a code (its index in FieldTypes()), -1 when the code is unknown.
int FieldTypeButton(int code);
// The SQL keyword of a stored type: 16 is BIGINT, or NUMERIC/DECIMAL by sub-type 1/2;
// 35 is DATE in dialect 1 and TIMESTAMP in dialect 3. Empty when there is none.
std::string FieldTypeKeyword(int code, int subType, int dialect);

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

// RDB$TRIGGER_TYPE.
std::string TriggerTypeLabel(int code);

// RDB$DEPENDENT_TYPE / RDB$DEPENDED_ON_TYPE.
enum class DependencyLabel { Grid, DependentGroup, DependedOnGroup };
std::string DependencyTypeLabel(int code, DependencyLabel where);

// RDB$PRIVILEGE letters.
std::string PrivilegeLabel(const std::string& letter);

// RDB$CONSTRAINT_TYPE: 1 "PRIMARY KEY" ... 5 "NOT NULL"; "" for 0 and anything else.
std::string ConstraintTypeText(int type);
const std::vector<std::string>& ShowConstraintButtons();  // "All", "Primary", "Foreign", "Unique", "Check"

// RDB$UPDATE_RULE / RDB$DELETE_RULE drop-down items.
const std::vector<std::string>& ReferentialRules();

// The drop-down item of a stored rule; Firebird stores NO ACTION as "RESTRICT".
std::string ReferentialRuleLabel(const std::string& stored);

// RDB$MECHANISM and RDB$PARAMETER_TYPE.
std::string MechanismLabel(int code);
std::string ParameterDirectionLabel(int code);

}  // namespace catalog::codes
