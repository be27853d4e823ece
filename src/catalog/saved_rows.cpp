/*
 * Pairs each data set with a bookmark by position: SaveRows records one per data set, and
 * RestoreRows walks both lists together.
 */
#include "catalog/saved_rows.h"

namespace catalog {

std::vector<db::Bookmark> SaveRows(const std::vector<db::DataSet*>& dataSets) {
    std::vector<db::Bookmark> saved;
    saved.reserve(dataSets.size());
    for (db::DataSet* ds : dataSets) saved.push_back(ds->bookmark());
    return saved;
}

void RestoreRows(const std::vector<db::DataSet*>& dataSets, const std::vector<db::Bookmark>& saved) {
    // Stops at the shorter list, so a saved_ that is still empty because FreezePage never ran
    // moves nothing.
    for (size_t i = 0; i < dataSets.size() && i < saved.size(); ++i) {
        if (!saved[i].valid || !dataSets[i]->isOpen()) continue;
        dataSets[i]->gotoBookmark(saved[i]);
    }
}

}  // namespace catalog
