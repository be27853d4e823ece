#pragma once
// A record navigator: first, prior, next, last, insert, delete, edit, post, cancel, refresh on one
// row source (a data set or an in-memory table). Failures are shown in a message box; a table
// hook's silent refusal (memtable::Abort) is not.
//
// Contract: the source outlives the navigator.
#include <QWidget>

#include <functional>
#include <map>
#include <set>

class QToolButton;

namespace db { class RowSource; }

namespace catalog::ui {

class DataSetNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    // Buttons that act on a row source.
    DataSetNavigator(db::RowSource& source, QWidget* parent = nullptr);
    // Buttons that call action; for rows that are not a row source's.
    DataSetNavigator(std::function<void(Button)> action, QWidget* parent = nullptr);

    void setVisibleButtons(const std::set<Button>& buttons);
    bool isButtonVisible(Button b) const;
    QToolButton* button(Button b) const { return buttons_.at(b); }

private:
    void run(db::RowSource& source, Button b);

    std::function<void(Button)> action_;
    std::map<Button, QToolButton*> buttons_;
};

}  // namespace catalog::ui
