/*
 * Factory functions that create the widgets the catalog pages are built from. Each gives its
 * widget an object name, binds it to one column of a data set through the catalog::ui binding
 * helpers, and keeps it display-only by a read-only flag, a disabled state or ignored mouse and
 * keyboard input. The jump and expand helpers connect button clicks to callbacks with the parent
 * widget as the connection context, so a connection ends when that parent is destroyed. withButton
 * and buttonGrid only arrange widgets.
 */
#include "app/ui/page_parts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/ui/hauptformular.h"
#include "catalog/ui/message_boxes.h"
#include "catalog/ui/data_set_grid.h"
#include "catalog/ui/field_binding.h"
#include "catalog/ui/locate_edit.h"
#include "db/data_set.h"

namespace app::ui {

using catalog::ui::q;

QLineEdit* boundText(const char* name, db::DataSet& ds, const char* column, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Read-only, so the edit only displays the bound column.
    e->setReadOnly(true);
    catalog::ui::bindText(e, ds, column);
    return e;
}

QPlainTextEdit* boundMemo(const char* name, db::DataSet& ds, const char* column, QWidget* parent, int height) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    // The memo is capped at the given height, 48 pixels by default, so it stays a few lines tall
    // in a form.
    m->setMaximumHeight(height);
    catalog::ui::bindMemo(m, ds, column);
    return m;
}

QCheckBox* boundCheck(const char* name, const QString& caption, db::DataSet& ds, const char* column,
                      std::function<bool(const db::Value&)> checkedWhen, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setAttribute(Qt::WA_TransparentForMouseEvents);  // shows, never edits
    // No focus, so the keyboard cannot toggle the box either, since mouse events already pass
    // through it.
    c->setFocusPolicy(Qt::NoFocus);
    catalog::ui::bindCheck(c, ds, column, std::move(checkedWhen));
    return c;
}

catalog::ui::DataSetGrid* boundGrid(const char* name, db::DataSet& ds, std::vector<catalog::ui::GridColumn> columns,
                                    QWidget* parent) {
    auto* g = new catalog::ui::DataSetGrid(parent);
    g->setObjectName(name);
    g->bind(ds, std::move(columns));
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows are fixed at 20 pixels and the row header is hidden; all columns stretch across the
    // grid's width.
    g->verticalHeader()->setDefaultSectionSize(20);
    g->verticalHeader()->hide();
    return g;
}

QGroupBox* boundRadio(const char* name, const QString& caption, const std::vector<std::string>& labels, int columns,
                      db::DataSet& ds, const char* column, std::function<int(const db::Value&)> buttonOf, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto* group = new QButtonGroup(box);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(0);
    // Buttons fill column by column: rows is the label count divided by columns, rounded up, and
    // button i goes to row i % rows, column i / rows. With 10 labels in 4 columns, rows is 3, so
    // button 7 sits at row 1, column 2, and the last column holds only button 9.
    const int rows = (static_cast<int>(labels.size()) + columns - 1) / columns;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        auto* b = new QRadioButton(q(labels[static_cast<size_t>(i)]), box);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setFocusPolicy(Qt::NoFocus);
        // The button id is the label's index, which is what buttonOf must return to check that
        // label.
        group->addButton(b, i);
        layout->addWidget(b, i % rows, i / rows);
    }
    catalog::ui::bindRadio(group, ds, column, std::move(buttonOf));
    return box;
}

QComboBox* boundCombo(const char* name, const std::vector<std::string>& labels, db::DataSet& ds, const char* column,
                      std::function<QString(const db::Value&)> decode, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const auto& l : labels) c->addItem(q(l));
    // Disabled, so the combo only shows the item the binding selects from decode(value).
    c->setEnabled(false);
    catalog::ui::bindCombo(c, ds, column, std::move(decode));
    return c;
}

catalog::ui::LocateEdit* locateEdit(const char* name, db::DataSet& ds, const char* column, QWidget* parent) {
    auto* e = new catalog::ui::LocateEdit(parent);
    e->setObjectName(name);
    e->setPlaceholderText("Locate");
    e->bind(ds, column);
    return e;
}

QPushButton* laterButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setEnabled(false);
    return b;
}

QPushButton* jumpButton(const char* name, THauptformular* window, std::function<app::JumpTarget()> target,
                        db::DataSet& ds, const char* column, QWidget* parent) {
    auto* b = new QPushButton("Jump", parent);
    b->setObjectName(name);
    // The column name is copied into a std::string so the stored lambda owns its own text; ds is
    // captured by reference, so the data set must outlive the button.
    std::string col = column;
    QObject::connect(b, &QPushButton::clicked, parent, [window, target, &ds, col] {
        // With no window or a closed data set a click does nothing; target() runs at click time,
        // so it can depend on the current row.
        if (!window || !ds.isOpen()) return;
        window->Jump(target(), ds.text(col));
    });
    return b;
}

QPushButton* jumpButton(const char* name, THauptformular* window, app::JumpTarget target, db::DataSet& ds,
                        const char* column, QWidget* parent) {
    // The fixed target is wrapped in a lambda so both overloads share one implementation.
    return jumpButton(name, window, [target] { return target; }, ds, column, parent);
}

QPushButton* expandButton(const char* name, QWidget* parent, std::function<void()> onClick) {
    auto* b = new QPushButton("Expand", parent);
    b->setObjectName(name);
    QObject::connect(b, &QPushButton::clicked, parent, std::move(onClick));
    return b;
}

QHBoxLayout* withButton(QWidget* w, QPushButton* b) {
    auto* row = new QHBoxLayout;
    row->addWidget(w, 1);
    row->addWidget(b);
    return row;
}

QWidget* buttonGrid(const std::vector<std::pair<const char*, const char*>>& buttons, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    int i = 0;
    for (const auto& [name, caption] : buttons) {
        // Three per row: button i goes to row i / 3, column i % 3, so the fifth button (i = 4)
        // lands at row 1, column 1. Every button is a disabled laterButton.
        layout->addWidget(laterButton(name, caption, box), i / 3, i % 3);
        ++i;
    }
    return box;
}

}  // namespace app::ui
