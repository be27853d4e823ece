/*
 * Maps the catalog's numeric codes and stored strings to the labels, keywords and SQL text that
 * the program shows and writes. Field type codes go through one fixed table that is looked up by
 * code, and an entry's position in it doubles as a button index. Blob sub-types, trigger types,
 * dependency object types, privileges, constraint and referential rules, passing mechanisms and
 * parameter directions each have their own table or switch. FieldTypeText assembles a full type
 * declaration from a FieldTypeInfo in a plain form or a reverse-statement form whose keywords are
 * padded with spaces. The server-name checks classify a name by a fixed prefix followed only by
 * digits.
 */
#include "catalog/code_tables.h"

#include <cstdlib>
#include <iterator>

namespace catalog::codes {

// --- field types ---------------------------------------------------------------------------------

const std::vector<FieldTypeEntry>& FieldTypes() {
    // The codes InterBase knew, with their labels, and the types Firebird added (12, 13, 16, 23).
    static const std::vector<FieldTypeEntry> types = {
        {type::Smallint, "Smallint", "Smallint", "Smallint", "SMALLINT", "smallint", "SMALLINT", 8},
        {type::Integer, "Integer", "Integer", "Integer", "INTEGER", "integer", "INTEGER", 7},
        {type::Quad, "Quad", "Quad", "Quad", "QUAD", "Quad", "", 5},
        {type::Float, "Float", "Float", "Float", "FLOAT", "Float", "FLOAT", 6},
        {type::DFloat, "D Float", "D_Float", "DFloat", "DFLOAT", "DFloat", "", 5},
        {type::SqlDate, "SQL Date", "SQL Date", "SQL Date", "DATE", "SQL Date", "DATE", 3},
        {type::Time, "Time", "Time", "Time", "TIME", "Time", "TIME", 10},
        {type::Char, "Char", "Char", "Char", "CHAR", "Char", "CHAR", 2},
        {type::Bigint, "BigInt", "BigInt", "BigInt", "BIGINT", "BigInt", "BIGINT", 12},
        {type::Boolean, "Boolean", "Boolean", "Boolean", "BOOLEAN", "Boolean", "BOOLEAN", 13},
        {type::Double, "Double", "Double", "Double", "DOUBLE", "Double", "DOUBLE PRECISION", 5},
        {type::Timestamp, "Date", "Date", "Date", "DATE", "Date", "DATE", 3},
        {type::Varchar, "Varchar", "Varchar", "Varchar", "VARCHAR", "Varchar", "VARCHAR", 9},
        {type::Blob, "Blob", "Blob", "Blob", "BLOB", "Blob", "BLOB", 1},
    };
    // The table is built on the first call. The order of the 14 entries is the button order that
    // FieldTypeButton returns.
    return types;
}

const FieldTypeEntry* FindFieldType(int code) {
    // The search runs linearly and the first matching code wins; Cstring has no entry, so it is
    // never found here.
    for (const auto& t : FieldTypes())
        if (t.code == code) return &t;
    return nullptr;
}

std::string FieldTypeLabel(int code, TypeLabel where) {
    const FieldTypeEntry* t = FindFieldType(code);
    if (!t) {
        // For an unknown code, the report shows "<unknown>", its field list shows nothing, and
        // every other place shows the code's decimal number.
        if (where == TypeLabel::Report) return "<unknown>";
        if (where == TypeLabel::ReportFieldList) return "";
        return std::to_string(code);
    }
    switch (where) {
        case TypeLabel::RelationPage: return t->relationPage;
        case TypeLabel::ArgumentOrDomain: return t->argumentOrDomain;
        case TypeLabel::Parameter: return t->parameter;
        case TypeLabel::Report: return t->report;
        case TypeLabel::ReportFieldList: return t->reportFieldList;
    }
    // This line is reached only with a TypeLabel value outside the five cases.
    return "";
}

// The button index is the entry's position in FieldTypes, so Smallint is 0 and Blob is 13; a code
// without an entry gives -1.
int FieldTypeButton(int code) {
    const auto& types = FieldTypes();
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].code == code) return static_cast<int>(i);
    return -1;
}

