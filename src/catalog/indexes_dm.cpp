/*
 * Owns the index data sets: Indexes over RDB$INDICES ordered by name, and IndexSegments filtered
 * by the current index's name. Opening and freezing run master first and closing runs detail
 * first. FreezePage and UnfreezePage share freezeOrder because saved_ is matched to data sets by
 * position.
 */
#include "catalog/indexes_dm.h"

#include "catalog/catalog_data_set.h"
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

TIndexesDM::TIndexesDM(db::Connection& c) : Indexes("Indexes", c), IndexSegments("IndexSegments", c) {
    DefineCatalogDataSet(Indexes, kIndexesSql, nullptr, {"RDB$INDEX_NAME"}, "RDB$INDICES");
    // Segments are keyed on index and field name, since an index has a row per column.
    DefineCatalogDataSet(IndexSegments, kIndexSegmentsSql, &Indexes, {"RDB$INDEX_NAME", "RDB$FIELD_NAME"});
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
