// The undo window over a real repository and database: the log of the current revision, undoing
// one change, editing an undo statement, the update script in the review window, clearing the log,
// and the main window's free script.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <memory>
#include <string>

#include "actions/catalog_action.h"
#include "actions/ui/sql_edit_frm.h"
#include "actions/ui/ui_action_dialogs.h"
#include "startup/application.h"
#include "app/change_log.h"
#include "app/ib_master_dm.h"
#include "app/ui/frm_expand_memo.h"
#include "app/ui/hauptformular.h"
#include "app/ui/undo_formular.h"
#include "catalog/ui/data_set_grid.h"
#include "db/connection.h"
#include "db/statement.h"
#include "support/model_session.h"
#include "support/test_db.h"
#include "ui_test_support.h"

using namespace testsupport;

namespace {

std::string readOne(const std::string& path, const std::string& sql) {
    db::Connection c;
    c.databaseName = path;
    c.userName = "SYSDBA";
    db::Statement st(c, sql);
    st.open();
    return st.fetch() ? st.value(0).asString() : std::string("<none>");
}

// Each test starts with a model repository and a database holding BASE plus tables A, B and C,
// each created through a logged catalog action whose undo statement drops it, so the change log
// holds three records in creation order.
class UndoWindow : public ::testing::Test {
protected:
    // The error box catcher's timer needs the application first.
    UndoWindow() : errors(std::make_unique<uitest::ErrorBoxCatcher>()) {}

    void SetUp() override {
        repo = dir.file("Modell.gdb");
        dbPath = dir.file("shop.fdb");
        // The database starts with the single user table BASE, so the fixture's three actions
        // bring tables() to "A BASE C" with B.
        createDatabase(dbPath, 3, "CREATE TABLE BASE (ID INTEGER);\n");
        m = app::IbMasterDM;
        // The dialogs object is installed on the data module so that the actions and windows under
        // test show their dialogs through it.
        m->Dialogs = &dialogs;
        OpenModelSession(*m, repo, dbPath);
        for (const char* t : {"A", "B", "C"}) {
            actions::CatalogAction a;
            // The grid of the undo window shows this code as "Create Relation", as the first test
            // checks.
            a.code = 40;
            a.object = t;
            a.statements.add(std::string("CREATE TABLE ") + t + " (X INTEGER);");
            a.undoStatement = std::string("DROP TABLE ") + t;
            // A failing action stops SetUp, so no test runs against a log with fewer than three
            // records.
            ASSERT_EQ(actions::RunCatalogAction(*m, nullptr, a), 0);
        }
    }
    // m points to the shared app::IbMasterDM, so the pointer to this fixture's dialogs is cleared
    // before the fixture is destroyed.
    void TearDown() override { m->Dialogs = nullptr; }

    // Sorting in the inner query gives LIST a stable order; right after SetUp the result is "A
    // BASE C" with B, that is "A B BASE C".
    std::string tables() {
        return readOne(dbPath, "SELECT LIST(TRIM(RDB$RELATION_NAME), ' ') FROM (SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                               "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1)");
    }

