// The widgets that follow data sets: the item model (checked by Qt's model tester), the grid whose
// selection is the current row, field bindings and the search field, on departments (master) and
// their employees (detail) in a real database.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/ui/data_set_grid.h"
#include "catalog/ui/data_set_model.h"
#include "catalog/ui/field_binding.h"
#include "catalog/ui/locate_edit.h"
#include "db/connection.h"
#include "db/data_set.h"
#include "db/transaction.h"
#include "support/test_db.h"
#include "ui_test_support.h"

namespace {

using catalog::ui::Access;
using catalog::ui::DataSetGrid;
using catalog::ui::DataSetModel;
using catalog::ui::GridColumn;

// Departments with a kind (0 internal, 1 external, 2 partner; 7 is a code without a label), a
// system flag, a budget and a note; employees in departments 1 and 2 only.
constexpr const char* kSchema = R"(
CREATE TABLE DEPT (
  DEPT_ID INTEGER NOT NULL PRIMARY KEY,
  NAME VARCHAR(30) NOT NULL,
  KIND SMALLINT,
  SYSTEM_FLAG SMALLINT,
  BUDGET INTEGER,
  NOTE BLOB SUB_TYPE 1
);
CREATE TABLE EMP (
  EMP_ID INTEGER NOT NULL PRIMARY KEY,
  DEPT_ID INTEGER NOT NULL REFERENCES DEPT (DEPT_ID),
  NAME VARCHAR(30) NOT NULL
);
COMMIT;
INSERT INTO DEPT VALUES (1, 'Sales', 0, 0, 100, 'Sells things');
INSERT INTO DEPT VALUES (2, 'Research', 1, 1, 250, NULL);
INSERT INTO DEPT VALUES (3, 'Archive', 7, NULL, NULL, NULL);
INSERT INTO EMP VALUES (11, 1, 'Anna');
INSERT INTO EMP VALUES (12, 1, 'Bert');
INSERT INTO EMP VALUES (13, 1, 'Carla');
INSERT INTO EMP VALUES (21, 2, 'Andreas');
INSERT INTO EMP VALUES (22, 2, 'Dora');
)";

// Labels for KIND codes 0 to 2. Code 7 from the schema has no entry.
const std::map<std::int64_t, QString> kKindLabels = {{0, "Internal"}, {1, "External"}, {2, "Partner"}};

// The lookup runs first, but for a NULL value its result is discarded and an empty string
// returned. An unmapped code such as 7 also gives an empty string.
QString kindLabel(const db::Value& v) {
    const auto it = kKindLabels.find(v.asInt());
    return v.isNull() || it == kKindLabels.end() ? QString() : it->second;
}

std::unique_ptr<db::Connection> connectTo(const std::string& path) {
    // Connects as SYSDBA without a password, like the other helpers.
    auto c = std::make_unique<db::Connection>();
    c->databaseName = path;
    c->userName = "SYSDBA";
    c->connect();
    return c;
}

std::unique_ptr<db::DataSet> departments(db::Connection& conn) {
    auto ds = std::make_unique<db::DataSet>("Dept", conn);
    // The query is given in parts. The employee data set below adds a WHERE part between the
    // select and ORDER BY.
    ds->setSql({"SELECT DEPT_ID, NAME, KIND, SYSTEM_FLAG, BUDGET, NOTE FROM DEPT", "ORDER BY DEPT_ID"});
    // The posting tests edit and insert through data sets built here, with DEPT_ID as key and DEPT
    // as key table.
    ds->setKeyColumns({"DEPT_ID"});
    ds->setKeyTable("DEPT");
    ds->setLive(true);
    return ds;
}

class DataSetWidgets : public ::testing::Test {
protected:
    // The schema is built once per suite with isql, and each test copies the file instead of
    // rebuilding it.
    static void SetUpTestSuite() {
        uitest::ensureApplication();
        // Held through a static pointer so the folder outlives every test. TearDownTestSuite
        // deletes it, which removes the folder.
        templateDir_ = new testsupport::TempDir;
        testsupport::createDatabase(templateDir_->file("template.fdb"), 3, kSchema);
    }
    static void TearDownTestSuite() {
        delete templateDir_;
        templateDir_ = nullptr;
    }

