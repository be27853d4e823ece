#include "reverse/reverse_support.h"

#include <cstdlib>
#include <functional>

#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "catalog/code_tables.h"
#include "catalog/functions_dm.h"
#include "catalog/procedures_dm.h"
#include "catalog/trigger_dm.h"
#include "catalog/views_dm.h"
#include "db/connection.h"
#include "db/sql_names.h"
#include "designer/model_codes.h"
#include "reverse/reverse_engineering.h"

namespace reverse {
namespace detail {

// --- rows ----------------------------------------------------------------------------------------

KeepRows::KeepRows(std::vector<db::DataSet*> sets, bool openClosed) {
    for (db::DataSet* ds : sets) {
        const bool wasOpen = ds->isOpen();
        kept_.push_back({ds, wasOpen, ds->bookmark()});
        if (!wasOpen && openClosed) ds->open();
    }
}

KeepRows::~KeepRows() {
    for (const Kept& k : kept_) {
        if (!k.wasOpen || !k.bookmark.valid) continue;
        try {
            if (k.set->isOpen()) k.set->gotoBookmark(k.bookmark);
        } catch (...) {
        }
    }
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
        if (it->wasOpen) continue;
        try {
            it->set->close();
        } catch (...) {
        }
    }
}

std::string Text(const db::DataSet& ds, size_t row, const char* column) {
    const int c = ds.columnIndex(column);
    return c < 0 ? std::string() : ds.value(row, c).asString();
}

long long Int(const db::DataSet& ds, size_t row, const char* column) {
    const int c = ds.columnIndex(column);
    return c < 0 ? 0 : ds.value(row, c).asInt();
}

bool HasRow(const db::DataSet& ds, const char* column, const std::string& text) {
    if (!ds.isOpen()) return false;
    const int c = ds.columnIndex(column);
    if (c < 0) return false;
    for (size_t r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, c).asString() == text) return true;
    return false;
}

int DialectOf(const db::DataSet& ds) { return ds.connection().dialect(); }

// --- names -----------------------------------------------------------------------------------------

std::string Name(const std::string& name, int dialect) { return db::quoteName(name, dialect); }

std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

namespace {
bool DigitsFrom(const std::string& text, size_t from) {
    if (text.size() <= from) return false;
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}
}  // namespace

bool IsGeneratedConstraintName(const std::string& name) {
    return name.rfind("INTEG_", 0) == 0 && DigitsFrom(name, 6);
}

bool IsGeneratedName(const std::string& name) { return name.rfind("RDB$", 0) == 0; }

// --- types and definitions -----------------------------------------------------------------------

namespace {
FieldRow ReadFieldRow(const std::function<long long(const char*)>& get) {
    FieldRow f;
    f.type = static_cast<int>(get("RDB$FIELD_TYPE"));
    f.subType = static_cast<int>(get("RDB$FIELD_SUB_TYPE"));
    f.length = static_cast<int>(get("RDB$FIELD_LENGTH"));
    f.scale = static_cast<int>(get("RDB$FIELD_SCALE"));
    f.precision = static_cast<int>(get("RDB$FIELD_PRECISION"));
    f.characterLength = static_cast<int>(get("RDB$CHARACTER_LENGTH"));
    return f;
}
}  // namespace

FieldRow CurrentFieldRow(const db::DataSet& ds) {
    return ReadFieldRow([&ds](const char* c) { return ds.hasColumn(c) ? ds.value(c).asInt() : 0; });
}

FieldRow FieldRowAt(const db::DataSet& ds, size_t row) {
    return ReadFieldRow([&ds, row](const char* c) { return Int(ds, row, c); });
}

std::string TypeText(const FieldRow& f, int dialect) {
    return MapFieldStr(f.type, f.length, f.scale, f.subType, {f.precision, f.characterLength, dialect});
}

bool IsExactNumber(const FieldRow& f) {
    switch (f.type) {
        case 7:
        case 8:
        case 16: return f.scale != 0 || f.subType == 1 || f.subType == 2;
        case 27: return f.scale != 0;
        default: return false;
    }
}

int DeclaredDigits(const FieldRow& f) {
    if (f.precision > 0) return f.precision;
    // A double keeps 15 digits; its byte length (8) would come back as a narrower integer type.
    if (f.type == 27) return 15;
    return 0;
}

int VirtualFieldType(const FieldRow& f, int dialect) {
    using namespace designer;
    int code;
    switch (f.type) {
        case 35: code = dialect == 1 ? ftDate : ftTimestamp; break;  // the code table's is dialect 1's
        default: {
            const catalog::codes::FieldTypeEntry* e = catalog::codes::FindFieldType(f.type);
            code = e ? e->virtualCode : -1;
        }
    }
    const bool number = code == ftDouble || code == ftFloat || code == ftInteger || code == ftSmallint || code == ftBigint;
    if (number && (f.scale != 0 || IsExactNumber(f))) code = ftDecimal;
    return code;
}

