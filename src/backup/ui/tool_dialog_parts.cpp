/*
 * Helpers shared by the backup and restore dialogs. optionCheck adds a named check box to a
 * group's vertical layout. layOutToolDialog stacks the file rows, the option group and an OK,
 * Cancel and Help row, and wires the buttons. prepareToolRun loads the wait window's runner with
 * the program, the arguments and the login environment.
 */
#include "backup/ui/tool_dialog_parts.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/command_lines.h"
#include "backup/ui/wait_restore_formular.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"

namespace backup::ui {

QCheckBox* optionCheck(const char* name, const char* text, const char* tip, QGroupBox* group) {
    auto* box = new QCheckBox(text, group);
    box->setObjectName(name);
    box->setToolTip(tip);
    // The first box of a group creates its vertical layout; later boxes find that layout and
    // append to it, so the boxes stand in the order of the calls.
    auto* layout = qobject_cast<QVBoxLayout*>(group->layout());
    if (!layout) layout = new QVBoxLayout(group);
    layout->addWidget(box);
    return box;
}

void layOutToolDialog(QDialog* dialog, QFormLayout* files, QGroupBox* options, const char* okTip, const char* cancelTip,
                      const char* helpText, std::function<void()> onOk) {
    auto* ok = catalog::ui::makeButton("OKBtn", "OK", dialog);
    ok->setToolTip(okTip);
    ok->setDefault(true);
    auto* cancel = catalog::ui::makeButton("CancelBtn", "Cancel", dialog);
    cancel->setToolTip(cancelTip);
    auto* help = catalog::ui::makeButton("HelpBtn", "Help", dialog);
    help->setToolTip("What this dialog does");

    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(files);
    layout->addWidget(options);
    layout->addLayout(catalog::ui::buttonRow({}, {ok, cancel, help}));
    // The width is fixed at 640 while the height follows the content.
    dialog->resize(640, dialog->sizeHint().height());

    QObject::connect(ok, &QPushButton::clicked, dialog, std::move(onOk));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // helpText is copied into the lambda, so Help still has the text after the caller's pointer is
    // gone.
    QObject::connect(help, &QPushButton::clicked, dialog,
                     [dialog, text = std::string(helpText)] { catalog::ui::showMessage(dialog, text); });
}

void prepareToolRun(TWaitRestoreFormular& wait, const ToolSetup& setup, const std::vector<std::string>& arguments) {
    wait.Process.SetAppName(setup.program);
    wait.Process.SetArguments(arguments);
    wait.Process.SetEnvironment(CredentialEnvironment(setup.credentials));
}

}  // namespace backup::ui