    void SetUp() override { openCopy("widgets.fdb"); }

    // Opens the data sets on a fresh copy of the database, so that posting leaves other tests alone.
    void openCopy(const std::string& fileName) {
        // The detail refers to its master and both refer to the connection, so they are released
        // in that order before the connection.
        emp_.reset();
        dept_.reset();
        conn_.reset();
        path_ = dir_.file(fileName);
        // copy_file without overwrite throws if the target exists, so each call in one test needs
        // a new file name: widgets, edit and insert.
        std::filesystem::copy_file(templateDir_->file("template.fdb"), path_);
        conn_ = connectTo(path_);
        // Auto-commit makes each post visible to the second connection opened in the posting test.
        conn_->defaultTransaction().setAutoCommit(true);
        dept_ = departments(*conn_);
        emp_ = std::make_unique<db::DataSet>("Emp", *conn_);
        // :DEPT_ID is filled from the master's current row, so the employees follow the
        // department, as the detail tests show.
        emp_->setSql({"SELECT EMP_ID, NAME FROM EMP", "WHERE DEPT_ID = :DEPT_ID", "ORDER BY EMP_ID"});
        emp_->setKeyColumns({"EMP_ID"});
        emp_->setMaster(dept_.get());
        // The master opens first, so the detail has a current department to read.
        dept_->open();
        emp_->open();
    }

