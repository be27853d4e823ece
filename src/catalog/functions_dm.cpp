#include "catalog/functions_dm.h"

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

namespace {

void define(db::DataSet& ds, const std::vector<std::string>& sql, db::DataSet* master,
            std::vector<std::string> keys, std::string keyTable = {}) {
    ds.setSql(sql);
    ds.setMaster(master);
    ds.setKeyColumns(std::move(keys));
    if (!keyTable.empty()) {
        ds.setKeyTable(std::move(keyTable));
        ds.setLive(true, db::PostMode::CatalogComment);
    }
}

}  // namespace

TFunctionsDM::TFunctionsDM(db::Connection& c) : Functions("Functions", c), FunctionArguments("FunctionArguments", c) {
    define(Functions, kFunctionsSql, nullptr, {"RDB$FUNCTION_NAME"}, "RDB$FUNCTIONS");
    define(FunctionArguments, kFunctionArgumentsSql, &Functions, {"RDB$FUNCTION_NAME", "RDB$ARGUMENT_POSITION"});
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
