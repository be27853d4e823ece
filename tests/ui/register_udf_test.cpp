// The UDF registration dialog and the export picker, driven as a user would: typing, picking an
// export of Firebird's ib_udf library, the messages of incomplete input and of unreadable modules;
// and the Functions page's buttons on a real repository and database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <memory>
#include <string>

#include "actions/module_fixtures.h"
#include "actions/ui/frm_register_udf.h"
#include "actions/ui/module_info_frm.h"
#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "app/ui/hauptformular.h"
#include "catalog/functions_dm.h"
#include "db/connection.h"
#include "db/statement.h"
#include "memtable/table.h"
#include "startup/application.h"
#include "support/model_session.h"
#include "support/test_db.h"
#include "ui_test_support.h"

using namespace testsupport;
using actions::ui::TFrmRegisterUdf;
using actions::ui::TModuleInfoFrm;

namespace {

// Location of Firebird 3.0's ib_udf library on multiarch Linux; the tests that choose this module
// or pick its exports read this file.
const std::string kIbUdf = "/usr/lib/x86_64-linux-gnu/firebird/3.0/UDF/ib_udf.so";

template <class T>
T* child(QWidget* w, const char* name) {
    // Like the login fixture's find: a missing child records a failure and null is returned.
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Adds a parameter row through the grid's buttons and editors, as typed.
void addParam(TFrmRegisterUdf* dialog, const QString& type, int length) {
    child<QPushButton>(dialog, "AddParamBtn")->click();
    auto* grid = child<QTableView>(dialog, "UdfParamsGrid");
    // The new row is the last one, so the row is read after the Add click.
    const int row = grid->model()->rowCount() - 1;
    // The cell's editor opens as the cell becomes current.
    auto editorAt = [grid, row](int column) {
        const QModelIndex index = grid->model()->index(row, column);
        grid->setCurrentIndex(index);
        if (!grid->indexWidget(index)) grid->edit(index);
        return grid->indexWidget(index);
    };
    auto* combo = qobject_cast<QComboBox*>(editorAt(0));
    ASSERT_NE(combo, nullptr);
    // Selecting all first makes the typed text replace whatever type the cell held.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), type);
    auto* spin = qobject_cast<QSpinBox*>(editorAt(1));
    ASSERT_NE(spin, nullptr);
    spin->setValue(length);
    // Moving back to column 0 leaves the length cell, so its value is committed to the row.
    grid->setCurrentIndex(grid->model()->index(row, 0));  // leaving the cell
}

// Picks the named export in the next export picker and presses OK.
void pickNextExport(const QString& name, QWidget* current) {
    // The handler acts on the next picker opened modally over current. The export must match
    // exactly one item, or the handler stops before OK.
    uitest::onNextModalOf<TModuleInfoFrm>(
        [name](TModuleInfoFrm* picker) {
            const QList<QListWidgetItem*> found = picker->exportList()->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            picker->exportList()->setCurrentItem(found.front());
            child<QPushButton>(picker, "OkBtn")->click();
        },
        current);
}

}  // namespace

// Only the application and a temporary directory are shared; each test builds its own dialogs.
class RegisterUdfWindow : public ::testing::Test {
protected:
    void SetUp() override { uitest::ensureApplication(); }
    TempDir dir;
};

TEST_F(RegisterUdfWindow, EveryControlIsNamedLabelledAndCodeIsFixedPitch) {
    TFrmRegisterUdf dialog;
    EXPECT_EQ(dialog.windowTitle(), "Register UDF");
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString() << " has no tooltip";
    for (const char* input : {"UDFFunctionName", "UdfParamsGrid", "OutputCombo", "OutputLength", "ModuleNameEdit",
                              "FunctionNameEdit"}) {
        // Each input needs an accessible name and a label whose buddy is that input.
        QWidget* w = child<QWidget>(&dialog, input);
        EXPECT_FALSE(w->accessibleName().isEmpty()) << input;
        bool labelled = false;
        for (QLabel* l : dialog.findChildren<QLabel*>()) labelled |= l->buddy() == w;
        EXPECT_TRUE(labelled) << input << " has no label";
    }
    EXPECT_EQ(child<QCheckBox>(&dialog, "vrb")->text(), "call by Value");
    for (const char* code : {"UDFFunctionName", "ModuleNameEdit", "FunctionNameEdit", "UdfParamsGrid"})
        EXPECT_TRUE(QFontInfo(child<QWidget>(&dialog, code)->font()).fixedPitch()) << code;
    auto* combo = child<QComboBox>(&dialog, "OutputCombo");
    QStringList words;
    for (int i = 0; i < combo->count(); ++i) words << combo->itemText(i);
    EXPECT_EQ(words, (QStringList{"INTEGER", "SMALLINT", "CHAR", "VARCHAR", "DECIMAL", "NUMERIC", "FLOAT",
                                  "DOUBLE PRECISION", "DATE", "BLOB", "CSTRING"}));
    // The output type starts empty and the length at 0.
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(child<QSpinBox>(&dialog, "OutputLength")->value(), 0);

    TModuleInfoFrm picker;
    EXPECT_EQ(picker.windowTitle(), "Module exports");
    for (QPushButton* b : picker.findChildren<QPushButton*>()) EXPECT_FALSE(b->toolTip().isEmpty());
    EXPECT_FALSE(picker.exportList()->accessibleName().isEmpty());
    EXPECT_TRUE(QFontInfo(picker.exportList()->font()).fixedPitch());
}

TEST_F(RegisterUdfWindow, TypingPickingAnExportAndOkGiveTheDeclaration) {
    std::optional<db::StatementList> lines;
    std::string functionName;
    QWidget* focused = nullptr;
    uitest::onNextModalOf<TFrmRegisterUdf>([&](TFrmRegisterUdf* d) {
        // The focus is read when the dialog is first active, before any typing moves it.
        focused = d->focusWidget();  // the child that has the focus while the dialog is active
        EXPECT_EQ(child<QLineEdit>(d, "ModuleNameEdit")->text(), "ib_udf") << "the proposed module";
        // The name takes the identifier keys only, upper-cased.
        QTest::keyClicks(child<QLineEdit>(d, "UDFFunctionName"), "my-udf 1");
        // "my-udf 1" becomes "MYUDF1": the hyphen and the space are dropped, letters are
        // upper-cased and the digit is kept.
        EXPECT_EQ(child<QLineEdit>(d, "UDFFunctionName")->text(), "MYUDF1");
        addParam(d, "integer", 0);
        // Parameters come out upper-cased and comma-separated except the last: "integer" with
        // length 0 gives "INTEGER,", and "cstring" with 80 gives "CSTRING(80)".
        addParam(d, "cstring", 80);
        EXPECT_EQ(d->UdfParams().rowCount(), 2u);
        auto* output = child<QComboBox>(d, "OutputCombo");
        output->setCurrentText("INTEGER");
        child<QCheckBox>(d, "vrb")->setChecked(true);
        // The module file dialog, then the export picker on the module named in the catalog's way.
        d->chooseModuleFile = [] { return QString::fromStdString(kIbUdf); };
        child<QPushButton>(d, "ModuleNameBtn")->click();
        EXPECT_EQ(child<QLineEdit>(d, "ModuleNameEdit")->text().toStdString(), kIbUdf);
        pickNextExport("IB_UDF_strlen", d);
        child<QPushButton>(d, "FunctionNameBtn")->click();
        EXPECT_EQ(child<QLineEdit>(d, "FunctionNameEdit")->text(), "IB_UDF_strlen");
        child<QPushButton>(d, "OkBtn")->click();
    });
    // RegisterUdfSql shows the dialog modally, so the handler above runs inside this call. It
    // returns the statement lines and sets functionName.
    lines = actions::ui::RegisterUdfSql("ib_udf", 3, functionName);
    EXPECT_EQ(focused ? focused->objectName().toStdString() : "", "ModuleNameEdit") << "the module name has the focus";
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(functionName, "MYUDF1");
    // With call by value checked, INTEGER output gives "RETURNS INTEGER BY VALUE". The module name
    // is the full path that the file button put in.
    EXPECT_EQ(lines->lines(), (std::vector<std::string>{"DECLARE EXTERNAL FUNCTION MYUDF1", "INTEGER,", "CSTRING(80)",
                                                        "RETURNS INTEGER BY VALUE",
                                                        "ENTRY_POINT 'IB_UDF_strlen' MODULE_NAME '" + kIbUdf + "';"}));
}

TEST_F(RegisterUdfWindow, EntryPointButtonNamesTheFunctionAndCstringTurnsCallByValueOff) {
    TFrmRegisterUdf d;
    d.setModuleName("ib_udf");
    pickNextExport("IB_UDF_abs", &d);
    child<QPushButton>(&d, "FunctionNameBtn")->click();
    // This button copies the entry point upper-cased: "IB_UDF_abs" becomes "IB_UDF_ABS".
    child<QPushButton>(&d, "UDFFunctionNameBtn")->click();
    EXPECT_EQ(child<QLineEdit>(&d, "UDFFunctionName")->text(), "IB_UDF_ABS");
    auto* output = child<QComboBox>(&d, "OutputCombo");
    auto* byValue = child<QCheckBox>(&d, "vrb");
    output->setCurrentText("CSTRING");
    EXPECT_FALSE(byValue->isEnabled());
    output->setCurrentText("INTEGER");
    // Once CSTRING has disabled call by value, a later type leaves it disabled.
    EXPECT_FALSE(byValue->isEnabled()) << "not enabled again";
    // Deleting a parameter row.
    addParam(&d, "smallint", 0);
    addParam(&d, "double precision", 0);
    child<QTableView>(&d, "UdfParamsGrid")->setCurrentIndex(child<QTableView>(&d, "UdfParamsGrid")->model()->index(0, 0));
    // Row 0 (SMALLINT) is current, so deleting leaves only DOUBLE PRECISION, upper-cased from the
    // typed text.
    child<QPushButton>(&d, "DeleteParamBtn")->click();
    const actions::UdfDeclaration decl = d.declaration();
    ASSERT_EQ(decl.params.size(), 1u);
    EXPECT_EQ(decl.params[0].paramType, "DOUBLE PRECISION");
    EXPECT_EQ(decl.entryPoint, "IB_UDF_abs");
}

TEST_F(RegisterUdfWindow, IncompleteInputShowsItsMessageAndReturnsNothing) {
    std::string message, name = "unchanged?";
    uitest::onNextModalOf<TFrmRegisterUdf>([&](TFrmRegisterUdf* d) {
        uitest::answerNextBox(QMessageBox::Ok, &message, d);
        child<QPushButton>(d, "OkBtn")->click();
    });
    // With no function name, OK shows the message and the call returns no value.
    EXPECT_FALSE(actions::ui::RegisterUdfSql("", 3, name).has_value());
    EXPECT_EQ(message, "Function must hav a Name. Operation aborted!");
    // The name is cleared on failure, replacing the caller's earlier value.
    EXPECT_EQ(name, "");

    uitest::onNextModalOf<TFrmRegisterUdf>([&](TFrmRegisterUdf* d) { child<QPushButton>(d, "CancelBtn")->click(); });
    // Cancel also yields no value.
    EXPECT_FALSE(actions::ui::RegisterUdfSql("ib_udf", 3, name).has_value());
}

TEST_F(RegisterUdfWindow, ThePickerListsAModulesExportNamesOrSaysWhyItCannot) {
    fixtures::PeModule m;
    // Two exported functions, each named through the name table.
    m.functions = {{0x1000, {}}, {0x1010, {}}};
    m.names = {{"b_func", 0}, {"A_Func", 1}};
    const std::string dll = fixtures::BuildPe(m).bytes;
    std::ofstream(dir.file("lib.dll"), std::ios::binary) << dll;
    // Cutting the bytes 20 past the data section's start ends the file inside the export
    // directory.
    std::ofstream(dir.file("cut.dll"), std::ios::binary) << dll.substr(0, fixtures::PeModule::kDataRaw + 20);
    std::ofstream(dir.file("notes.txt")) << "no module\n";

    TModuleInfoFrm picker;
    EXPECT_EQ(picker.load(dir.file("lib.dll")), "");
    ASSERT_EQ(picker.exportList()->count(), 2);
    // A_Func is listed first although it is the second entry of the name table.
    EXPECT_EQ(picker.exportList()->item(0)->text(), "A_Func");
    EXPECT_EQ(picker.exportList()->item(1)->text(), "b_func");
    EXPECT_TRUE(picker.findChild<QLabel*>("ModuleInfoLabel")->text().contains("PE32 module, Intel 80386: 2 exported"));

    EXPECT_EQ(picker.load("ib_udf"), "") << "a module name as the catalog holds it";
    EXPECT_GT(picker.exportList()->count(), 30);
    EXPECT_EQ(picker.exportList()->findItems("IB_UDF_abs", Qt::MatchExactly).size(), 1);

    // A file that is no module loads without an error text; the list is empty and the label gives
    // the reason.
    EXPECT_EQ(picker.load(dir.file("notes.txt")), "");
    EXPECT_EQ(picker.exportList()->count(), 0);
    EXPECT_TRUE(picker.findChild<QLabel*>("ModuleInfoLabel")->text().contains("Neither a PE module nor an ELF shared object"));

    // Unreadable: a message naming the file and the reason, then the picker with an empty list.
    std::string message;
    int listed = -1;
    // For an unreadable file, ShowExportInfo first shows a message, then the picker with an empty
    // list.
    uitest::answerNextBox(QMessageBox::Ok, &message);
    uitest::onNextModalOf<TModuleInfoFrm>([&](TModuleInfoFrm* p) {
        listed = p->exportList()->count();
        child<QPushButton>(p, "OkBtn")->click();
    });
    // OK with nothing selected returns an empty name, as Cancel does below.
    EXPECT_EQ(actions::ui::ShowExportInfo(dir.file("cut.dll")), "");
    EXPECT_EQ(message, "The exports of \"" + dir.file("cut.dll") + "\" cannot be read: the file ends inside the export directory.");
    EXPECT_EQ(listed, 0);

    uitest::answerNextBox(QMessageBox::Ok, &message);
    uitest::onNextModalOf<TModuleInfoFrm>([&](TModuleInfoFrm* p) { child<QPushButton>(p, "CancelBtn")->click(); });
    EXPECT_EQ(actions::ui::ShowExportInfo(dir.file("missing")), "");
    // The reason includes the system's text for the failed open.
    EXPECT_EQ(message, "The exports of \"" + dir.file("missing") +
                           "\" cannot be read: cannot open the file (No such file or directory).");
}

// The Functions page's buttons on a repository and a database.
class FunctionsPageButtons : public ::testing::Test {
protected:
    // The error catcher is created before SetUp, so it also covers the database and window set up
    // there.
    FunctionsPageButtons() : errors(std::make_unique<uitest::ErrorBoxCatcher>()) {}
    void SetUp() override {
        uitest::ensureApplication();
        dbPath = dir.file("udf.fdb");
        // The new database holds one user function, STRLEN, so listings start from that one.
        createDatabase(dbPath, 3,
                       "DECLARE EXTERNAL FUNCTION STRLEN CSTRING(255) RETURNS INTEGER BY VALUE "
                       "ENTRY_POINT 'IB_UDF_strlen' MODULE_NAME 'ib_udf';\n");
        m = app::IbMasterDM;
        OpenModelSession(*m, dir.file("Modell.gdb"), dbPath);
        // The window is built after the session is open, then switched to the Functions page.
        window = std::make_unique<app::ui::THauptformular>();
        window->JumpPage("Functions");
    }
    void TearDown() override { EXPECT_TRUE(errors->errors().empty()) << errors->errors().front(); }

