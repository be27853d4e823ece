// The review window: what EditSql hands back after OK, Cancel or the close box, the syntax check
// against a real database, the error display, search, and loading and saving script files.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actions/action_dialogs.h"
#include "db/statement_list.h"
#include "actions/ui/sql_edit_frm.h"
#include "actions/ui/ui_action_dialogs.h"
#include "startup/application.h"
#include "app/compile.h"
#include "app/ib_master_dm.h"
#include "db/connection.h"
#include "db/statement.h"
#include "support/test_db.h"
#include "ui/ui_test_support.h"

using namespace testsupport;
using db::StatementList;
using actions::ui::TSqlEditFrm;

namespace {

// Looks up a descendant by object name and records a test failure when it is absent, but still
// returns the null pointer, so callers that go on must check it themselves.
template <class T = QWidget>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Returns the editor's caret as a 0-based (line, index) pair; the -1 start values only survive if
// the editor leaves them unwritten.
std::pair<int, int> caret(QsciScintilla* editor) {
    int line = -1, index = -1;
    editor->getCursorPosition(&line, &index);
    return {line, index};
}

// Reads in binary mode so that CR LF and LF breaks compare byte for byte with what the window
// wrote.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh Application and window; `dir` holds any files a test writes.
class SqlEditWindow : public ::testing::Test {
protected:
    // The QApplication must exist before any widget or Application is made; `m` is read only after
    // the Application has been constructed.
    void SetUp() override {
        uitest::ensureApplication();
        application = std::make_unique<startup::Application>();
        m = app::IbMasterDM;
    }
    // The window is destroyed before the Application, the reverse of the order in which they were
    // made.
    void TearDown() override {
        window.reset();
        application.reset();
    }

    // A window shown (not run modally), so that it has its size as the user sees it.
    TSqlEditFrm* show(const std::vector<std::string>& lines) {
        // Assigning here deletes any window an earlier call made, so a test can call show() more
        // than once.
        window = std::make_unique<TSqlEditFrm>();
        window->setLines(StatementList(lines));
        window->show();
        // Waits until the window is mapped, so size, position and visibility checks see what the
        // user sees.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window.get();
    }
    // The four lookups go by object name; errorMsg() and sqlMessage() dereference the result
    // without a null check.
    QsciScintilla* memo() { return child<QsciScintilla>(window.get(), "SqlMemo"); }
    QWidget* panel() { return child(window.get(), "ErrorPanel"); }
    QString errorMsg() { return child<QPlainTextEdit>(window.get(), "ErrorMsg")->toPlainText(); }
    QString sqlMessage() { return child<QPlainTextEdit>(window.get(), "SqlMessage")->toPlainText(); }

