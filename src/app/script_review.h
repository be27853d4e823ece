#pragma once
// The review window as the central module sees it: the change log's scripts are shown there. The
// window layer implements it (through the catalog actions' dialogs); tests answer with a double.
#include "db/statement_list.h"

namespace app {

// Results of the review window.
inline constexpr int kEditSqlOk = 1;
inline constexpr int kEditSqlCancel = -1;

class ScriptReview {
public:
    virtual ~ScriptReview() = default;
    // The review window on lines, which it normalises first (ProcessStringList). On OK the lines
    // are replaced by the edited text and the result is kEditSqlOk; otherwise they stay as
    // normalised and the result is kEditSqlCancel. Never executes anything.
    virtual int EditSql(db::StatementList& lines) = 0;
};

}  // namespace app
