// The login dialog, its property and user dialogs, the start-up gate and the Relations page, driven
// as a user would: buttons clicked, message boxes answered.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>

#include "startup/application.h"
#include "app/ib_master_dm.h"
#include "app/description_editor.h"
#include "app/navigation.h"
#include "app/model_login.h"
#include "app/repository_schema.h"
#include "catalog/ui/data_set_navigator.h"
#include "app/ui/frm_login_md.h"
#include "app/ui/frm_user_admin.h"
#include "app/ui/hauptformular.h"
#include "startup/ui/kestrel_application.h"
#include "app/ui/modell_prop_frm.h"
#include "app/ui/relations_page.h"
#include "catalog/dependencies_dm.h"
#include "catalog/relations_dm.h"
#include "catalog/ui/data_set_grid.h"
#include "db/statement.h"
#include "support/test_db.h"
#include "ui/ui_test_support.h"

using namespace testsupport;
using namespace app::ui;
using startup::ui::KestrelApplication;
using catalog::ui::DataSetNavigator;
namespace fs = std::filesystem;

namespace {

class LoginWindow : public ::testing::Test {
protected:
    // Order matters here. The application object must exist before any widget. The repository is
    // created before anything reads it, and the model connection's database name is set before the
    // dialog is constructed, so the dialog works against this test's own repository.
    void SetUp() override {
        uitest::ensureApplication();
        employee = copyEmployee(dir);
        repoPath = dir.file("Modell.gdb");
        {
            // The block limits this connection's lifetime to creating the empty repository at
            // repoPath.
            db::Connection c;
            app::CreateRepository(c, repoPath);
        }
        // The application is built before the dialog because several tests later drive its main
        // window after a model has been opened.
        kestrel = std::make_unique<KestrelApplication>();
        // m points at the shared global data module, which the fixture does not own; every test
        // sees the same object.
        m = app::IbMasterDM;
        m->IBModellConnection.databaseName = repoPath;
        dialog = std::make_unique<TFrmLoginMD>();
    }
    void TearDown() override {
        // Any error box caught during the test fails it. The streamed front() is evaluated only
        // when the expectation fails, so it never reads an empty list.
        EXPECT_TRUE(errors.errors().empty()) << errors.errors().front();
        // The dialog is destroyed before the application that was created before it.
        dialog.reset();
        kestrel.reset();
    }

