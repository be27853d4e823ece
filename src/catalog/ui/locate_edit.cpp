#include "catalog/ui/locate_edit.h"

#include "db/error.h"

namespace catalog::ui {

LocateEdit::LocateEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &LocateEdit::locate);
}

void LocateEdit::bind(db::DataSet& dataSet, std::string column) {
    dataSet_ = &dataSet;
    column_ = std::move(column);
}

void LocateEdit::setTextAndLocate(const QString& text) {
    setText(text);
    locate(text);
}

void LocateEdit::locate(const QString& text) {
    if (!dataSet_ || text.isEmpty() || dataSet_->state() != db::DataSetState::Browse || !dataSet_->hasColumn(column_))
        return;
    bool found = false;
    try {
        found = dataSet_->locate({column_}, {db::Value(text.toStdString())},
                                 db::LocateOptions{.caseInsensitive = true, .partialKey = true});
    } catch (const db::Error&) {
        // Only a detail that fails to re-read can throw here; the search itself simply failed.
    }
    emit located(found);
}

}  // namespace catalog::ui
