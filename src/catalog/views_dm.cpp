/*
 * Holds the SQL of the views page and chains five data sets: Views lists the view names, View its
 * base relations, ViewFields the fields of the current view context, ViewRelationInf the view's
 * RDB$RELATIONS row and ViewFieldInf the domain of the current field. Each detail binds its
 * parameters from the master columns of the same name, so opening and closing follow the chain.
 * FreezePage and UnfreezePage save and restore the rows of all five.
 */
#include "catalog/views_dm.h"

#include "catalog/catalog_data_set.h"
#include "catalog/saved_rows.h"
#include "db/connection.h"

namespace catalog {

const std::vector<std::string> TViewsDM::kViewsSql = {
    "SELECT DISTINCT RDB$VIEW_NAME ",
    "FROM   RDB$VIEW_RELATIONS ",
    "ORDER BY RDB$VIEW_NAME"};

const std::vector<std::string> TViewsDM::kViewSql = {
    "SELECT * FROM RDB$VIEW_RELATIONS ",
    "WHERE ( RDB$VIEW_NAME=:RDB$VIEW_NAME )"};

// Both parameters come from the View row, whose RDB$VIEW_RELATIONS columns supply RDB$VIEW_CONTEXT
// and RDB$VIEW_NAME, so only the fields taken from the current context are listed.
const std::vector<std::string> TViewsDM::kViewFieldsSql = {
    "SELECT * FROM RDB$RELATION_FIELDS ",
    "WHERE  ( RDB$VIEW_CONTEXT =:RDB$VIEW_CONTEXT ) ",
    "   AND ( RDB$RELATION_NAME =:RDB$VIEW_NAME   )"};

const std::vector<std::string> TViewsDM::kViewRelationInfSql = {
    "SELECT * ",
    "FROM RDB$RELATIONS ",
    "WHERE RDB$RELATION_NAME =:RDB$VIEW_NAME"};

// :RDB$FIELD_SOURCE binds to the ViewFields column of that name, which names the field's domain.
const std::vector<std::string> TViewsDM::kViewFieldInfSql = {
    "SELECT * FROM RDB$FIELDS",
    "WHERE RDB$FIELD_NAME =:RDB$FIELD_SOURCE"};

TViewsDM::TViewsDM(db::Connection& c)
    : Views("Views", c),
      View("View", c),
      ViewFields("ViewFields", c),
      ViewRelationInf("ViewRelationInf", c),
      ViewFieldInf("ViewFieldInf", c) {
    DefineCatalogDataSet(Views, kViewsSql, nullptr, {"RDB$VIEW_NAME"});
    DefineCatalogDataSet(View, kViewSql, &Views, {"RDB$VIEW_NAME", "RDB$VIEW_CONTEXT"});
    DefineCatalogDataSet(ViewFields, kViewFieldsSql, &View, {"RDB$RELATION_NAME", "RDB$VIEW_CONTEXT", "RDB$FIELD_NAME"});
    DefineCatalogDataSet(ViewRelationInf, kViewRelationInfSql, &View, {"RDB$RELATION_NAME"}, "RDB$RELATIONS");
    DefineCatalogDataSet(ViewFieldInf, kViewFieldInfSql, &ViewFields, {"RDB$FIELD_NAME"});
}

// Masters before details, because each detail binds its parameters from its master's current row.
void TViewsDM::OpenViews() {
    Views.open();
    View.open();
    ViewFields.open();
    ViewRelationInf.open();
    ViewFieldInf.open();
}

// Reverse order, so that no open detail re-reads after its master has closed.
void TViewsDM::CloseViews() {
    ViewFieldInf.close();
    ViewRelationInf.close();
    ViewFields.close();
    View.close();
    Views.close();
}

std::vector<db::DataSet*> TViewsDM::freezeOrder() { return {&Views, &View, &ViewFields, &ViewRelationInf, &ViewFieldInf}; }

void TViewsDM::FreezePage() { saved_ = SaveRows(freezeOrder()); }

void TViewsDM::UnfreezePage() { RestoreRows(freezeOrder(), saved_); }

}  // namespace catalog
