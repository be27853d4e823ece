#pragma once
// The catalog data sets of the triggers: every trigger of the database (system triggers included),
// the messages of the current trigger and the check constraints it enforces.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace db { class Connection; }

namespace catalog {

class TTriggerDM {
public:
    explicit TTriggerDM(db::Connection& defaultDatabase);

    // In the order OpenTriggers opens them.
    db::DataSet Trigger;          // TriggerSrc
    db::DataSet TriggerMessages;  // TriggerMessagesSrc
    db::DataSet TrgConstraints;   // TrgConstraintsSrc

    void OpenTriggers();
    void CloseTriggers();
    void FreezePage();
    void UnfreezePage();

    // SQL texts, one entry per stored line.
    static const std::vector<std::string> kTriggerSql;
    static const std::vector<std::string> kTriggerMessagesSql;
    static const std::vector<std::string> kTrgConstraintsSql;

private:
    std::vector<db::DataSet*> freezeOrder();

    std::vector<db::Bookmark> saved_;
};

}  // namespace catalog
