/*
 * Binds single widgets to one column of a row source's current row. Each binding is a QObject
 * child of its widget and holds a subscription whose listener calls refresh() on every source
 * event. refresh() works out whether there is a row and whether the widget may take input, reads
 * the value and hands it to the subclass's show(). Editable subclasses connect the widget's change
 * signal to write(), which sets writing_ so the ValueChanged event caused by setValue() does not
 * redraw the widget under the user's cursor. Each bind function goes through makeBinding(), which
 * drops any earlier binding, creates the new one and shows the current value at once.
 */
#include "catalog/ui/field_binding.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSpinBox>

#include "db/error.h"

namespace catalog::ui {

namespace {

QString textOf(const db::Value& value) { return QString::fromStdString(value.asString()); }

// Clearing a field therefore writes db::Value(), not an empty string.
db::Value valueOfText(const QString& text) { return text.isEmpty() ? db::Value() : db::Value(text.toStdString()); }

// Buttons and combo boxes have no read-only mode: they stop taking clicks, wheel turns and focus.
void setTakesInput(QWidget* widget, bool takes) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
    // Turning input back on sets StrongFocus, whatever focus policy the widget had before.
    widget->setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
}

class TextBinding : public FieldBinding {
public:
    TextBinding(QLineEdit* edit, db::RowSource& src, std::string column, Access access, ValueDecoder decoder)
        : FieldBinding(edit, src, std::move(column), access), edit_(edit), decoder_(std::move(decoder)) {
        // textEdited fires only for the user's typing, never for setText(), so this binding needs
        // no showing_ flag.
        if (isEditable())
            connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { write(valueOfText(text)); });
    }

protected:
    void show(const db::Value& value, bool hasRow, bool open) override {
        // With no row the text is empty; otherwise it is the decoder's text if one was given, or
        // the value's own text.
        const QString text = !hasRow ? QString() : decoder_ ? decoder_(value) : textOf(value);
        // Setting equal text again would move the cursor while the user types; the comparison
        // leaves it alone.
        if (edit_->text() != text) {
            edit_->setText(text);
            edit_->setCursorPosition(0);  // a long text shows its beginning
        }
        // The widget is writable only while the source edits and the binding is editable.
        edit_->setReadOnly(!open);
    }

private:
    QLineEdit* edit_;  // Not owned: the parent.
    ValueDecoder decoder_;
};

class MemoBinding : public FieldBinding {
public:
    MemoBinding(QPlainTextEdit* edit, db::RowSource& src, std::string column, Access access)
        : FieldBinding(edit, src, std::move(column), access), edit_(edit) {
        if (isEditable())
            connect(edit, &QPlainTextEdit::textChanged, this, [this] {
                // Skips the textChanged that setPlainText() in show() raises.
                if (!showing_) write(valueOfText(edit_->toPlainText()));
            });
    }

protected:
    void show(const db::Value& value, bool hasRow, bool open) override {
        QScopedValueRollback guard(showing_, true);
        const QString text = hasRow ? textOf(value) : QString();
        // Replacing the same text would reset the cursor and the undo history.
        if (edit_->toPlainText() != text) edit_->setPlainText(text);
        edit_->setReadOnly(!open);
    }

private:
    QPlainTextEdit* edit_;  // Not owned: the parent.
    bool showing_ = false;  // setPlainText() also signals textChanged
};

class SpinBinding : public FieldBinding {
public:
    SpinBinding(QSpinBox* spin, db::RowSource& src, std::string column, Access access)
        : FieldBinding(spin, src, std::move(column), access), spin_(spin) {
        if (isEditable())
            connect(spin, &QSpinBox::valueChanged, this, [this](int value) {
                // QSpinBox emits valueChanged for setValue() too, so show()'s own update is
                // filtered out here.
                if (!showing_) write(db::Value(value));
            });
    }

protected:
    void show(const db::Value& value, bool hasRow, bool open) override {
        QScopedValueRollback guard(showing_, true);
        spin_->setValue(hasRow ? static_cast<int>(value.asInt()) : 0);
        spin_->setReadOnly(!open);
    }

private:
    QSpinBox* spin_;  // Not owned: the parent.
    bool showing_ = false;  // setValue() also signals valueChanged
};

