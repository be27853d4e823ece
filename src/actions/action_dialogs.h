#pragma once
// What a catalog action asks of the user in the middle of its work. The window layer answers with
// real dialogs; tests answer with a scripted double.
#include <string>

#include "actions/statement_list.h"

namespace actions {

// Results of the review window.
inline constexpr int kEditSqlOk = 1;
inline constexpr int kEditSqlCancel = -1;

class ActionDialogs {
public:
    virtual ~ActionDialogs() = default;
    // The review window on lines, which it normalises first (ProcessStringList). On OK the lines
    // are replaced by the edited text and the result is kEditSqlOk; otherwise they stay as
    // normalised and the result is kEditSqlCancel. Never executes anything.
    virtual int EditSql(StatementList& lines) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const std::string& text) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace actions
