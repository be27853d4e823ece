#pragma once
// The message boxes every window uses: errors, information, Yes/No questions.
#include <QString>

#include <string>

class QWidget;

namespace catalog::ui {

QString q(const std::string& text);
// Shows an error of the data access layer (or any other failure) as the server gave it.
void showError(QWidget* parent, const std::exception& error);
void showMessage(QWidget* parent, const std::string& text);
bool askYesNo(QWidget* parent, const std::string& text);
// The same question with a warning sign.
bool askYesNo(QWidget* parent, const std::string& text, bool warning);

// What to do with changes that are not saved yet, when a window closes.
enum class UnsavedAnswer { Save, Discard, Cancel };
// Asks with the buttons Save, Discard and Cancel; Escape and closing the box are Cancel.
UnsavedAnswer askSaveDiscardCancel(QWidget* parent, const std::string& text);

}  // namespace catalog::ui
