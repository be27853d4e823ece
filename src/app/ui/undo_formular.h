#pragma once
// The undo window: the change log of the model's current version and revision, undoing back to a
// record or one record, the update and undo scripts, editing an undo statement, clearing the log.
#include <QDialog>

class QButtonGroup;

namespace catalog::ui { class DataSetGrid; }

namespace app::ui {

class TUndoFormular : public QDialog {
    Q_OBJECT
public:
    explicit TUndoFormular(QWidget* parent = nullptr);

    // The chosen undo option: 0 undo nothing, 1 up to the selected record, 2 the selected record.
    int undoMode() const;

    void Button1Click();  // View Old Sql
    void Button2Click();  // Edit Undo Sql
    void Button3Click();  // Generate Undo Script
    void Button4Click();  // Generate Update Script
    void Button5Click();  // Undo
    void Button6Click();  // Clear Undos

private:
    catalog::ui::DataSetGrid* grid_ = nullptr;
    QButtonGroup* undoOption_ = nullptr;
};

// Opens the undo window modally over the relations page's saved place; the place is restored when
// the window closes with OK and an undo option other than "Undo nothing".
void UndoDlg(QWidget* parent);

}  // namespace app::ui
