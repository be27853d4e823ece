#pragma once
// A listener registered on a data set for the lifetime of this object.
//
// Contract: the data set outlives the subscription. The widgets and models of this folder own
// their subscriptions, so the data modules (owned by the application) must outlive the windows.
#include <utility>

#include "db/data_set.h"

namespace catalog::ui {

class DataSetSubscription {
public:
    DataSetSubscription(db::DataSet& dataSet, db::DataSet::Listener listener)
        : dataSet_(dataSet), id_(dataSet.addListener(std::move(listener))) {}
    ~DataSetSubscription() { dataSet_.removeListener(id_); }
    DataSetSubscription(const DataSetSubscription&) = delete;
    DataSetSubscription& operator=(const DataSetSubscription&) = delete;

    db::DataSet& dataSet() const { return dataSet_; }

private:
    db::DataSet& dataSet_;  // Not owned.
    int id_;
};

}  // namespace catalog::ui