std::string FieldTypeKeyword(int code, int subType, int dialect) {
    // BIGINT's keyword follows the sub-type: the NUMERIC and DECIMAL sub-types name those keywords
    // instead.
    if (code == type::Bigint)
        return subType == exact::Numeric ? "NUMERIC" : subType == exact::Decimal ? "DECIMAL" : "BIGINT";
    // The timestamp code is written as DATE below dialect 3 and as TIMESTAMP from dialect 3 on;
    // its table keyword is never used.
    if (code == type::Timestamp) return dialect >= 3 ? "TIMESTAMP" : "DATE";
    const FieldTypeEntry* t = FindFieldType(code);
    // The result is empty for codes without an entry, and for Quad and D Float, whose table
    // keyword is empty.
    return t ? t->keyword : "";
}

// Cstring counts as holding characters even though it has no table entry; a blob holds characters
// only with the text sub-type.
bool HoldsCharacters(int code, int subType) {
    return code == type::Char || code == type::Varchar || code == type::Cstring ||
           (code == type::Blob && subType == blob::Text);
}

const std::vector<SubTypeEntry>& BlobSubTypes() {
    // A null text leaves that sub-type out of that place's buttons and gives it an empty label
    // there; entries 4 and 6 have one.
    static const std::vector<SubTypeEntry> subTypes = {
        {blob::Binary, "unsp.", "unsp.", "unspecified"},
        {blob::Text, "Text", "text", "Text"},
        {blob::Blr, "BLR", "BLR", "BLR ( Binary Language Representation )"},
        {blob::Acl, "ACL", "ACL", "ALC ( Access Control List )"},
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
    // This line is reached only with a SubTypeLabel value outside the three cases.
    return nullptr;
}
}  // namespace

std::string BlobSubTypeLabel(int code, SubTypeLabel where) {
    for (const auto& e : BlobSubTypes())
        if (e.code == code) {
            const char* t = subTypeText(e, where);
            // A null text becomes an empty label; an unknown code gives one too.
            return t ? t : "";
        }
    return "";
}

std::vector<std::string> BlobSubTypeButtons(SubTypeLabel where) {
    std::vector<std::string> out;
    // Sub-types without text in that place are skipped, so the later buttons move up one position.
    for (const auto& e : BlobSubTypes())
        if (const char* t = subTypeText(e, where)) out.emplace_back(t);
    return out;
}

int BlobSubTypeButton(int code, SubTypeLabel where) {
    int index = 0;
    for (const auto& e : BlobSubTypes()) {
        const char* t = subTypeText(e, where);
        // index counts only the entries with text in that place, matching BlobSubTypeButtons, so a
        // sub-type after a skipped entry gets an index one lower than its position; a code whose
        // entry has no text there gives -1.
        if (e.code == code) return t ? index : -1;
        if (t) ++index;
    }
    return -1;
}

// --- type text -----------------------------------------------------------------------------------

bool IsExactNumber(const FieldTypeInfo& f) {
    // An integer type is an exact number when it has a scale or the NUMERIC or DECIMAL sub-type; a
    // double is one only when it has a scale. For example, an Integer with scale -2 is exact and a
    // plain Integer is not.
    switch (f.type) {
        case type::Smallint:
        case type::Integer:
        case type::Bigint: return f.scale != 0 || f.subType == exact::Numeric || f.subType == exact::Decimal;
        case type::Double: return f.scale != 0;
        default: return false;
    }
}

std::string FieldTypeLabel(const FieldTypeInfo& f, TypeLabel where) {
    // Exact numbers show their full NUMERIC or DECIMAL text in the plain form in every place,
    // because the type code alone would read as the integer type.
    if (IsExactNumber(f)) return FieldTypeText(f, TypeTextOptions{});
    return FieldTypeLabel(f.type, where);
}

std::string FieldSubTypeLabel(const FieldTypeInfo& f, SubTypeLabel where) {
    // Only blobs have a sub-type label; every other type gets an empty string.
    return f.type == type::Blob ? BlobSubTypeLabel(f.subType, where) : std::string();
}

