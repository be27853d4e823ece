#pragma once
// A search field over one column of a row source (a data set or an in-memory table): while the
// user types, the source moves to the first row whose value starts with the text, ignoring case.
// When no row matches, or the text is empty, or the source is closed or being edited, or has no
// such column, the source stays where it is.
//
// Contract: the source outlives the edit.
#include <QLineEdit>

#include <string>

#include "db/row_source.h"

namespace catalog::ui {

class LocateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LocateEdit(QWidget* parent = nullptr);

    void bind(db::RowSource& source, std::string column);
    // Puts text into the field and searches, as if the user had typed it (the jumps do this).
    void setTextAndLocate(const QString& text);

signals:
    // After each search the user's typing started: whether a row matched.
    void located(bool found);

private:
    void locate(const QString& text);

    db::RowSource* source_ = nullptr;  // Not owned.
    std::string column_;
};

}  // namespace catalog::ui
