/*
 * Builds the DECLARE EXTERNAL FUNCTION script from a collected declaration, and runs the register
 * and drop actions through RunCatalogAction, each filling its CatalogAction inside a callback.
 * Both actions read the current row of the Functions data set through CurrentFunction: register
 * takes its module name as the proposal, and drop takes its function name. The dialect of the
 * default database decides how names and texts are quoted.
 */
#include "actions/udf_actions.h"

#include "actions/catalog_action.h"
#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "catalog/functions_dm.h"
#include "db/sql_names.h"

namespace actions {

namespace {

// Only trailing spaces are removed, so "UDF_A  " becomes "UDF_A"; leading blanks stay.
std::string TrimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The current function of the Functions page, or null when there is none.
const db::DataSet* CurrentFunction() {
    if (!app::FunctionsDM) return nullptr;
    const db::DataSet& functions = app::FunctionsDM->Functions;
    // A data set that is closed, or open with no current row (row index below 0), gives null, so
    // callers need only the null check.
    return functions.isOpen() && functions.currentRow() >= 0 ? &functions : nullptr;
}

}  // namespace

const std::vector<std::string>& UdfTypeWords() {
    static const std::vector<std::string> words = {"INTEGER", "SMALLINT", "CHAR",  "VARCHAR", "DECIMAL", "NUMERIC",
                                                   "FLOAT",   "DOUBLE PRECISION", "DATE", "BLOB", "CSTRING"};
    return words;
}

std::string UdfText(const std::string& text, int dialect) {
    // Dialect 1 quotes with '"' and every other dialect with '\''. Example: ab'c in dialect 3
    // gives 'ab''c'.
    const char quote = dialect == 1 ? '"' : '\'';
    std::string out(1, quote);
    for (const char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    return out + quote;
}

UdfStatements BuildRegisterUdfSql(const UdfDeclaration& d, int dialect) {
    UdfStatements out;
    // The checks run in this order: name, then return type, then module and entry point. Only the
    // first missing item's message is reported.
    if (d.functionName.empty()) {
        out.message = kUdfNoNameMessage;
        return out;
    }
    db::StatementList& lines = out.lines;
    lines.add("DECLARE EXTERNAL FUNCTION " + db::quoteName(d.functionName, dialect));
    for (size_t i = 0; i < d.params.size(); ++i) {
        const UdfParam& p = d.params[i];
        // Example: CHAR with length 10, the first of two parameters, gives "CHAR(10),". A length
        // of 0 drops the parentheses, and the last parameter gets no comma.
        lines.add(p.paramType + (p.length != 0 ? "(" + std::to_string(p.length) + ")" : "") +
                  (i + 1 < d.params.size() ? "," : ""));
    }
    if (d.outputType.empty()) {
        // Replacing out throws away the lines added so far, so a failed declaration always has an
        // empty list.
        out = UdfStatements{{}, kUdfNoReturnMessage};
        return out;
    }
    // The return length keeps a space before ")": CSTRING with 64 gives "RETURNS CSTRING(64 )".
    lines.add("RETURNS " + d.outputType + (d.outputLength != 0 ? "(" + std::to_string(d.outputLength) + " )" : "") +
              (d.byValue ? " BY VALUE" : ""));
    if (d.moduleName.empty() || d.entryPoint.empty()) {
        out = UdfStatements{{}, kUdfNoModuleMessage};
        return out;
    }
    lines.add("ENTRY_POINT " + UdfText(d.entryPoint, dialect) + " MODULE_NAME " + UdfText(d.moduleName, dialect) + ";");
    return out;
}

int RegisterUdf(app::TIbMasterDM& dm, UdfDialogs& dialogs) {
    CatalogAction action;
    action.page = app::idFunctions;
    action.code = kRegisterUdfCode;
    const int dialect = dm.DefaultDatabase.dialect();
    return RunCatalogAction(dm, nullptr, action, [&](CatalogAction& a) {
        std::string proposed;
        // The proposal is empty when there is no current function.
        if (const db::DataSet* function = CurrentFunction()) proposed = TrimmedRight(function->text("RDB$MODULE_NAME"));
        std::string name;
        const std::optional<db::StatementList> lines = dialogs.RegisterUdfSql(proposed, dialect, name);
        // An empty list is handled like Cancel: the callback returns false and nothing is set.
        if (!lines || lines->empty()) return false;
        a.object = name;
        a.statements = *lines;
        a.undoStatement = "DROP EXTERNAL FUNCTION " + db::quoteName(name, dialect) + ";";
        return true;
    });
}

int DropUdf(app::TIbMasterDM& dm, const std::function<void(std::string&)>& reverseUdf) {
    // Checked before the action starts, so without a current function no catalog action runs and
    // -1 comes back at once.
    const db::DataSet* function = CurrentFunction();
    if (!function) return -1;
    CatalogAction action;
    action.page = app::idFunctions;
    action.code = kDropUdfCode;
    const int dialect = dm.DefaultDatabase.dialect();
    return RunCatalogAction(dm, nullptr, action, [&](CatalogAction& a) {
        std::string recreate;
        // The re-creation statement is taken before the drop runs and serves as both the old
        // definition and the undo.
        reverseUdf(recreate);
        const std::string name = TrimmedRight(function->text("RDB$FUNCTION_NAME"));
        a.object = name;
        a.oldSql = recreate;
        a.undoStatement = recreate;
        a.statements.add("DROP EXTERNAL FUNCTION " + db::quoteName(name, dialect) + ";");
        return true;
    });
}

}  // namespace actions