int FieldSubTypeButton(const FieldTypeInfo& f, SubTypeLabel where) {
    return f.type == type::Blob ? BlobSubTypeButton(f.subType, where) : -1;
}

// Returns the catalog's precision when one is set; 0 tells the caller to work out the digits
// itself.
int DeclaredDigits(const FieldTypeInfo& f) {
    if (f.precision > 0) return f.precision;
    // A double keeps 15 digits; its byte length (8) would come back as a narrower integer type.
    if (f.type == type::Double) return 15;
    return 0;
}

namespace {

// The digits an integer type holds, for a scaled integer whose catalog keeps no precision.
int typeDigits(int code) {
    // These are fallback digit counts: 4 for Smallint, 9 for Integer and 18 for any other type.
    switch (code) {
        case type::Smallint: return 4;
        case type::Integer: return 9;
        default: return 18;
    }
}

std::string exactNumberText(const FieldTypeInfo& f, bool reverse) {
    // The scale is printed without its sign, so -2 and 2 both give 2.
    const int scale = std::abs(f.scale);
    // Sub-type 2 is DECIMAL, 1 NUMERIC. Without one, Firebird reads a scaled column back as NUMERIC;
    // the reverse engineering has always written a scaled integer of that kind as DECIMAL.
    const bool decimal = f.subType == exact::Decimal ||
                         (reverse && f.subType != exact::Numeric && f.type != type::Double);
    int digits = DeclaredDigits(f);
    // For example, an Integer with scale -2, no sub-type, no precision and length 4 gives
    // "NUMERIC(9,2)" in the plain form and " DECIMAL (4,2) " in the reverse form.
    if (digits == 0) digits = reverse ? f.length : typeDigits(f.type);
    const std::string keyword = decimal ? "DECIMAL" : "NUMERIC";
    if (!reverse) return keyword + "(" + std::to_string(digits) + "," + std::to_string(scale) + ")";
    // The reverse form drops the scale part when it is 0; a NUMERIC sub-type with precision 10 and
    // scale 0 gives " NUMERIC (10) ".
    return " " + keyword + " (" + std::to_string(digits) + (scale != 0 ? "," + std::to_string(scale) : std::string()) +
           ") ";
}

std::string sizedText(const char* keyword, const FieldTypeInfo& f, bool reverse) {
    // The character length wins over the byte length whenever it is positive.
    const int n = f.characterLength > 0 ? f.characterLength : f.length;
    if (!reverse) return std::string(keyword) + "(" + std::to_string(n) + ")";
    // The reverse form pads with spaces and leaves out a size of 0; VARCHAR of 20 gives " VARCHAR
    // (20) " here and "VARCHAR(20)" in the plain form.
    return " " + std::string(keyword) + " " + (n != 0 ? " (" + std::to_string(n) + ") " : std::string());
}

std::string blobText(const FieldTypeInfo& f, bool reverse) {
    // The reverse form omits sub-type 0 and writes any other sub-type as a number.
    if (reverse) return " BLOB " + (f.subType != 0 ? " SUB_TYPE " + std::to_string(f.subType) : std::string());
    // The plain form always names the sub-type, the text sub-type as TEXT and the others by
    // number, so sub-type 0 gives "BLOB SUB_TYPE 0".
    return "BLOB SUB_TYPE " + (f.subType == blob::Text ? std::string("TEXT") : std::to_string(f.subType));
}

// The type itself: keyword, lengths, precision and scale.
std::string baseText(const FieldTypeInfo& f, const TypeTextOptions& o) {
    const bool reverse = o.form == TypeTextForm::ReverseStatement;
    // The reverse form pads every plain keyword with a space on each side; the plain form adds
    // none.
    auto plain = [reverse](const std::string& keyword) { return reverse ? " " + keyword + " " : keyword; };
    switch (f.type) {
        case type::Smallint:
        case type::Integer:
        case type::Bigint:
        case type::Double:
            // A scaled integer or double, or an integer with the NUMERIC or DECIMAL sub-type, is
            // written as NUMERIC or DECIMAL rather than under its storage keyword.
            if (IsExactNumber(f)) return exactNumberText(f, reverse);
            return plain(FieldTypeKeyword(f.type, f.subType, o.dialect));
        case type::Float:
        case type::SqlDate:
        case type::Time:
        case type::Boolean:
        case type::Timestamp: return plain(FieldTypeKeyword(f.type, f.subType, o.dialect));
        case type::Char: return sizedText("CHAR", f, reverse);
        case type::Varchar: return sizedText("VARCHAR", f, reverse);
        case type::Cstring: return sizedText("CSTRING", f, reverse);
        case type::Blob: return blobText(f, reverse);
        // Quad, D_Float and unknown codes have text only in the plain form; in the reverse form
        // they fall through to an empty string.
        case type::Quad:
            if (!reverse) return "QUAD";
            break;
        case type::DFloat:
            if (!reverse) return "D_FLOAT";
            break;
        default:
            if (!reverse) return "UNKNOWN(" + std::to_string(f.type) + ")";
            break;
    }
    return {};
}

}  // namespace

