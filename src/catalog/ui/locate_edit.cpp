/*
 * Ties a line edit to one column of a row source: each user edit, or each call of
 * setTextAndLocate, searches that column with case-insensitive, partial-key options and then emits
 * located with the result. Until bind has been called, nothing is searched.
 */
#include "catalog/ui/locate_edit.h"

#include "db/error.h"

namespace catalog::ui {

LocateEdit::LocateEdit(QWidget* parent) : QLineEdit(parent) {
    // textEdited fires only for the user's typing and not for setText, which is why
    // setTextAndLocate calls locate itself.
    connect(this, &QLineEdit::textEdited, this, &LocateEdit::locate);
}

void LocateEdit::bind(db::RowSource& source, std::string column) {
    source_ = &source;
    column_ = std::move(column);
}

void LocateEdit::setTextAndLocate(const QString& text) {
    setText(text);
    locate(text);
}

void LocateEdit::locate(const QString& text) {
    if (!source_ || text.isEmpty() || source_->state() != db::DataSetState::Browse) return;
    const int column = source_->columnIndex(column_);
    if (column < 0) return;
    bool found = false;
    try {
        found = source_->locate(column, db::Value(text.toStdString()),
                                db::LocateOptions{.caseInsensitive = true, .partialKey = true});
    } catch (const db::Error&) {
        // Only a detail that fails to re-read can throw here; the search itself simply failed.
    }
    // The early returns above skip this, so listeners hear nothing when no search ran; a caught
    // error reports false.
    emit located(found);
}

}  // namespace catalog::ui
