#pragma once
// The dependencies between objects, for the page being shown: the objects that depend on the
// current relation, view, trigger or procedure, or every dependency of the database.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace db { class Connection; }

namespace catalog {

class TDependenciesDM {
public:
    explicit TDependenciesDM(db::Connection& defaultDatabase);

    db::DataSet Dependencies;

    // Rewrites and reopens Dependencies for a kind: 1 relation, 2 view, 3 trigger, 6 procedure,
    // anything else every dependency. The masters are the data sets of the other modules, which
    // must exist (see SetMasters).
    void SetDependencies(int kind);
    void OpenDependencies();
    void CloseDependencies();
    void DataModuleCreate();

    int dependencyKind() const { return kind_; }

    // The masters that kinds 1, 2, 3 and 6 follow (the current relation, view context, trigger and
    // procedure). Null for a module that has no such data set yet: that kind then lists everything.
    struct Masters {
        db::DataSet* relations = nullptr;   // RDB$RELATION_NAME
        db::DataSet* view = nullptr;        // RDB$RELATION_NAME of the view's current base relation
        db::DataSet* trigger = nullptr;     // RDB$TRIGGER_NAME
        db::DataSet* procedures = nullptr;  // RDB$PROCEDURE_NAME
    };
    void SetMasters(const Masters& masters) { masters_ = masters; }

    static const std::vector<std::string> kInitialSql;
    static const std::string kBaseLine;
    static const std::string kRelationCondition;
    static const std::string kViewCondition;
    static const std::string kTriggerCondition;
    static const std::string kProcedureCondition;

private:
    int kind_ = 0;
    Masters masters_;
};

}  // namespace catalog