std::string FieldTypeText(const FieldTypeInfo& f, const TypeTextOptions& o) {
    std::string t = baseText(f, o);
    // A segment size of 80, 0 or less is left out; any other size is appended.
    if (f.type == type::Blob && f.segmentLength > 0 && f.segmentLength != 80)
        t += " SEGMENT SIZE " + std::to_string(f.segmentLength);
    if (!f.bounds.empty()) {
        t += " [";
        for (size_t i = 0; i < f.bounds.size(); ++i) {
            if (i) t += ", ";
            // Each bound is a lower and upper pair, and a lower bound of 1 is left implicit, so
            // bounds (1,10) and (0,5) give " [10, 0:5]".
            const auto [lower, upper] = f.bounds[i];
            t += lower == 1 ? std::to_string(upper) : std::to_string(lower) + ":" + std::to_string(upper);
        }
        t += "]";
    }
    // The character set is added only when a name lookup is given, the type holds characters, the
    // id is not negative and the id differs from the database's own set.
    if (o.characterSetName && HoldsCharacters(f.type, f.subType) && f.charSetId >= 0 && f.charSetId != o.databaseCharSet)
        t += " CHARACTER SET " + o.characterSetName(f.charSetId);
    return t;
}

// --- triggers ------------------------------------------------------------------------------------

namespace {

// The six table trigger labels, in type order: type 1 is "Before Insert" and type 6 is "After
// Delete".
const char* const kTriggerLabels[] = {"Before Insert", "After Insert", "Before Update",
                                      "After Update",  "Before Delete", "After Delete"};

// The DDL events by their bit.
const char* const kDdlEvents[] = {
    nullptr, "CREATE TABLE", "ALTER TABLE", "DROP TABLE", "CREATE PROCEDURE", "ALTER PROCEDURE",
    "DROP PROCEDURE", "CREATE FUNCTION", "ALTER FUNCTION", "DROP FUNCTION", "CREATE TRIGGER",
    "ALTER TRIGGER", "DROP TRIGGER", nullptr, nullptr, nullptr, "CREATE EXCEPTION", "ALTER EXCEPTION",
    "DROP EXCEPTION", "CREATE VIEW", "ALTER VIEW", "DROP VIEW", "CREATE DOMAIN", "ALTER DOMAIN",
    "DROP DOMAIN", "CREATE ROLE", "ALTER ROLE", "DROP ROLE", "CREATE INDEX", "ALTER INDEX", "DROP INDEX",
    "CREATE SEQUENCE", "ALTER SEQUENCE", "DROP SEQUENCE", "CREATE USER", "ALTER USER", "DROP USER",
    "CREATE COLLATION", "DROP COLLATION", "ALTER CHARACTER SET", "CREATE PACKAGE", "ALTER PACKAGE",
    "DROP PACKAGE", "CREATE PACKAGE BODY", "DROP PACKAGE BODY", "CREATE MAPPING", "ALTER MAPPING",
    "DROP MAPPING"};

// Indexed by the value left once the database flag is cleared: 0 is CONNECT and 4 is TRANSACTION
// ROLLBACK.
const char* const kDatabaseEvents[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                       "TRANSACTION ROLLBACK"};

std::string joinedEvents(const std::vector<const char*>& events) {
    std::string list;
    // Joins the events with " OR ", so INSERT and UPDATE give "INSERT OR UPDATE".
    for (const char* e : events) list += (list.empty() ? "" : " OR ") + std::string(e);
    return list;
}

}  // namespace

