#pragma once
// A file-name edit with a button that opens a file dialog, as the backup and restore dialogs use it.
#include <QString>

class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace backup::ui {

enum class FileDialogKind { Open, Save };

struct FileChoice {
    FileDialogKind kind;
    QString filter;
    QString defaultSuffix;
};

// The file dialogs' filters of the two dialogs.
extern const QString kBackupDatabaseFilter;   // the backup dialog's database ("Interbase Databse")
extern const QString kRestoreDatabaseFilter;  // the restore dialog's data file
extern const QString kBackupFileFilter;

// The edit (named accessibleName for screen readers and tests) and a "..." button (buttonName,
// tooltip) whose file dialog puts the chosen file into the edit.
QHBoxLayout* fileNameRow(QLineEdit* edit, const QString& accessibleName, const char* buttonName, const QString& tooltip,
                         const FileChoice& choice, QWidget* parent);

}  // namespace backup::ui
