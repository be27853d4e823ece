#pragma once
// The catalog pages after "Relations": each shows the data sets of one data module.
class QWidget;

namespace app::ui {

class THauptformular;

QWidget* BuildViewsPage(THauptformular* window, QWidget* parent);
QWidget* BuildFunctionsPage(THauptformular* window, QWidget* parent);
QWidget* BuildIndiciesPage(THauptformular* window, QWidget* parent);
QWidget* BuildProceduresPage(THauptformular* window, QWidget* parent);
QWidget* BuildTriggerPage(THauptformular* window, QWidget* parent);
QWidget* BuildConstraintsPage(THauptformular* window, QWidget* parent);
QWidget* BuildUsersPage(THauptformular* window, QWidget* parent);
QWidget* BuildDomainsPage(THauptformular* window, QWidget* parent);

}  // namespace app::ui
