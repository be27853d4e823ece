#pragma once
// The login dialog: log in to the model repository, pick a model and a version, open it.
#include <QDialog>

#include "app/model_login.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace catalog::ui { class DataSetGrid; }

namespace app::ui {

class TFrmLoginMD : public QDialog, private app::LoginDialogs {
    Q_OBJECT
public:
    explicit TFrmLoginMD(QWidget* parent = nullptr);

    app::ModelLogin& login() { return login_; }

    // The buttons' handlers (public so that tests and the main window can drive them).
    void ConnectModellBtnClick();
    void SrvOptBtnClick();
    void OpenButtonClick();
    void NewButtonClick();
    void NewVersionButtonClick();
    void NewRevButtonClick();
    void DeleteButtonClick();
    void EditModellButtonClick();
    void helpBtnClick();

private:
    bool Confirm(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    bool EditModelProperties(bool editing) override;

    // Runs a step; a failure is shown and leaves the dialog as it was.
    template <class F>
    void guarded(F&& step);
    void afterModelOpened(bool opened);
    void setModelButtons(bool enabled);

    app::ModelLogin login_;
    QGroupBox* loginPanel_;
    QLineEdit* userNameEdit_;
    QLineEdit* passwordEdit_;
    QLineEdit* roleEdit_;
    QPushButton* srvOptBtn_;
    QPushButton* openButton_;
    QPushButton* newButton_;
    QPushButton* newVersionButton_;
    QPushButton* newRevButton_;
    QPushButton* deleteButton_;
    QPushButton* editModellButton_;
    QPushButton* okBtn_;
    catalog::ui::DataSetGrid* modelGrid_;
    catalog::ui::DataSetGrid* versionGrid_;
};

// Shows the login dialog modally (over the main window when it is visible) and returns true
// exactly when it closed with OK.
bool CheckLogIn();

}  // namespace app::ui
