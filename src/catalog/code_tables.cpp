#include "catalog/code_tables.h"

namespace catalog::codes {

const std::vector<FieldTypeEntry>& FieldTypes() {
    // The codes InterBase knew, with their labels, and the types Firebird added (12, 13, 16, 23).
    static const std::vector<FieldTypeEntry> types = {
        {7, "Smallint", "Smallint", "Smallint", "SMALLINT", "smallint", "SMALLINT", 8},
        {8, "Integer", "Integer", "Integer", "INTEGER", "integer", "INTEGER", 7},
        {9, "Quad", "Quad", "Quad", "QUAD", "Quad", "", 5},
        {10, "Float", "Float", "Float", "FLOAT", "Float", "FLOAT", 6},
        {11, "D Float", "D_Float", "DFloat", "DFLOAT", "DFloat", "", 5},
        {12, "SQL Date", "SQL Date", "SQL Date", "DATE", "SQL Date", "DATE", 3},
        {13, "Time", "Time", "Time", "TIME", "Time", "TIME", 10},
        {14, "Char", "Char", "Char", "CHAR", "Char", "CHAR", 2},
        {16, "BigInt", "BigInt", "BigInt", "BIGINT", "BigInt", "BIGINT", 12},
        {23, "Boolean", "Boolean", "Boolean", "BOOLEAN", "Boolean", "BOOLEAN", 13},
        {27, "Double", "Double", "Double", "DOUBLE", "Double", "DOUBLE PRECISION", 5},
        {35, "Date", "Date", "Date", "DATE", "Date", "DATE", 3},
        {37, "Varchar", "Varchar", "Varchar", "VARCHAR", "Varchar", "VARCHAR", 9},
        {261, "Blob", "Blob", "Blob", "BLOB", "Blob", "BLOB", 1},
    };
    return types;
}

const FieldTypeEntry* FindFieldType(int code) {
    for (const auto& t : FieldTypes())
        if (t.code == code) return &t;
    return nullptr;
}

std::string FieldTypeLabel(int code, TypeLabel where) {
    const FieldTypeEntry* t = FindFieldType(code);
    if (!t) return where == TypeLabel::Report ? "<unknown>" : "";
    switch (where) {
        case TypeLabel::RelationPage: return t->relationPage;
        case TypeLabel::ArgumentOrDomain: return t->argumentOrDomain;
        case TypeLabel::Parameter: return t->parameter;
        case TypeLabel::Report: return t->report;
        case TypeLabel::ReportFieldList: return t->reportFieldList;
    }
    return "";
}

int FieldTypeButton(int code) {
    const auto& types = FieldTypes();
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].code == code) return static_cast<int>(i);
    return -1;
}

std::string FieldTypeKeyword(int code, int subType, int dialect) {
    if (code == 16) return subType == 1 ? "NUMERIC" : subType == 2 ? "DECIMAL" : "BIGINT";
    if (code == 35) return dialect >= 3 ? "TIMESTAMP" : "DATE";
    const FieldTypeEntry* t = FindFieldType(code);
    return t ? t->keyword : "";
}

const std::vector<SubTypeEntry>& BlobSubTypes() {
    static const std::vector<SubTypeEntry> subTypes = {
        {0, "unsp.", "unsp.", "unspecified"},
        {1, "Text", "text", "Text"},
        {2, "BLR", "BLR", "BLR ( Binary Language Representation )"},
        {3, "ACL", "ACL", "ALC ( Access Control List )"},
        {4, nullptr, "reserved", "Reserved"},
        {5, "EDM", "encodet", "enceoded Descritption ( Table Metadata )"},
        {6, nullptr, "desc", "description of multi database transaction"},
    };
    return subTypes;
}

namespace {
const char* subTypeText(const SubTypeEntry& e, SubTypeLabel where) {
    switch (where) {
        case SubTypeLabel::RelationPage: return e.relationPage;
        case SubTypeLabel::Parameter: return e.parameter;
        case SubTypeLabel::DomainPage: return e.domainPage;
    }
    return nullptr;
}
}  // namespace

std::string BlobSubTypeLabel(int code, SubTypeLabel where) {
    for (const auto& e : BlobSubTypes())
        if (e.code == code) {
            const char* t = subTypeText(e, where);
            return t ? t : "";
        }
    return "";
}

std::vector<std::string> BlobSubTypeButtons(SubTypeLabel where) {
    std::vector<std::string> out;
    for (const auto& e : BlobSubTypes())
        if (const char* t = subTypeText(e, where)) out.emplace_back(t);
    return out;
}

int BlobSubTypeButton(int code, SubTypeLabel where) {
    int index = 0;
    for (const auto& e : BlobSubTypes()) {
        const char* t = subTypeText(e, where);
        if (e.code == code) return t ? index : -1;
        if (t) ++index;
    }
    return -1;
}

std::string TriggerTypeLabel(int code) {
    static const char* labels[] = {"Before Insert", "After Insert", "Before Update",
                                   "After Update", "Before Delete", "After Delete"};
    return code >= 1 && code <= 6 ? labels[code - 1] : "";
}

std::string DependencyTypeLabel(int code, DependencyLabel where) {
    static const char* grid[] = {"table", "view", "trigger", "computed Field", "validation", "procedure",
                                 "expression index", "exception", "user", "field", "index"};
    static const char* group[] = {"table", "view", "trigger", "computed", "validation", "procedure",
                                  "expr. index", "exception", "user", "field", "index"};
    if (code < 0 || code > 10) return "";
    if (where == DependencyLabel::Grid) return grid[code];
    if (where == DependencyLabel::DependedOnGroup && code == 3) return "computed ";
    return group[code];
}

std::string PrivilegeLabel(const std::string& letter) {
    static const std::pair<const char*, const char*> labels[] = {{"A", "ALL"},    {"S", "SELECT"},    {"D", "DELETE"},
                                                                 {"I", "INSERT"}, {"U", "UPDATE"},    {"R", "REFERENCE"},
                                                                 {"M", "MEMBER OF"}};
    for (const auto& [l, label] : labels)
        if (letter == l) return label;
    return "";
}

std::string ConstraintTypeText(int type) {
    switch (type) {
        case 1: return "PRIMARY KEY";
        case 2: return "FOREIGN KEY";
        case 3: return "UNIQUE";
        case 4: return "CHECK";
        case 5: return "NOT NULL";
        default: return "";
    }
}

const std::vector<std::string>& ShowConstraintButtons() {
    static const std::vector<std::string> items = {"All", "Primary", "Foreign", "Unique", "Check"};
    return items;
}

const std::vector<std::string>& ReferentialRules() {
    static const std::vector<std::string> items = {"NO ACTION", "CASCADE", "SET DEFAULT", "SET NULL"};
    return items;
}

std::string ReferentialRuleLabel(const std::string& stored) { return stored == "RESTRICT" ? "NO ACTION" : stored; }

std::string MechanismLabel(int code) {
    return code == 0 ? "call by value" : code == 1 ? "call by reference" : "";
}

std::string ParameterDirectionLabel(int code) { return code == 0 ? "input" : code == 1 ? "output" : ""; }

}  // namespace catalog::codes