// A value with only the database flag is a database trigger, one with only the DDL flag is a DDL
// trigger, and anything else is read as a table trigger. A value that fits none of the rules comes
// back as its decimal number.
std::string TriggerEventText(std::int64_t t) {
    const std::string number = std::to_string(t);
    if ((t & trigger::Database) != 0 && (t & trigger::Ddl) == 0) {
        const std::int64_t e = t & ~trigger::Database;
        // A value outside the five database events gives the number.
        return e >= 0 && e < static_cast<std::int64_t>(std::size(kDatabaseEvents)) ? std::string("ON ") + kDatabaseEvents[e]
                                                                                   : number;
    }
    if ((t & trigger::Ddl) != 0 && (t & trigger::Database) == 0) {
        // For a DDL trigger, bit 0 set means AFTER and bit 0 clear means BEFORE.
        const std::string when = (t & 1) ? "AFTER " : "BEFORE ";
        // When every bit except bit 0 equals the any-DDL mask, the trigger covers all DDL
        // statements.
        if ((t & ~std::int64_t{1}) == trigger::AnyDdl) return when + "ANY DDL STATEMENT";
        std::vector<const char*> events;
        // Each set bit that has a named event adds that event, in bit order; bits with no name, or
        // beyond the table, are ignored, and no named bit at all gives the number.
        for (int bit = 1; bit < static_cast<int>(std::size(kDdlEvents)); ++bit)
            if (kDdlEvents[bit] && (t & (std::int64_t{1} << bit))) events.push_back(kDdlEvents[bit]);
        return events.empty() ? number : when + joinedEvents(events);
    }
    // A table trigger: the first slot holds an action; a slot after an empty one holds none.
    static const char* const actions[] = {nullptr, "INSERT", "UPDATE", "DELETE"};
    // Adding 1 gives the packed form: bit 0 chooses BEFORE or AFTER, and each two-bit slot from
    // bit 1 up holds action 1 to 3. For example, stored 1 packs to 2, whose first slot is 1,
    // giving "BEFORE INSERT"; stored 2 packs to 3, giving "AFTER INSERT".
    const std::int64_t packed = t + 1;
    // Values below 1, or with bits beyond the last slot, are not table trigger types and give the
    // number.
    if (t < 1 || (packed >> (2 * trigger::Slots + 1)) != 0) return number;
    std::vector<const char*> events;
    bool ended = false;
    for (int slot = 1; slot <= trigger::Slots; ++slot) {
        const std::int64_t a = (packed >> (slot * 2 - 1)) & 3;
        // A zero slot ends the list; an action in any later slot then makes the value invalid, so
        // it comes back as the number.
        if (a == 0) ended = true;
        else if (ended) return number;
        else events.push_back(actions[a]);
    }
    if (events.empty()) return number;
    return std::string((packed & 1) ? "AFTER " : "BEFORE ") + joinedEvents(events);
}

std::string TriggerTypeLabel(std::int64_t type) {
    const int button = TriggerTypeButton(type);
    // The six table types get their fixed labels; any other value gets its event text.
    return button >= 0 ? kTriggerLabels[button] : TriggerEventText(type);
}

std::vector<std::string> TriggerTypeButtons() { return {std::begin(kTriggerLabels), std::end(kTriggerLabels)}; }

