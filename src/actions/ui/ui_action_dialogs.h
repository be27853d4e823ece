#pragma once
// The dialogs that catalog actions open, answered by real windows: the review window, Yes/No
// questions and information boxes.
#include <QPointer>
#include <QWidget>

#include "actions/action_dialogs.h"

namespace actions::ui {

class UiActionDialogs : public actions::ActionDialogs {
public:
    // The windows open over parent (none: over no window).
    explicit UiActionDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    int EditSql(db::StatementList& lines) override;
    bool Confirm(const std::string& text) override;
    void ShowMessage(const std::string& text) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace actions::ui
