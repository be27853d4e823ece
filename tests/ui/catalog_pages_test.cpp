// Every catalog page of the main window on EMPLOYEE: lists, decoded values, jumps.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include "startup/application.h"
#include "app/ib_master_dm.h"
#include "app/navigation.h"
#include "app/ui/frm_expand_memo.h"
#include "app/ui/hauptformular.h"
#include "startup/ui/kestrel_application.h"
#include "catalog/constraints_dm.h"
#include "catalog/dependencies_dm.h"
#include "catalog/functions_dm.h"
#include "catalog/indexes_dm.h"
#include "catalog/mixed_dm.h"
#include "catalog/procedures_dm.h"
#include "catalog/trigger_dm.h"
#include "catalog/ui/data_set_grid.h"
#include "catalog/relations_dm.h"
#include "catalog/user_data_dm.h"
#include "catalog/views_dm.h"
#include "support/test_db.h"
#include "ui/ui_test_support.h"

using namespace testsupport;
using namespace app::ui;
using startup::ui::KestrelApplication;

namespace {

class CatalogPages : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::ensureApplication();
        // The application is created first. The database is then named on DefaultDatabase before
        // any data module opens, so every Open call reads the fresh copy.
        kestrel = std::make_unique<KestrelApplication>();
        app::IbMasterDM->DefaultDatabase.databaseName = copyEmployee(dir);
        app::IbMasterDM->DefaultDatabase.userName = "SYSDBA";
        app::RelationsDM->OpenRelationQuerys();
        // The unary + turns each captureless lambda into a plain function pointer, so the braced
        // list has a single element type.
        for (auto open : {+[] { app::ViewsDM->OpenViews(); }, +[] { app::ProceduresDM->OpenProcedures(); },
                          +[] { app::FunctionsDM->OpenFunctions(); }, +[] { app::TriggerDM->OpenTriggers(); },
                          +[] { app::IndexesDM->OpenIndexes(); }, +[] { app::DependenciesDM->OpenDependencies(); },
                          +[] { app::ConstraintsDM->OpenConstraints(); }, +[] { app::UserDataDM->OpenUserData(); },
                          +[] { app::MixedDM->OpenMixed(); }})
            open();
        w = &kestrel->mainWindow();
    }
    void TearDown() override { EXPECT_TRUE(errors.errors().empty()) << errors.errors().front(); }

    // Returns -1 for a missing grid, after the expectation has named it.
    int rows(const char* grid) {
        auto* g = w->findChild<catalog::ui::DataSetGrid*>(grid);
        EXPECT_NE(g, nullptr) << grid;
        return g ? g->model()->rowCount() : -1;
    }
    std::string text(const char* edit) {
        auto* e = w->findChild<QLineEdit*>(edit);
        EXPECT_NE(e, nullptr) << edit;
        return e ? e->text().toStdString() : "";
    }
    std::string checkedIn(const char* groupBox) {
        auto* box = w->findChild<QGroupBox*>(groupBox);
        EXPECT_NE(box, nullptr) << groupBox;
        if (!box) return "?";
        // checkedButton is null when no button is checked, which gives an empty string. "?" marks
        // a missing group box instead.
        QAbstractButton* b = box->findChild<QButtonGroup*>()->checkedButton();
        return b ? b->text().toStdString() : "";
    }
    // The current page is identified by its widget's object name.
    std::string page() { return w->systemPages()->currentWidget()->objectName().toStdString(); }

    TempDir dir;
    uitest::ErrorBoxCatcher errors;
    std::unique_ptr<KestrelApplication> kestrel;
    THauptformular* w = nullptr;
};