int TriggerTypeButton(std::int64_t type) {
    // Types 1 to 6 map to buttons 0 to 5; any other type gives -1.
    return type >= 1 && type <= static_cast<std::int64_t>(std::size(kTriggerLabels)) ? static_cast<int>(type - 1) : -1;
}

// --- object types --------------------------------------------------------------------------------

namespace {
// Grid and group labels of the types 0 to 10 (the ones InterBase knew), then the grid's labels of
// Firebird's.
const char* const kGridLabels[] = {"table",        "view",          "trigger",     "computed Field", "validation",
                                   "procedure",    "expression index", "exception", "user",          "field",
                                   "index",        "character set", "user group",  "role",           "generator",
                                   "function",     "blob filter",   "collation",   "package",        "package body"};
// The group labels cover codes 0 to 10 only, and that range bounds DependencyTypeButton and every
// group label.
const char* const kGroupLabels[] = {"table",     "view",        "trigger",   "computed", "validation", "procedure",
                                    "expr. index", "exception", "user",      "field",    "index"};
}  // namespace

std::string DependencyTypeLabel(int code, DependencyLabel where) {
    if (where == DependencyLabel::Grid)
        return code >= 0 && code < static_cast<int>(std::size(kGridLabels)) ? kGridLabels[code] : std::to_string(code);
    if (DependencyTypeButton(code) < 0) return std::to_string(code);
    // In the depended-on group, a computed field is labelled "computed " with a trailing space
    // instead of the group label.
    if (where == DependencyLabel::DependedOnGroup && code == object::ComputedField) return "computed ";
    return kGroupLabels[code];
}

std::vector<std::string> DependencyTypeButtons(DependencyLabel where) {
    std::vector<std::string> out;
    // There is one label per code from 0 to 10, so a button's index equals its code.
    for (int c = 0; c < static_cast<int>(std::size(kGroupLabels)); ++c) out.push_back(DependencyTypeLabel(c, where));
    return out;
}

// A code in the group range is its own button index; any other code gives -1.
int DependencyTypeButton(int code) { return code >= 0 && code < static_cast<int>(std::size(kGroupLabels)) ? code : -1; }

// --- privileges ----------------------------------------------------------------------------------

const std::vector<PrivilegeEntry>& Privileges() {
    // findPrivilege looks entries up by the stored letter; for REFERENCES, the label and the
    // keyword differ.
    static const std::vector<PrivilegeEntry> entries = {
        {privilege::Select, "SELECT", "SELECT", true},
        {privilege::Insert, "INSERT", "INSERT", true},
        {privilege::Update, "UPDATE", "UPDATE", true},
        {privilege::Delete, "DELETE", "DELETE", true},
        {privilege::References, "REFERENCE", "REFERENCES", true},
        {privilege::Execute, "EXECUTE", "EXECUTE", true},
        {privilege::Usage, "USAGE", "USAGE", true},
        {privilege::Member, "MEMBER OF", "MEMBER OF", false},
        {privilege::Create, "CREATE", "CREATE", false},
        {privilege::AlterAny, "ALTER ANY", "ALTER ANY", false},
        {privilege::DropAny, "DROP ANY", "DROP ANY", false},
        {privilege::All, "ALL", "ALL", false},
    };
    return entries;
}

namespace {
const PrivilegeEntry* findPrivilege(std::string_view letter) {
    for (const auto& e : Privileges())
        if (e.letter == letter) return &e;
    return nullptr;
}
}  // namespace

std::string PrivilegeLabel(std::string_view letter) {
    const PrivilegeEntry* e = findPrivilege(letter);
    // An unknown letter comes back unchanged, both as a label and as a keyword.
    return e ? e->label : std::string(letter);
}

std::string PrivilegeKeyword(std::string_view letter) {
    const PrivilegeEntry* e = findPrivilege(letter);
    return e ? e->keyword : std::string(letter);
}

// --- constraints and rules -----------------------------------------------------------------------

std::string ConstraintTypeText(int type) {
    // Codes 1 to 5 name constraint kinds; any other code gives an empty string.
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
    // The position of a rule in this list is the code that ReferentialRuleCode returns and
    // ReferentialRuleText reads.
    static const std::vector<std::string> items = {"NO ACTION", "CASCADE", "SET DEFAULT", "SET NULL"};
    return items;
}