class CheckBinding : public FieldBinding {
public:
    CheckBinding(QCheckBox* check, db::RowSource& src, std::string column, std::function<bool(const db::Value&)> checkedWhen)
        : FieldBinding(check, src, std::move(column), Access::ReadOnly), check_(check), checkedWhen_(std::move(checkedWhen)) {}

protected:
    void show(const db::Value& value, bool hasRow, bool open) override {
        check_->setChecked(hasRow && checkedWhen_(value));
        setTakesInput(check_, open);
    }

private:
    QCheckBox* check_;  // Not owned: the parent.
    std::function<bool(const db::Value&)> checkedWhen_;
};

class RadioBinding : public FieldBinding {
public:
    RadioBinding(QButtonGroup* group, db::RowSource& src, std::string column, std::function<int(const db::Value&)> buttonIdOf,
                 std::function<db::Value(int)> valueOfButton)
        : FieldBinding(group, src, std::move(column), valueOfButton ? Access::Editable : Access::ReadOnly),
          group_(group),
          buttonIdOf_(std::move(buttonIdOf)),
          valueOfButton_(std::move(valueOfButton)) {
        // idClicked comes only from the user's clicks, not from setChecked() in show().
        if (isEditable()) connect(group, &QButtonGroup::idClicked, this, [this](int id) { write(valueOfButton_(id)); });
    }

protected:
    void show(const db::Value& value, bool hasRow, bool open) override {
        // With no row the lookup is for id -1; when that or the mapped id finds no button, the
        // else branch unchecks the group.
        if (QAbstractButton* button = group_->button(hasRow ? buttonIdOf_(value) : -1)) {
            button->setChecked(true);
        } else if (QAbstractButton* checked = group_->checkedButton()) {
            // An exclusive group does not let its checked button go.
            const bool exclusive = group_->exclusive();
            // Exclusivity is off for this one uncheck only, then restored to what it was.
            group_->setExclusive(false);
            checked->setChecked(false);
            group_->setExclusive(exclusive);
        }
        // Every button in the group follows the open flag.
        for (QAbstractButton* button : group_->buttons()) setTakesInput(button, open);
    }

private:
    QButtonGroup* group_;  // Not owned: the parent.
    std::function<int(const db::Value&)> buttonIdOf_;
    std::function<db::Value(int)> valueOfButton_;
};

class ComboBinding : public FieldBinding {
public:
    ComboBinding(QComboBox* combo, db::RowSource& src, std::string column, ValueDecoder decoder)
        : FieldBinding(combo, src, std::move(column), Access::ReadOnly), combo_(combo), decoder_(std::move(decoder)) {
        // Set once here, since show() ignores the open flag.
        setTakesInput(combo, false);
    }

protected:
    void show(const db::Value& value, bool hasRow, bool) override {
        const QString label = hasRow ? decoder_(value) : QString();
        // An empty label selects no item instead of matching an item with empty text; for example,
        // a decoder that returns "" for an unknown code gives index -1.
        const int item = label.isEmpty() ? -1 : combo_->findText(label);
        combo_->setCurrentIndex(item);
        // setCurrentIndex(-1) clears an editable combo's text, so the unmatched label is written
        // back afterwards.
        if (item < 0 && combo_->isEditable()) combo_->setEditText(label);
    }

private:
    QComboBox* combo_;  // Not owned: the parent.
    ValueDecoder decoder_;
};

template <class Binding, class Widget, class... Args>
FieldBinding* makeBinding(Widget* widget, Args&&... args) {
    Q_ASSERT(widget);
    // Dropping the old binding first leaves one listener per widget; two would both drive it.
    unbind(widget);
    auto* binding = new Binding(widget, std::forward<Args>(args)...);  // owned by the widget
    // Shows the current value now rather than at the source's next event.
    binding->refresh();
    return binding;
}

}  // namespace

