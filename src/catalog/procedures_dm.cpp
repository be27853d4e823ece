/*
 * Owns a three-level chain: Procedures, the parameters of the current procedure and package, and
 * the RDB$FIELDS row named by the current parameter's RDB$FIELD_SOURCE. Each level is defined with
 * the one above it as master, so opening and restoring run top down. FreezePage and UnfreezePage
 * share freezeOrder, so the saved bookmarks line up by position.
 */
#include "catalog/procedures_dm.h"

#include "catalog/catalog_data_set.h"
#include "catalog/saved_rows.h"
#include "db/connection.h"

namespace catalog {

const std::vector<std::string> TProceduresDM::kProceduresSql = {
    "SELECT * FROM RDB$PROCEDURES",
    "ORDER BY RDB$PROCEDURE_NAME"};

const std::vector<std::string> TProceduresDM::kProcedureParametersSql = {
    "SELECT * FROM RDB$PROCEDURE_PARAMETERS",
    "WHERE RDB$PROCEDURE_NAME =:RDB$PROCEDURE_NAME",
    // Firebird's index on this table begins with the package: without it every move scans the table.
    "AND RDB$PACKAGE_NAME IS NOT DISTINCT FROM :RDB$PACKAGE_NAME"};

// Finds the parameter's domain through RDB$FIELD_SOURCE, a column of the parameter row, not
// through the parameter name.
const std::vector<std::string> TProceduresDM::kProcedureParamFieldInfoSql = {
    "SELECT * FROM RDB$FIELDS",
    "WHERE ( RDB$FIELD_NAME =:RDB$FIELD_SOURCE )"};

TProceduresDM::TProceduresDM(db::Connection& c)
    : Procedures("Procedures", c),
      ProcedureParameters("ProcedureParameters", c),
      ProcedureParamFieldInfo("ProcedureParamFieldInfo", c) {
    DefineCatalogDataSet(Procedures, kProceduresSql, nullptr, {"RDB$PROCEDURE_NAME"}, "RDB$PROCEDURES");
    DefineCatalogDataSet(ProcedureParameters, kProcedureParametersSql, &Procedures, {"RDB$PROCEDURE_NAME", "RDB$PARAMETER_NAME"},
           "RDB$PROCEDURE_PARAMETERS");
    // The master is ProcedureParameters, not Procedures, so moving to another parameter selects
    // another domain row.
    DefineCatalogDataSet(ProcedureParamFieldInfo, kProcedureParamFieldInfoSql, &ProcedureParameters, {"RDB$FIELD_NAME"});
}

void TProceduresDM::OpenProcedures() {
    Procedures.open();
    ProcedureParameters.open();
    ProcedureParamFieldInfo.open();
}

void TProceduresDM::CloseProcedures() {
    ProcedureParamFieldInfo.close();
    Procedures.close();
    ProcedureParameters.close();
}

std::vector<db::DataSet*> TProceduresDM::freezeOrder() {
    return {&Procedures, &ProcedureParameters, &ProcedureParamFieldInfo};
}

void TProceduresDM::FreezePage() { saved_ = SaveRows(freezeOrder()); }

void TProceduresDM::UnfreezePage() { RestoreRows(freezeOrder(), saved_); }

}  // namespace catalog
