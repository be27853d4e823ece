/*
 * Shows one column of a data set's current row in a word-wrapping text dialog, and wraps that
 * dialog for the catalog pages' description commands. The edit functions hand app::EditDescription
 * or its index variants two callbacks: one runs the dialog modally and reports whether it was
 * accepted, the other shows a message. Any std::exception from those calls is shown and turned
 * into false. ViewExpandMemo opens the dialog read-only with no storing step, and EditTriggerMemo
 * checks the trigger's system flag before it delegates to EditExpandMemo.
 */
#include "app/ui/frm_expand_memo.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/data_modules.h"
#include "app/description_editor.h"
#include "app/ib_master_dm.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"
#include "catalog/ui/field_binding.h"
#include "db/data_set.h"

namespace app::ui {

using catalog::ui::showError;
using catalog::ui::showMessage;
using catalog::ui::makeButton;
using catalog::ui::buttonRow;

TFrmExpandMemo::TFrmExpandMemo(db::DataSet& dataSet, const std::string& column, QWidget* parent, bool readOnly)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("FrmExpandMemo");
    setWindowTitle("Description");
    auto* editor = new QPlainTextEdit(this);
    editor->setObjectName("ExpandMemo");
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The binding ties the editor to the column; readOnly selects Access::ReadOnly, otherwise the
    // text stays editable.
    catalog::ui::bindMemo(editor, dataSet, column,
                          readOnly ? catalog::ui::Access::ReadOnly : catalog::ui::Access::Editable);
    auto* ok = makeButton("OkBtn", "OK", this);
    auto* cancel = makeButton("CancelBtn", "Cancel", this);
    auto* help = makeButton("HelpBtn", "Help", this);
    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the editor all extra height, so the button row keeps its natural
    // size.
    layout->addWidget(editor, 1);
    layout->addLayout(buttonRow({}, {ok, cancel, help}));
    resize(480, 320);
    editor->setFocus();
    // Accept and reject decide what windowEditor's callback returns: true only for OK.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        showMessage(this, "The description is stored in the catalog when you press OK.");
    });
}

namespace {

app::ShowDescriptionEditor windowEditor(QWidget* parent) {
    // parent is captured by value, and each call builds a fresh dialog on the stack, so nothing
    // outlives one edit.
    return [parent](db::DataSet& ds, const std::string& column) {
        TFrmExpandMemo dialog(ds, column, parent);
        return dialog.exec() == QDialog::Accepted;
    };
}

app::ShowMessage messageBox(QWidget* parent) {
    return [parent](const std::string& text) { showMessage(parent, text); };
}

}  // namespace

bool EditExpandMemo(db::DataSet& dataSet, const std::string& column, QWidget* parent) {
    try {
        return app::EditDescription(dataSet, column, windowEditor(parent), messageBox(parent));
    } catch (const std::exception& e) {
        showError(parent, e);
        return false;
    }
}

void ViewExpandMemo(db::DataSet& dataSet, const std::string& column, QWidget* parent) {
    // A closed data set or a negative current row (no row selected) shows nothing.
    if (!dataSet.isOpen() || dataSet.currentRow() < 0) return;
    TFrmExpandMemo dialog(dataSet, column, parent, true);
    dialog.exec();
}

bool EditRelationIndexMemo(db::DataSet& relationIndexes, QWidget* parent) {
    try {
        return app::EditRelationIndexDescription(relationIndexes, windowEditor(parent), messageBox(parent));
    } catch (const std::exception& e) {
        showError(parent, e);
        return false;
    }
}

bool EditIndexMemo(db::DataSet& indexes, QWidget* parent) {
    try {
        // Without an open data set and a current row, no editor opens and the result is false.
        if (!indexes.isOpen() || indexes.currentRow() < 0) return false;
        // An empty RDB$FOREIGN_KEY means an ordinary index, edited in this data set. A foreign key
        // index is edited through the master data module by its RDB$INDEX_NAME instead.
        if (indexes.text("RDB$FOREIGN_KEY").empty())
            return app::EditDescription(indexes, "RDB$DESCRIPTION", windowEditor(parent), messageBox(parent));
        return app::EditIndexDescriptionExclusive(*app::IbMasterDM, indexes.text("RDB$INDEX_NAME"), windowEditor(parent),
                                                  messageBox(parent));
    } catch (const std::exception& e) {
        showError(parent, e);
        return false;
    }
}

bool EditTriggerMemo(db::DataSet& triggers, QWidget* parent) {
    if (!triggers.isOpen() || triggers.currentRow() < 0) return false;
    // A null system flag counts as a user trigger; any nonzero value, such as 1, is refused with a
    // message and false.
    const db::Value flag = triggers.value("RDB$SYSTEM_FLAG");
    if (!flag.isNull() && flag.asInt() != 0) {
        showMessage(parent, kSystemTriggerRefusal);
        return false;
    }
    // Exceptions during the edit itself are caught and shown inside EditExpandMemo.
    return EditExpandMemo(triggers, "RDB$DESCRIPTION", parent);
}

}  // namespace app::ui