    // A row of a grid by what it shows in its first column.
    static QString cell(const QAbstractItemModel& model, int row, int column = 0) {
        return model.index(row, column).data().toString();
    }
    static int selectedRow(const QTableView& grid) {
        const QModelIndexList rows = grid.selectionModel()->selectedRows();
        // Gives the one selected row, -1 for none or -2 for several.
        return rows.size() == 1 ? rows.front().row() : (rows.empty() ? -1 : -2);
    }
    static void clickRow(DataSetGrid& grid, int row) {
        // Clicks the middle of the row's first cell, as a user would.
        const QRect rect = grid.visualRect(grid.model()->index(row, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
    }
    static void showAndWait(QWidget& widget) {
        widget.resize(400, 300);
        widget.show();
        // A failed ASSERT here only returns from this helper, not from the test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    static inline testsupport::TempDir* templateDir_ = nullptr;
    testsupport::TempDir dir_;
    std::string path_;
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::DataSet> dept_;
    std::unique_ptr<db::DataSet> emp_;
};

TEST_F(DataSetWidgets, ModelShowsChosenColumnsWithCaptionsAndDecodedLabels) {
    // Each column is a field, a caption and optionally a decoder for its display text.
    DataSetModel model(*dept_, {{"NAME", "Name"}, {"KIND", "Kind", kindLabel}, {"BUDGET", "Budget"}, {"NOTE", "Note"}});
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Kind");
    const std::vector<std::vector<QString>> expected = {
        {"Sales", "Internal", "100", "Sells things"},
        {"Research", "External", "250", ""},
        {"Archive", "", "", ""},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(cell(model, r, c), expected[r][c]) << "row " << r << ", column " << c;
    // The model offers no editing. Values change only through the data set.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    // The current row shows the edit buffer while editing, its own values again after cancel.
    dept_->next();
    dept_->edit();
    dept_->setValue("NAME", "Research and Development");
    EXPECT_EQ(cell(model, 1), "Research and Development");
    dept_->cancel();
    EXPECT_EQ(cell(model, 1), "Research");

    // A closed data set leaves the model empty.
    dept_->close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DataSetWidgets, ModelPassesModelTesterAloneAndBehindProxyThroughEveryEvent) {
    // The testers report in Warning mode, so failures are collected in log and checked once at the
    // end.
    uitest::ModelTestLog log;
    const std::vector<GridColumn> deptColumns = {{"DEPT_ID", "Id"}, {"NAME", "Name"}, {"KIND", "Kind", kindLabel}, {"NOTE", "Note"}};
    DataSetModel deptModel(*dept_, deptColumns);
    DataSetModel empModel(*emp_, {{"EMP_ID", "Id"}, {"NAME", "Name"}});
    QSortFilterProxyModel deptProxy, empProxy;
    deptProxy.setSourceModel(&deptModel);
    // Descending by name puts Sales first among Sales, Research and Archive.
    deptProxy.sort(1, Qt::DescendingOrder);
    empProxy.setSourceModel(&empModel);
    // The fixed-string filter on the name column keeps names containing "a": Anna and Carla, not
    // Bert.
    empProxy.setFilterFixedString("a");
    empProxy.setFilterKeyColumn(1);
    QAbstractItemModelTester testers[] = {
        QAbstractItemModelTester(&deptModel, QAbstractItemModelTester::FailureReportingMode::Warning),
        QAbstractItemModelTester(&empModel, QAbstractItemModelTester::FailureReportingMode::Warning),
        QAbstractItemModelTester(&deptProxy, QAbstractItemModelTester::FailureReportingMode::Warning),
        QAbstractItemModelTester(&empProxy, QAbstractItemModelTester::FailureReportingMode::Warning),
    };
    EXPECT_EQ(deptProxy.index(0, 1).data().toString(), "Sales");
    EXPECT_EQ(empProxy.rowCount(), 2);  // Anna, Carla

    // Each step below sends a different change through the models: a move with a detail re-read,
    // an empty detail, an edit and post, an insert, a refresh, and close and reopen.
    dept_->next();                                    // the detail re-reads
    dept_->locate({"NAME"}, {db::Value("Archive")});  // an empty detail
    dept_->first();
    emp_->last();
    dept_->edit();
    dept_->setValue("NAME", "Sales and Marketing");
    dept_->setValue("NOTE", "Sells more");
    dept_->post();  // state change, then a re-read
    EXPECT_EQ(deptProxy.index(0, 1).data().toString(), "Sales and Marketing");
    dept_->insert();
    dept_->setValue("DEPT_ID", 4);
    dept_->setValue("NAME", "Zoo");
    dept_->post();
    EXPECT_EQ(deptModel.rowCount(), 4);
    // Zoo now sorts before Sales and Marketing in descending order.
    EXPECT_EQ(deptProxy.index(0, 1).data().toString(), "Zoo");
    dept_->refresh();
    emp_->close();
    dept_->close();
    dept_->open();
    emp_->open();
    // After reopening, the master is on Sales again and the detail shows its three employees.
    EXPECT_EQ(empModel.rowCount(), 3);

    EXPECT_TRUE(log.failures.isEmpty()) << log.failures.join("\n").toStdString();
}

TEST_F(DataSetWidgets, GridSelectionFollowsTheDataSet) {
    DataSetGrid grid;
    grid.bind(*dept_, {{"NAME", "Name"}});
    // Binding alone selects the data set's current row 0.
    EXPECT_EQ(selectedRow(grid), 0);

    dept_->next();
    EXPECT_EQ(selectedRow(grid), 1);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    // Finds Archive despite the lower-case search text.
    ASSERT_TRUE(dept_->locate({"NAME"}, {db::Value("archive")}, {.caseInsensitive = true}));
    EXPECT_EQ(selectedRow(grid), 2);
    dept_->refresh();  // a re-read keeps the row, and so does the grid
    EXPECT_EQ(selectedRow(grid), 2);
    dept_->close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(selectedRow(grid), -1);
    dept_->open();
    EXPECT_EQ(selectedRow(grid), 0);
    EXPECT_EQ(dept_->currentRow(), 0);  // showing the row did not move the data set

    // Bound to another data set, the grid follows that one only.
    emp_->last();
    // emp_ was moved to its last row, Carla, so the new binding selects row 2.
    grid.bind(*emp_, {{"NAME", "Name"}});
    EXPECT_EQ(cell(*grid.model(), 0), "Anna");
    EXPECT_EQ(selectedRow(grid), 2);
    // Moving the master re-reads the detail. The grid then shows Andreas and selects row 0.
    dept_->locate({"NAME"}, {db::Value("Research")});
    EXPECT_EQ(cell(*grid.model(), 0), "Andreas");
    EXPECT_EQ(selectedRow(grid), 0);
    // Rebinding replaced the old model instead of adding a second one.
    EXPECT_EQ(grid.findChildren<DataSetModel*>().size(), 1);
}

TEST_F(DataSetWidgets, ChoosingARowInTheGridMovesTheDataSetAndItsDetail) {
    DataSetGrid grid;
    grid.bind(*dept_, {{"NAME", "Name"}});
    showAndWait(grid);

    // Archive has no employees, so the detail becomes empty.
    clickRow(grid, 2);
    EXPECT_EQ(dept_->currentRow(), 2);
    EXPECT_EQ(emp_->rowCount(), 0u);
    // Up moves to Research, and the detail is re-read to Andreas and Dora.
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(dept_->currentRow(), 1);
    EXPECT_EQ(emp_->text("NAME"), "Andreas");
    // Setting the current index in code moves the data set as a click does.
    grid.selectionModel()->setCurrentIndex(grid.model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(dept_->currentRow(), 0);
    EXPECT_EQ(selectedRow(grid), 0);
}

TEST_F(DataSetWidgets, GridDoesNotMoveADataSetThatIsBeingEdited) {
    DataSetGrid grid;
    grid.bind(*dept_, {{"NAME", "Name"}});
    showAndWait(grid);
    dept_->edit();

    // Clicks, arrow keys and current-index changes are all refused while the data set is in Edit.
    const std::pair<const char*, std::function<void()>> attempts[] = {
        {"click", [&] { clickRow(grid, 2); }},
        {"arrow key", [&] { QTest::keyClick(&grid, Qt::Key_Down); }},
        {"current index", [&] {
             grid.selectionModel()->setCurrentIndex(grid.model()->index(1, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
         }},
    };
    for (const auto& [what, attempt] : attempts) {
        SCOPED_TRACE(what);
        attempt();
        EXPECT_EQ(dept_->state(), db::DataSetState::Edit);
        EXPECT_EQ(dept_->currentRow(), 0);
        EXPECT_EQ(selectedRow(grid), 0);
        EXPECT_EQ(grid.currentIndex().row(), 0);
    }

    // After cancel, clicking moves the data set again.
    dept_->cancel();
    clickRow(grid, 2);
    EXPECT_EQ(dept_->currentRow(), 2);
}

TEST_F(DataSetWidgets, DetailGridIsReadAgainWhenItsMasterMoves) {
    DataSetGrid grid;
    grid.bind(*emp_, {{"NAME", "Name"}});
    emp_->last();
    // Carla, the last of three employees, is selected.
    EXPECT_EQ(selectedRow(grid), 2);

    struct Case { const char* department; std::vector<QString> employees; int selected; };
    // Each case gives the expected names and selection: row 0, or -1 when the detail is empty.
    const Case cases[] = {
        {"Research", {"Andreas", "Dora"}, 0},
        {"Archive", {}, -1},
        {"Sales", {"Anna", "Bert", "Carla"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.department);
        ASSERT_TRUE(dept_->locate({"NAME"}, {db::Value(c.department)}));
        std::vector<QString> shown;
        for (int r = 0; r < grid.model()->rowCount(); ++r) shown.push_back(cell(*grid.model(), r));
        EXPECT_EQ(shown, c.employees);
        EXPECT_EQ(selectedRow(grid), c.selected);
    }
}

TEST_F(DataSetWidgets, BoundFieldsShowTheCurrentRow) {
    QWidget form;
    auto* name = new QLineEdit(&form);
    auto* kindText = new QLineEdit(&form);
    auto* note = new QPlainTextEdit(&form);
    auto* budget = new QSpinBox(&form);
    budget->setMaximum(100000);
    auto* userDefined = new QCheckBox(&form);
    auto* kindCombo = new QComboBox(&form);
    kindCombo->addItems({"Internal", "External", "Partner"});
    auto* kindGroup = new QButtonGroup(&form);
    // Button ids 0 to 2 match the KIND codes.
    for (int id = 0; id < 3; ++id) kindGroup->addButton(new QRadioButton(&form), id);

    catalog::ui::bindText(name, *dept_, "NAME");
    catalog::ui::bindText(kindText, *dept_, "KIND", kindLabel);
    catalog::ui::bindMemo(note, *dept_, "NOTE");
    catalog::ui::bindSpin(budget, *dept_, "BUDGET");
    // The box is checked when SYSTEM_FLAG is 0.
    catalog::ui::bindCheck(userDefined, *dept_, "SYSTEM_FLAG", [](const db::Value& v) { return v.asInt() == 0; });
    catalog::ui::bindCombo(kindCombo, *dept_, "KIND", kindLabel);
    // NULL maps to -1. Code 7 maps to an id with no button, so no button is checked.
    catalog::ui::bindRadio(kindGroup, *dept_, "KIND", [](const db::Value& v) { return v.isNull() ? -1 : static_cast<int>(v.asInt()); });

    // Bindings are read-only unless Access::Editable is given.
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_TRUE(note->isReadOnly());
    EXPECT_TRUE(budget->isReadOnly());

    struct Case { long row; QString name, kind, note; int budget; bool userDefined; int kindButton; };
    const Case cases[] = {
        {0, "Sales", "Internal", "Sells things", 100, true, 0},
        {1, "Research", "External", "", 250, false, 1},
        {2, "Archive", "", "", 0, true, -1},  // NULL flag reads as 0; code 7 has no button
        {0, "Sales", "Internal", "Sells things", 100, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        dept_->moveTo(c.row);
        EXPECT_EQ(name->text(), c.name);
        EXPECT_EQ(kindText->text(), c.kind);
        EXPECT_EQ(note->toPlainText(), c.note);
        EXPECT_EQ(budget->value(), c.budget);
        EXPECT_EQ(userDefined->isChecked(), c.userDefined);
        EXPECT_EQ(kindCombo->currentText(), c.kind);
        EXPECT_EQ(kindGroup->checkedId(), c.kindButton);
    }

    // Closing clears every bound widget and unchecks the box, the combo and the group.
    dept_->close();
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(note->toPlainText(), "");
    EXPECT_FALSE(userDefined->isChecked());
    EXPECT_EQ(kindGroup->checkedId(), -1);
    EXPECT_EQ(kindCombo->currentIndex(), -1);

    // The bindings die with their widgets and stop listening.
    dept_->open();
    // Moving afterwards must not reach the deleted widgets. The surviving bindings show Research:
    // no note and budget 250.
    delete name;
    delete kindGroup;
    dept_->next();
    EXPECT_EQ(note->toPlainText(), "");
    EXPECT_EQ(budget->value(), 250);
}

TEST_F(DataSetWidgets, EditableFieldsWriteTheEditBufferAndPostStoresIt) {
    struct Case { const char* what; bool insert; };
    for (const Case& c : {Case{"edit", false}, Case{"insert", true}}) {
        SCOPED_TRACE(c.what);
        // Each case works on its own file, so the edit's changes do not meet the insert.
        openCopy(std::string(c.what) + ".fdb");
        QWidget form;
        auto* name = new QLineEdit(&form);
        // A read-only binding on the same field, showing that typing reaches the edit buffer.
        auto* nameShown = new QLineEdit(&form);
        auto* note = new QPlainTextEdit(&form);
        auto* budget = new QSpinBox(&form);
        budget->setMaximum(100000);
        auto* kind = new QButtonGroup(&form);
        for (int id = 0; id < 3; ++id) kind->addButton(new QRadioButton(&form), id);
        catalog::ui::bindText(name, *dept_, "NAME", Access::Editable);
        catalog::ui::bindText(nameShown, *dept_, "NAME");
        catalog::ui::bindMemo(note, *dept_, "NOTE", Access::Editable);
        catalog::ui::bindSpin(budget, *dept_, "BUDGET", Access::Editable);
        catalog::ui::bindRadio(
            kind, *dept_, "KIND", [](const db::Value& v) { return v.isNull() ? -1 : static_cast<int>(v.asInt()); },
            [](int id) { return db::Value(id); });
        // The editable widgets are read-only while the data set is only being browsed. Edit or
        // insert unlocks them.
        EXPECT_TRUE(name->isReadOnly());  // browsing

        if (c.insert) {
            dept_->insert();
            dept_->setValue("DEPT_ID", 4);
            EXPECT_EQ(name->text(), "");
            EXPECT_EQ(kind->checkedId(), -1);
        } else {
            dept_->edit();
            EXPECT_EQ(name->text(), "Sales");
        }
        EXPECT_FALSE(name->isReadOnly());
        EXPECT_FALSE(note->isReadOnly());
        EXPECT_FALSE(budget->isReadOnly());

        // selectAll before typing makes the keystrokes replace the old text instead of adding to
        // it.
        name->selectAll();
        QTest::keyClicks(name, "Logistics");
        note->selectAll();
        QTest::keyClicks(note, "Moves things");
        budget->selectAll();
        QTest::keyClicks(budget, "320");
        kind->button(2)->click();

        EXPECT_EQ(name->text(), "Logistics");
        EXPECT_EQ(nameShown->text(), "Logistics");
        EXPECT_EQ(dept_->text("NAME"), "Logistics");
        EXPECT_EQ(dept_->text("NOTE"), "Moves things");
        EXPECT_EQ(dept_->value("BUDGET").asInt(), 320);
        EXPECT_EQ(dept_->value("KIND").asInt(), 2);
        dept_->post();
        // Posting ends the edit, and the widget is read-only again.
        EXPECT_TRUE(name->isReadOnly());

        // A second connection reads the stored rows, which proves the post reached the database.
        auto other = connectTo(path_);
        auto stored = departments(*other);
        stored->open();
        ASSERT_TRUE(stored->locate({"DEPT_ID"}, {db::Value(c.insert ? 4 : 1)}));
        EXPECT_EQ(stored->text("NAME"), "Logistics");
        EXPECT_EQ(stored->text("NOTE"), "Moves things");
        EXPECT_EQ(stored->value("BUDGET").asInt(), 320);
        EXPECT_EQ(stored->value("KIND").asInt(), 2);
        // The insert adds department 4. The edit keeps three rows.
        EXPECT_EQ(stored->rowCount(), c.insert ? 4u : 3u);
    }
}

TEST_F(DataSetWidgets, LocateEditMovesToTheFirstRowStartingWithTheTypedText) {
    catalog::ui::LocateEdit search;
    search.bind(*dept_, "NAME");
    DataSetGrid grid;
    grid.bind(*dept_, {{"NAME", "Name"}});
    std::vector<bool> found;
    // located is emitted for each keystroke with whether a match was found.
    QObject::connect(&search, &catalog::ui::LocateEdit::located, [&](bool f) { found.push_back(f); });

    struct Case { long from; const char* typed; long to; std::vector<bool> found; };
    // Traces: "rES" finds Research after each of its three keys. "Salesm" from row 2 finds Sales
    // five times, then fails on "m" and stays on row 0.
    const Case cases[] = {
        {0, "r", 1, {true}},                 // Research
        {0, "rES", 1, {true, true, true}},   // ignoring case
        {0, "a", 2, {true}},                 // Archive
        {0, "Sales", 0, {true, true, true, true, true}},
        {1, "x", 1, {false}},                // no match: stays
        {2, "Salesm", 0, {true, true, true, true, true, false}},  // stays where "Sales" was found
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dept_->moveTo(c.from);
        search.clear();
        // Cleared after clear(), so only the typed keys' signals are counted.
        found.clear();
        QTest::keyClicks(&search, c.typed);
        EXPECT_EQ(dept_->currentRow(), c.to);
        EXPECT_EQ(selectedRow(grid), c.to);
        EXPECT_EQ(found, c.found);
    }

    // While the data set is in Edit, the search leaves it on row 0.
    dept_->edit();  // a data set being edited is not moved
    search.clear();
    QTest::keyClicks(&search, "Ar");
    EXPECT_EQ(dept_->currentRow(), 0);
    EXPECT_EQ(dept_->state(), db::DataSetState::Edit);
}

}  // namespace
