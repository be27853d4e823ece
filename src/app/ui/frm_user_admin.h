#pragma once
// The users admitted to the current model, with their access levels and SQL roles.
#include <QDialog>

class QButtonGroup;
class QGroupBox;

namespace app::ui {

class DataSetNavigator;

class TFrmUserAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUserAdmin(QWidget* parent = nullptr);

    DataSetNavigator* navigator() const { return navigator_; }
    QGroupBox* accessControl() const { return accessGroup_; }

private:
    DataSetNavigator* navigator_;
    QGroupBox* accessGroup_;
};

}  // namespace app::ui
