#pragma once
// External functions (UDFs) on the Functions page: the DECLARE EXTERNAL FUNCTION statement that
// registers one, built from what the registration dialog collects, and the "Register UDF" and
// "Drop Udf" actions, which run through the catalog action sequence and are logged with codes 10
// and 12.
//
// Texts: ENTRY_POINT and MODULE_NAME stand between double quotes in a dialect 1 database and
// between single quotes in dialect 3, with a quote character inside doubled; the function's name
// is written as the dialect needs it (db::quoteName) and logged as typed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/statement_list.h"

namespace app { class TIbMasterDM; }

namespace actions {

// The change log's codes of the two actions.
inline constexpr int kRegisterUdfCode = 10;
inline constexpr int kDropUdfCode = 12;

// Why a declaration has no statement.
inline constexpr const char* kUdfNoNameMessage = "Function must hav a Name. Operation aborted!";
inline constexpr const char* kUdfNoReturnMessage = "Function must have a return Value. Operation aborted";
inline constexpr const char* kUdfNoModuleMessage = "No Module name or no Entry Point given. Operation aborted";

// The type words offered for the parameters and the return value, in their order.
const std::vector<std::string>& UdfTypeWords();

// One input parameter (a row of the dialog's UdfParams): its type word and length, 0 for none.
struct UdfParam {
    std::string paramType;
    int length = 0;
};

// What the registration dialog collects.
struct UdfDeclaration {
    std::string functionName;
    std::vector<UdfParam> params;  // in the order entered
    std::string outputType;        // empty: none chosen
    int outputLength = 0;
    bool byValue = false;          // "call by Value"
    std::string moduleName;
    std::string entryPoint;
};

// The statement list of a declaration, or, when the input is incomplete, the message that says so
// (then lines is empty). The lines:
//   "DECLARE EXTERNAL FUNCTION " name
//   one per parameter: type ["(" length ")"] ["," unless the last]
//   "RETURNS " type ["(" length " )"] [" BY VALUE"]
//   "ENTRY_POINT " 'entry point' " MODULE_NAME " 'module' ";"
struct UdfStatements {
    db::StatementList lines;
    std::string message;
    bool ok() const { return message.empty(); }
};
UdfStatements BuildRegisterUdfSql(const UdfDeclaration& declaration, int dialect);

// An ENTRY_POINT or MODULE_NAME text as the dialect writes it.
std::string UdfText(const std::string& text, int dialect);

// What "Register UDF" asks of the user. The window layer shows the registration dialog; tests
// answer with a scripted double.
class UdfDialogs {
public:
    virtual ~UdfDialogs() = default;
    // RegisterUdfSql: the registration dialog, starting with the proposed module name (may be
    // empty). On OK the statement list of what was entered (BuildRegisterUdfSql in the dialect);
    // when that input is incomplete its message is shown and nothing returned. Nothing on Cancel.
    // functionName receives the SQL function name as entered.
    virtual std::optional<db::StatementList> RegisterUdfSql(const std::string& proposedModule, int dialect,
                                                            std::string& functionName) = 0;
};

// "Register UDF": proposes the current function's module name, asks for the declaration, runs it
// (no review) and logs code 10: object the function name, no sub-object or old definition, the
// script as run, undo "DROP EXTERNAL FUNCTION " name ";". Returns 0 when it ran and was logged,
// -1 when cancelled or when the script failed (then nothing is logged).
int RegisterUdf(app::TIbMasterDM& dm, UdfDialogs& dialogs);

// "Drop Udf" on the current function (no confirmation): reverseUdf gives the statement that
// re-creates it (reverse::ReverseUDF); runs "DROP EXTERNAL FUNCTION " name ";" and logs code 12 with
// the re-creation statement as old definition and as undo. -1 without a current function, or when
// the script failed.
int DropUdf(app::TIbMasterDM& dm, const std::function<void(std::string&)>& reverseUdf);

}  // namespace actions
