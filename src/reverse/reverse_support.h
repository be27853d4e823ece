#pragma once
// What the reverse engineering routines share: reading catalog rows, putting walked data sets back,
// names, type texts, column and domain definitions, grants. Internal to src/reverse.
#include <string>
#include <vector>

#include "catalog/code_tables.h"
#include "db/data_set.h"

namespace reverse::detail {

// --- rows --------------------------------------------------------------------------------------

// Puts data sets back as they were when it was made: the open ones on their rows (in the order
// given, masters before their details, so that a detail is positioned after its master's move has
// re-read it), and, with openClosed, the closed ones opened for the while and closed again.
// Failures while putting back are swallowed: a row may have gone.
class KeepRows {
public:
    explicit KeepRows(std::vector<db::DataSet*> sets, bool openClosed = false);
    ~KeepRows();
    KeepRows(const KeepRows&) = delete;
    KeepRows& operator=(const KeepRows&) = delete;

private:
    struct Kept {
        db::DataSet* set;
        bool wasOpen;
        db::Bookmark bookmark;
    };
    std::vector<Kept> kept_;
};

// A row's column by index, without moving: its text and its integer (NULL reads "" and 0).
std::string Text(const db::DataSet& ds, size_t row, const char* column);
long long Int(const db::DataSet& ds, size_t row, const char* column);
// True when some row's column holds the text.
bool HasRow(const db::DataSet& ds, const char* column, const std::string& text);

// The SQL dialect of the database a data set reads.
int DialectOf(const db::DataSet& ds);

// --- names ---------------------------------------------------------------------------------------

// A name as a statement of the dialect spells it (db::quoteName).
std::string Name(const std::string& name, int dialect);
// At least width characters, blanks added at the end.
std::string Padded(const std::string& text, size_t width);

// --- types and definitions -------------------------------------------------------------------

// The RDB$FIELDS (or argument) columns that decide a type (read by catalog::FieldTypeInfoOf).
using FieldRow = catalog::codes::FieldTypeInfo;

// The row's type text in the reverse engineering's statement form (MapFieldStr), in the dialect.
std::string TypeText(const FieldRow& field, int dialect);

// The relation model's field type code of a stored type (-1 when it has none).
int VirtualFieldType(const FieldRow& field, int dialect);

// The part of a column or domain definition after its name: the type text (or a domain's name),
// then " COMPUTED BY " source when computed, else " " default " ", " NOT NULL ", " " check " " as
// far as they are given.
std::string Definition(const std::string& typeText, const std::string& computed, const std::string& defaultSource,
                       bool notNull, const std::string& check);

// --- privileges ----------------------------------------------------------------------------------

// How a grantee is named after TO: "PROCEDURE ", "TRIGGER ", "VIEW ", "FUNCTION " when it is such
// an object of the catalog (the open data sets of those pages say), "" for a user or role.
std::string GranteeKind(const std::string& grantee);

// "GRANT word ON object TO grantee" with " WITH GRANT OPTION" when grantOption is 1, and ";".
std::string GrantStatement(const std::string& word, const std::string& object, const std::string& grantee,
                           long long grantOption);

// The catalog data sets that GranteeKind reads, for KeepRows to open.
std::vector<db::DataSet*> GranteeKindSets();

}  // namespace reverse::detail
