#pragma once
// The catalog data sets that describe the relations of the open database: the relations, their
// fields and domains, their constraints with everything a constraint refers to, their indices.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace db { class Connection; }

namespace catalog {

// Constraint types that RelationConstraints can show. 6 means "not yet chosen".
enum RelConstraintType { ctAll = 0, ctPrimary = 1, ctForeign = 2, ctUnique = 3, ctCheck = 4, ctNotNull = 5, ctUnset = 6 };

class TRelationsDM {
public:
    explicit TRelationsDM(db::Connection& defaultDatabase);

    // In the order OpenRelationQuerys opens them.
    db::DataSet Relations;
    db::DataSet RelationFields;
    db::DataSet Fields;
    db::DataSet RelationConstraints;
    db::DataSet RefConstraints;
    db::DataSet RefConstInd;
    db::DataSet RelConstraintTrigger;
    db::DataSet RelConstIndexSegInformation;
    db::DataSet RefConstIndexSegment;
    db::DataSet RelationIndexes;
    db::DataSet RelationIndexFields;

    void OpenRelationQuerys();
    void CloseRelationsQuerys();

    void SetRelationsConstraints(int type);
    void SetRelConstraintAll();
    void SetRelConstraintSelectable(int type);
    void SetRelationsConstraintsOp(int type);

    void FreezePage();
    void UnfreezePage();

    void DataModuleCreate();

    bool constraintFilterApplied() const { return constraintFilterApplied_; }
    int currentConstraintType() const { return currentConstraintType_; }

    // The stored RDB$CONSTRAINT_TYPE text of a type (empty for 0 and unknown values).
    static std::string ConstraintTypeText(int type);

    // SQL texts, one entry per stored line.
    static const std::vector<std::string> kRelationsSql;
    static const std::vector<std::string> kRelationFieldsSql;
    static const std::vector<std::string> kFieldsSql;
    static const std::vector<std::string> kRelationConstraintsFilteredSql;
    static const std::vector<std::string> kRelationConstraintsAllSql;
    static const std::vector<std::string> kRefConstraintsSql;
    static const std::vector<std::string> kRefConstIndSql;
    static const std::vector<std::string> kRelConstraintTriggerSql;
    static const std::vector<std::string> kIndexSegmentsSql;
    static const std::vector<std::string> kRelationIndexesSql;

private:
    std::vector<db::DataSet*> freezeOrder();

    bool constraintFilterApplied_ = true;
    int currentConstraintType_ = ctUnset;
    std::vector<db::Bookmark> saved_;
};

}  // namespace catalog
