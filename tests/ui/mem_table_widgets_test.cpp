// The widgets that follow data sets, bound to in-memory tables instead: a grid, editable and
// read-only field bindings, the search field and the record navigator over employees that follow a
// department table by a master link, driven with clicks and keys.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <string>
#include <vector>

#include "catalog/ui/data_set_grid.h"
#include "catalog/ui/data_set_navigator.h"
#include "catalog/ui/field_binding.h"
#include "catalog/ui/locate_edit.h"
#include "memtable/table.h"
#include "ui_test_support.h"

namespace {

using catalog::ui::Access;
using catalog::ui::DataSetGrid;
using catalog::ui::DataSetNavigator;
using memtable::FieldDef;
using memtable::FieldType;
using memtable::Table;

const QStringList kKinds = {"Internal", "External", "Partner"};

QString kindLabel(const db::Value& v) { return v.isNull() ? QString() : kKinds.value(static_cast<int>(v.asInt())); }
int kindButton(const db::Value& v) { return v.isNull() ? -1 : static_cast<int>(v.asInt()); }

void addRow(Table& t, const std::vector<std::pair<const char*, db::Value>>& values) {
    t.append();
    for (const auto& [field, value] : values) t.setValue(field, value);
    t.post();
}

// Every stored row of the employees, in stored order: "id dept name active kind".
std::vector<std::string> storedEmployees(const Table& t) {
    std::vector<std::string> rows;
    for (size_t r = 0; r < t.storedRowCount(); ++r) {
        std::string row;
        for (const char* f : {"EMP_ID", "DEPT_ID", "NAME", "ACTIVE", "KIND"}) {
            const db::Value v = t.storedValue(r, f);
            row += (row.empty() ? "" : " ") + (v.isNull() ? std::string("-") : v.asString());
        }
        rows.push_back(row);
    }
    return rows;
}

class MemTableWidgets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::ensureApplication(); }

    void SetUp() override {
        depts_.open();
        addRow(depts_, {{"DEPT_ID", 1}, {"NAME", "Sales"}});
        addRow(depts_, {{"DEPT_ID", 2}, {"NAME", "Research"}});
        emps_.open();
        addRow(emps_, {{"EMP_ID", 11}, {"DEPT_ID", 1}, {"NAME", "Anna"}, {"ACTIVE", true}, {"KIND", 0}});
        addRow(emps_, {{"EMP_ID", 12}, {"DEPT_ID", 1}, {"NAME", "Bert"}, {"KIND", 1}});
        addRow(emps_, {{"EMP_ID", 13}, {"DEPT_ID", 1}, {"NAME", "Carla"}, {"ACTIVE", true}, {"KIND", 2}});
        addRow(emps_, {{"EMP_ID", 21}, {"DEPT_ID", 2}, {"NAME", "Andreas"}, {"ACTIVE", true}, {"KIND", 1}});
        emps_.setMasterLink(depts_, "DEPT_ID", "DEPT_ID");
        depts_.first();
    }

    static QString cell(const QAbstractItemModel& model, int row, int column = 0) {
        return model.index(row, column).data().toString();
    }
    static QStringList column(const QAbstractItemModel& model) {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) out << cell(model, r);
        return out;
    }
    static int selectedRow(const QTableView& grid) {
        const QModelIndexList rows = grid.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : (rows.empty() ? -1 : -2);
    }
    static void clickRow(DataSetGrid& grid, int row) {
        const QRect rect = grid.visualRect(grid.model()->index(row, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
    }

    Table depts_{"Depts", {{"DEPT_ID", FieldType::Integer, 0, true, {}}, {"NAME", FieldType::String, 20, true, {}}}};
    Table emps_{"Emps",
                {{"EMP_ID", FieldType::Integer, 0, false, {}},
                 {"DEPT_ID", FieldType::Integer, 0, true, {}},
                 {"NAME", FieldType::String, 20, true, {}},
                 {"ACTIVE", FieldType::Boolean, 0, false, false},
                 {"KIND", FieldType::Integer, 0, false, {}}}};
};

TEST_F(MemTableWidgets, TheDataSetWidgetsFollowAndEditATable) {
    uitest::ErrorBoxCatcher errors;
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* deptGrid = new DataSetGrid(&form);
    deptGrid->bind(depts_, {{"NAME", "Department"}});
    auto* grid = new DataSetGrid(&form);
    grid->bind(emps_, {{"NAME", "Name"}, {"KIND", "Kind", kindLabel}});
    auto* search = new catalog::ui::LocateEdit(&form);
    search->bind(emps_, "NAME");
    auto* name = new QLineEdit(&form);
    catalog::ui::bindText(name, emps_, "NAME", Access::Editable);
    auto* id = new QLineEdit(&form);
    catalog::ui::bindText(id, emps_, "EMP_ID", Access::Editable);
    auto* active = new QCheckBox(&form);
    catalog::ui::bindCheck(active, emps_, "ACTIVE", [](const db::Value& v) { return v.asBool(); });
    auto* kindCombo = new QComboBox(&form);
    kindCombo->addItems(kKinds);
    catalog::ui::bindCombo(kindCombo, emps_, "KIND", kindLabel);
    auto* kindGroup = new QButtonGroup(&form);
    for (int b = 0; b < 3; ++b) {
        auto* radio = new QRadioButton(kKinds[b], &form);
        kindGroup->addButton(radio, b);
        layout->addWidget(radio);
    }
    catalog::ui::bindRadio(kindGroup, emps_, "KIND", kindButton, [](int b) { return db::Value(b); });
    auto* navigator = new DataSetNavigator(emps_, &form);
    for (QWidget* w : std::initializer_list<QWidget*>{deptGrid, grid, search, name, id, active, kindCombo, navigator})
        layout->addWidget(w);
    form.resize(500, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // The master link shows Sales' employees; clicking a row moves the table and the fields follow.
    EXPECT_EQ(column(*grid->model()), (QStringList{"Anna", "Bert", "Carla"}));
    EXPECT_EQ(cell(*grid->model(), 2, 1), "Partner");
    struct Shown { int row; QString name; bool active; QString kind; };
    for (const Shown& c : {Shown{2, "Carla", true, "Partner"}, Shown{1, "Bert", false, "External"},
                           Shown{0, "Anna", true, "Internal"}}) {
        SCOPED_TRACE(c.row);
        clickRow(*grid, c.row);
        EXPECT_EQ(emps_.currentRow(), c.row);
        EXPECT_EQ(selectedRow(*grid), c.row);
        EXPECT_EQ(name->text(), c.name);
        EXPECT_TRUE(name->isReadOnly());  // browsing
        EXPECT_EQ(active->isChecked(), c.active);
        EXPECT_EQ(kindCombo->currentText(), c.kind);
        EXPECT_EQ(kindGroup->checkedId(), kKinds.indexOf(c.kind));
    }

    // The search field moves to the first name that starts with the typed text, ignoring case.
    QTest::keyClicks(search, "b");
    EXPECT_EQ(emps_.text("NAME"), "Bert");
    EXPECT_EQ(selectedRow(*grid), 1);
    QTest::keyClicks(search, "x");
    EXPECT_EQ(emps_.text("NAME"), "Bert");

    // Insert through the navigator: the new row shows in the grid at once, takes what is typed and
    // clicked, keeps refusing text in a number field, and is stored on Post with the master's key.
    navigator->button(DataSetNavigator::Insert)->click();
    ASSERT_EQ(emps_.state(), db::DataSetState::Insert);
    EXPECT_EQ(column(*grid->model()), (QStringList{"Anna", "", "Bert", "Carla"}));
    EXPECT_EQ(selectedRow(*grid), 1);
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(name->isReadOnly());
    QTest::keyClicks(name, "Dora");
    QTest::keyClicks(id, "14");
    QTest::keyClicks(id, "x");
    EXPECT_EQ(id->text(), "14");
    EXPECT_EQ(emps_.value("EMP_ID"), db::Value(14));
    kindGroup->button(2)->click();
    EXPECT_EQ(cell(*grid->model(), 1), "Dora");
    EXPECT_EQ(kindCombo->currentText(), "Partner");
    clickRow(*grid, 3);  // the grid does not move a table that is being edited
    EXPECT_EQ(emps_.currentRow(), 1);
    navigator->button(DataSetNavigator::Post)->click();
    EXPECT_EQ(emps_.state(), db::DataSetState::Browse);
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(column(*grid->model()), (QStringList{"Anna", "Dora", "Bert", "Carla"}));
    EXPECT_EQ(emps_.text("NAME"), "Dora");

    // A filter in the table shows in the grid, which keeps the current row selected where it went.
    clickRow(*grid, 3);
    emps_.setFilter([](const memtable::Record& r) { return r.value("ACTIVE").asBool(); });
    emps_.setFiltered(true);
    EXPECT_EQ(column(*grid->model()), (QStringList{"Anna", "Carla"}));
    EXPECT_EQ(emps_.currentRow(), 1);
    EXPECT_EQ(selectedRow(*grid), 1);
    EXPECT_EQ(name->text(), "Carla");
    emps_.setFiltered(false);
    EXPECT_EQ(selectedRow(*grid), 3);

    // Choosing another department in its grid changes the link: the employees' grid follows.
    clickRow(*deptGrid, 1);
    EXPECT_EQ(column(*grid->model()), (QStringList{"Andreas"}));
    EXPECT_EQ(selectedRow(*grid), 0);
    EXPECT_EQ(name->text(), "Andreas");

    // Delete through the navigator; a hook's silent refusal leaves the row and shows no error.
    emps_.beforeDelete = [](Table& t) {
        if (t.text("NAME") == "Carla") throw memtable::Abort();
    };
    navigator->button(DataSetNavigator::Delete)->click();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(name->text(), "");
    clickRow(*deptGrid, 0);
    clickRow(*grid, 2);  // Bert
    navigator->button(DataSetNavigator::Delete)->click();
    EXPECT_EQ(column(*grid->model()), (QStringList{"Anna", "Dora", "Carla"}));
    EXPECT_EQ(selectedRow(*grid), 2);
    navigator->button(DataSetNavigator::Delete)->click();  // Carla: refused
    EXPECT_EQ(column(*grid->model()), (QStringList{"Anna", "Dora", "Carla"}));
    EXPECT_TRUE(errors.errors().empty()) << errors.errors().front();

    EXPECT_EQ(storedEmployees(emps_),
              (std::vector<std::string>{"11 1 Anna true 0", "14 1 Dora false 2", "13 1 Carla true 2"}));
}

}  // namespace
