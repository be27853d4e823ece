/*
 * Each call hands its request to a window function with parent_ as the owner. Once that widget is
 * destroyed, the QPointer reads as null and null is passed.
 */
#include "actions/ui/ui_action_dialogs.h"

#include "actions/ui/sql_edit_frm.h"
#include "catalog/ui/message_boxes.h"

namespace actions::ui {

int UiActionDialogs::EditSql(db::StatementList& lines) { return actions::ui::EditSql(lines, parent_); }

bool UiActionDialogs::Confirm(const std::string& text) { return catalog::ui::askYesNo(parent_, text); }

void UiActionDialogs::ShowMessage(const std::string& text) { catalog::ui::showMessage(parent_, text); }

}  // namespace actions::ui
