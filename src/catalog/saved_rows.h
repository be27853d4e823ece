#pragma once
// Saving and restoring the current rows of a data module's data sets (freeze and unfreeze).
#include <vector>

#include "db/data_set.h"

namespace catalog {

// The bookmark of each data set, in the given order (an invalid bookmark for a closed or empty one).
std::vector<db::Bookmark> SaveRows(const std::vector<db::DataSet*>& dataSets);

// Moves each data set back to its saved row, in order, so that a master is positioned before its
// details re-read. Data sets that were closed or empty when saved are left alone. There is no guard
// per data set: the first one whose row has gone throws db::Error and the ones after it stay where
// the re-read put them.
void RestoreRows(const std::vector<db::DataSet*>& dataSets, const std::vector<db::Bookmark>& saved);

}  // namespace catalog