int ReferentialRuleCode(std::string_view stored) {
    // A stored RESTRICT is read as the NO ACTION code.
    if (stored == "RESTRICT") return rule::NoAction;
    const auto& rules = ReferentialRules();
    for (size_t i = 0; i < rules.size(); ++i)
        if (stored == rules[i]) return static_cast<int>(i);
    // Any other text gives -1; the comparison is exact, so case and spacing must match.
    return -1;
}

std::string ReferentialRuleText(int code) {
    const auto& rules = ReferentialRules();
    return code >= 0 && code < static_cast<int>(rules.size()) ? rules[static_cast<size_t>(code)] : std::string();
}

std::string ReferentialRuleLabel(const std::string& stored) {
    const int code = ReferentialRuleCode(stored);
    // Stored text that is not recognised is shown as it stands.
    return code >= 0 ? ReferentialRuleText(code) : stored;
}

// --- arguments and parameters --------------------------------------------------------------------

std::string MechanismLabel(int code) {
    // Only the by-value and by-reference mechanisms have labels; every other code gives an empty
    // string.
    return code == mechanism::ByValue ? "call by value" : code == mechanism::ByReference ? "call by reference" : "";
}

std::string PassingKeyword(int m) {
    // The sign is dropped before the match, so a negative mechanism gives the same keyword as its
    // positive one; codes not listed give an empty keyword.
    switch (std::abs(m)) {
        case mechanism::ByValue: return "BY VALUE";
        case mechanism::ByDescriptor: return "BY DESCRIPTOR";
        case mechanism::ScalarArray: return "BY SCALAR_ARRAY";
        case mechanism::ReferenceWithNull: return "NULL";
        default: return {};
    }
}

// 0 is input and 1 is output; any other code gives an empty string.
std::string ParameterDirectionLabel(int code) { return code == 0 ? "input" : code == 1 ? "output" : ""; }

// --- server-made names ---------------------------------------------------------------------------

namespace {
bool numberAfter(std::string_view name, std::string_view prefix) {
    // Returns true only when the prefix is followed by at least one character and every such
    // character is a digit: "INTEG_12" qualifies, while "INTEG_" and "INTEG_1A" do not.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    for (char c : name.substr(prefix.size()))
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

ServerName ServerMadeName(std::string_view name) {
    // Each prefix needs only digits after it, so "RDB$PRIMARY3" is a primary key index, "RDB$3" is
    // a numbered name and "RDB$FOO" matches nothing.
    if (numberAfter(name, "INTEG_")) return ServerName::Constraint;
    if (numberAfter(name, "RDB$PRIMARY")) return ServerName::PrimaryKeyIndex;
    if (numberAfter(name, "RDB$FOREIGN")) return ServerName::ForeignKeyIndex;
    if (numberAfter(name, "RDB$")) return ServerName::Numbered;
    if (numberAfter(name, "CHECK_")) return ServerName::CheckTrigger;
    return ServerName::None;
}

bool IsServerConstraintName(std::string_view name) { return ServerMadeName(name) == ServerName::Constraint; }

bool IsServerIndexName(std::string_view name) {
    const ServerName kind = ServerMadeName(name);
    // A numbered RDB$ name counts both as an index name and as a domain name.
    return kind == ServerName::PrimaryKeyIndex || kind == ServerName::ForeignKeyIndex || kind == ServerName::Numbered;
}

bool IsServerDomainName(std::string_view name) { return ServerMadeName(name) == ServerName::Numbered; }

long ServerNameNumber(std::string_view name) {
    // A name that no server prefix matches gives 0.
    if (ServerMadeName(name) == ServerName::None) return 0;
    size_t i = name.size();
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    // Reads the trailing digits, so "RDB$PRIMARY42" gives 42 and "INTEG_7" gives 7.
    return std::strtol(std::string(name.substr(i)).c_str(), nullptr, 10);
}

}  // namespace catalog::codes
