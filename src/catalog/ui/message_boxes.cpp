/*
 * Wraps QMessageBox for the application: each function builds a modal box with the application
 * title, runs it with exec() and turns the pressed button into a plain result. Each kind of box
 * gets its own fixed object name, so an open box can be looked up by that name.
 */
#include "catalog/ui/message_boxes.h"

#include <QMessageBox>

namespace catalog::ui {

QString q(const std::string& text) { return QString::fromStdString(text); }

void showError(QWidget* parent, const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, "Kestrel", QString::fromUtf8(error.what()), QMessageBox::Ok, parent);
    box.setObjectName("ErrorBox");
    box.exec();
}

void showMessage(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Information, "Kestrel", q(text), QMessageBox::Ok, parent);
    box.setObjectName("MessageBox");
    box.exec();
}

bool askYesNo(QWidget* parent, const std::string& text) { return askYesNo(parent, text, false); }

bool askYesNo(QWidget* parent, const std::string& text, bool warning) {
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, "Kestrel", q(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName("QuestionBox");
    // No is the default, so pressing Enter declines rather than confirms.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

UnsavedAnswer askSaveDiscardCancel(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Warning, "Kestrel", q(text), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    parent);
    box.setObjectName("UnsavedBox");
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Escape is mapped to Cancel, and closing the box or any other result also falls to the
    // default branch, so only an explicit Save or Discard counts.
    switch (box.exec()) {
        case QMessageBox::Save: return UnsavedAnswer::Save;
        case QMessageBox::Discard: return UnsavedAnswer::Discard;
        default: return UnsavedAnswer::Cancel;
    }
}

}  // namespace catalog::ui