    template <class T = QWidget>
    T* find(const char* name) {
        // A missing child records a non-fatal failure naming it, and null is returned as it is.
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // setText changes the text without the user-edit signal textEdited; createModel and the user
    // admin test emit that signal by hand where the form must react as to typing.
    void type(const char* edit, const char* text) { find<QLineEdit>(edit)->setText(text); }
    void click(const char* name) { find<QPushButton>(name)->click(); }
    bool enabled(const char* name) { return find<QPushButton>(name)->isEnabled(); }

    void connectAs(const char* user) {
        type("UserNameEdit", user);
        // Every login uses the same password; only the user name varies between tests.
        type("PasswordEdit", "secret");
        click("ConnectModellBtn");
    }

    // "New" as a user does it: the reminder, then the properties with the database chosen, OK.
    void createModel(const char* user) {
        connectAs(user);
        // Answers are queued before the click that raises them, because the boxes are modal and
        // block inside NewButton's click. The reminder's text is kept for checking.
        uitest::answerNextBox(QMessageBox::Ok, &reminder, dialog.get());
        // The handler runs when the properties form opens modally during the NewButton click
        // below, not now.
        uitest::onNextModalOf<TModellPropFrm>([this](TModellPropFrm* props) {
            props->findChild<QLineEdit*>("NameEdit")->setText("Employee");
            // The signal is emitted by hand because setText alone does not emit textEdited.
            props->findChild<QLineEdit*>("NameEdit")->textEdited("Employee");
            m->tibModell.setValue("SAVEPATH", dir.path().string() + "/");
            // Calls the slot the file dialog would feed, giving the path of the copied employee
            // database as the chosen location.
            props->LocationChosen(QString::fromStdString(employee));
            // The repository is no "Modell.gdb" of the working directory: the user is told that
            // no backup of the new model was made.
            uitest::answerNextBox(QMessageBox::Ok, &backupNote, dialog.get());
            props->findChild<QPushButton*>("OkBtn")->click();
        }, dialog.get());
        // This single click runs the whole chain above in order: the reminder box, the properties
        // form, the backup note and the properties form's OK.
        click("NewButton");
        // The note has two lines: the kBackupNotAvailable text, then a sentence saying that no
        // backup was made.
        EXPECT_EQ(backupNote, std::string(app::kBackupNotAvailable) + "\nNo backup of the model's database was made.");
    }

    // dir is declared first, so it is destroyed last, after the dialog and the application that
    // use its files.
    TempDir dir;
    uitest::ErrorBoxCatcher errors;
    // reminder and backupNote are filled by answerNextBox with the texts of the answered boxes.
    std::string employee, repoPath, reminder, backupNote;
    std::unique_ptr<KestrelApplication> kestrel;
    std::unique_ptr<TFrmLoginMD> dialog;
    app::TIbMasterDM* m = nullptr;
};

TEST_F(LoginWindow, StartsWithOnlyTheUserGroupUsable) {
    // Before a connect, only the connect, server-options, abort and help buttons are enabled;
    // every model action and OK are disabled.
    EXPECT_EQ(dialog->windowTitle(), "Model login");
    for (const char* b : {"OpenButton", "NewButton", "NewVersionButton", "NewRevButton", "DeleteButton", "EditModellButton", "okBtn"})
        EXPECT_FALSE(enabled(b)) << b;
    for (const char* b : {"ConnectModellBtn", "SrvOptBtn", "AbortBtn", "helpBtn"}) EXPECT_TRUE(enabled(b)) << b;
    EXPECT_EQ(find<QLineEdit>("PasswordEdit")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QPushButton>("SrvOptBtn")->text(), "Server options ( model )");
}

TEST_F(LoginWindow, NewModelForAUserWithoutModels) {
    // After the connect, the login panel locks and only New is offered, because this user has no
    // model rows yet.
    connectAs("ADMIN");
    EXPECT_FALSE(find<QGroupBox>("LoginPanel")->isEnabled());
    EXPECT_TRUE(enabled("NewButton"));
    EXPECT_EQ(find<catalog::ui::DataSetGrid>("ModellGrid")->model()->rowCount(), 0);
    EXPECT_FALSE(enabled("okBtn"));

    // reset destroys the old dialog before the new one is built, so the two never exist together.
    dialog.reset();
    dialog = std::make_unique<TFrmLoginMD>();  // the dialog shown again starts from nothing
    createModel("ADMIN");
    EXPECT_EQ(reminder, "Dont forget to complete your User-data");
    EXPECT_TRUE(enabled("okBtn"));
    EXPECT_EQ(find<catalog::ui::DataSetGrid>("ModellGrid")->model()->rowCount(), 1);
    EXPECT_EQ(m->ModellUser.text("USRNAME"), "ADMIN");
    // The creator of a model is stored with ADMINR 10, the level that the user administration test
    // shows as allowed to change users.
    EXPECT_EQ(m->ModellUser.value("ADMINR").asInt(), 10);
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Employee");
    EXPECT_TRUE(m->DefaultDatabase.isConnected());
    // Once the new model's database is connected, the Relations data set holds 11 rows of the
    // copied employee database.
    EXPECT_EQ(app::RelationsDM->Relations.rowCount(), 11u);
}

TEST_F(LoginWindow, UnknownUserIsToldSoAndNothingOpens) {
    createModel("SYSDBA");
    // make_unique builds the new dialog first; the assignment then destroys the dialog that
    // createModel used.
    dialog = std::make_unique<TFrmLoginMD>();
    connectAs("SYSDBA");
    // The name is changed after the connect, to a lower-case spelling of the stored user, so Open
    // finds no matching user.
    type("UserNameEdit", "sysdba");
    std::string text;
    uitest::answerNextBox(QMessageBox::Ok, &text, dialog.get());
    click("OpenButton");
    EXPECT_EQ(text, " User unknown ");
    EXPECT_FALSE(enabled("okBtn"));
    // The refused open leaves the model's database disconnected and OK disabled.
    EXPECT_FALSE(m->DefaultDatabase.isConnected());
}

TEST_F(LoginWindow, CurrentVersionOpensAtOnceAnOlderRevisionAsks) {
    createModel("SYSDBA");
    // The new revision becomes the current one. Server options are disabled afterwards, which the
    // next line checks.
    click("NewRevButton");  // 0.1 is current now
    EXPECT_FALSE(enabled("SrvOptBtn"));
    dialog = std::make_unique<TFrmLoginMD>();
    connectAs("SYSDBA");
    click("OpenButton");  // the current one: no question
    EXPECT_TRUE(enabled("okBtn"));

    // Moving to version 0, revision 0 selects an older revision, so Open now asks the restore
    // question.
    ASSERT_TRUE(m->ModellVersion.locate({"VERSION", "REVISION"}, {0, 0}));
    std::string question;
    uitest::answerNextBox(QMessageBox::No, &question, dialog.get());
    click("OpenButton");
    EXPECT_EQ(question, app::kRestoreQuestion1);
    EXPECT_FALSE(m->DefaultDatabase.isConnected());
    // Answering No opens nothing, and the model row still records revision 1.
    EXPECT_EQ(m->tibModell.value("REVISION").asInt(), 1);
}

TEST_F(LoginWindow, CancelledPropertiesOfANewModelRemoveIt) {
    connectAs("SYSDBA");
    // A null target answers the reminder without keeping its text.
    uitest::answerNextBox(QMessageBox::Ok, nullptr, dialog.get());
    uitest::onNextModalOf<TModellPropFrm>([](TModellPropFrm* w) { w->findChild<QPushButton*>("AbortBtn")->click(); },
                                          dialog.get());
    click("NewButton");
    EXPECT_TRUE(m->tibModell.isEmpty());
    m->tibModell.refresh();
    // The model row is gone even after a refresh, so it was removed from storage and not only from
    // the buffer.
    EXPECT_TRUE(m->tibModell.isEmpty());
    EXPECT_FALSE(enabled("okBtn"));
}

TEST_F(LoginWindow, BackupDirectoryIsCreatedOnlyWhenConfirmed) {
    connectAs("SYSDBA");
    // A model row with an unknown database path is inserted for SYSDBA at level 10. Editing it
    // puts the row in edit state for the properties form.
    app::InsertModelRows(*m, "M", app::kUnknownDbPath, "SYSDBA", 10);
    m->tibModell.edit();
    const std::string db = dir.file("sub/shop.fdb");
    // Only the directory is created; shop.fdb itself does not exist, so the form's connection test
    // fails below.
    fs::create_directories(dir.file("sub"));
    {
        TModellPropFrm props(true);
        std::string question;
        uitest::answerNextBox(QMessageBox::No, &question, &props);
        // The backup path is derived from the database's directory. For example,
        // ".../sub/shop.fdb" gives SAVEPATH ".../sub/Backup/", with a trailing separator.
        props.LocationChosen(QString::fromStdString(db));
        EXPECT_EQ(question, "Backup directory does not exists. Create ?");
        EXPECT_EQ(m->tibModell.text("SAVEPATH"), dir.file("sub/Backup/"));
        // Answering No still stores the derived SAVEPATH but creates no directory.
        EXPECT_FALSE(fs::exists(dir.file("sub/Backup")));
        // A failed connection test keeps the dialog open, without a message.
        props.OkBtnClick();
        EXPECT_NE(props.result(), QDialog::Accepted);
        // Yes is queued because choosing a backup file inside a missing directory asks again; this
        // time the directory is created.
        uitest::answerNextBox(QMessageBox::Yes, nullptr, &props);
        props.BackupFileChosen(QString::fromStdString(dir.file("sub/Backup/x.gbk")));
        EXPECT_TRUE(fs::is_directory(dir.file("sub/Backup")));
    }
    // Cancelling discards the edits that the form made to the inserted row.
    m->tibModell.cancel();
}

TEST_F(LoginWindow, NormalUserSeesTheUserAdministrationReadOnly) {
    createModel("SYSDBA");
    // Levels 7 and 4 may only browse; level 10 may change users.
    struct Case { int level; bool canChange; } cases[] = {{7, false}, {4, false}, {10, true}};
    for (const auto& c : cases) {
        // The level is set before each form is constructed, so each pass builds a form for that
        // level.
        m->Login.accessLevel = c.level;
        TFrmUserAdmin admin;
        EXPECT_EQ(admin.windowTitle(), "User");
        EXPECT_EQ(admin.accessControl()->isEnabled(), c.canChange) << c.level;
        for (auto b : {DataSetNavigator::Insert, DataSetNavigator::Delete, DataSetNavigator::Edit, DataSetNavigator::Post})
            EXPECT_EQ(admin.navigator()->isButtonVisible(b), c.canChange) << c.level;
        // The moving and refresh buttons stay visible at every level.
        for (auto b : {DataSetNavigator::First, DataSetNavigator::Next, DataSetNavigator::Refresh})
            EXPECT_TRUE(admin.navigator()->isButtonVisible(b));
    }
}

TEST_F(LoginWindow, AdministratorAddsAUserThroughTheNavigator) {
    createModel("SYSDBA");
    m->Login.accessLevel = 10;
    TFrmUserAdmin admin;
    admin.navigator()->button(DataSetNavigator::Insert)->click();
    auto* name = admin.findChild<QLineEdit*>("UsrNameEdit");
    name->setText("READER");
    emit name->textEdited("READER");
    // Button id 4 of the access group is stored as ADMINR 4, which the last line checks.
    admin.findChild<QButtonGroup*>()->button(4)->click();
    admin.navigator()->button(DataSetNavigator::Post)->click();
    // Refresh re-reads storage, so the locate below proves that Post wrote the row.
    m->ModellUser.refresh();
    ASSERT_TRUE(m->ModellUser.locate({"USRNAME"}, {"READER"}));
    EXPECT_EQ(m->ModellUser.value("ADMINR").asInt(), 4);
}

TEST_F(LoginWindow, ExpandEditsTheDescriptionAndRefusesForeignKeyIndices) {
    createModel("SYSDBA");
    THauptformular& w = kestrel->mainWindow();
    catalog::TRelationsDM& rel = *app::RelationsDM;
    ASSERT_TRUE(rel.Relations.locate({"RDB$RELATION_NAME"}, {"SALES"}));
    // onNextModal takes whichever modal opens next, here the description editor raised by the
    // expand button.
    uitest::onNextModal([](QWidget* editor) {
        auto* memo = editor->findChild<QPlainTextEdit*>("ExpandMemo");
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->hasFocus() || !memo->isReadOnly());
        QTest::keyClicks(memo, "Orders");
        editor->findChild<QPushButton*>("OkBtn")->click();
    });
    w.findChild<QPushButton*>("RelationExpandBtn")->click();
    // OK writes the typed text both into the relation's RDB$DESCRIPTION and into the main window's
    // description field.
    EXPECT_EQ(rel.Relations.text("RDB$DESCRIPTION"), "Orders");
    EXPECT_EQ(w.findChild<QPlainTextEdit*>("RelationDescription")->toPlainText(), "Orders");

