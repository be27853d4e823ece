#pragma once
// Pieces that several dialogs are built of.
#include <QString>

#include <initializer_list>

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace catalog::ui {

// A push button with its component name; Enter does not press it unless it is made the default.
QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent);

// A row of buttons: `leading` on the left, then a stretch, then `trailing` (OK, Cancel, Help).
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> leading, std::initializer_list<QPushButton*> trailing);

// The protocol radio buttons ("Local", "Net BEUI", "Novell", "TCP IP") in box; a button's id is the
// protocol's stored value.
QButtonGroup* protocolButtons(QGroupBox* box, bool horizontal);

// File dialog filters for databases and backups.
extern const QString kDatabaseFileFilter;
extern const QString kBackupFileFilter;

}  // namespace catalog::ui