    TempDir dir;
    std::unique_ptr<startup::Application> application;
    app::TIbMasterDM* m = nullptr;
    std::unique_ptr<TSqlEditFrm> window;
};

// Checks names, tool tips, enabled states, icons, shortcuts, captions, editor settings and layout
// of a window shown with no lines.
TEST_F(SqlEditWindow, ComponentsCarryTheirNamesHintsAndSettings) {
    show({});
    EXPECT_EQ(window->windowTitle(), "sql editor");
    EXPECT_TRUE(window->isModal());
    // Every tool button says what it does, with its shortcut.
    struct Case {
        const char* name;
        const char* hint;
        bool enabled;
        QKeySequence key;
    } tools[] = {
        {"SpeedButton1", "Open Sql Script (Ctrl+O)", true, QKeySequence::Open},
        {"SpeedButton2", "Edit Sql Script (Ctrl+S)", true, QKeySequence::Save},
        {"Search", "Find text in the script (Ctrl+F)", true, QKeySequence::Find},
        {"SpeedButton6", "Code snippets ", false, {}},
        {"SpeedButton5", "Print the script (Ctrl+P)", true, QKeySequence::Print},
        {"SpeedButton3", "Syntax Check (F9)", true, QKeySequence(Qt::Key_F9)},
    };
    // A missing button has already been reported by child(), so the loop skips it rather than
    // dereferencing null.
    for (const auto& c : tools) {
        auto* b = child<QToolButton>(window.get(), c.name);
        if (!b) continue;
        EXPECT_EQ(b->toolTip().toStdString(), c.hint) << c.name;
        EXPECT_EQ(b->isEnabled(), c.enabled) << c.name;
        EXPECT_FALSE(b->icon().isNull()) << c.name;
        EXPECT_EQ(b->shortcut(), c.key) << c.name;
    }
    // Ctrl+Enter runs the script as OK does.
    bool runShortcut = false;
    // The run shortcut is a QShortcut child rather than a button shortcut, so every QShortcut is
    // scanned for Ctrl+Return.
    for (QShortcut* s : window->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_Return)) runShortcut = true;
    EXPECT_TRUE(runShortcut);
    // The syntax check stands at the right end of the tool bar.
    EXPECT_GT(child(window.get(), "SpeedButton3")->x(), child(window.get(), "SpeedButton5")->x() + 100);
    struct Button {
        const char* name;
        const char* caption;
    } buttons[] = {{"BitBtn1", "OK"}, {"BitBtn2", "Cancel"}, {"BitBtn3", "Help"}};
    for (const auto& b : buttons) {
        auto* p = child<QPushButton>(window.get(), b.name);
        if (p) {
            EXPECT_EQ(p->text().toStdString(), b.caption) << b.name;
        }
    }

    // The editor must use the SQL lexer with a fixed-pitch default font, no wrapping, a tab width
    // of 8 and a visible first margin.
    QsciScintilla* e = memo();
    ASSERT_NE(e, nullptr);
    EXPECT_NE(qobject_cast<QsciLexerSQL*>(e->lexer()), nullptr);
    EXPECT_TRUE(e->lexer()->defaultFont().fixedPitch());
    EXPECT_EQ(e->lexer()->defaultFont().family(), "Courier New");
    EXPECT_EQ(e->wrapMode(), QsciScintilla::WrapNone);  // indented code keeps its lines
    EXPECT_EQ(e->tabWidth(), 8);
    EXPECT_GT(e->marginWidth(0), 0);
    EXPECT_FALSE(panel()->isVisible());
    // Both message panes must be read-only so that the user cannot edit server messages.
    for (const char* name : {"SqlMessage", "ErrorMsg"}) {
        auto* memo = child<QPlainTextEdit>(window.get(), name);
        if (memo) {
            EXPECT_TRUE(memo->isReadOnly()) << name;
        }
    }
    // SqlMessage stands on the left of ErrorMsg within the panel.
    window->SetError({{"x"}, {}, {"y"}, "", 0, 0});
    EXPECT_LT(child(window.get(), "SqlMessage")->mapTo(window.get(), QPoint()).x(),
              child(window.get(), "ErrorMsg")->mapTo(window.get(), QPoint()).x());
}

