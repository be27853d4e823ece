#pragma once
// A search field over one column of a data set: while the user types, the data set moves to the
// first row whose value starts with the text, ignoring case. When no row matches, or the text is
// empty, or the data set is closed or being edited, the data set stays where it is.
//
// Contract: the data set outlives the edit.
#include <QLineEdit>

#include <string>

#include "db/data_set.h"

namespace catalog::ui {

class LocateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LocateEdit(QWidget* parent = nullptr);

    void bind(db::DataSet& dataSet, std::string column);
    // Puts text into the field and searches, as if the user had typed it (the jumps do this).
    void setTextAndLocate(const QString& text);

signals:
    // After each search the user's typing started: whether a row matched.
    void located(bool found);

private:
    void locate(const QString& text);

    db::DataSet* dataSet_ = nullptr;  // Not owned.
    std::string column_;
};

}  // namespace catalog::ui
