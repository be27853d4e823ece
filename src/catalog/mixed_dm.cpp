/*
 * Owns three independent catalog lists, the user domains, exceptions and generators, each defined
 * with no master, so none follows another. The freeze order matters only in that saved_ must stay
 * aligned with freezeOrder, because RestoreRows pairs bookmarks with data sets by index.
 */
#include "catalog/mixed_dm.h"

#include "catalog/catalog_data_set.h"
#include "catalog/saved_rows.h"
#include "db/connection.h"

namespace catalog {

// System domains and the implicit domains of columns (RDB$, MON$, SEC$) are left out.
const std::vector<std::string> TMixedDM::kDomainsSql = {
    "SELECT * FROM RDB$FIELDS",
    "WHERE NOT ( RDB$FIELD_NAME STARTING WITH 'RDB$' )",
    "AND NOT ( RDB$FIELD_NAME STARTING WITH 'MON$' )",
    "AND NOT ( RDB$FIELD_NAME STARTING WITH 'SEC$' )",
    "ORDER BY RDB$FIELD_NAME"};

const std::vector<std::string> TMixedDM::kExceptionsSql = {
    "SELECT * FROM RDB$EXCEPTIONS",
    "ORDER BY RDB$EXCEPTION_NAME"};

const std::vector<std::string> TMixedDM::kGeneratorsSql = {
    "SELECT * FROM RDB$GENERATORS",
    "ORDER BY RDB$GENERATOR_NAME"};

// Each list is keyed on its own name column, which is also the column its SQL orders by.
TMixedDM::TMixedDM(db::Connection& c) : Domains("Domains", c), Exceptions("Exceptions", c), Generators("Generators", c) {
    DefineCatalogDataSet(Domains, kDomainsSql, nullptr, {"RDB$FIELD_NAME"}, "RDB$FIELDS");
    DefineCatalogDataSet(Exceptions, kExceptionsSql, nullptr, {"RDB$EXCEPTION_NAME"}, "RDB$EXCEPTIONS");
    DefineCatalogDataSet(Generators, kGeneratorsSql, nullptr, {"RDB$GENERATOR_NAME"}, "RDB$GENERATORS");
}

void TMixedDM::OpenMixed() {
    Domains.open();
    Exceptions.open();
    Generators.open();
}

void TMixedDM::CloseMixed() {
    Generators.close();
    Exceptions.close();
    Domains.close();
}

std::vector<db::DataSet*> TMixedDM::freezeOrder() { return {&Domains, &Exceptions, &Generators}; }

void TMixedDM::FreezePage() { saved_ = SaveRows(freezeOrder()); }

void TMixedDM::UnfreezePage() { RestoreRows(freezeOrder(), saved_); }

}  // namespace catalog
