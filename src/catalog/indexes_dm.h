#pragma once
// The catalog data sets of the indices: every index of every relation (system indices included)
// and the segments of the current index.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace db { class Connection; }

namespace catalog {

class TIndexesDM {
public:
    explicit TIndexesDM(db::Connection& defaultDatabase);

    // In the order OpenIndexes opens them.
    db::DataSet Indexes;        // IndexSrc
    db::DataSet IndexSegments;  // IndexSegmentSrc

    void OpenIndexes();
    void CloseIndexes();
    void FreezePage();
    void UnfreezePage();

    // SQL texts, one entry per stored line.
    static const std::vector<std::string> kIndexesSql;
    static const std::vector<std::string> kIndexSegmentsSql;

private:
    std::vector<db::DataSet*> freezeOrder();

    std::vector<db::Bookmark> saved_;
};

}  // namespace catalog
