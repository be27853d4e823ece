#pragma once
// The pieces the catalog pages are built of: read-only fields, memos, grids and radio groups bound
// to data sets, locate fields, jump and expand buttons, and buttons whose actions come later.
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "app/navigation.h"
#include "catalog/ui/data_set_model.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace db { class DataSet; class Value; }
namespace catalog::ui { class DataSetGrid; class LocateEdit; }

namespace app::ui {

class THauptformular;


QLineEdit* boundText(const char* name, db::DataSet& ds, const char* column, QWidget* parent);
QPlainTextEdit* boundMemo(const char* name, db::DataSet& ds, const char* column, QWidget* parent, int height = 48);
QCheckBox* boundCheck(const char* name, const QString& caption, db::DataSet& ds, const char* column,
                      std::function<bool(const db::Value&)> checkedWhen, QWidget* parent);
catalog::ui::DataSetGrid* boundGrid(const char* name, db::DataSet& ds, std::vector<catalog::ui::GridColumn> columns,
                                    QWidget* parent);
// A group box of radio buttons (display only) over a column; buttonOf maps a value to a button, -1 none.
QGroupBox* boundRadio(const char* name, const QString& caption, const std::vector<std::string>& labels, int columns,
                      db::DataSet& ds, const char* column, std::function<int(const db::Value&)> buttonOf, QWidget* parent);
// A display-only drop-down over a column, its items the labels, selecting decode(value).
QComboBox* boundCombo(const char* name, const std::vector<std::string>& labels, db::DataSet& ds, const char* column,
                      std::function<QString(const db::Value&)> decode, QWidget* parent);
catalog::ui::LocateEdit* locateEdit(const char* name, db::DataSet& ds, const char* column, QWidget* parent);

// A button whose action comes with later work: present, disabled.
QPushButton* laterButton(const char* name, const QString& caption, QWidget* parent);
// A "Jump" button: jumps through the main window to target(), with the named column of ds.
QPushButton* jumpButton(const char* name, THauptformular* window, std::function<app::JumpTarget()> target,
                        db::DataSet& ds, const char* column, QWidget* parent);
QPushButton* jumpButton(const char* name, THauptformular* window, app::JumpTarget target, db::DataSet& ds,
                        const char* column, QWidget* parent);
// An "Expand" button that runs onClick.
QPushButton* expandButton(const char* name, QWidget* parent, std::function<void()> onClick);
QHBoxLayout* withButton(QWidget* w, QPushButton* b);
// A row of buttons, three to a line.
QWidget* buttonGrid(const std::vector<std::pair<const char*, const char*>>& buttons, QWidget* parent);

}  // namespace app::ui
