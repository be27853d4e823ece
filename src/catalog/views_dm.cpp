#include "catalog/views_dm.h"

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

const std::vector<std::string> TViewsDM::kViewFieldsSql = {
    "SELECT * FROM RDB$RELATION_FIELDS ",
    "WHERE  ( RDB$VIEW_CONTEXT =:RDB$VIEW_CONTEXT ) ",
    "   AND ( RDB$RELATION_NAME =:RDB$VIEW_NAME   )"};

const std::vector<std::string> TViewsDM::kViewRelationInfSql = {
    "SELECT * ",
    "FROM RDB$RELATIONS ",
    "WHERE RDB$RELATION_NAME =:RDB$VIEW_NAME"};

const std::vector<std::string> TViewsDM::kViewFieldInfSql = {
    "SELECT * FROM RDB$FIELDS",
    "WHERE RDB$FIELD_NAME =:RDB$FIELD_SOURCE"};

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

TViewsDM::TViewsDM(db::Connection& c)
    : Views("Views", c),
      View("View", c),
      ViewFields("ViewFields", c),
      ViewRelationInf("ViewRelationInf", c),
      ViewFieldInf("ViewFieldInf", c) {
    define(Views, kViewsSql, nullptr, {"RDB$VIEW_NAME"});
    define(View, kViewSql, &Views, {"RDB$VIEW_NAME", "RDB$VIEW_CONTEXT"});
    define(ViewFields, kViewFieldsSql, &View, {"RDB$RELATION_NAME", "RDB$VIEW_CONTEXT", "RDB$FIELD_NAME"});
    define(ViewRelationInf, kViewRelationInfSql, &View, {"RDB$RELATION_NAME"}, "RDB$RELATIONS");
    define(ViewFieldInf, kViewFieldInfSql, &ViewFields, {"RDB$FIELD_NAME"});
}

void TViewsDM::OpenViews() {
    Views.open();
    View.open();
    ViewFields.open();
    ViewRelationInf.open();
    ViewFieldInf.open();
}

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
