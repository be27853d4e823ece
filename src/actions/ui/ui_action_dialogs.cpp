#include "actions/ui/ui_action_dialogs.h"

#include "actions/ui/sql_edit_frm.h"
#include "app/ui/message_boxes.h"

namespace actions::ui {

int UiActionDialogs::EditSql(StatementList& lines) { return actions::ui::EditSql(lines, parent_); }

bool UiActionDialogs::Confirm(const std::string& text) { return app::ui::askYesNo(parent_, text); }

void UiActionDialogs::ShowMessage(const std::string& text) { app::ui::showMessage(parent_, text); }

}  // namespace actions::ui
