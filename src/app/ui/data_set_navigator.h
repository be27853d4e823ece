#pragma once
// A record navigator: first, prior, next, last, insert, delete, edit, post, cancel, refresh on one
// data set. Failures are shown in a message box.
#include <QWidget>

#include <map>
#include <set>

class QToolButton;

namespace db { class DataSet; }

namespace app::ui {

class DataSetNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    DataSetNavigator(db::DataSet& dataSet, QWidget* parent = nullptr);

    void setVisibleButtons(const std::set<Button>& buttons);
    bool isButtonVisible(Button b) const;
    QToolButton* button(Button b) const { return buttons_.at(b); }

private:
    void run(Button b);

    db::DataSet& dataSet_;  // Not owned.
    std::map<Button, QToolButton*> buttons_;
};

}  // namespace app::ui