    TempDir dir;
    std::string repo;
    std::string dbPath;
    startup::Application application;
    app::TIbMasterDM* m = nullptr;
    actions::ui::UiActionDialogs dialogs;
    // Members are built in declaration order, so this runs ensureApplication before errors
    // constructs the catcher whose timer needs the application.
    bool applicationReady = (uitest::ensureApplication(), true);
    std::unique_ptr<uitest::ErrorBoxCatcher> errors;
};

// A missing button fails the test, and the ASSERT returns only from this helper, not from the
// caller.
void click(QWidget* parent, const char* name) {
    auto* b = parent->findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// The handler is registered first and runs when UndoDlg opens the window modally; UndoDlg returns
// only after the handler closes it.
TEST_F(UndoWindow, UndoCurrentEditUndoSqlUpdateScriptAndClear) {
    bool ran = false;
    std::string updateScript;
    std::string clearQuestion;
    uitest::onNextModalOf<app::ui::TUndoFormular>([&](app::ui::TUndoFormular* w) {
        ran = true;
        EXPECT_EQ(w->windowTitle(), "Undo Database Action on the active Modell");
        auto* grid = w->findChild<catalog::ui::DataSetGrid*>("ChangeGrid");
        ASSERT_NE(grid, nullptr);
        QAbstractItemModel* model = grid->model();
        ASSERT_EQ(model->rowCount(), 3);
        EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Action");
        EXPECT_EQ(model->index(0, 2).data().toString(), "Create Relation") << "the code shown by its label";
        EXPECT_EQ(model->index(0, 1).data().toString(), "A");
        EXPECT_TRUE(w->findChild<QRadioButton*>("UndoOption1")->isChecked()) << "Undo up to current at first";
        // Rows are oldest first (A, B, C), but the record on open is the newest, C.
        EXPECT_EQ(m->ModellChangen.text("TABELLE_REL"), "C") << "the newest change selected";

        // The user picks B and undoes it alone.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(1, 1)).center());
        ASSERT_EQ(m->ModellChangen.text("TABELLE_REL"), "B");
        // The second option undoes only the selected change, where the default option undoes
        // everything up to it.
        w->findChild<QRadioButton*>("UndoOption2")->click();
        click(w, "Button5");
        EXPECT_EQ(tables(), "A BASE C");
        ASSERT_EQ(model->rowCount(), 2);

        // A new undo statement for the selected change, typed into the description editor.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(1, 1)).center());
        ASSERT_EQ(m->ModellChangen.text("TABELLE_REL"), "C");
        // Registered before Button2 opens the memo editor, so the handler is waiting when that
        // modal starts.
        uitest::onNextModalOf<app::ui::TFrmExpandMemo>([](app::ui::TFrmExpandMemo* memo) {
            auto* editor = memo->findChild<QPlainTextEdit*>("ExpandMemo");
            editor->selectAll();
            QTest::keyClicks(editor, "DROP TABLE C;");
            click(memo, "OkBtn");
        }, w);
        click(w, "Button2");

        // The update script appears in the review window and is not run.
        uitest::onNextModalOf<actions::ui::TSqlEditFrm>([&](actions::ui::TSqlEditFrm* editor) {
            updateScript = editor->findChild<QsciScintilla*>("SqlMemo")->text().toStdString();
            click(editor, "BitBtn2");
        }, w);
        click(w, "Button4");

        // Answers the clear confirmation with Yes and records its text for the check against
        // kClearUndosWarning.
        uitest::answerNextBox(QMessageBox::Yes, &clearQuestion, w);
        click(w, "Button6");
        EXPECT_EQ(model->rowCount(), 0);
        click(w, "BitBtn1");
    });
    app::ui::UndoDlg(nullptr);

    // Without this check, a window that never opened would pass, since every expectation sits
    // inside the handler.
    ASSERT_TRUE(ran);
    EXPECT_EQ(readOne(repo, "SELECT COUNT(*) FROM MODELLCHANGE"), "0");
    EXPECT_EQ(updateScript, "CREATE TABLE A (X INTEGER);\nCREATE TABLE C (X INTEGER);");
    EXPECT_EQ(clearQuestion, app::kClearUndosWarning);
    EXPECT_EQ(tables(), "A BASE C");
    // The streamed message, and so front(), is evaluated only when the assertion fails, that is
    // when the list is not empty.
    EXPECT_TRUE(errors->errors().empty()) << errors->errors().front();
}

// No row is clicked, so the edit and the undo apply to C, the selected newest change; running
// "DROP TABLE A" in its place leaves B, BASE and C, and removes C's record, so A and B keep their
// original statements.
TEST_F(UndoWindow, EditedUndoStatementIsStoredAndUsed) {
    uitest::onNextModalOf<app::ui::TUndoFormular>([&](app::ui::TUndoFormular* w) {
        uitest::onNextModalOf<app::ui::TFrmExpandMemo>([](app::ui::TFrmExpandMemo* memo) {
            auto* editor = memo->findChild<QPlainTextEdit*>("ExpandMemo");
            editor->selectAll();
            QTest::keyClicks(editor, "DROP TABLE A");  // a wrong one: the user's own choice
            click(memo, "OkBtn");
        }, w);
        click(w, "Button2");
        w->findChild<QRadioButton*>("UndoOption2")->click();
        click(w, "Button5");
        click(w, "BitBtn1");
    });
    app::ui::UndoDlg(nullptr);
    EXPECT_EQ(readOne(repo, "SELECT LIST(UNDOSTATEMENT, '|') FROM (SELECT UNDOSTATEMENT FROM MODELLCHANGE ORDER BY CHANGEID)"),
              "DROP TABLE A|DROP TABLE B") << "the edited record was undone with its new statement";
    EXPECT_EQ(tables(), "B BASE C");
    EXPECT_TRUE(errors->errors().empty());
}

TEST_F(UndoWindow, SqlEditorButtonRunsTheFreeScriptAndReportsFailure) {
    app::ui::THauptformular window;
    // Only registers the editor handler; the following click on SqlEdit opens the editor, and
    // BitBtn1 runs the text.
    auto runScript = [&](const QString& text) {
        uitest::onNextModalOf<actions::ui::TSqlEditFrm>([text](actions::ui::TSqlEditFrm* editor) {
            editor->findChild<QsciScintilla*>("SqlMemo")->setText(text);
            click(editor, "BitBtn1");
        });
    };
    runScript("INSERT INTO BASE VALUES (1);\nCREATE TABLE D (X INTEGER);");
    window.findChild<QToolButton*>("SqlEdit")->click();
    EXPECT_EQ(tables(), "A B BASE C D");
    EXPECT_EQ(readOne(dbPath, "SELECT COUNT(*) FROM BASE"), "1");

    std::string message;
    runScript("INSERT INTO BASE VALUES (2);\nINSERT INTO NOWHERE VALUES (3);");
    uitest::answerNextBox(QMessageBox::Ok, &message);
    window.findChild<QToolButton*>("SqlEdit")->click();
    EXPECT_NE(message.find("Line 2, column 13"), std::string::npos) << message;
    EXPECT_NE(message.find("NOWHERE"), std::string::npos) << message;
    // The failing statement rolls back the whole script, so the count stays at the 1 from the
    // first script.
    EXPECT_EQ(readOne(dbPath, "SELECT COUNT(*) FROM BASE"), "1") << "the first insert rolled back too";
    EXPECT_EQ(readOne(repo, "SELECT COUNT(*) FROM MODELLCHANGE"), "3") << "the free script is not logged";
}

}  // namespace
