/*
 * Owns the UDF data sets: Functions over RDB$FUNCTIONS, and FunctionArguments defined with
 * Functions as its master, for the arguments of the current function. Opening runs master first
 * and closing runs detail first. FreezePage and UnfreezePage both use freezeOrder, so the function
 * is placed before its arguments are restored.
 */
#include "catalog/functions_dm.h"

#include "catalog/catalog_data_set.h"
#include "catalog/saved_rows.h"
#include "db/connection.h"

namespace catalog {

const std::vector<std::string> TFunctionsDM::kFunctionsSql = {"SELECT * FROM RDB$FUNCTIONS"};

const std::vector<std::string> TFunctionsDM::kFunctionArgumentsSql = {
    "SELECT * ",
    "FROM  RDB$FUNCTION_ARGUMENTS",
    "WHERE RDB$FUNCTION_NAME=:RDB$FUNCTION_NAME",
    // Firebird's index on this table begins with the package: without it every move scans the table.
    "AND RDB$PACKAGE_NAME IS NOT DISTINCT FROM :RDB$PACKAGE_NAME"};

TFunctionsDM::TFunctionsDM(db::Connection& c) : Functions("Functions", c), FunctionArguments("FunctionArguments", c) {
    DefineCatalogDataSet(Functions, kFunctionsSql, nullptr, {"RDB$FUNCTION_NAME"}, "RDB$FUNCTIONS");
    // Keyed on name and argument position, since one function has a row per argument.
    DefineCatalogDataSet(FunctionArguments, kFunctionArgumentsSql, &Functions, {"RDB$FUNCTION_NAME", "RDB$ARGUMENT_POSITION"});
}

void TFunctionsDM::OpenFunctions() {
    Functions.open();
    FunctionArguments.open();
}

void TFunctionsDM::CloseFunctions() {
    FunctionArguments.close();
    Functions.close();
}

std::vector<db::DataSet*> TFunctionsDM::freezeOrder() { return {&Functions, &FunctionArguments}; }

void TFunctionsDM::FreezePage() { saved_ = SaveRows(freezeOrder()); }

void TFunctionsDM::UnfreezePage() { RestoreRows(freezeOrder(), saved_); }

}  // namespace catalog
