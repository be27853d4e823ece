/*
 * Small factories shared by dialogs: named push buttons, a button row split by a stretch, the
 * protocol radio buttons and the file-dialog filters.
 */
#include "catalog/ui/dialog_parts.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "db/connection.h"

namespace catalog::ui {

// Entries are separated by ";;", each with its patterns in parentheses; the last entry matches
// every file.
const QString kDatabaseFileFilter = "Interbase Database (*.gdb);;Firebird Database (*.fdb);;All files (*)";
const QString kBackupFileFilter = "Interbase Backup (*.gbk);;All files (*)";

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The layout has no parent; the caller adds it to a layout or a widget, which then owns it.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> leading, std::initializer_list<QPushButton*> trailing) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : leading) row->addWidget(b);
    row->addStretch();
    for (QPushButton* b : trailing) row->addWidget(b);
    return row;
}

QButtonGroup* protocolButtons(QGroupBox* box, bool horizontal) {
    auto* group = new QButtonGroup(box);
    // The cast gives both arms of the conditional one type; either way the layout is installed on
    // box.
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    // The buttons appear in the order listed here.
    for (db::Protocol p : {db::Protocol::Local, db::Protocol::NetBEUI, db::Protocol::Novell, db::Protocol::TcpIp}) {
        auto* b = new QRadioButton(QString::fromStdString(db::protocolName(p)), box);
        // Because the id is the cast protocol value, checkedId() converts back to db::Protocol
        // with a static_cast.
        group->addButton(b, static_cast<int>(p));
        layout->addWidget(b);
    }
    return group;
}

}  // namespace catalog::ui
