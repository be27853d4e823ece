#pragma once
// The properties of the current model: name, database, backup directory, server and protocol.
// It edits the current model row, which its caller has put into edit mode.
#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace app::ui {

class TModellPropFrm : public QDialog {
    Q_OBJECT
public:
    // editing: an existing model, whose initial version and revision stay as they are.
    explicit TModellPropFrm(bool editing, QWidget* parent = nullptr);

    // What the file dialogs' choices do (the buttons open the dialogs, then call these).
    void LocationChosen(const QString& file);
    void BackupFileChosen(const QString& file);
    void NewDatabaseBtnClick();
    void OkBtnClick();
    void UserBtnClick();

private:
    void offerBackupDirectory();
};

}  // namespace app::ui
