/*
 * Helpers shared by the reverse operations: reading rows by column name without failing on absent
 * columns, quoting and padding names, building type and column definition text, and assembling
 * grant statements. KeepRows is a scope guard. Built over the data sets an operation reads, it can
 * open the closed ones. On destruction it returns each set that was open to its saved bookmark and
 * closes each set that was closed when it was built. GranteeKind reads the catalog data modules,
 * and HasRow sees no rows in a closed set, so GranteeKindSets lists the sets a KeepRows should
 * keep open around those lookups. MapFieldStr packs loose type values into a field row for
 * TypeText.
 */
#include "reverse/reverse_support.h"

#include <functional>

#include "app/data_modules.h"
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
    // The open state and bookmark are taken before any opening, so the destructor can tell the
    // sets it must close from the ones the caller had open.
    for (db::DataSet* ds : sets) {
        const bool wasOpen = ds->isOpen();
        kept_.push_back({ds, wasOpen, ds->bookmark()});
        if (!wasOpen && openClosed) ds->open();
    }
}

KeepRows::~KeepRows() {
    for (const Kept& k : kept_) {
        // Only sets open at construction with a valid bookmark are moved back. Each error is
        // swallowed, so a failure on one set does not stop the others being restored.
        if (!k.wasOpen || !k.bookmark.valid) continue;
        try {
            if (k.set->isOpen()) k.set->gotoBookmark(k.bookmark);
        } catch (...) {
        }
    }
    // Sets that were closed at construction are closed again in reverse order, even when
    // openClosed was false and they were never opened here.
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
        if (it->wasOpen) continue;
        try {
            it->set->close();
        } catch (...) {
        }
    }
}

// A column the set lacks gives an empty text, just as Int gives 0, so callers can read optional
// catalog columns without checking for them first.
std::string Text(const db::DataSet& ds, size_t row, const char* column) {
    const int c = ds.columnIndex(column);
    return c < 0 ? std::string() : ds.value(row, c).asString();
}

long long Int(const db::DataSet& ds, size_t row, const char* column) {
    const int c = ds.columnIndex(column);
    return c < 0 ? 0 : ds.value(row, c).asInt();
}

// A closed set or a missing column counts as no match. Otherwise the rows are scanned in order
// with an exact, case-sensitive comparison.
bool HasRow(const db::DataSet& ds, const char* column, const std::string& text) {
    if (!ds.isOpen()) return false;
    const int c = ds.columnIndex(column);
    if (c < 0) return false;
    for (size_t r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, c).asString() == text) return true;
    return false;
}

// The dialect comes from the set's connection, not from the catalog rows.
int DialectOf(const db::DataSet& ds) { return ds.connection().dialect(); }

// --- names -----------------------------------------------------------------------------------------

std::string Name(const std::string& name, int dialect) { return db::quoteName(name, dialect); }

// Never truncates: Padded("ID", 31) gives ID followed by 29 blanks, and a 40-character name comes
// back unchanged.
std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// --- types and definitions -----------------------------------------------------------------------

std::string TypeText(const FieldRow& f, int dialect) {
    catalog::codes::TypeTextOptions options;
    options.dialect = dialect;
    options.form = catalog::codes::TypeTextForm::ReverseStatement;
    return catalog::codes::FieldTypeText(f, options);
}

// Maps a catalog type to the designer's field code, or -1 for a type the code table lacks. A
// numeric code with a nonzero scale, for example an integer with scale -2, or an exact number,
// becomes ftDecimal.
int VirtualFieldType(const FieldRow& f, int dialect) {
    using namespace designer;
    namespace codes = catalog::codes;
    int code;
    if (f.type == codes::type::Timestamp) {
        code = dialect == 1 ? ftDate : ftTimestamp;  // the code table's is dialect 1's
    } else {
        const codes::FieldTypeEntry* e = codes::FindFieldType(f.type);
        code = e ? e->virtualCode : -1;
    }
    const bool number = code == ftDouble || code == ftFloat || code == ftInteger || code == ftSmallint || code == ftBigint;
    if (number && (f.scale != 0 || codes::IsExactNumber(f))) code = ftDecimal;
    return code;
}

// COMPUTED BY overrides the default, NOT NULL and check. Each clause is wrapped in blanks: INTEGER
// with DEFAULT 0 and not null gives "INTEGER DEFAULT 0  NOT NULL ".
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

std::vector<db::DataSet*> GranteeKindSets() {
    // These are the sets GranteeKind reads, for a caller to keep open around it.
    return {&app::ProceduresDM->Procedures, &app::TriggerDM->Trigger, &app::ViewsDM->Views,
            &app::FunctionsDM->Functions};
}

// The first match wins, in the order procedure, trigger, view, function. The keyword carries a
// trailing blank, and an unknown name gives an empty string.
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
    // Only a grant option of 1 adds WITH GRANT OPTION; any other value gives a plain grant.
    return "GRANT " + word + " ON " + object + " TO " + grantee + (grantOption == 1 ? " WITH GRANT OPTION;" : ";");
}

}  // namespace detail

// --- MapFieldStr -------------------------------------------------------------------------------------

std::string MapFieldStr(int type, int length, int scale, int subType, int dialect, const FieldTypeExtras& extras) {
    // Only these six fields of the row are filled from the arguments.
    detail::FieldRow f;
    f.type = type;
    f.subType = subType;
    f.length = length;
    f.scale = scale;
    f.precision = extras.precision;
    f.characterLength = extras.characterLength;
    return detail::TypeText(f, dialect);
}

}  // namespace reverse