std::string Definition(const std::string& typeText, const std::string& computed, const std::string& defaultSource,
                       bool notNull, const std::string& check) {
    if (!computed.empty()) return typeText + " COMPUTED BY " + computed;
    std::string text = typeText;
    if (!defaultSource.empty()) text += " " + defaultSource + " ";
    if (notNull) text += " NOT NULL ";
    if (!check.empty()) text += " " + check + " ";
    return text;
}

// --- privileges ----------------------------------------------------------------------------------

std::string PrivilegeWord(const std::string& letter) {
    static const std::pair<const char*, const char*> words[] = {
        {"X", "EXECUTE"}, {"S", "SELECT"},     {"I", "INSERT"}, {"U", "UPDATE"},
        {"R", "REFERENCES"}, {"D", "DELETE"}, {"A", "ALL"},    {"M", "MEMBER OF"},
        {"G", "USAGE"}};
    for (const auto& [l, word] : words)
        if (letter == l) return word;
    return letter;
}

std::vector<db::DataSet*> GranteeKindSets() {
    return {&app::ProceduresDM->Procedures, &app::TriggerDM->Trigger, &app::ViewsDM->Views,
            &app::FunctionsDM->Functions};
}

std::string GranteeKind(const std::string& grantee) {
    if (HasRow(app::ProceduresDM->Procedures, "RDB$PROCEDURE_NAME", grantee)) return "PROCEDURE ";
    if (HasRow(app::TriggerDM->Trigger, "RDB$TRIGGER_NAME", grantee)) return "TRIGGER ";
    if (HasRow(app::ViewsDM->Views, "RDB$VIEW_NAME", grantee)) return "VIEW ";
    // RDB$FUNCTIONS holds the external functions and, since Firebird 3, the stored ones (no module).
    const db::DataSet& functions = app::FunctionsDM->Functions;
    if (functions.isOpen())
        for (size_t r = 0; r < functions.rowCount(); ++r)
            if (Text(functions, r, "RDB$FUNCTION_NAME") == grantee && Text(functions, r, "RDB$MODULE_NAME").empty())
                return "FUNCTION ";
    return {};
}

std::string GrantStatement(const std::string& word, const std::string& object, const std::string& grantee,
                           long long grantOption) {
    return "GRANT " + word + " ON " + object + " TO " + grantee + (grantOption == 1 ? " WITH GRANT OPTION;" : ";");
}

}  // namespace detail

// --- MapFieldStr -------------------------------------------------------------------------------------

std::string MapFieldStr(int type, int length, int scale, int subType, const FieldTypeExtras& extras) {
    using detail::FieldRow;
    const int dialect = extras.dialect > 0 ? extras.dialect
                        : app::IbMasterDM ? app::IbMasterDM->DefaultDatabase.dialect()
                                          : 3;
    const FieldRow f{type, subType, length, scale, extras.precision, extras.characterLength};
    const int absScale = std::abs(scale);

    auto decimalText = [&] {
        int digits = detail::DeclaredDigits(f);
        if (digits == 0) digits = length;
        const char* keyword = subType == 1 ? " NUMERIC " : " DECIMAL ";
        return keyword + std::string("(") + std::to_string(digits) +
               (absScale != 0 ? "," + std::to_string(absScale) : std::string()) + ") ";
    };
    auto sized = [&](const char* keyword) {
        const int n = extras.characterLength > 0 ? extras.characterLength : length;
        return keyword + (n != 0 ? " (" + std::to_string(n) + ") " : std::string());
    };
    auto keyword = [&] { return " " + catalog::codes::FieldTypeKeyword(type, subType, dialect) + " "; };

    switch (type) {
        case 7: return length == 2 && !detail::IsExactNumber(f) ? " SMALLINT " : decimalText();
        case 8: return length == 4 && !detail::IsExactNumber(f) ? " INTEGER " : decimalText();
        case 16: return detail::IsExactNumber(f) ? decimalText() : " BIGINT ";
        case 10: return " FLOAT ";
        case 14: return sized(" CHAR ");
        case 27: return length == 8 && scale == 0 ? " DOUBLE PRECISION " : decimalText();
        case 12:
        case 13:
        case 23:
        case 35: return keyword();
        case 37: return sized(" VARCHAR ");
        case 40: return sized(" CSTRING ");
        case 261: return " BLOB " + (subType != 0 ? " SUB_TYPE " + std::to_string(subType) : std::string());
        default: return {};
    }
}

}  // namespace reverse
