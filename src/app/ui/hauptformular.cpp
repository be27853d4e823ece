#include "app/ui/hauptformular.h"

namespace app::ui {

THauptformular::THauptformular(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Hauptformular");
    setWindowTitle("Kestrel");
    resize(808, 608);
}

}  // namespace app::ui
