/*
 * A modal dialog that collects the declaration of an external function: its name, its input
 * parameters, its output type, length and by-value flag, and its module file and entry point. The
 * parameters live in an in-memory table shown in a grid through a model and a delegate. Every
 * editor change is posted to the table at once, so declaration() can read the table and the other
 * widgets without closing any editor first. RegisterUdfSql runs the dialog, turns the declaration
 * into statements with BuildRegisterUdfSql, and shows the message when the input is incomplete;
 * UiUdfDialogs forwards to it with its parent window. The Browse and Exports buttons call the
 * function members chooseModuleFile and pickExport, which the constructor sets.
 */
#include "actions/ui/frm_register_udf.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "actions/ui/module_info_frm.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"
#include "memtable/table.h"

namespace actions::ui {

using catalog::ui::makeButton;
using catalog::ui::q;

namespace {

constexpr int kParamTypeColumn = 0;
constexpr int kLengthColumn = 1;
// Upper bound of both length spin boxes, for the parameters and for the output.
constexpr int kMaxLength = 32767;

// Filters are separated by ";;", and the first one, both library kinds, is the one selected when
// the file dialog opens.
const QString kModuleFilter = "Function libraries (*.dll *.so);;dll (*.dll);;so (*.so);;All files (*)";

// Names and types are code: a fixed-pitch font.
QFont codeFont() {
    // The TypeWriter hint lets Qt fall back to another fixed-pitch font when Courier New is not
    // installed.
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

QStringList typeWords() {
    QStringList words;
    for (const std::string& w : actions::UdfTypeWords()) words << q(w);
    return words;
}

// Object names take the identifier keys: backspace, tab, digits, letters and "_"; any other
// character key is dropped. Letters are upper-cased as they are typed.
class IdentifierKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true swallows the key press, while returning false lets it through to the
        // edit; only key presses are filtered.
        if (event->type() != QEvent::KeyPress) return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // A key whose text holds any disallowed character is dropped as a whole.
        if (text.isEmpty()) return false;  // navigation and editing keys
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const bool allowed = u == '\b' || u == '\t' || u == '_' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                                 (u >= 'a' && u <= 'z');
            if (!allowed) return true;
        }
        (void)watched;
        return false;
    }
};

void upperCaseInput(QLineEdit* edit) {
    // textEdited fires only on user edits, not on setText, so the setText below does not trigger
    // this handler again; the cursor is restored because setText moves it to the end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        // Digits, "_" and upper-case letters leave the text and cursor untouched.
        if (upper == text) return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

// The grid's model: the rows of UdfParams, each cell posted as soon as it is edited.
class UdfParamsModel : public QAbstractTableModel {
public:
    UdfParamsModel(memtable::Table& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

    // The table is flat: child indexes have no rows, and every row has the two columns ParamType
    // and Length.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : static_cast<int>(table_.rowCount()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        const db::Value v = table_.value(static_cast<size_t>(index.row()), index.column());
        // A null length shows as 0, the same value that declaration() reads for it.
        if (index.column() == kLengthColumn) return v.isNull() ? 0 : static_cast<int>(v.asInt());
        return q(v.asString());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
        return section == kParamTypeColumn ? "ParamType" : "Length";
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole) return false;
        // Each cell edit moves to its row, opens it for editing, sets the one field and posts at
        // once. The type is normalised first: " char " is stored as "CHAR".
        table_.moveTo(index.row());
        table_.edit();
        if (index.column() == kParamTypeColumn)
            table_.setValue(kParamTypeColumn, db::Value(value.toString().toUpper().trimmed().toStdString()));
        else
            table_.setValue(kLengthColumn, db::Value(value.toInt()));
        table_.post();
        emit dataChanged(index, index);
        return true;
    }

    // The new row is posted with length 0 and no type. beginInsertRows and endInsertRows bracket
    // the append so that attached views add the row.
    int appendParam() {
        const int row = static_cast<int>(table_.rowCount());
        beginInsertRows({}, row, row);
        table_.append();
        table_.setValue(kLengthColumn, db::Value(0));
        table_.post();
        endInsertRows();
        return row;
    }

    void removeParam(int row) {
        // A row outside the table is ignored.
        if (row < 0 || row >= static_cast<int>(table_.rowCount())) return;
        beginRemoveRows({}, row, row);
        table_.moveTo(row);
        table_.remove();
        endRemoveRows();
    }

private:
    memtable::Table& table_;
};

