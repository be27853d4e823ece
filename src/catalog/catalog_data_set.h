#pragma once
// How a catalog data module describes one of its data sets.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace catalog {

// Gives the data set its SQL lines, master and key columns. With a key table the data set is live:
// its description is written back as COMMENT ON that table's kind of object.
inline void DefineCatalogDataSet(db::DataSet& ds, const std::vector<std::string>& sql, db::DataSet* master,
                                 std::vector<std::string> keys, std::string keyTable = {}) {
    ds.setSql(sql);
    ds.setMaster(master);
    ds.setKeyColumns(std::move(keys));
    if (!keyTable.empty()) {
        ds.setKeyTable(std::move(keyTable));
        ds.setLive(true, db::PostMode::CatalogComment);
    }
}

}  // namespace catalog