    ASSERT_TRUE(rel.Relations.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    ASSERT_TRUE(rel.RelationIndexes.locate({"RDB$INDEX_NAME"}, {"RDB$FOREIGN8"}));
    std::string text;
    // No parent widget is given here, since the refusal box is raised from the main window.
    uitest::answerNextBox(QMessageBox::Ok, &text);
    w.findChild<QPushButton*>("IndexExpandBtn")->click();
    EXPECT_EQ(text, app::kForeignKeyIndexRefusal);
}

TEST_F(LoginWindow, JumpsSelectPagesWithoutChangingThemSelectingDoes) {
    createModel("SYSDBA");
    THauptformular& w = kestrel->mainWindow();
    catalog::TRelationsDM& rel = *app::RelationsDM;
    ASSERT_TRUE(rel.Relations.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    // With the Relations page current, the dependencies module shows kind 1.
    EXPECT_EQ(app::DependenciesDM->dependencyKind(), 1);

    // A jump selects the page but is not a page change.
    w.JumpPage("Domains");
    // JumpPage changes the visible tab but runs none of the page-change handling: kind and
    // CurrentPage keep their values.
    EXPECT_EQ(w.systemPages()->currentWidget()->objectName(), "Domains");
    EXPECT_EQ(app::DependenciesDM->dependencyKind(), 1);
    EXPECT_EQ(m->CurrentPage, app::idRelations);

    // Selecting the page is one: "Primary", then the domains page, resets the constraint list.
    w.JumpPage("Relations");
    w.relationsPage()->showGroup()->button(1)->click();
    ASSERT_EQ(rel.currentConstraintType(), catalog::ctPrimary);
    // Index 8 is the Domains page (see the page list in the last test). Choosing it by index is a
    // real page change: the constraint filter resets to all, dependencies show kind 0 and
    // CurrentPage becomes idMixed.
    w.systemPages()->setCurrentIndex(8);
    EXPECT_EQ(rel.currentConstraintType(), catalog::ctAll);
    EXPECT_EQ(app::DependenciesDM->dependencyKind(), 0);
    EXPECT_EQ(m->CurrentPage, app::idMixed);
    w.systemPages()->setCurrentIndex(0);
    // Returning to index 0 restores kind 1.
    EXPECT_EQ(app::DependenciesDM->dependencyKind(), 1);

    // A jump to a relation lands on it; an empty name goes nowhere.
    w.Jump(app::JumpTarget::Relation, "SALES");
    EXPECT_EQ(rel.Relations.text("RDB$RELATION_NAME"), "SALES");
    w.JumpPage("Views");
    // Neither this empty-name user jump nor the field jump that follows leaves the Views page.
    w.Jump(app::JumpTarget::User, "");
    EXPECT_EQ(w.systemPages()->currentWidget()->objectName(), "Views");
    w.Jump(app::JumpTarget::Field, "EMP_NO");
    EXPECT_EQ(w.systemPages()->currentWidget()->objectName(), "Views");

    // The foreign key's referenced table jump on the relations page.
    w.JumpPage("Relations");
    ASSERT_TRUE(rel.Relations.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    // Both locates set the current constraint to the foreign key that the jump button follows.
    ASSERT_TRUE(rel.RelationConstraints.locate({"RDB$INDEX_NAME"}, {"RDB$FOREIGN8"}));
    w.findChild<QPushButton*>("RefTableJumpBtn")->click();
    EXPECT_EQ(rel.Relations.text("RDB$RELATION_NAME"), "DEPARTMENT");
}

// No repository is prepared, and the login is aborted at once, so run must end without ever
// showing the main window.
TEST(Gate, CancelledLoginEndsWithoutTheMainWindow) {
    uitest::ensureApplication();
    KestrelApplication kestrel;
    bool shown = false;
    // The spy only records a Show event; returning false lets every event through unchanged.
    struct ShowSpy : QObject {
        bool* shown;
        explicit ShowSpy(bool* s) : shown(s) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show) *shown = true;
            return false;
        }
    } spy(&shown);
    kestrel.mainWindow().installEventFilter(&spy);
    uitest::onNextModalOf<TFrmLoginMD>([](TFrmLoginMD* w) { w->findChild<QPushButton*>("AbortBtn")->click(); });
    // run shows the login modally; AbortBtn makes it return 0.
    EXPECT_EQ(kestrel.run(), 0);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(kestrel.mainWindow().isVisible());
}

TEST_F(LoginWindow, MainWindowPagesAndTheRelationsPageFollowTheRelation) {
    createModel("SYSDBA");
    THauptformular& w = kestrel->mainWindow();
    EXPECT_EQ(w.windowTitle(), "Kestrel");
    EXPECT_EQ(w.size(), QSize(808, 608));
    const char* pages[] = {"Relations", "Views", "Functions", "Indicies", "Procedures", "Trigger", "Constraints", "Users", "Domains"};
    ASSERT_EQ(w.systemPages()->count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(w.systemPages()->widget(i)->objectName(), pages[i]);
    // Index 7 is the Users page and index 8 the Domains page, each with a longer tab text than its
    // object name.
    EXPECT_EQ(w.systemPages()->tabText(7), "Users and Roles");
    EXPECT_EQ(w.systemPages()->tabText(8), "Domains, Generators, Exceptions, Dependencies");
    EXPECT_TRUE(w.findChild<QToolButton*>("OpenModell")->isEnabled());
    for (const char* name : {"SqlEdit", "UndoButt"}) EXPECT_TRUE(w.findChild<QToolButton*>(name)->isEnabled()) << name;
    EXPECT_FALSE(w.findChild<QToolButton*>("PrintReportButton")->isEnabled()) << "its window comes later";
    EXPECT_EQ(w.findChild<QToolButton*>("SqlEdit")->toolTip(), "Sql Editor");

    catalog::TRelationsDM& rel = *app::RelationsDM;
    ASSERT_TRUE(rel.Relations.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    auto text = [&](const char* name) { return w.findChild<QLineEdit*>(name)->text().toStdString(); };
    auto rows = [&](const char* grid) { return w.findChild<catalog::ui::DataSetGrid*>(grid)->model()->rowCount(); };
    EXPECT_EQ(text("RelationNameEdit"), "EMPLOYEE");
    EXPECT_TRUE(w.findChild<QCheckBox*>("RelationUserDefined")->isChecked());
    EXPECT_EQ(rows("RelationFieldsGrid"), 11);
    EXPECT_EQ(rows("RelationIndexesGrid"), 4);
    auto* typeGroup = w.findChild<QGroupBox*>("FieldTypeGroup")->findChild<QButtonGroup*>();
    // The type group shows the current field's type, EMP_NO on EMPLOYEE.
    EXPECT_EQ(typeGroup->checkedButton()->text(), "Smallint");  // EMP_NO

    // The "Show" group: all types first, then only the chosen one.
    const int all = rows("RelationConstraintsGrid");
    EXPECT_GT(all, 4);
    // Show group buttons: 0 all, 1 primary key, 2 foreign key, 3 unique, 4 check.
    w.relationsPage()->showGroup()->button(1)->click();
    EXPECT_EQ(rows("RelationConstraintsGrid"), 1);
    EXPECT_EQ(text("ConstraintTypeEdit"), "PRIMARY KEY");
    w.relationsPage()->showGroup()->button(2)->click();
    EXPECT_EQ(rows("RelationConstraintsGrid"), 2);
    EXPECT_EQ(text("RefTableEdit"), "DEPARTMENT");
    EXPECT_EQ(rows("RefConstraintSegmentsGrid"), 1);
    // Checking a button otherwise, as the keyboard and assistive technology do, changes the list too.
    w.relationsPage()->showGroup()->button(4)->setChecked(true);
    EXPECT_EQ(text("ConstraintTypeEdit"), "CHECK");
    EXPECT_EQ(rows("RelationConstraintsGrid"), 1);
    w.relationsPage()->showGroup()->button(3)->setChecked(true);
    EXPECT_EQ(rows("RelationConstraintsGrid"), 0) << "EMPLOYEE has no unique constraint";
    w.relationsPage()->showGroup()->button(0)->click();
    EXPECT_EQ(rows("RelationConstraintsGrid"), all);

    // Moving to the next relation moves everything.
    rel.Relations.next();
    EXPECT_EQ(text("RelationNameEdit"), "EMPLOYEE_PROJECT");
    EXPECT_EQ(rows("RelationFieldsGrid"), 2);
    // The dependency list holds what the server lists for the relation (EMPLOYEE's procedures use it).
    db::Statement dependents(app::IbMasterDM->DefaultDatabase,
                             "SELECT COUNT(*) FROM RDB$DEPENDENCIES WHERE RDB$DEPENDED_ON_TYPE = 0 AND "
                             "RDB$DEPENDED_ON_NAME = 'EMPLOYEE_PROJECT'");
    dependents.open();
    ASSERT_TRUE(dependents.fetch());
    const auto expectedDependents = static_cast<int>(dependents.value(0).asInt());
    dependents.close();
    EXPECT_GT(expectedDependents, 0);
    EXPECT_EQ(rows("DependenciesGrid"), expectedDependents);

    // "Open / Create Model" and Cancel in the real login dialog (which disconnects everything as it
    // opens): the model stays open, every page on its row, and its data window opens.
    w.showLogin = [] { return app::ui::CheckLogIn(); };
    bool cancelled = false;
    uitest::onNextModalOf<TFrmLoginMD>([&](TFrmLoginMD* d) {
        EXPECT_FALSE(app::IbMasterDM->DefaultDatabase.isConnected()) << "the dialog starts without a database";
        d->findChild<QPushButton*>("AbortBtn")->click();
        cancelled = true;
    });
    w.OpenModellClick();
    EXPECT_TRUE(cancelled);
    // After Cancel, the connection, the open data sets, the current relation and the login user
    // are all as before the click.
    EXPECT_TRUE(app::IbMasterDM->DefaultDatabase.isConnected());
    EXPECT_TRUE(rel.Relations.isOpen());
    EXPECT_EQ(text("RelationNameEdit"), "EMPLOYEE_PROJECT");
    EXPECT_EQ(rows("RelationFieldsGrid"), 2);
    EXPECT_EQ(app::IbMasterDM->tibModell.text("MODELLNAME"), "Employee");
    EXPECT_TRUE(app::IbMasterDM->tibModell.isOpen());
    EXPECT_EQ(app::IbMasterDM->Login.userName, "SYSDBA");

    // "Open / Create Model" shows the login again and reopens the catalog after OK.
    int shown = 0;
    // The stub counts the calls and reports OK without showing anything.
    w.showLogin = [&] { ++shown; return true; };
    // Closing the relation queries first makes the isOpen check below prove that OpenModellClick
    // reopened them.
    rel.CloseRelationsQuerys();
    w.OpenModellClick();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(rel.Relations.isOpen());
}

}  // namespace
