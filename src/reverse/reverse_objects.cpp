// The operations on the other pages: a domain, an external function, a view and a role.
#include <algorithm>
#include <set>

#include "app/data_modules.h"
#include "catalog/code_tables.h"
#include "catalog/field_type_row.h"
#include "catalog/functions_dm.h"
#include "catalog/mixed_dm.h"
#include "catalog/user_data_dm.h"
#include "catalog/views_dm.h"
#include "reverse/reverse_engineering.h"
#include "reverse/reverse_support.h"

namespace reverse {
using namespace detail;
namespace codes = catalog::codes;

namespace {

// ENTRY_POINT and MODULE_NAME texts: between double quotes in dialect 1, single quotes in dialect
// 3; a quote character inside is doubled.
std::string Literal(const std::string& text, int dialect) {
    const char quote = dialect == 1 ? '"' : '\'';
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    return out + quote;
}

// How an argument is passed (RDB$MECHANISM), blanks around; a negative mechanism adds FREE_IT.
std::string Passing(long long mechanism) {
    const std::string words = codes::PassingKeyword(static_cast<int>(mechanism));
    return (words.empty() ? std::string() : " " + words + " ") + (mechanism < 0 ? " FREE_IT " : "");
}

// The object of a role's privilege after ON: EXECUTE is on a procedure or a stored function, USAGE
// on a generator or an exception; the others are on tables and views.
std::string PrivilegeObject(const std::string& letter, const std::string& object, int dialect) {
    const std::string name = Name(object, dialect);
    if (letter == codes::privilege::Execute) return (GranteeKind(object) == "FUNCTION " ? "FUNCTION " : "PROCEDURE ") + name;
    if (letter == codes::privilege::Usage) {
        if (HasRow(app::MixedDM->Generators, "RDB$GENERATOR_NAME", object)) return "SEQUENCE " + name;
        if (HasRow(app::MixedDM->Exceptions, "RDB$EXCEPTION_NAME", object)) return "EXCEPTION " + name;
    }
    return name;
}

}  // namespace

void ReverseDomain(std::string& name, std::string& text) {
    const db::DataSet& d = app::MixedDM->Domains;
    const int dialect = DialectOf(d);
    name = d.text("RDB$FIELD_NAME");
    text = Padded(Name(name, dialect), 31) +
           Definition(TypeText(catalog::FieldTypeInfoOf(d), dialect), "", d.text("RDB$DEFAULT_SOURCE"),
                      d.value("RDB$NULL_FLAG").asInt() == 1, d.text("RDB$VALIDATION_SOURCE"));
}

void ReverseUDF(std::string& text) {
    const db::DataSet& function = app::FunctionsDM->Functions;
    const db::DataSet& arguments = app::FunctionsDM->FunctionArguments;
    const int dialect = DialectOf(function);
    const long long returnArgument = function.value("RDB$RETURN_ARGUMENT").asInt();

    std::vector<size_t> rows(arguments.rowCount());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
        return Int(arguments, a, "RDB$ARGUMENT_POSITION") < Int(arguments, b, "RDB$ARGUMENT_POSITION");
    });

    std::string inputs, returns;
    for (size_t row : rows) {
        FieldRow f = catalog::FieldTypeInfoAt(arguments, row);
        if (f.type == codes::type::Blob) f.subType = codes::blob::Binary;  // a blob argument is declared without its sub type
        const std::string argument = TypeText(f, dialect) + Passing(Int(arguments, row, "RDB$MECHANISM"));
        // A function that returns through one of its parameters (RETURNS PARAMETER n) keeps it
        // among the inputs.
        if (returnArgument == 0 && Int(arguments, row, "RDB$ARGUMENT_POSITION") == 0) {
            returns = "RETURNS " + argument;
            continue;
        }
        inputs += (inputs.empty() ? "\r" : ",\r") + argument;
    }
    if (returnArgument != 0) returns = "RETURNS PARAMETER " + std::to_string(returnArgument);

    text = "DECLARE EXTERNAL FUNCTION " + Name(function.text("RDB$FUNCTION_NAME"), dialect) + inputs + "\r" + returns +
           "\rENTRY_POINT " + Literal(function.text("RDB$ENTRYPOINT"), dialect) + "\rMODULE_NAME " +
           Literal(function.text("RDB$MODULE_NAME"), dialect) + "\r;";
}

void ReverseView(std::string& name, std::string& source) {
    name = app::ViewsDM->Views.text("RDB$VIEW_NAME");
    source = app::ViewsDM->ViewRelationInf.text("RDB$VIEW_SOURCE");
}

std::vector<std::string> ReverseRole(std::string& name) {
    catalog::TUserDataDM& u = *app::UserDataDM;
    name = u.Roles.text("RDB$ROLE_NAME");
    const int dialect = DialectOf(u.Roles);
    const std::string role = Name(name, dialect);
    std::vector<db::DataSet*> sets = {&u.RoleRelation, &u.RRPrivileges, &u.MembersOf};
    for (db::DataSet* ds : GranteeKindSets()) sets.push_back(ds);
    sets.push_back(&app::MixedDM->Generators);
    sets.push_back(&app::MixedDM->Exceptions);
    KeepRows keep(sets, true);

    std::vector<std::string> list = {"CREATE ROLE " + role + ";"};
    for (size_t i = 0; i < u.RoleRelation.rowCount(); ++i) {
        u.RoleRelation.moveTo(static_cast<long>(i));
        const std::string object = Text(u.RoleRelation, i, "RDB$RELATION_NAME");
        std::set<std::pair<std::string, long long>> written;  // the rows are distinct by grantor too
        for (size_t p = 0; p < u.RRPrivileges.rowCount(); ++p) {
            const std::string letter = Text(u.RRPrivileges, p, "RDB$PRIVILEGE");
            const long long option = Int(u.RRPrivileges, p, "RDB$GRANT_OPTION");
            if (!written.insert({letter, option}).second) continue;
            list.push_back(GrantStatement(codes::PrivilegeKeyword(letter), PrivilegeObject(letter, object, dialect), role, option));
        }
    }
    for (size_t i = 0; i < u.MembersOf.rowCount(); ++i)
        list.push_back("GRANT " + role + " TO " + Name(Text(u.MembersOf, i, "RDB$USER"), dialect) + ";");
    return list;
}

}  // namespace reverse
