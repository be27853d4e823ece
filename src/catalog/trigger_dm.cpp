/*
 * Owns the trigger data sets: Trigger over RDB$TRIGGERS ordered by name, and two details that
 * follow the current trigger. One holds its messages; the other holds the check constraints linked
 * to it in RDB$CHECK_CONSTRAINTS. Opening and freezing run master first and closing runs detail
 * first, and the two freeze calls share freezeOrder so bookmarks match by position.
 */
#include "catalog/trigger_dm.h"

#include "catalog/catalog_data_set.h"
#include "catalog/saved_rows.h"
#include "db/connection.h"

namespace catalog {

const std::vector<std::string> TTriggerDM::kTriggerSql = {
    "SELECT * ",
    "FROM RDB$TRIGGERS",
    "ORDER BY RDB$TRIGGER_NAME"};

const std::vector<std::string> TTriggerDM::kTriggerMessagesSql = {
    "SELECT * FROM",
    "RDB$TRIGGER_MESSAGES",
    "WHERE RDB$TRIGGER_NAME =:RDB$TRIGGER_NAME"};

const std::vector<std::string> TTriggerDM::kTrgConstraintsSql = {
    "SELECT * FROM RDB$CHECK_CONSTRAINTS",
    "WHERE RDB$TRIGGER_NAME =:RDB$TRIGGER_NAME "};

TTriggerDM::TTriggerDM(db::Connection& c)
    : Trigger("Trigger", c), TriggerMessages("TriggerMessages", c), TrgConstraints("TrgConstraints", c) {
    DefineCatalogDataSet(Trigger, kTriggerSql, nullptr, {"RDB$TRIGGER_NAME"}, "RDB$TRIGGERS");
    DefineCatalogDataSet(TriggerMessages, kTriggerMessagesSql, &Trigger, {"RDB$TRIGGER_NAME", "RDB$MESSAGE_NUMBER"});
    // Both details take Trigger as master, so they are siblings rather than a chain, and each
    // needs only Trigger placed before it.
    DefineCatalogDataSet(TrgConstraints, kTrgConstraintsSql, &Trigger, {"RDB$CONSTRAINT_NAME", "RDB$TRIGGER_NAME"});
}

void TTriggerDM::OpenTriggers() {
    Trigger.open();
    TriggerMessages.open();
    TrgConstraints.open();
}

void TTriggerDM::CloseTriggers() {
    TrgConstraints.close();
    TriggerMessages.close();
    Trigger.close();
}

std::vector<db::DataSet*> TTriggerDM::freezeOrder() { return {&Trigger, &TriggerMessages, &TrgConstraints}; }

void TTriggerDM::FreezePage() { saved_ = SaveRows(freezeOrder()); }

void TTriggerDM::UnfreezePage() { RestoreRows(freezeOrder(), saved_); }

}  // namespace catalog
