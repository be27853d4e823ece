#pragma once
// The registration dialog of an external function (UDF): the SQL function's name, its input
// parameters, its return type, and the library module and entry point that implement it. The
// entry point can be picked from the module's exports (ShowExportInfo).
#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "actions/udf_actions.h"
#include "db/statement_list.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableView;

namespace memtable { class Table; }

namespace actions::ui {

class TFrmRegisterUdf : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRegisterUdf(QWidget* parent = nullptr);
    ~TFrmRegisterUdf() override;

    // The module name the dialog starts with (ModuleNameEdit).
    void setModuleName(const std::string& name);
    // What is entered: the parameters are the rows of UdfParams in their order.
    actions::UdfDeclaration declaration() const;

    // The in-memory table behind the "Input Params" grid: ParamType (31 characters), Length.
    memtable::Table& UdfParams() { return *params_; }

    // The module file dialog of ModuleNameEdit's button; returns the chosen path, empty when
    // cancelled. Tests replace it.
    std::function<QString()> chooseModuleFile;
    // The export picker of FunctionNameEdit's button (ShowExportInfo). Tests replace it.
    std::function<QString(const std::string& moduleName)> pickExport;

private:
    void addParam();
    void deleteParam();

    std::unique_ptr<memtable::Table> params_;  // Owned; the grid's model reads it.
    QLineEdit* UDFFunctionName_;
    QTableView* paramsGrid_;
    QComboBox* OutputCombo_;
    QSpinBox* OutputLength_;
    QCheckBox* vrb_;
    QLineEdit* ModuleNameEdit_;
    QLineEdit* FunctionNameEdit_;
};

// RegisterUdfSql: the registration dialog with the proposed module name. After OK the statement
// list of what was entered, in the dialect (actions::BuildRegisterUdfSql); when the input is
// incomplete its message is shown and nothing returned. Nothing after Cancel. functionName
// receives the SQL function name as entered.
std::optional<db::StatementList> RegisterUdfSql(const std::string& proposedModule, int dialect, std::string& functionName,
                                                QWidget* parent = nullptr);

// The registration dialog as the "Register UDF" action asks for it.
class UiUdfDialogs : public actions::UdfDialogs {
public:
    explicit UiUdfDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    std::optional<db::StatementList> RegisterUdfSql(const std::string& proposedModule, int dialect,
                                                    std::string& functionName) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace actions::ui