    std::string functions() {
        // A separate connection reads the catalog as the server holds it, independently of the
        // window's own data sets.
        db::Connection c;
        c.databaseName = dbPath;
        c.userName = "SYSDBA";
        // Lists the user functions (system flag 0) as "name:entrypoint", joined by spaces in name
        // order.
        db::Statement st(c, "SELECT LIST(TRIM(RDB$FUNCTION_NAME) || ':' || TRIM(RDB$ENTRYPOINT), ' ') FROM "
                            "(SELECT * FROM RDB$FUNCTIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY RDB$FUNCTION_NAME)");
        st.open();
        // Returns an empty string when no row is fetched.
        return st.fetch() ? st.value(0).asString() : "";
    }

    TempDir dir;
    std::unique_ptr<uitest::ErrorBoxCatcher> errors;
    std::string dbPath;
    startup::Application application;
    app::TIbMasterDM* m = nullptr;
    std::unique_ptr<app::ui::THauptformular> window;
};

TEST_F(FunctionsPageButtons, RegisterThenDropLogBothChanges) {
    auto* registerBtn = child<QPushButton>(window.get(), "RegisterUDFBtn");
    auto* dropBtn = child<QPushButton>(window.get(), "DropUdfBtn");
    EXPECT_TRUE(registerBtn->isEnabled());
    EXPECT_TRUE(dropBtn->isEnabled());
    EXPECT_EQ(registerBtn->text(), "Register UDF");
    EXPECT_EQ(dropBtn->text(), "Drop Udf");
    EXPECT_FALSE(registerBtn->toolTip().isEmpty());
    EXPECT_FALSE(dropBtn->toolTip().isEmpty());
    EXPECT_EQ(child<QLineEdit>(window.get(), "FunctionModuleNameEdit")->text(), "ib_udf");

    uitest::onNextModalOf<TFrmRegisterUdf>([&](TFrmRegisterUdf* d) {
        // "udf_abs" keeps its underscore and is upper-cased to UDF_ABS.
        QTest::keyClicks(child<QLineEdit>(d, "UDFFunctionName"), "udf_abs");
        addParam(d, "DOUBLE PRECISION", 0);
        child<QComboBox>(d, "OutputCombo")->setCurrentText("DOUBLE PRECISION");
        child<QCheckBox>(d, "vrb")->setChecked(true);
        pickNextExport("IB_UDF_abs", d);
        child<QPushButton>(d, "FunctionNameBtn")->click();
        child<QPushButton>(d, "OkBtn")->click();
    });
    registerBtn->click();
    // The new function is on the server next to STRLEN.
    EXPECT_EQ(functions(), "STRLEN:IB_UDF_strlen UDF_ABS:IB_UDF_abs");
    m->ModellChangen.refresh();
    ASSERT_EQ(m->ModellChangen.rowCount(), 1u);
    EXPECT_EQ(m->ModellChangen.value("AKTION").asInt(), 10);
    // Registering logs one change with action code 10, whose undo statement drops the function
    // again.
    EXPECT_EQ(m->ModellChangen.text("UNDOSTATEMENT"), "DROP EXTERNAL FUNCTION UDF_ABS;");

    // The locate makes UDF_ABS the current function, so the drop acts on it.
    ASSERT_TRUE(app::FunctionsDM->Functions.locate({"RDB$FUNCTION_NAME"}, {db::Value("UDF_ABS")}));
    dropBtn->click();  // no question asked
    EXPECT_EQ(functions(), "STRLEN:IB_UDF_strlen");
    m->ModellChangen.refresh();
    ASSERT_EQ(m->ModellChangen.rowCount(), 2u);
    m->ModellChangen.last();
    // The drop adds a second log row with action code 12, naming the function in TABELLE_REL.
    EXPECT_EQ(m->ModellChangen.value("AKTION").asInt(), 12);
    EXPECT_EQ(m->ModellChangen.text("TABELLE_REL"), "UDF_ABS");
}
