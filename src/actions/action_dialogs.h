#pragma once
// What a catalog action asks of the user in the middle of its work. The window layer answers with
// real dialogs; tests answer with a scripted double.
#include <string>

#include "app/script_review.h"

namespace actions {

// Results of the review window.
inline constexpr int kEditSqlOk = app::kEditSqlOk;
inline constexpr int kEditSqlCancel = app::kEditSqlCancel;

// The review window (EditSql, of app::ScriptReview) and the questions and messages of an action.
class ActionDialogs : public app::ScriptReview {
public:
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const std::string& text) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace actions
