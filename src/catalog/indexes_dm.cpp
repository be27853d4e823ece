#include "catalog/indexes_dm.h"

#include "catalog/saved_rows.h"
#include "db/connection.h"

namespace catalog {

const std::vector<std::string> TIndexesDM::kIndexesSql = {
    "SELECT * FROM RDB$INDICES",
    "ORDER BY RDB$INDEX_NAME"};

// No order clause: the segments come in the server's order.
const std::vector<std::string> TIndexesDM::kIndexSegmentsSql = {
    "SELECT * FROM RDB$INDEX_SEGMENTS",
    "WHERE ( RDB$INDEX_NAME =:RDB$INDEX_NAME )"};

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

TIndexesDM::TIndexesDM(db::Connection& c) : Indexes("Indexes", c), IndexSegments("IndexSegments", c) {
    define(Indexes, kIndexesSql, nullptr, {"RDB$INDEX_NAME"}, "RDB$INDICES");
    define(IndexSegments, kIndexSegmentsSql, &Indexes, {"RDB$INDEX_NAME", "RDB$FIELD_NAME"});
}

void TIndexesDM::OpenIndexes() {
    Indexes.open();
    IndexSegments.open();
}

void TIndexesDM::CloseIndexes() {
    IndexSegments.close();
    Indexes.close();
}

std::vector<db::DataSet*> TIndexesDM::freezeOrder() { return {&Indexes, &IndexSegments}; }

void TIndexesDM::FreezePage() { saved_ = SaveRows(freezeOrder()); }

void TIndexesDM::UnfreezePage() { RestoreRows(freezeOrder(), saved_); }

}  // namespace catalog
