#pragma once
// The main window: a tool bar of global commands over the pages of the system catalog.
#include <QMainWindow>

namespace app::ui {

class THauptformular : public QMainWindow {
    Q_OBJECT
public:
    explicit THauptformular(QWidget* parent = nullptr);
};

}  // namespace app::ui
