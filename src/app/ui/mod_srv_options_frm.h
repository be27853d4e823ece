#pragma once
// Where the model repository is: its path, protocol and server, for this run only.
#include <QDialog>

class QButtonGroup;
class QLineEdit;

namespace app::ui {

class TModSrvOptionsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TModSrvOptionsFrm(QWidget* parent = nullptr);

    // OK: the values become the repository connection's.
    void OkBtnClick();

private:
    QLineEdit* pathEdit_;
    QButtonGroup* protocol_;
    QLineEdit* serverEdit_;
};

// Shows the server options dialog modally.
void ShowModellOptionsDlg(QWidget* parent);

}  // namespace app::ui
