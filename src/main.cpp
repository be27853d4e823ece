// kestrel: start-up only. No command line is read.
#include <QApplication>
#include <QMessageBox>

#include "startup/ui/kestrel_application.h"
#include "db/error.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Kestrel");
    QApplication::setApplicationVersion(KESTREL_VERSION);
    // A db::Error thrown while the application is built or run ends the program with a critical
    // message box showing its text and exit code 1; other exceptions are not caught here.
    try {
        startup::ui::KestrelApplication kestrel;
        return kestrel.run();
    } catch (const db::Error& e) {
        QMessageBox::critical(nullptr, "Kestrel", QString::fromStdString(e.what()));
        return 1;
    }
}
