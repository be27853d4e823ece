#pragma once
// A listener registered on a row source (a data set or an in-memory table) for the lifetime of
// this object.
//
// Contract: the source outlives the subscription. The widgets and models of this folder own
// their subscriptions, so the data modules (owned by the application) must outlive the windows.
#include <utility>

#include "db/row_source.h"

namespace catalog::ui {

class DataSetSubscription {
public:
    DataSetSubscription(db::RowSource& source, db::RowSource::SourceListener listener)
        : source_(source), id_(source.addListener(std::move(listener))) {}
    ~DataSetSubscription() { source_.removeListener(id_); }
    DataSetSubscription(const DataSetSubscription&) = delete;
    DataSetSubscription& operator=(const DataSetSubscription&) = delete;

    db::RowSource& source() const { return source_; }

private:
    db::RowSource& source_;  // Not owned.
    int id_;
};

}  // namespace catalog::ui
