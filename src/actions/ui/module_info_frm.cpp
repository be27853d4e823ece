/*
 * Shows the functions a library module exports in a picker dialog, so that one can be chosen as an
 * entry point. load resolves the module name to a file and reads its exports. It lists only the
 * non-empty names, then writes either a summary or the read failure into the label above the list.
 * selectedName reads the current selection. ShowExportInfo calls load first, reports any error in
 * a message box, then runs the dialog modally and returns the selection only when the dialog was
 * accepted.
 */
#include "actions/ui/module_info_frm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "actions/peinfo/module_exports.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"

namespace actions::ui {

using catalog::ui::makeButton;
using catalog::ui::q;

namespace peinfo = actions::peinfo;

TModuleInfoFrm::TModuleInfoFrm(QWidget* parent) : QDialog(parent) {
    setObjectName("ModuleInfoFrm");
    setWindowTitle("Module exports");
    info_ = new QLabel(this);
    info_->setObjectName("ModuleInfoLabel");
    info_->setWordWrap(true);
    lbExport_ = new QListWidget(this);
    lbExport_->setObjectName("lbExport");
    lbExport_->setAccessibleName("Exported functions");
    QFont code("Courier New");
    code.setStyleHint(QFont::TypeWriter);
    code.setFixedPitch(true);
    lbExport_->setFont(code);
    info_->setBuddy(lbExport_);
    auto* ok = makeButton("OkBtn", "OK", this);
    auto* cancel = makeButton("CancelBtn", "Cancel", this);
    auto* help = makeButton("HelpBtn", "Help", this);
    ok->setToolTip("Take the selected function as the entry point");
    cancel->setToolTip("Close without choosing an entry point");
    help->setToolTip("What this window shows");
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info_);
    layout->addWidget(lbExport_, 1);
    layout->addLayout(catalog::ui::buttonRow({}, {ok, cancel, help}));
    resize(420, 460);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating an item (double-click or Enter) closes the dialog the same way OK does.
    connect(lbExport_, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] {
        catalog::ui::showMessage(this,
                                 "The functions the module exports: the names of a Windows DLL's export table or "
                                 "the function symbols of a shared object's dynamic symbol table. Pick one and "
                                 "press OK to use it as the entry point.");
    });
}

QString TModuleInfoFrm::load(const std::string& moduleName) {
    // Cleared first so that a second load does not append to the previous list, and so that the
    // list stays empty when reading throws.
    lbExport_->clear();
    const std::string file = peinfo::ResolveModulePath(moduleName, peinfo::FirebirdUdfFolders());
    try {
        const peinfo::ModuleExports module = peinfo::ReadModuleExports(file);
        for (const std::string& entry : module.exports) {
            // Entries whose name comes back empty are skipped, so the count in the summary counts
            // only the names actually listed.
            const std::string name = peinfo::ExportName(entry);
            if (!name.empty()) lbExport_->addItem(q(name));
        }
        // The first arg fills %1 and %2, and the chained arg fills %3: for example, three listed
        // names give the path, a line break, then the module kind followed by ": 3 exported
        // functions".
        if (module.isModule())
            info_->setText(QString("%1\n%2: %3 exported functions").arg(q(file), q(module.kind)).arg(lbExport_->count()));
        else
            info_->setText(QString("%1\nNeither a PE module nor an ELF shared object: no exports").arg(q(file)));
        return {};
    } catch (const peinfo::ModuleReadError& e) {
        const QString reason = QString("The exports of \"%1\" cannot be read: %2.").arg(q(e.fileName()), q(e.reason()));
        info_->setText(reason);
        return reason;
    }
}

QString TModuleInfoFrm::selectedName() const {
    const QList<QListWidgetItem*> selected = lbExport_->selectedItems();
    // Only the first selected item is used; with no selection the result is an empty text.
    return selected.isEmpty() ? QString() : selected.front()->text();
}

QString ShowExportInfo(const std::string& moduleName, QWidget* parent) {
    TModuleInfoFrm picker(parent);
    const QString error = picker.load(moduleName);
    // The picker still opens after a read error, showing the reason in its label and an empty
    // list, so OK then returns an empty name.
    if (!error.isEmpty()) catalog::ui::showMessage(parent, error.toStdString());
    return picker.exec() == QDialog::Accepted ? picker.selectedName() : QString();
}

}  // namespace actions::ui