// ParamType: a drop-down of the type words that also takes free text; Length: a spin edit. Every
// change reaches the model at once, so that nothing is left pending when the grid is left.
class UdfParamsDelegate : public QStyledItemDelegate {
public:
    explicit UdfParamsDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // createEditor is const, but the editors' signals must reach commit, which emits
        // commitData.
        auto* self = const_cast<UdfParamsDelegate*>(this);
        if (index.column() == kParamTypeColumn) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName("ParamTypeEditor");
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(typeWords());
            combo->setFont(codeFont());
            // Every text change of the combo, whether typed or picked from the list, commits to
            // the model through commit.
            connect(combo, &QComboBox::currentTextChanged, self, [self, combo] { self->commit(combo); });
            return combo;
        }
        auto* spin = new QSpinBox(parent);
        spin->setObjectName("LengthEditor");
        spin->setRange(0, kMaxLength);
        connect(spin, &QSpinBox::valueChanged, self, [self, spin] { self->commit(spin); });
        return spin;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The model holds the typed text upper-cased and trimmed; while the user types, what
            // is typed stays as it is.
            const QString value = index.data(Qt::EditRole).toString();
            // Example: the user has typed "char " and the model holds "CHAR". The texts match
            // after upper-casing and trimming, so the editor keeps what was typed. Otherwise the
            // text is set with signals blocked so that setting it does not commit back.
            if (combo->currentText().toUpper().trimmed() == value) return;
            const QSignalBlocker block(combo);
            combo->setCurrentText(value);
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // Blocked for the same reason: setting the value must not emit valueChanged and commit
            // again.
            const QSignalBlocker block(spin);
            spin->setValue(index.data(Qt::EditRole).toInt());
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentText(), Qt::EditRole);
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            model->setData(index, spin->value(), Qt::EditRole);
    }

private:
    // Only the editor of the current cell commits: one the grid is closing (leaving an editable
    // combo may still change its text) has handed over its value already.
    void commit(QWidget* editor) {
        // Compares the editor with the widget the grid holds at its current index.
        if (view_->indexWidget(view_->currentIndex()) == editor) emit commitData(editor);
    }

    QAbstractItemView* view_;
};

// An edit with its button on the right.
QHBoxLayout* withButton(QWidget* edit, QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

// The buddy's accessible name is the label text without its "&" shortcut marks.
QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(QString(text).remove('&'));
    return label;
}

}  // namespace