// EditSql as the user closes it: the editor's starting text, the result and the caller's lines.
TEST_F(SqlEditWindow, EditSqlHandsBackTheEditedLinesOnlyOnOk) {
    // Ok and CtrlEnter must commit the edit; Cancel and CloseBox must leave the caller's list
    // untouched.
    enum class Close { Ok, Cancel, CloseBox, CtrlEnter };
    // For example "two CR LF pairs": the one string "a\r\n\r\nb" shows as "a\n\nb" in 3 editor
    // lines, and OK hands back {"a", "", "b"}.
    struct Case {
        const char* what;
        std::vector<std::string> given;
        const char* shown;
        // What the editor's lines() reports on opening; an empty text still counts as 1 line, and
        // "a\n\n" counts as 3.
        int editorLines;
        const char* typed;  // at the end of the text; '\n' is the Return key
        Close close;
        // EditSql's return value: 1 after OK or Ctrl+Enter, -1 after Cancel or the close box.
        int result;
        std::vector<std::string> after;
    } cases[] = {
        {"empty list, OK", {}, "", 1, "", Close::Ok, 1, {}},
        {"two CR LF pairs, OK unchanged", {"a\r\n\r\nb"}, "a\n\nb", 3, "", Close::Ok, 1, {"a", "", "b"}},
        {"edited, Cancel", {"a\r\n\r\nb"}, "a\n\nb", 3, "\nc;", Close::Cancel, -1, {"a", "", "b"}},
        {"edited, close box", {"a\r\nb"}, "a\nb", 2, "x", Close::CloseBox, -1, {"a", "b"}},
        {"edited, OK", {"a\r\n\r\nb"}, "a\n\nb", 3, "\nc;", Close::Ok, 1, {"a", "", "b", "c;"}},
        {"typed into an empty list", {}, "", 1, "SELECT 1\nFROM RDB$DATABASE;", Close::Ok, 1,
         {"SELECT 1", "FROM RDB$DATABASE;"}},
        {"a break typed at the end adds no line", {"a"}, "a", 1, "\n", Close::Ok, 1, {"a"}},
        {"an empty last line survives OK", {"a", ""}, "a\n\n", 3, "", Close::Ok, 1, {"a", ""}},
        {"edited, Ctrl+Enter runs as OK", {"a"}, "a", 1, "\nb;", Close::CtrlEnter, 1, {"a", "b;"}},
    };
    for (const auto& c : cases) {
        // Built fresh per case because EditSql may overwrite it.
        StatementList lines(c.given);
        std::string shown;
        int editorLines = -1;
        bool reported = false;
        // Armed before EditSql because EditSql runs the window modally and does not return until
        // the handler closes it; the polling timer fires inside that modal loop.
        uitest::onNextModalOf<TSqlEditFrm>([&](TSqlEditFrm* w) {
            // While open, the window must be reachable through SqlEditFrm() and must have set the
            // data module's ErrorDisplay.
            reported = actions::ui::SqlEditFrm() == w && static_cast<bool>(m->ErrorDisplay);
            auto* e = w->findChild<QsciScintilla*>("SqlMemo");
            shown = e->text().toStdString();
            editorLines = e->lines();
            e->setFocus();
            // Ctrl+End puts the caret at the end of the text, so typed characters are appended.
            QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
            // Characters are typed one by one; '\n' is sent as the Return key so that the editor
            // inserts its own line break.
            for (const char* p = c.typed; *p; ++p) {
                if (*p == '\n')
                    QTest::keyClick(e, Qt::Key_Return);
                else
                    QTest::keyClicks(e, QString(QChar(*p)));
            }
            switch (c.close) {
                case Close::Ok: w->findChild<QPushButton*>("BitBtn1")->click(); break;
                case Close::Cancel: w->findChild<QPushButton*>("BitBtn2")->click(); break;
                // close() acts like the title bar's close box and must count as a cancel.
                case Close::CloseBox: w->close(); break;
                case Close::CtrlEnter:
                    // The run shortcut only fires while the window is active, so the window is
                    // activated and awaited before the key is sent.
                    w->activateWindow();
                    QTest::qWaitForWindowActive(w);
                    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
                    // If the shortcut did not close the window, Cancel ends the modal loop so that
                    // EditSql returns instead of blocking the test.
                    if (w->isVisible()) {
                        ADD_FAILURE() << "Ctrl+Enter left the window open";
                        w->findChild<QPushButton*>("BitBtn2")->click();
                    }
                    break;
            }
        });
        // Blocks until the handler above has closed the window.
        const int result = actions::ui::EditSql(lines);
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(lines.lines(), c.after) << c.what;
        EXPECT_TRUE(reported) << c.what;
        // The window is gone, and with it the route of the syntax check's reports.
        EXPECT_EQ(actions::ui::SqlEditFrm(), nullptr) << c.what;
        // Closing must clear ErrorDisplay as well as the SqlEditFrm() pointer.
        EXPECT_FALSE(m->ErrorDisplay) << c.what;
        EXPECT_EQ(editorLines, c.editorLines) << c.what;
    }

    // The same through the dialog interface that actions call.
    actions::ui::UiActionDialogs dialogs;
    StatementList lines{"SELECT 1 FROM RDB$DATABASE;"};
    // Cancel through the dialog interface must yield kEditSqlCancel and leave the list as given.
    uitest::onNextModalOf<TSqlEditFrm>([](TSqlEditFrm* w) { w->findChild<QPushButton*>("BitBtn2")->click(); });
    EXPECT_EQ(dialogs.EditSql(lines), actions::kEditSqlCancel);
    EXPECT_EQ(lines, StatementList{"SELECT 1 FROM RDB$DATABASE;"});
    // Yes must map to true and No to false, and each box must show the question text unchanged.
    for (auto [button, answer] : {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
        std::string asked;
        // Armed before Confirm because Confirm blocks in its own modal loop.
        uitest::answerNextBox(button, &asked);
        EXPECT_EQ(dialogs.Confirm("Drop it?"), answer);
        EXPECT_EQ(asked, "Drop it?");
    }
    std::string told;
    // ShowMessage is answered with Ok, and the text it showed is checked.
    uitest::answerNextBox(QMessageBox::Ok, &told);
    dialogs.ShowMessage("Done.");
    EXPECT_EQ(told, "Done.");
}

// Error positions count from 1 on the server's side; the caret lands there, clamped to the text.
TEST_F(SqlEditWindow, SetErrorMovesTheCaretAndShowsTheMessages) {
    // Three lines of 8, 17 and 7 characters give the clamping cases below their limits.
    show({"SELECT 1", "FROM RDB$DATABASE", "WHERE x"});
    QsciScintilla* e = memo();
    ASSERT_NE(e, nullptr);
    // Traced: {2, 6} gives (1, 5) by subtracting 1 from each; {9, 3} lands on the last line (2) at
    // index 2; {1, 99} stops at index 8, the end of "SELECT 1".
    struct Case {
        int line, column;
        std::pair<int, int> caret;  // 0-based, as the editor counts
    } cases[] = {
        {0, 0, {1, 2}},    // no position: the caret stays
        {2, 6, {1, 5}},    //
        {3, 0, {2, 0}},    // a line without a column: its start
        {3, 7, {2, 6}},    //
        {9, 3, {2, 2}},    // past the last line: the last line
        {1, 99, {0, 8}},   // past the line's end: its end
    };
    for (const auto& c : cases) {
        // The caret is reset to (1, 2) each time so that the no-position case can show that it
        // stayed put.
        e->setCursorPosition(1, 2);
        // Hiding the panel first proves that each SetError call shows it again.
        panel()->hide();
        const app::ScriptError error{{"Dynamic SQL Error", "Token unknown - line " + std::to_string(c.line)},
                                     {335544569},
                                     {"Invalid token"},
                                     "stmt",
                                     c.line,
                                     c.column};
        window->SetError(error);
        EXPECT_EQ(caret(e), c.caret) << c.line << ":" << c.column;
        EXPECT_TRUE(panel()->isVisible());
        // The first list of the error is joined with '\n' into ErrorMsg; the third list fills
        // SqlMessage.
        EXPECT_EQ(errorMsg().toStdString(), "Dynamic SQL Error\nToken unknown - line " + std::to_string(c.line));
        EXPECT_EQ(sqlMessage(), "Invalid token");
    }
}

TEST_F(SqlEditWindow, SearchSelectsEachMatchInTurn) {
    show({"select a from t;", "select b FROM u;"});
    QsciScintilla* e = memo();
    ASSERT_NE(e, nullptr);
    e->setCursorPosition(0, 0);
    child<QToolButton>(window.get(), "Search")->click();
    // The find dialog is a child of the edit window and stays open between clicks.
    auto* find = child<QDialog>(window.get(), "FindDialog");
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    child<QLineEdit>(find, "FindText")->setText("from");
    auto* next = child<QPushButton>(find, "FindNextBtn");
    next->click();
    // Matching ignores case: "from" finds both "from" and "FROM", in text order.
    EXPECT_EQ(e->selectedText(), "from");
    EXPECT_EQ(caret(e).first, 0);
    next->click();
    EXPECT_EQ(e->selectedText(), "FROM");
    EXPECT_EQ(caret(e).first, 1);

    // A search text with no match must bring a message box naming it and keep the last selection.
    child<QLineEdit>(find, "FindText")->setText("nowhere");
    std::string message;
    uitest::answerNextBox(QMessageBox::Ok, &message);
    next->click();
    EXPECT_NE(message.find("nowhere"), std::string::npos) << message;
    EXPECT_EQ(e->selectedText(), "FROM");
}

TEST_F(SqlEditWindow, ScriptFilesRoundTripAndFailuresLeaveTheText) {
    // An empty line and a leading tab check that saving keeps both unchanged.
    const std::vector<std::string> script = {"CREATE TABLE T (A INTEGER);", "", "\tCOMMIT;"};
    show(script);
    const std::string path = dir.file("script.sql");
    std::string dialogName;
    // Records which file dialog opened, so the tests can tell the save dialog from the open
    // dialog.
    auto choose = [&](QFileDialog* d) {
        dialogName = d->objectName().toStdString();
        // The user types the file's whole path into the name field and presses Open or Save.
        // (selectFile() and the button both wait for the dialog's background look-up of the
        // folder, which may come late on a loaded machine; the typed name does not.)
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        // ASSERT inside a lambda only leaves the lambda, so the later lines do not run when the
        // name field is missing.
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path));
        static_cast<QDialog*>(d)->accept();
        EXPECT_FALSE(d->isVisible()) << "the file dialog stayed open";
        // Rejecting a dialog that stayed open ends its modal loop, so the click below does not
        // block.
        if (d->isVisible()) d->reject();
    };
    // `window` is passed as the window to ignore, because the edit window is itself modal and
    // would otherwise be answered instead of the file dialog.
    uitest::onNextModalOf<QFileDialog>(choose, window.get());
    child<QToolButton>(window.get(), "SpeedButton2")->click();
    EXPECT_EQ(dialogName, "SaveSqlDialog");
    // Each line, the last included, is written with a trailing LF.
    EXPECT_EQ(readFile(path), "CREATE TABLE T (A INTEGER);\n\n\tCOMMIT;\n");

    // The text is replaced so that the load that follows must put the script back from the file.
    memo()->setText("something else");
    uitest::onNextModalOf<QFileDialog>(choose, window.get());
    child<QToolButton>(window.get(), "SpeedButton1")->click();
    EXPECT_EQ(dialogName, "OpenSqlDialog");
    EXPECT_EQ(window->lines().lines(), script);

    // A file with CR LF breaks comes in as plain lines.
    std::ofstream(dir.file("crlf.sql"), std::ios::binary) << "SELECT 1\r\nFROM RDB$DATABASE;\r\n";
    EXPECT_TRUE(window->loadFile(QString::fromStdString(dir.file("crlf.sql"))));
    // CR LF becomes LF, and the final break leaves no empty line at the end.
    EXPECT_EQ(memo()->text(), "SELECT 1\nFROM RDB$DATABASE;");

    // Any error box is recorded and closed, so a failing load or save cannot wait for a user.
    uitest::ErrorBoxCatcher errors;
    EXPECT_FALSE(window->loadFile(QString::fromStdString(dir.file("missing.sql"))));
    EXPECT_FALSE(window->saveFile(QString::fromStdString(dir.file("no/such/dir/x.sql"))));
    // One error per failure, in call order, each naming its file.
    ASSERT_EQ(errors.errors().size(), 2u);
    EXPECT_NE(errors.errors()[0].find("missing.sql"), std::string::npos) << errors.errors()[0];
    EXPECT_NE(errors.errors()[1].find("x.sql"), std::string::npos) << errors.errors()[1];
    // Neither failure may change the editor's text.
    EXPECT_EQ(memo()->text(), "SELECT 1\nFROM RDB$DATABASE;");
}

