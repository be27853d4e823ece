#pragma once
// The catalog data sets of the constraints of the whole database: each constraint with its check
// triggers, its reference, the index it references and the columns of both indices.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace db { class Connection; }

namespace catalog {

class TConstraintsDM {
public:
    explicit TConstraintsDM(db::Connection& defaultDatabase);

    // In the order OpenConstraints opens them.
    db::DataSet Constraints;         // ConstraintsSrc
    db::DataSet ConstraintsTrigger;  // ConstraintTriggerSrc
    db::DataSet RefConstraints;      // RefConstraintsSrc
    db::DataSet RefConstInd;         // RefConstIndSrc: the index the constraint's index references
    db::DataSet ConstIndFields;      // ConstIndFieldsSrc: the columns of the constraint's own index
    db::DataSet RefCnIndexFields;    // RefCnIndexFieldsSrc: the columns of the referenced index

    void OpenConstraints();
    void CloseConstraints();
    void FreezePage();
    void UnfreezePage();

    // SQL texts, one entry per stored line.
    static const std::vector<std::string> kConstraintsSql;
    static const std::vector<std::string> kConstraintsTriggerSql;
    static const std::vector<std::string> kRefConstraintsSql;
    static const std::vector<std::string> kRefConstIndSql;
    static const std::vector<std::string> kIndexFieldsSql;  // ConstIndFields and RefCnIndexFields

private:
    std::vector<db::DataSet*> freezeOrder();

    std::vector<db::Bookmark> saved_;
};

}  // namespace catalog