// UdfParams has two fields, ParamType (a string of 31) and Length (an integer); their positions
// match kParamTypeColumn and kLengthColumn.
TFrmRegisterUdf::TFrmRegisterUdf(QWidget* parent)
    : QDialog(parent),
      params_(std::make_unique<memtable::Table>(
          "UdfParams", std::vector<memtable::FieldDef>{{"ParamType", memtable::FieldType::String, 31, false, {}},
                                                       {"Length", memtable::FieldType::Integer, 0, false, {}}})) {
    setObjectName("FrmRegisterUdf");
    setWindowTitle("Register UDF");
    // The table is opened before the grid's model is attached and reads it.
    params_->open();

    // Function Name.
    UDFFunctionName_ = new QLineEdit(this);
    UDFFunctionName_->setObjectName("UDFFunctionName");
    UDFFunctionName_->setFont(codeFont());
    // The filter is parented to the edit and is deleted with it. Typed letters are upper-cased by
    // upperCaseInput on the next line.
    UDFFunctionName_->installEventFilter(new IdentifierKeys(UDFFunctionName_));
    upperCaseInput(UDFFunctionName_);
    auto* nameBtn = makeButton("UDFFunctionNameBtn", "From Entry Point", this);
    nameBtn->setToolTip("Use the entry point's name as the function name");

    // Input Params.
    paramsGrid_ = new QTableView(this);
    paramsGrid_->setObjectName("UdfParamsGrid");
    auto* model = new UdfParamsModel(*params_, paramsGrid_);
    paramsGrid_->setModel(model);
    paramsGrid_->setItemDelegate(new UdfParamsDelegate(paramsGrid_));
    paramsGrid_->setFont(codeFont());
    paramsGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    paramsGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // With AllEditTriggers, a cell opens its editor as soon as it becomes current, which addParam
    // relies on.
    paramsGrid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    paramsGrid_->horizontalHeader()->setSectionResizeMode(kParamTypeColumn, QHeaderView::Stretch);
    paramsGrid_->verticalHeader()->setDefaultSectionSize(24);
    paramsGrid_->setMinimumHeight(120);
    auto* addParamBtn = makeButton("AddParamBtn", "Add", this);
    auto* deleteParamBtn = makeButton("DeleteParamBtn", "Delete", this);
    addParamBtn->setToolTip("Add an input parameter after the last one");
    deleteParamBtn->setToolTip("Delete the selected input parameter");

    // Output.
    auto* output = new QGroupBox("Output", this);
    output->setObjectName("OutputGroup");
    OutputCombo_ = new QComboBox(output);
    OutputCombo_->setObjectName("OutputCombo");
    OutputCombo_->addItems(typeWords());
    // With index -1 no output type is chosen and currentText is empty, so OK without a choice
    // leads to the "must have a return Value" message.
    OutputCombo_->setCurrentIndex(-1);
    OutputCombo_->setFont(codeFont());
    OutputLength_ = new QSpinBox(output);
    OutputLength_->setObjectName("OutputLength");
    OutputLength_->setRange(0, kMaxLength);
    OutputLength_->setValue(0);
    vrb_ = new QCheckBox("call by Value", output);
    vrb_->setObjectName("vrb");
    auto* outputLayout = new QHBoxLayout(output);
    outputLayout->addWidget(labelFor("Type", OutputCombo_, output));
    outputLayout->addWidget(OutputCombo_, 1);
    outputLayout->addWidget(labelFor("Length", OutputLength_, output));
    outputLayout->addWidget(OutputLength_);
    outputLayout->addWidget(vrb_);

    // Module Name and Entry Point.
    ModuleNameEdit_ = new QLineEdit(this);
    ModuleNameEdit_->setObjectName("ModuleNameEdit");
    ModuleNameEdit_->setFont(codeFont());
    auto* moduleBtn = makeButton("ModuleNameBtn", "Browse...", this);
    moduleBtn->setToolTip("Choose the library module file");
    FunctionNameEdit_ = new QLineEdit(this);
    FunctionNameEdit_->setObjectName("FunctionNameEdit");
    FunctionNameEdit_->setFont(codeFont());
    auto* entryBtn = makeButton("FunctionNameBtn", "Exports...", this);
    entryBtn->setToolTip("Pick the entry point from the functions the module exports");

    auto* ok = makeButton("OkBtn", "OK", this);
    auto* help = makeButton("HelpBtn", "Help", this);
    auto* cancel = makeButton("CancelBtn", "Cancel", this);
    ok->setToolTip("Build the declaration of the function");
    help->setToolTip("How the declaration is built");
    cancel->setToolTip("Close without declaring a function");
    // The default button lets Enter accept the dialog.
    ok->setDefault(true);

    auto* form = new QGridLayout;
    form->addWidget(labelFor("Function Name", UDFFunctionName_, this), 0, 0);
    form->addLayout(withButton(UDFFunctionName_, nameBtn), 0, 1);
    form->addWidget(labelFor("Input Params", paramsGrid_, this), 1, 0, Qt::AlignTop);
    auto* paramsColumn = new QVBoxLayout;
    paramsColumn->addWidget(paramsGrid_, 1);
    auto* paramButtons = new QHBoxLayout;
    paramButtons->addWidget(addParamBtn);
    paramButtons->addWidget(deleteParamBtn);
    paramButtons->addStretch();
    paramsColumn->addLayout(paramButtons);
    form->addLayout(paramsColumn, 1, 1);
    form->addWidget(output, 2, 0, 1, 2);
    form->addWidget(labelFor("Module Name", ModuleNameEdit_, this), 3, 0);
    form->addLayout(withButton(ModuleNameEdit_, moduleBtn), 3, 1);
    form->addWidget(labelFor("Entry Point", FunctionNameEdit_, this), 4, 0);
    form->addLayout(withButton(FunctionNameEdit_, entryBtn), 4, 1);
    form->setColumnStretch(1, 1);
    form->setRowStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(catalog::ui::buttonRow({}, {ok, help, cancel}));
    resize(520, 440);
    ModuleNameEdit_->setFocus();

    chooseModuleFile = [this] {
        QFileDialog dialog(this, "Module Name", {}, kModuleFilter);
        dialog.setObjectName("ModuleFileDialog");
        // ExistingFile accepts only a file that exists; "dll" is appended to a typed name that has
        // no suffix.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix("dll");
        // Cancel, or an empty selection, gives an empty string, and the Browse handler then leaves
        // the module name as it is.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                       : QString();
    };
    // Its result goes into the Entry Point edit when it is not empty.
    pickExport = [this](const std::string& moduleName) { return ShowExportInfo(moduleName, this); };

    connect(nameBtn, &QPushButton::clicked, this, [this] {
        // setText does not emit textEdited, so upperCaseInput does not run here and the name is
        // upper-cased explicitly; an empty entry point leaves the name as it is.
        if (!FunctionNameEdit_->text().isEmpty()) UDFFunctionName_->setText(FunctionNameEdit_->text().toUpper());
    });
    connect(addParamBtn, &QPushButton::clicked, this, &TFrmRegisterUdf::addParam);
    connect(deleteParamBtn, &QPushButton::clicked, this, &TFrmRegisterUdf::deleteParam);
    // CSTRING is returned by reference: "call by Value" goes off and stays off.
    connect(OutputCombo_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (text == "CSTRING") vrb_->setEnabled(false);
    });
    connect(moduleBtn, &QPushButton::clicked, this, [this] {
        const QString path = chooseModuleFile();
        if (!path.isEmpty()) ModuleNameEdit_->setText(path);
    });
    connect(entryBtn, &QPushButton::clicked, this, [this] {
        // Exports needs a module name first; with an empty edit nothing is listed.
        if (ModuleNameEdit_->text().isEmpty()) return;
        const QString name = pickExport(ModuleNameEdit_->text().toStdString());
        if (!name.isEmpty()) FunctionNameEdit_->setText(name);
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        catalog::ui::showMessage(
            this,
            "Declares an external function: its SQL name, its input parameters in order (type and length, "
            "0 for none), its return type, and the library module and the function in it that implement it. "
            "\"Exports...\" lists the functions the module exports; \"From Entry Point\" takes the entry "
            "point's name as the SQL name.");
    });
}

