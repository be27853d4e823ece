/*
 * Keeps one RDB$DEPENDENCIES data set whose SQL is rebuilt for the kind of object on show.
 * SetDependencies closes it, detaches any master, adds the WHERE line for the kind when that
 * kind's master from SetMasters is non-null, and reopens it. kind_ remembers the choice, so
 * OpenDependencies can fall back to relations when none has been made.
 */
#include "catalog/dependencies_dm.h"

namespace catalog {

// Used only until the first SetDependencies; the rebuilt SQL starts from kBaseLine, which has no
// ORDER BY.
const std::vector<std::string> TDependenciesDM::kInitialSql = {"SELECT * FROM RDB$DEPENDENCIES",
                                                              "ORDER BY RDB$DEPENDENT_NAME"};
const std::string TDependenciesDM::kBaseLine = "SELECT * FROM RDB$DEPENDENCIES";
const std::string TDependenciesDM::kRelationCondition =
    "WHERE RDB$DEPENDED_ON_TYPE=0 AND RDB$DEPENDED_ON_NAME=:RDB$RELATION_NAME";
const std::string TDependenciesDM::kViewCondition =
    "WHERE RDB$DEPENDED_ON_TYPE=1  AND RDB$DEPENDED_ON_NAME=:RDB$RELATION_NAME";
const std::string TDependenciesDM::kTriggerCondition =
    "WHERE RDB$DEPENDED_ON_TYPE=2 AND RDB$DEPENDED_ON_NAME=:RDB$TRIGGER_NAME";
const std::string TDependenciesDM::kProcedureCondition =
    "WHERE RDB$DEPENDED_ON_TYPE=5 AND RDB$DEPENDED_ON_NAME=:RDB$PROCEDURE_NAME";

TDependenciesDM::TDependenciesDM(db::Connection& c) : Dependencies("Dependencies", c) {
    Dependencies.setSql(kInitialSql);
    DataModuleCreate();
}

void TDependenciesDM::DataModuleCreate() { kind_ = 0; }

void TDependenciesDM::SetDependencies(int kind) {
    Dependencies.close();
    Dependencies.setMaster(nullptr);
    std::vector<std::string> sql{kBaseLine};
    // A null master adds neither a master nor a WHERE line, so that kind lists every dependency.
    auto follow = [&](db::DataSet* master, const std::string& condition) {
        if (!master) return;
        Dependencies.setMaster(master);
        sql.push_back(condition);
    };
    switch (kind) {
        // Kind numbers are not RDB$DEPENDED_ON_TYPE values: kind 3 reads type 2 and kind 6 reads
        // type 5. For example, kind 3 with a trigger master gives kBaseLine followed by
        // kTriggerCondition.
        case 1: follow(masters_.relations, kRelationCondition); break;
        case 2: follow(masters_.view, kViewCondition); break;
        case 3: follow(masters_.trigger, kTriggerCondition); break;
        case 6: follow(masters_.procedures, kProcedureCondition); break;
        default: break;
    }
    Dependencies.setSql(sql);
    kind_ = kind;
    Dependencies.open();
}

void TDependenciesDM::OpenDependencies() {
    // kind_ is 0 after construction or after SetDependencies(0); in either case the open switches
    // to kind 1.
    if (kind_ == 0) SetDependencies(1);
    Dependencies.open();
}

void TDependenciesDM::CloseDependencies() { Dependencies.close(); }

}  // namespace catalog