FieldBinding::FieldBinding(QObject* owner, db::RowSource& source, std::string column, Access access)
    : QObject(owner),
      column_(std::move(column)),
      access_(access),
      subscription_(source, [this](db::RowSource&, db::RowSourceEvent) { refresh(); }) {}

FieldBinding::~FieldBinding() = default;

void FieldBinding::refresh() {
    // The source's echo of this binding's own write() is skipped.
    if (writing_) return;
    const db::RowSource& src = source();
    const bool editing = src.isEditing();
    // Editing counts as having a row, even for an insert not yet in the row list; otherwise the
    // source must be open with a current row, so an empty open source at row -1 shows nothing.
    const bool hasRow = editing || (src.isOpen() && src.currentRow() >= 0);
    const bool open = editing && access_ == Access::Editable;
    // If reading fails, the catch still passes the open flag, so an editable widget stays writable
    // while it shows nothing.
    try {
        show(hasRow ? src.value(column_) : db::Value(), hasRow, open);
    } catch (const db::Error&) {
        // A misnamed column, an unreadable blob, a text where a number was expected: a listener
        // cannot report it to anyone, so the widget shows nothing.
        show(db::Value(), false, open);
    }
}

void FieldBinding::write(const db::Value& value) {
    db::RowSource& src = source();
    // Outside edit state there is no edit buffer, so the change is dropped.
    if (!src.isEditing()) return;
    try {
        // The guard lives in the try block, so writing_ is false again before the catch runs
        // refresh(), which would otherwise return at once.
        QScopedValueRollback guard(writing_, true);
        src.setValue(column_, value);
    } catch (const db::Error&) {
        // Called from a widget's signal: nobody above could catch it.
        refresh();
    }
}

FieldBinding* bindText(QLineEdit* edit, db::RowSource& source, std::string column, Access access) {
    // An empty decoder makes TextBinding fall back to the value's own text.
    return makeBinding<TextBinding>(edit, source, std::move(column), access, ValueDecoder());
}

FieldBinding* bindText(QLineEdit* edit, db::RowSource& source, std::string column, ValueDecoder decoder) {
    return makeBinding<TextBinding>(edit, source, std::move(column), Access::ReadOnly, std::move(decoder));
}

FieldBinding* bindMemo(QPlainTextEdit* edit, db::RowSource& source, std::string column, Access access) {
    return makeBinding<MemoBinding>(edit, source, std::move(column), access);
}

FieldBinding* bindSpin(QSpinBox* spin, db::RowSource& source, std::string column, Access access) {
    return makeBinding<SpinBinding>(spin, source, std::move(column), access);
}

FieldBinding* bindCheck(QCheckBox* check, db::RowSource& source, std::string column,
                        std::function<bool(const db::Value&)> checkedWhen) {
    return makeBinding<CheckBinding>(check, source, std::move(column), std::move(checkedWhen));
}

FieldBinding* bindRadio(QButtonGroup* group, db::RowSource& source, std::string column,
                        std::function<int(const db::Value&)> buttonIdOf) {
    // An empty valueOfButton makes the RadioBinding read-only.
    return makeBinding<RadioBinding>(group, source, std::move(column), std::move(buttonIdOf), std::function<db::Value(int)>());
}

FieldBinding* bindRadio(QButtonGroup* group, db::RowSource& source, std::string column,
                        std::function<int(const db::Value&)> buttonIdOf, std::function<db::Value(int)> valueOfButton) {
    // An empty function would quietly make this binding read-only.
    Q_ASSERT(valueOfButton);
    return makeBinding<RadioBinding>(group, source, std::move(column), std::move(buttonIdOf), std::move(valueOfButton));
}

FieldBinding* bindCombo(QComboBox* combo, db::RowSource& source, std::string column, ValueDecoder decoder) {
    return makeBinding<ComboBinding>(combo, source, std::move(column), std::move(decoder));
}

void unbind(QObject* widget) {
    // Deleted now, not later: the listener must go before the caller binds the widget again.
    for (FieldBinding* binding : widget->findChildren<FieldBinding*>(Qt::FindDirectChildrenOnly)) delete binding;
}

}  // namespace catalog::ui
