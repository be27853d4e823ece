/*
 * Builds a row holding a line edit and a narrow "..." button. Clicking the button opens a modal
 * QFileDialog that starts at the edit's current text and writes the first chosen file back into
 * the edit. The filter strings for the backup and restore dialogs are defined here.
 */
#include "backup/ui/file_name_row.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "catalog/ui/dialog_parts.h"

namespace backup::ui {

const QString kBackupDatabaseFilter = "Interbase Databse (*.gdb);;Firebird Database (*.fdb);;All files (*)";
const QString kRestoreDatabaseFilter = "Interbase Database (*.gdb);;Firebird Database (*.fdb);;All files (*)";
const QString kBackupFileFilter = "Interbase Backup File (*.gbk);;Firebird Backup File (*.fbk);;All files (*)";

QHBoxLayout* fileNameRow(QLineEdit* edit, const QString& accessibleName, const char* buttonName, const QString& tooltip,
                         const FileChoice& choice, QWidget* parent) {
    edit->setAccessibleName(accessibleName);
    auto* button = catalog::ui::makeButton(buttonName, "...", parent);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    // The width is the text's advance plus 24 pixels of padding, so the button stays just wide
    // enough for "...".
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance("...") + 24);
    // The edit and parent are captured as pointers, and the choice and name are captured by value.
    // Using parent as the context drops the connection when the parent is destroyed.
    QObject::connect(button, &QPushButton::clicked, parent, [edit, choice, parent, accessibleName] {
        QFileDialog dialog(parent, accessibleName, edit->text(), choice.filter);
        // Save uses AcceptSave with AnyFile so that a new name can be typed; Open requires an
        // existing file.
        dialog.setAcceptMode(choice.kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(choice.kind == FileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(choice.defaultSuffix);
        // The emptiness check guards first() against a dialog that was accepted with no selection.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            edit->setText(dialog.selectedFiles().first());
    });
    // The layout has no parent; the form row that receives it takes ownership.
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

}  // namespace backup::ui
