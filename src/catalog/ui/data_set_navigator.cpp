/*
 * Builds a row of tool buttons, one for each Button value, that each call one action with their
 * Button. The row-source constructor makes that action run(), which turns the button into the
 * matching RowSource call and shows any failure in a message box.
 */
#include "catalog/ui/data_set_navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "catalog/ui/message_boxes.h"
#include "db/row_source.h"
#include "memtable/table.h"

namespace catalog::ui {

DataSetNavigator::DataSetNavigator(db::RowSource& source, QWidget* parent)
    : DataSetNavigator([this, &source](Button b) { run(source, b); }, parent) {}

DataSetNavigator::DataSetNavigator(std::function<void(Button)> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)) {
    struct Def { Button b; const char* name; const char* text; const char* tip; };
    // The table's order is the left-to-right order of the buttons, and all ten Button values
    // appear in it, so buttons_.at() finds every one.
    const Def defs[] = {{First, "First", "|<", "First record"},  {Prior, "Prior", "<", "Prior record"},
                        {Next, "Next", ">", "Next record"},      {Last, "Last", ">|", "Last record"},
                        {Insert, "Insert", "+", "Insert record"}, {Delete, "Delete", "-", "Delete record"},
                        {Edit, "Edit", "Edit", "Edit record"},   {Post, "Post", "Post", "Post edit"},
                        {Cancel, "Cancel", "Cancel", "Cancel edit"}, {Refresh, "Refresh", "Refresh", "Refresh data"}};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (const auto& d : defs) {
        auto* tb = new QToolButton(this);
        // The object name lets code and tests find a button by name.
        tb->setObjectName(d.name);
        tb->setText(d.text);
        tb->setToolTip(d.tip);
        layout->addWidget(tb);
        buttons_[d.b] = tb;
        // Copies the Button, so the lambda does not depend on the loop variable after the loop
        // ends.
        const Button b = d.b;
        connect(tb, &QToolButton::clicked, this, [this, b] { action_(b); });
    }
    // The stretch keeps the buttons packed to the left.
    layout->addStretch();
}

void DataSetNavigator::setVisibleButtons(const std::set<Button>& visible) {
    // Any button missing from the set is hidden, so an empty set hides them all.
    for (auto& [b, tb] : buttons_) tb->setVisible(visible.count(b) > 0);
}

// isHidden() reads the flag set above even while the navigator itself is not shown, which
// isVisible() would not.
bool DataSetNavigator::isButtonVisible(Button b) const { return !buttons_.at(b)->isHidden(); }

void DataSetNavigator::run(db::RowSource& source, Button b) {
    try {
        switch (b) {
            case First: source.first(); break;
            case Prior: source.prior(); break;
            case Next: source.next(); break;
            case Last: source.last(); break;
            case Insert: source.insert(); break;
            case Delete: source.remove(); break;
            case Edit: source.edit(); break;
            case Post: source.post(); break;
            case Cancel: source.cancel(); break;
            case Refresh: source.refresh(); break;
        }
    } catch (const memtable::Abort&) {
        // The hook that refused has told the user whatever it had to.
    } catch (const std::exception& e) {
        // Abort is caught first, so it never reaches this message box.
        showError(this, e);
    }
}

}  // namespace catalog::ui
