/*
 * Loads every constraint of the database as a tree of master-detail catalog data sets. Constraints
 * is the root, and four sets take their parameters from its row. RefCnIndexFields hangs on
 * RefConstInd instead, so one segment query reads either the constraint's own index or the
 * referenced one. Sets open root first, close leaves first, and freeze in the opening order.
 */
#include "catalog/constraints_dm.h"

#include "catalog/catalog_data_set.h"
#include "catalog/saved_rows.h"
#include "db/connection.h"

namespace catalog {

// No parameter and no master: every constraint of the database, sorted by name.
const std::vector<std::string> TConstraintsDM::kConstraintsSql = {
    "SELECT * FROM RDB$RELATION_CONSTRAINTS",
    "ORDER BY RDB$CONSTRAINT_NAME"};

const std::vector<std::string> TConstraintsDM::kConstraintsTriggerSql = {
    "select    CK.RDB$CONSTRAINT_NAME,",
    "          CK.RDB$TRIGGER_NAME,",
    "          TRG.RDB$TRIGGER_SOURCE,",
    "          TRG.RDB$DESCRIPTION",
    "from      RDB$CHECK_CONSTRAINTS CK,",
    "          RDB$TRIGGERS TRG",
    "where     ( RDB$CONSTRAINT_NAME =:RDB$CONSTRAINT_NAME ) AND",
    "          ( CK.RDB$TRIGGER_NAME = TRG.RDB$TRIGGER_NAME )"};

// Only foreign keys have rows in RDB$REF_CONSTRAINTS, so for other constraints this set is empty.
const std::vector<std::string> TConstraintsDM::kRefConstraintsSql = {
    "SELECT * FROM RDB$REF_CONSTRAINTS",
    "WHERE  RDB$CONSTRAINT_NAME =:RDB$CONSTRAINT_NAME"};

// "=" rather than "IN": the inner query yields at most one row, and Firebird plans the IN form as a
// full scan of RDB$INDICES on every move of the master.
const std::vector<std::string> TConstraintsDM::kRefConstIndSql = {
    "SELECT * FROM RDB$INDICES",
    "WHERE RDB$INDEX_NAME = ",
    "  (  SELECT RDB$FOREIGN_KEY  ",
    "     FROM   RDB$INDICES",
    "     WHERE RDB$INDEX_NAME =:RDB$INDEX_NAME )"};

const std::vector<std::string> TConstraintsDM::kIndexFieldsSql = {
    "SELECT * FROM RDB$INDEX_SEGMENTS",
    "WHERE RDB$INDEX_NAME =:RDB$INDEX_NAME"};

TConstraintsDM::TConstraintsDM(db::Connection& c)
    : Constraints("Constraints", c),
      ConstraintsTrigger("ConstraintsTrigger", c),
      RefConstraints("RefConstraints", c),
      RefConstInd("RefConstInd", c),
      ConstIndFields("ConstIndFields", c),
      RefCnIndexFields("RefCnIndexFields", c) {
    DefineCatalogDataSet(Constraints, kConstraintsSql, nullptr, {"RDB$CONSTRAINT_NAME"});
    // No key: a check constraint has two trigger rows, told apart by position.
    DefineCatalogDataSet(ConstraintsTrigger, kConstraintsTriggerSql, &Constraints, {});
    DefineCatalogDataSet(RefConstraints, kRefConstraintsSql, &Constraints, {"RDB$CONSTRAINT_NAME"});
    // For a primary or unique key the inner RDB$FOREIGN_KEY is NULL, so the outer "= NULL" matches
    // no row, and RefCnIndexFields below it stays empty too.
    DefineCatalogDataSet(RefConstInd, kRefConstIndSql, &Constraints, {"RDB$INDEX_NAME"});
    DefineCatalogDataSet(ConstIndFields, kIndexFieldsSql, &Constraints, {"RDB$INDEX_NAME", "RDB$FIELD_NAME"});
    DefineCatalogDataSet(RefCnIndexFields, kIndexFieldsSql, &RefConstInd, {"RDB$INDEX_NAME", "RDB$FIELD_NAME"});
}

// Each detail opens after its master, so its parameters come from an open master row.
void TConstraintsDM::OpenConstraints() {
    Constraints.open();
    ConstraintsTrigger.open();
    RefConstraints.open();
    RefConstInd.open();
    ConstIndFields.open();
    RefCnIndexFields.open();
}

// Reverse of the opening order: details close before the masters they hang on.
void TConstraintsDM::CloseConstraints() {
    RefCnIndexFields.close();
    ConstIndFields.close();
    RefConstInd.close();
    RefConstraints.close();
    ConstraintsTrigger.close();
    Constraints.close();
}

// FreezePage and UnfreezePage share this list, so each saved bookmark is matched to the same set
// by position.
std::vector<db::DataSet*> TConstraintsDM::freezeOrder() {
    return {&Constraints, &ConstraintsTrigger, &RefConstraints, &RefConstInd, &ConstIndFields, &RefCnIndexFields};
}

void TConstraintsDM::FreezePage() { saved_ = SaveRows(freezeOrder()); }

void TConstraintsDM::UnfreezePage() { RestoreRows(freezeOrder(), saved_); }

}  // namespace catalog
