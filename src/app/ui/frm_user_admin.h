#pragma once
// The users admitted to the current model, with their access levels and SQL roles.
#include <QDialog>

class QButtonGroup;
class QGroupBox;

namespace catalog::ui { class DataSetNavigator; }

namespace app::ui {

class TFrmUserAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUserAdmin(QWidget* parent = nullptr);

    catalog::ui::DataSetNavigator* navigator() const { return navigator_; }
    QGroupBox* accessControl() const { return accessGroup_; }

private:
    catalog::ui::DataSetNavigator* navigator_;
    QGroupBox* accessGroup_;
};

}  // namespace app::ui
