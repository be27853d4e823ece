#pragma once
// What the backup and restore dialogs are built of: option check boxes, the dialog's layout with
// OK, Cancel and Help, and the wait window's run of the backup tool.
#include <functional>
#include <string>
#include <vector>

#include "backup/run_tool.h"

class QCheckBox;
class QDialog;
class QFormLayout;
class QGroupBox;

namespace backup::ui {

class TWaitRestoreFormular;

// A check box of one tool option in the group (added to the group's layout), named, with its tooltip.
QCheckBox* optionCheck(const char* name, const char* text, const char* tip, QGroupBox* group);

// Lays dialog out: the file rows, the option group, then OK (the default button, calling onOk),
// Cancel (rejecting) and Help (showing helpText), with their tooltips.
void layOutToolDialog(QDialog* dialog, QFormLayout* files, QGroupBox* options, const char* okTip, const char* cancelTip,
                      const char* helpText, std::function<void()> onOk);

// Sets the wait window's runner to start the tool of setup with arguments, logging in through its
// environment.
void prepareToolRun(TWaitRestoreFormular& wait, const ToolSetup& setup, const std::vector<std::string>& arguments);

}  // namespace backup::ui