// The syntax check against a real database.
class SqlEditSyntaxCheck : public SqlEditWindow {
protected:
    // Creates a database with a PARENT table and connects the default database before each
    // syntax-check test.
    void SetUp() override {
        SqlEditWindow::SetUp();
        dbPath = dir.file("check.fdb");
        createDatabase(dbPath, 3, "CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));");
        m->DefaultDatabase.databaseName = dbPath;
        m->DefaultDatabase.userName = "SYSDBA";
        m->DefaultDatabase.connect();  // fills in the script connection
    }

    // Uses a separate connection so that it only sees what the check actually committed.
    int relationCount(const char* name) {
        db::Connection c;
        c.databaseName = dbPath;
        c.userName = "SYSDBA";
        c.connect();
        db::Statement st(c, std::string("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '") + name + "'");
        st.open();
        st.fetch();
        return st.value(0).asInt();
    }

    // The syntax check is started through its tool button, as the user would.
    void check() { child<QToolButton>(window.get(), "SpeedButton3")->click(); }

    std::string dbPath;
};

TEST_F(SqlEditSyntaxCheck, ShowsTheLastErrorAtItsPlaceAndChangesNothing) {
    std::vector<std::string> script = {"CREATE TABLE CHECKED (A INTEGER);", "SELECT * FROMM RDB$DATABASE;"};
    for (int i = 0; i < 40; ++i) script.push_back("-- filler " + std::to_string(i));
    script.push_back("UPDATE PARENT SET NAME = 'x'");
    script.push_back("  WHERE ID = = 1;");  // the second "=" stands at line 44, column 14
    for (int i = 0; i < 40; ++i) script.push_back("-- filler " + std::to_string(i));
    show(script);
    uitest::ErrorBoxCatcher errors;

    // Errors must go to the panel, not to error boxes.
    check();
    EXPECT_TRUE(errors.errors().empty());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_NE(errorMsg().indexOf("Token unknown"), -1) << errorMsg().toStdString();
    EXPECT_NE(errorMsg().indexOf("column 14"), -1) << errorMsg().toStdString();
    // Only the last error is shown; the earlier "FROMM" error must not appear.
    EXPECT_EQ(errorMsg().indexOf("FROMM"), -1) << errorMsg().toStdString();
    EXPECT_FALSE(sqlMessage().isEmpty());
    QsciScintilla* e = memo();
    EXPECT_EQ(caret(e), std::make_pair(43, 13));
    // The error's line is in the middle of what the editor shows.
    const int onScreen = static_cast<int>(e->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    // Fewer than 80 lines must fit on screen; otherwise the whole 84-line script would be visible
    // and the centring check would prove nothing.
    EXPECT_LT(onScreen, 80);
    EXPECT_NEAR(e->firstVisibleLine() + onScreen / 2, 43, 1);
    // After the check, ShowErrors must be off and the script connection closed.
    EXPECT_FALSE(m->ShowErrors);
    EXPECT_FALSE(m->ScriptConnection.isConnected());
    // A count of 0 shows that the CREATE TABLE run by the check was not kept.
    EXPECT_EQ(relationCount("CHECKED"), 0);

    // A clean script hides the panel again and shows nothing; its effect is rolled back too.
    window->setLines(StatementList{"CREATE TABLE CHECKED (A INTEGER);", "INSERT INTO PARENT VALUES (1, 'one');"});
    // This script is valid, so the panel must hide, and neither statement may be kept in the
    // database.
    check();
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_TRUE(errors.errors().empty());
    EXPECT_EQ(relationCount("CHECKED"), 0);
    EXPECT_FALSE(m->ShowErrors);
}

TEST_F(SqlEditSyntaxCheck, AScriptConnectionThatCannotOpenIsReported) {
    show({"SELECT 1 FROM RDB$DATABASE;"});
    // Pointing the script connection at a file that does not exist makes the check fail before any
    // statement runs.
    m->ScriptConnection.databaseName = dir.file("missing.fdb");
    uitest::ErrorBoxCatcher errors;
    check();
    // Exactly one error box is shown, the panel stays hidden and ShowErrors is reset.
    EXPECT_EQ(errors.errors().size(), 1u);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_FALSE(m->ShowErrors);
}

}  // namespace