TEST_F(CatalogPages, EveryPageShowsEmployeesObjects) {
    const char* names[] = {"Relations", "Views", "Functions", "Indicies", "Procedures", "Trigger", "Constraints", "Users", "Domains"};
    // The pages are checked by position, 0 to 8, in this order.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(w->systemPages()->widget(i)->objectName(), names[i]);

    EXPECT_EQ(rows("ViewsGrid"), 1);
    EXPECT_EQ(text("ViewNameEdit"), "PHONE_LIST");
    EXPECT_EQ(rows("ViewRelationsGrid"), 2);  // EMPLOYEE and DEPARTMENT
    EXPECT_GT(rows("ViewFieldsGrid"), 0);
    EXPECT_EQ(rows("ProceduresGrid"), 10);
    EXPECT_EQ(rows("IndexesGrid") >= 38, true);
    EXPECT_EQ(rows("DomainsGrid"), 15);
    EXPECT_GE(rows("GeneratorsGrid"), 2);  // the system's own generators are listed too
    EXPECT_TRUE(app::MixedDM->Generators.locate({"RDB$GENERATOR_NAME"}, {"EMP_NO_GEN"}));
    EXPECT_EQ(rows("ExceptionsGrid"), 5);
    EXPECT_GT(rows("ConstraintsGrid"), 30);
    EXPECT_GT(rows("UsersGrid"), 0);

    // Decoded values: a trigger's type, a procedure parameter's direction, a domain's type.
    ASSERT_TRUE(app::TriggerDM->Trigger.locate({"RDB$TRIGGER_NAME"}, {"SET_EMP_NO"}));
    EXPECT_EQ(checkedIn("TriggerTypeGroup"), "Before Insert");
    EXPECT_TRUE(w->findChild<QCheckBox*>("TriggerActiveCheck")->isChecked());
    EXPECT_FALSE(w->findChild<QCheckBox*>("SystemTriggerCheck")->isChecked());
    ASSERT_TRUE(app::ProceduresDM->Procedures.locate({"RDB$PROCEDURE_NAME"}, {"ADD_EMP_PROJ"}));
    EXPECT_EQ(rows("ProcedureParametersGrid"), 2);
    EXPECT_EQ(checkedIn("ParameterDirectionGroup"), "input");
    ASSERT_TRUE(app::MixedDM->Domains.locate({"RDB$FIELD_NAME"}, {"FIRSTNAME"}));
    EXPECT_EQ(w->findChild<QComboBox*>("DomainTypeCombo")->currentText().toStdString(), "Varchar");
    // A NUMERIC or DECIMAL shows its kind, precision and scale, and no blob sub type.
    struct DomainCase {
        const char* domain;
        const char* type;
    } domainCases[] = {{"SALARY", "NUMERIC(10,2)"}, {"BUDGET", "DECIMAL(12,2)"}, {"FIRSTNAME", "Varchar"},
                       {"EMPNO", "Smallint"}};
    for (const auto& c : domainCases) {
        ASSERT_TRUE(app::MixedDM->Domains.locate({"RDB$FIELD_NAME"}, {c.domain}));
        EXPECT_EQ(w->findChild<QComboBox*>("DomainTypeCombo")->currentText().toStdString(), c.type) << c.domain;
        EXPECT_EQ(w->findChild<QComboBox*>("DomainSubCombo")->currentText().toStdString(), "") << c.domain;
    }
    // Some button of the view field type group is checked for the current field.
    EXPECT_EQ(checkedIn("ViewFieldTypeGroup").empty(), false);
}

TEST_F(CatalogPages, JumpsLandOnTheNamedObject) {
    // A dependency of type 7 (an exception used by a procedure) lands on the exceptions.
    db::DataSet& deps = app::DependenciesDM->Dependencies;
    app::DependenciesDM->SetDependencies(0);
    ASSERT_TRUE(deps.locate({"RDB$DEPENDED_ON_TYPE"}, {7}));
    const std::string exception = deps.text("RDB$DEPENDED_ON_NAME");
    // The jump button uses the dependency row found above, so the exceptions must land on the same
    // name.
    w->findChild<QPushButton*>("DependedOnJumpBtn")->click();
    EXPECT_EQ(page(), "Domains");
    EXPECT_EQ(app::MixedDM->Exceptions.text("RDB$EXCEPTION_NAME"), exception);

    // Types 3 and 9 (fields) go nowhere.
    w->JumpPage("Views");
    // Type 9 gives a target that goes nowhere, so the page stays on Views.
    w->Jump(app::DependencyJump(9, false), "EMP_NO");
    EXPECT_EQ(page(), "Views");

    // The index jump upper-cases; the related table of an index lands on the relation.
    w->Jump(app::JumpTarget::Index, "namex");
    EXPECT_EQ(page(), "Indicies");
    EXPECT_EQ(text("IndexNameField"), "NAMEX");
    // From the current index, this button jumps to the index's table.
    w->findChild<QPushButton*>("IndexTableJumpBtn")->click();
    EXPECT_EQ(page(), "Relations");
    EXPECT_EQ(app::RelationsDM->Relations.text("RDB$RELATION_NAME"), "EMPLOYEE");

    // A view's owner jump with no owner does nothing... the owner here is SYSDBA: the users page.
    w->findChild<QPushButton*>("ViewOwnerJumpBtn")->click();
    EXPECT_EQ(page(), "Users");
}

TEST_F(CatalogPages, SystemTriggerDescriptionIsRefused) {
    db::DataSet& triggers = app::TriggerDM->Trigger;
    // Moves to the first trigger whose system flag is 1.
    ASSERT_TRUE(triggers.locate({"RDB$SYSTEM_FLAG"}, {1}));
    std::string message;
    // The message box is answered in advance. EditTriggerMemo returns false after showing it.
    uitest::answerNextBox(QMessageBox::Ok, &message);
    EXPECT_FALSE(EditTriggerMemo(triggers, w));
    EXPECT_EQ(message, "Could not delete or modify an system generated trigger");
}

}  // namespace