TFrmRegisterUdf::~TFrmRegisterUdf() {
    // The grid's model reads the table, which goes before the window's children do.
    paramsGrid_->setModel(nullptr);
}

void TFrmRegisterUdf::setModuleName(const std::string& name) { ModuleNameEdit_->setText(q(name)); }

void TFrmRegisterUdf::addParam() {
    // The grid's model is the UdfParamsModel set in the constructor, which is why the cast holds.
    auto* model = static_cast<UdfParamsModel*>(paramsGrid_->model());
    const int row = model->appendParam();
    // Making the type cell current opens its editor through AllEditTriggers, and the focus lets
    // typing start there at once.
    paramsGrid_->setCurrentIndex(model->index(row, kParamTypeColumn));
    paramsGrid_->setFocus();
}

void TFrmRegisterUdf::deleteParam() {
    const QModelIndex current = paramsGrid_->currentIndex();
    // With no current cell, nothing is deleted.
    if (!current.isValid()) return;
    static_cast<UdfParamsModel*>(paramsGrid_->model())->removeParam(current.row());
}

actions::UdfDeclaration TFrmRegisterUdf::declaration() const {
    actions::UdfDeclaration d;
    d.functionName = UDFFunctionName_->text().toStdString();
    // Parameters are read from the table, not from the grid, in row order. A null type becomes
    // empty text and a null length becomes 0.
    for (size_t row = 0; row < params_->rowCount(); ++row) {
        const db::Value type = params_->value(row, kParamTypeColumn);
        const db::Value length = params_->value(row, kLengthColumn);
        d.params.push_back({type.isNull() ? std::string() : type.asString(), length.isNull() ? 0 : static_cast<int>(length.asInt())});
    }
    d.outputType = OutputCombo_->currentText().toStdString();
    d.outputLength = OutputLength_->value();
    d.byValue = vrb_->isChecked();
    d.moduleName = ModuleNameEdit_->text().toStdString();
    d.entryPoint = FunctionNameEdit_->text().toStdString();
    return d;
}

std::optional<db::StatementList> RegisterUdfSql(const std::string& proposedModule, int dialect, std::string& functionName,
                                                QWidget* parent) {
    TFrmRegisterUdf dialog(parent);
    dialog.setModuleName(proposedModule);
    // A dialog closed with Cancel returns nothing and leaves functionName untouched.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const actions::UdfDeclaration declaration = dialog.declaration();
    // The name is handed back on OK even when the declaration turns out incomplete.
    functionName = declaration.functionName;
    actions::UdfStatements statements = actions::BuildRegisterUdfSql(declaration, dialect);
    if (!statements.ok()) {
        // The message is shown over the caller's parent window, because the dialog has already
        // closed.
        catalog::ui::showMessage(parent, statements.message);
        return std::nullopt;
    }
    // The lines are moved out of the local result rather than copied.
    return std::move(statements.lines);
}

std::optional<db::StatementList> UiUdfDialogs::RegisterUdfSql(const std::string& proposedModule, int dialect,
                                                              std::string& functionName) {
    // Opens the dialog as a child of the window this object was given.
    return actions::ui::RegisterUdfSql(proposedModule, dialect, functionName, parent_);
}

}  // namespace actions::ui
