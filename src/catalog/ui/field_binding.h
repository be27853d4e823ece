#pragma once
// Field bindings: a widget that shows one column of the current row of a row source (a data set
// or an in-memory table) and follows it.
//
// Every bind function makes a FieldBinding that is a child of the widget (of the group for radio
// buttons): it lives as long as the widget, removes its listener when the widget is destroyed, and
// nobody deletes it by hand. Binding a widget again replaces its earlier binding.
//
// The widget is updated on every event of the source (open, close, move, changed rows, edit
// state, a changed field). With no current row (closed or empty) it shows nothing: empty text, no
// check, no radio button, no combo item.
//
// A read-only binding never writes. An editable binding (Access::Editable, or bindRadio with a
// valueOfButton) is for dialog forms: while the source is in edit or insert state the widget
// shows the edit buffer, is open for input and writes each change of the user into the edit buffer
// (setValue); in browse state it is read-only like the others. Empty text is written as NULL. A
// value the source refuses (a text in an in-memory table's integer field) is not written: the
// widget shows the edit buffer again.
//
// Contract: the source outlives the widgets bound to it.
#include <QObject>
#include <QString>

#include <functional>
#include <string>

#include "catalog/ui/data_set_model.h"  // ValueDecoder
#include "catalog/ui/data_set_subscription.h"
#include "db/row_source.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace catalog::ui {

enum class Access { ReadOnly, Editable };

class FieldBinding : public QObject {
    Q_OBJECT
public:
    ~FieldBinding() override;

    db::RowSource& source() const { return subscription_.source(); }
    const std::string& column() const { return column_; }
    bool isEditable() const { return access_ == Access::Editable; }

    // Shows the field again (called on every event of the source).
    void refresh();

protected:
    FieldBinding(QObject* owner, db::RowSource& source, std::string column, Access access);

    // hasRow: the source has a current row (or a row being inserted); value is the field of it,
    // from the edit buffer while editing. open: the widget takes input now.
    virtual void show(const db::Value& value, bool hasRow, bool open) = 0;

    // Writes the user's change into the edit buffer; the binding is not refreshed by the
    // ValueChanged that follows, so the widget keeps its cursor.
    void write(const db::Value& value);

private:
    std::string column_;
    Access access_;
    bool writing_ = false;
    DataSetSubscription subscription_;  // last: removed before the members above go
};

FieldBinding* bindText(QLineEdit* edit, db::RowSource& source, std::string column, Access access = Access::ReadOnly);
// Read-only, showing decoder(value).
FieldBinding* bindText(QLineEdit* edit, db::RowSource& source, std::string column, ValueDecoder decoder);
FieldBinding* bindMemo(QPlainTextEdit* edit, db::RowSource& source, std::string column, Access access = Access::ReadOnly);
// NULL shows as 0.
FieldBinding* bindSpin(QSpinBox* spin, db::RowSource& source, std::string column, Access access = Access::ReadOnly);
// Read-only: checked when checkedWhen(value) holds.
FieldBinding* bindCheck(QCheckBox* check, db::RowSource& source, std::string column,
                        std::function<bool(const db::Value&)> checkedWhen);
// Read-only: checks the button whose id in the group (QButtonGroup::addButton(button, id)) is
// buttonIdOf(value); -1, or an id without a button, checks none.
FieldBinding* bindRadio(QButtonGroup* group, db::RowSource& source, std::string column,
                        std::function<int(const db::Value&)> buttonIdOf);
// Editable: as above, and a click on a button writes valueOfButton(its id).
FieldBinding* bindRadio(QButtonGroup* group, db::RowSource& source, std::string column,
                        std::function<int(const db::Value&)> buttonIdOf, std::function<db::Value(int)> valueOfButton);
// Read-only: selects the item whose text is decoder(value); none when there is no such item (an
// editable combo box then shows the text itself).
FieldBinding* bindCombo(QComboBox* combo, db::RowSource& source, std::string column, ValueDecoder decoder);

// Removes the bindings of widget (or group); it keeps what it shows.
void unbind(QObject* widget);

}  // namespace catalog::ui
