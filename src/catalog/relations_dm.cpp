/*
 * Builds the relation page's tree of eleven catalog data sets over one connection, each detail
 * defined with its master so it follows the master's current row. RelationConstraints is the only
 * one whose SQL changes: SetRelationsConstraints switches it between the all-types text and the
 * text filtered by :CNTYPE. constraintFilterApplied_ records which text is loaded, and
 * currentConstraintType_ records the type shown. OpenRelationQuerys opens masters before details
 * and, on its first call, selects every constraint type. FreezePage and UnfreezePage save and
 * restore rows in freezeOrder.
 */
#include "catalog/relations_dm.h"

#include "catalog/code_tables.h"
#include "catalog/catalog_data_set.h"
#include "catalog/saved_rows.h"
#include "db/connection.h"

namespace catalog {

// System relations of Firebird 3 (RDB$, MON$, SEC$) are left out of the relation list.
const std::vector<std::string> TRelationsDM::kRelationsSql = {
    "SELECT * FROM RDB$RELATIONS",
    "WHERE NOT ( RDB$RELATION_NAME STARTING WITH 'RDB$' )",
    "AND NOT ( RDB$RELATION_NAME STARTING WITH 'MON$' )",
    "AND NOT ( RDB$RELATION_NAME STARTING WITH 'SEC$' )",
    "ORDER BY RDB$RELATION_NAME"};

const std::vector<std::string> TRelationsDM::kRelationFieldsSql = {
    "SELECT * FROM RDB$RELATION_FIELDS",
    "WHERE RDB$RELATION_NAME=:RDB$RELATION_NAME",
    "ORDER BY RDB$FIELD_POSITION"};

// Matched on RDB$FIELD_SOURCE of the current relation field, so Fields holds that field's domain
// row.
const std::vector<std::string> TRelationsDM::kFieldsSql = {
    "SELECT * FROM RDB$FIELDS",
    "WHERE ( RDB$FIELD_NAME =:RDB$FIELD_SOURCE )"};

// :CNTYPE is not a master column; SetRelationsConstraintsOp fills it with the stored constraint
// type text.
const std::vector<std::string> TRelationsDM::kRelationConstraintsFilteredSql = {
    "SELECT * FROM RDB$RELATION_CONSTRAINTS",
    "WHERE  ( RDB$RELATION_NAME   =:RDB$RELATION_NAME ) AND",
    "( RDB$CONSTRAINT_TYPE =:CNTYPE            )"};

const std::vector<std::string> TRelationsDM::kRelationConstraintsAllSql = {
    "SELECT * FROM RDB$RELATION_CONSTRAINTS",
    "WHERE  ( RDB$RELATION_NAME   =:RDB$RELATION_NAME )"};

const std::vector<std::string> TRelationsDM::kRefConstraintsSql = {
    "SELECT * FROM RDB$REF_CONSTRAINTS",
    "WHERE ( RDB$CONSTRAINT_NAME =:RDB$CONSTRAINT_NAME )"};

// "=" rather than "IN": the inner query yields at most one row, and Firebird plans the IN form as a
// full scan of RDB$INDICES on every move of the master.
const std::vector<std::string> TRelationsDM::kRefConstIndSql = {
    "SELECT * FROM RDB$INDICES",
    "WHERE   RDB$INDEX_NAME = ",
    "        ( SELECT RDB$FOREIGN_KEY  ",
    "          FROM   RDB$INDICES",
    "          WHERE RDB$INDEX_NAME =:RDB$INDEX_NAME )"};

const std::vector<std::string> TRelationsDM::kRelConstraintTriggerSql = {
    "select CK.RDB$CONSTRAINT_NAME,",
    "          CK.RDB$TRIGGER_NAME,",
    "          TRG.RDB$TRIGGER_SOURCE,",
    "          TRG.RDB$DESCRIPTION",
    "from RDB$CHECK_CONSTRAINTS CK,",
    "        RDB$TRIGGERS TRG",
    "where ( RDB$CONSTRAINT_NAME =:RDB$CONSTRAINT_NAME ) AND",
    "          ( CK.RDB$TRIGGER_NAME = TRG.RDB$TRIGGER_NAME )"};

// Shared by three data sets with different masters, each of which supplies RDB$INDEX_NAME: the
// constraint's index, the referenced index and the relation's index.
const std::vector<std::string> TRelationsDM::kIndexSegmentsSql = {
    "SELECT * FROM RDB$INDEX_SEGMENTS",
    "WHERE RDB$INDEX_NAME =:RDB$INDEX_NAME",
    "ORDER BY RDB$FIELD_POSITION"};

const std::vector<std::string> TRelationsDM::kRelationIndexesSql = {
    "SELECT * FROM RDB$INDICES",
    "WHERE RDB$RELATION_NAME =:RDB$RELATION_NAME"};

TRelationsDM::TRelationsDM(db::Connection& c)
    : Relations("Relations", c),
      RelationFields("RelationFields", c),
      Fields("Fields", c),
      RelationConstraints("RelationConstraints", c),
      RefConstraints("RefConstraints", c),
      RefConstInd("RefConstInd", c),
      RelConstraintTrigger("RelConstraintTrigger", c),
      RelConstIndexSegInformation("RelConstIndexSegInformation", c),
      RefConstIndexSegment("RefConstIndexSegment", c),
      RelationIndexes("RelationIndexes", c),
      RelationIndexFields("RelationIndexFields", c) {
    DefineCatalogDataSet(Relations, kRelationsSql, nullptr, {"RDB$RELATION_NAME"}, "RDB$RELATIONS");
    DefineCatalogDataSet(RelationFields, kRelationFieldsSql, &Relations, {"RDB$FIELD_NAME", "RDB$RELATION_NAME"}, "RDB$RELATION_FIELDS");
    DefineCatalogDataSet(Fields, kFieldsSql, &RelationFields, {"RDB$FIELD_NAME"}, "RDB$FIELDS");
    // Starts with the filtered text; the first OpenRelationQuerys replaces it with the all-types
    // text.
    DefineCatalogDataSet(RelationConstraints, kRelationConstraintsFilteredSql, &Relations, {"RDB$CONSTRAINT_NAME", "RDB$RELATION_NAME"});
    DefineCatalogDataSet(RefConstraints, kRefConstraintsSql, &RelationConstraints, {"RDB$CONSTRAINT_NAME"});
    // Reads the index that the current constraint's index names in RDB$FOREIGN_KEY, which
    // RefConstIndexSegment then follows.
    DefineCatalogDataSet(RefConstInd, kRefConstIndSql, &RelationConstraints, {"RDB$INDEX_NAME"});
    DefineCatalogDataSet(RelConstraintTrigger, kRelConstraintTriggerSql, &RelationConstraints, {"RDB$CONSTRAINT_NAME"});
    DefineCatalogDataSet(RelConstIndexSegInformation, kIndexSegmentsSql, &RelationConstraints, {"RDB$INDEX_NAME", "RDB$FIELD_NAME"});
    DefineCatalogDataSet(RefConstIndexSegment, kIndexSegmentsSql, &RefConstInd, {"RDB$INDEX_NAME", "RDB$FIELD_NAME"});
    DefineCatalogDataSet(RelationIndexes, kRelationIndexesSql, &Relations, {"RDB$INDEX_NAME", "RDB$RELATION_NAME"}, "RDB$INDICES");
    DefineCatalogDataSet(RelationIndexFields, kIndexSegmentsSql, &RelationIndexes, {"RDB$INDEX_NAME", "RDB$FIELD_NAME"}, "RDB$INDEX_SEGMENTS");
    // Sets the state that makes the first open switch to every constraint type.
    DataModuleCreate();
}

void TRelationsDM::DataModuleCreate() {
    constraintFilterApplied_ = true;
    currentConstraintType_ = ctUnset;
}

std::string TRelationsDM::ConstraintTypeText(int type) { return codes::ConstraintTypeText(type); }

void TRelationsDM::OpenRelationQuerys() {
    Relations.open();
    RelationFields.open();
    Fields.open();
    // On the first open constraintFilterApplied_ is true and RelationConstraints is still closed.
    // SetRelationsConstraints(ctAll) therefore goes through SetRelConstraintAll, which loads the
    // all-types SQL without opening it, and the open below reads it. Afterwards the type is ctAll
    // and the filter is off.
    if (currentConstraintType_ == ctUnset) {
        // The first open shows every constraint type, whatever the SQL held before.
        currentConstraintType_ = ctPrimary;
        SetRelationsConstraints(ctAll);
    }
    RelationConstraints.open();
    RefConstraints.open();
    RefConstInd.open();
    RelConstraintTrigger.open();
    RelConstIndexSegInformation.open();
    RefConstIndexSegment.open();
    RelationIndexes.open();
    RelationIndexFields.open();
}

// Closes details before their masters, the reverse of OpenRelationQuerys.
void TRelationsDM::CloseRelationsQuerys() {
    RelationIndexFields.close();
    RelationIndexes.close();
    RelConstraintTrigger.close();
    RelConstIndexSegInformation.close();
    RefConstIndexSegment.close();
    RefConstInd.close();
    RefConstraints.close();
    RelationConstraints.close();
    Fields.close();
    RelationFields.close();
    Relations.close();
}

void TRelationsDM::SetRelationsConstraints(int type) {
    // Asking again for the type already shown does nothing, not even a refresh.
    if (type == currentConstraintType_) return;
    if (type != ctAll) {
        // With the filtered text already loaded, only :CNTYPE changes, and an open data set is
        // refreshed to show the new type.
        if (constraintFilterApplied_) {
            SetRelationsConstraintsOp(type);
            if (RelationConstraints.isOpen()) RelationConstraints.refresh();
        } else {
            // From the all-types text the SQL must be swapped first; for example, going from ctAll
            // to ctForeign calls SetRelConstraintSelectable(2).
            SetRelConstraintSelectable(type);
        }
        currentConstraintType_ = type;
        return;
    }
    // Going back to every type needs an SQL swap if the filter was on; if the all-types text is
    // already loaded, an open data set is only refreshed.
    if (constraintFilterApplied_) {
        SetRelConstraintAll();
    } else if (RelationConstraints.isOpen()) {
        RelationConstraints.refresh();
    }
    currentConstraintType_ = ctAll;
    constraintFilterApplied_ = false;
}

void TRelationsDM::SetRelConstraintAll() {
    // The open state is kept across the SQL swap, so a closed data set stays closed and a swap
    // before the first open does not open it early.
    const bool wasOpen = RelationConstraints.isOpen();
    RelationConstraints.close();
    RelationConstraints.setSql(kRelationConstraintsAllSql);
    if (wasOpen) RelationConstraints.open();
    constraintFilterApplied_ = false;
}

void TRelationsDM::SetRelConstraintSelectable(int type) {
    const bool wasOpen = RelationConstraints.isOpen();
    RelationConstraints.close();
    RelationConstraints.setSql(kRelationConstraintsFilteredSql);
    // The parameter is set after setSql and before the reopen, so the reopened query uses the new
    // type.
    SetRelationsConstraintsOp(type);
    if (wasOpen) RelationConstraints.open();
    constraintFilterApplied_ = true;
}

void TRelationsDM::SetRelationsConstraintsOp(int type) {
    // Neither reopens nor refreshes; SetRelationsConstraints and SetRelConstraintSelectable do
    // that.
    RelationConstraints.setParameter("CNTYPE", ConstraintTypeText(type));
}

std::vector<db::DataSet*> TRelationsDM::freezeOrder() {
    // Each master comes before its details: RelationFields before Fields, RelationConstraints
    // before RefConstraints and RefConstInd, RefConstInd before RefConstIndexSegment. When
    // RestoreRows moves a master, its details therefore re-read before they are placed.
    return {&Relations,           &RelationFields,       &RelationConstraints,         &RefConstraints,
            &Fields,              &RefConstInd,          &RelConstraintTrigger,        &RelConstIndexSegInformation,
            &RefConstIndexSegment, &RelationIndexes,     &RelationIndexFields};
}

void TRelationsDM::FreezePage() { saved_ = SaveRows(freezeOrder()); }

void TRelationsDM::UnfreezePage() { RestoreRows(freezeOrder(), saved_); }

}  // namespace catalog
