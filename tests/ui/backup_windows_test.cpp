// The backup dialog, the restore dialog and the wait window, driven as a user would, with the real
// backup tool on a copy of EMPLOYEE; the main window's backup and restore buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <filesystem>
#include <optional>

#include "app/backup_entry.h"
#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "app/ui/hauptformular.h"
#include "backup/backup_tool.h"
#include "backup/command_lines.h"
#include "backup/ui/ib_backup_form.h"
#include "backup/ui/ib_restore_form.h"
#include "backup/ui/wait_restore_formular.h"
#include "catalog/relations_dm.h"
#include "db/connection.h"
#include "db/statement.h"
#include "startup/ui/kestrel_application.h"
#include "support/model_session.h"
#include "support/test_db.h"
#include "ui/ui_test_support.h"

using namespace testsupport;
using backup::ToolOutcome;
using backup::ui::TIBBackupForm;
using backup::ui::TIBRestoreForm;
using backup::ui::TWaitRestoreFormular;
namespace fs = std::filesystem;

namespace {

// Lets the event loop run until pred holds (at most a minute, so that a fault fails, not hangs).
template <class P>
bool processUntil(P pred) {
    // 6000 rounds of 10 ms event processing plus a 10 ms sleep last at least a minute. pred is
    // checked once more after the loop, so the result reflects the final state.
    for (int i = 0; i < 6000 && !pred(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return pred();
}

// Answers the next wait window once the tool has ended: keeps its messages and presses OK.
void onWaitWindowEnd(QString* messages, QString* status, QWidget* current) {
    uitest::onNextModalOf<TWaitRestoreFormular>(
        [messages, status](TWaitRestoreFormular* w) {
            // The timer is a child of the wait window, so it dies with it. It polls every 20 ms
            // because the tool's end arrives through the event loop.
            auto* poll = new QTimer(w);
            QObject::connect(poll, &QTimer::timeout, w, [w, poll, messages, status] {
                // An enabled OK button is the wait window's sign that the tool has ended.
                if (!w->EndButton->isEnabled()) return;
                poll->stop();
                *messages = w->Messages->toPlainText();
                *status = w->findChild<QLabel*>("StatusLabel")->text();
                w->EndButton->click();
            });
            poll->start(20);
        },
        current);
}

// Every button explains itself and every input has a name a screen reader can say.
void expectTooltipsAndNames(QWidget* w) {
    // The object name is streamed so that a failure names the widget at fault.
    for (auto* b : w->findChildren<QPushButton*>()) EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    for (auto* b : w->findChildren<QCheckBox*>()) EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    for (auto* e : w->findChildren<QLineEdit*>()) EXPECT_FALSE(e->accessibleName().isEmpty()) << e->objectName().toStdString();
    for (auto* e : w->findChildren<QPlainTextEdit*>()) EXPECT_FALSE(e->accessibleName().isEmpty());
}

class BackupWindows : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::ensureApplication();
        employee = copyEmployee(dir);
        // The tool program is looked up with the temporary folder and run as SYSDBA with an empty
        // password. The assertion stops the test when no program is found.
        setup = {backup::BackupToolProgram(dir.path().string()), {"SYSDBA", ""}};
        ASSERT_FALSE(setup.program.empty());
    }
    // gtest evaluates the streamed message only when the expectation fails, so front() is never
    // called on an empty list.
    void TearDown() override { EXPECT_TRUE(errors.errors().empty()) << errors.errors().front(); }

    TempDir dir;
    uitest::ErrorBoxCatcher errors;
    std::string employee;
    backup::ToolSetup setup;
};

TEST_F(BackupWindows, DialogsShowTheirFieldsAndOptionsAndBuildTheCommandLines) {
    TIBBackupForm b(setup);
    EXPECT_EQ(b.windowTitle(), "Interbase Backup");
    EXPECT_EQ(b.findChild<QGroupBox*>("BackupOptions")->title(), "Backup Options");
    const QStringList backupOptions{"Transportable Format", "Backup Metadata only", "Disable Garbage Collection",
                                    "Ignore Transactions in Limbo", "Ignore Checksum", "Verbose Output"};
    QStringList seen;
    for (auto* c : b.findChild<QGroupBox*>("BackupOptions")->findChildren<QCheckBox*>()) {
        seen << c->text();
        EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
    }
    EXPECT_EQ(seen, backupOptions);
    expectTooltipsAndNames(&b);
    b.DatabaseLocation->setText("/data/shop.gdb");
    b.BackupLocation->setText("/my backups/shop_1_0.gbk");
    // Example: with nothing checked the line is the database, the backup path in double quotes
    // because of its space, two blanks and -NT. Checking all six boxes turns -NT into -T and
    // appends -M -G -L -IG -V in box order.
    EXPECT_EQ(b.CommandLineText(), "/data/shop.gdb \"/my backups/shop_1_0.gbk\"  -NT");
    for (auto* c : b.findChildren<QCheckBox*>()) c->setChecked(true);
    EXPECT_EQ(b.CommandLineText(), "/data/shop.gdb \"/my backups/shop_1_0.gbk\"  -T -M -G -L -IG -V");

    TIBRestoreForm r(setup);
    EXPECT_EQ(r.windowTitle(), "Interbase Restore");
    EXPECT_EQ(r.findChild<QGroupBox*>("RestoreOptions")->title(), "Restore Options");
    EXPECT_TRUE(r.ReplaceCheck->isChecked());
    EXPECT_EQ(r.ReplaceCheck->text(), "Replace Existing Database");
    expectTooltipsAndNames(&r);
    r.BackupFile->setText("/b/shop.gbk");
    r.DataFile->setText("/data/shop.gdb");
    // Replace is checked by default and gives -REP. -C is always present, and the line ends with a
    // blank.
    EXPECT_EQ(r.CommandLineText(), "/b/shop.gbk /data/shop.gdb -C -REP ");
    for (auto* c : r.findChildren<QCheckBox*>()) c->setChecked(true);
    r.ReplaceCheck->setChecked(false);
    // With every other box checked and Replace off, -REP disappears and -O -K -I -NO -V follow -C.
    EXPECT_EQ(r.CommandLineText(), "/b/shop.gbk /data/shop.gdb -C -O -K -I -NO -V ");

    TWaitRestoreFormular w("Backup");
    EXPECT_EQ(w.windowTitle(), "Wait !");
    // The wait window starts with OK disabled, before any tool has run.
    EXPECT_FALSE(w.EndButton->isEnabled());
    expectTooltipsAndNames(&w);
}

TEST_F(BackupWindows, AMissingNameIsToldAndTheDialogStaysOpen) {
    TIBBackupForm b(setup);
    b.show();
    b.DatabaseLocation->setText(QString::fromStdString(employee));
    std::string text;
    // The answer is registered before the click because OKBtnClick shows a modal box that would
    // otherwise block the test.
    uitest::answerNextBox(QMessageBox::Ok, &text, &b);
    b.OKBtnClick();
    EXPECT_EQ(text, " Need Data File and Backup File to perform restore");
    EXPECT_TRUE(b.isVisible());
    // A refused OK leaves the dialog open and its outcome still Cancelled.
    EXPECT_EQ(b.outcome(), ToolOutcome::Cancelled);

    TIBRestoreForm r(setup);
    r.show();
    r.BackupFile->setText("x.gbk");
    text.clear();
    uitest::answerNextBox(QMessageBox::Ok, &text, &r);
    r.OKBtnClick();
    EXPECT_EQ(text, " Need Data File and Backup File to perform restore");
    EXPECT_TRUE(r.isVisible());
}

TEST_F(BackupWindows, AWaitedBackupShowsTheToolsOutputAsItComesAndHowItEnded) {
    // Spaces in the folder and file names check the quoting on the command line.
    fs::create_directories(dir.path() / "my backups");
    const std::string file = dir.file("my backups/employee 0_0.gbk");
    QString messages, status;
    // The handler must be registered before StartBackup_1, which shows the dialog modally and
    // returns only after it has closed.
    uitest::onNextModalOf<TIBBackupForm>([&](TIBBackupForm* b) {
        EXPECT_EQ(b->DatabaseLocation->text().toStdString(), employee);
        EXPECT_EQ(b->BackupLocation->text().toStdString(), file);
        b->VerboseCheck->setChecked(true);
        // Registered from inside the dialog with the dialog as current, so it answers the wait
        // window that OK opens next.
        onWaitWindowEnd(&messages, &status, b);
        b->findChild<QPushButton*>("OKBtn")->click();
    });
    // true asks StartBackup_1 to wait for the tool, so the outcome is final when it returns.
    EXPECT_EQ(backup::ui::StartBackup_1(nullptr, employee, file, true, setup), ToolOutcome::Succeeded);
    EXPECT_TRUE(messages.startsWith("Process started at ")) << messages.left(200).toStdString();
    // The messages echo the command: the program in double quotes, -NT because Transportable
    // stayed unchecked, and -V from the verbose box.
    EXPECT_TRUE(messages.contains(QString::fromStdString("Command: \"" + setup.program + "\" " + employee +
                                                         " \"" + file + "\" -NT -V")))
        << messages.left(400).toStdString();
    EXPECT_TRUE(messages.contains("gbak:    writing data for table EMPLOYEE\n")) << messages.toStdString();
    EXPECT_TRUE(messages.contains("\nProcess endet at ")) << messages.right(300).toStdString();
    EXPECT_TRUE(messages.endsWith("Backup finished: the backup tool ended with exit status 0\n"))
        << messages.right(300).toStdString();
    EXPECT_EQ(status, "Backup finished: the backup tool ended with exit status 0");
    EXPECT_GT(fs::file_size(file), 0u);
}

TEST_F(BackupWindows, AFailingBackupIsReportedWithTheToolsMessageAndStatus) {
    const std::string missing = dir.file("missing.fdb");
    QString messages, status;
    uitest::onNextModalOf<TIBBackupForm>([&](TIBBackupForm* b) {
        onWaitWindowEnd(&messages, &status, b);
        b->findChild<QPushButton*>("OKBtn")->click();
    });
    // A missing database makes the tool exit with status 1, reported as Failed.
    EXPECT_EQ(backup::ui::StartBackup_1(nullptr, missing, dir.file("x.gbk"), true, setup), ToolOutcome::Failed);
    EXPECT_TRUE(messages.contains(QString::fromStdString("I/O error during \"open\" operation for file \"" + missing + "\"")))
        << messages.toStdString();
    EXPECT_EQ(status, "Backup failed: the backup tool ended with exit status 1");
}

TEST_F(BackupWindows, ABackupNotWaitedForClosesTheDialogAndItsWaitWindowStaysUntilClosed) {
    QWidget owner;
    owner.show();
    const std::string file = dir.file("employee.gbk");
    TIBBackupForm* form = nullptr;
    uitest::onNextModalOf<TIBBackupForm>([&](TIBBackupForm* b) {
        form = b;
        b->findChild<QPushButton*>("OKBtn")->click();
    });
    // With false the call returns Started at once, while the tool is still running under the wait
    // window.
    EXPECT_EQ(backup::ui::StartBackup_1(&owner, employee, file, false, setup), ToolOutcome::Started);
    // The dialog is gone; the wait window belongs to the owner and blocks nothing.
    auto* wait = owner.findChild<TWaitRestoreFormular*>();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isVisible());
    EXPECT_FALSE(wait->isModal());
    // The test keeps the event loop running itself, because nothing here blocks until the tool
    // ends.
    ASSERT_TRUE(processUntil([&] { return wait->EndButton->isEnabled(); }));
    EXPECT_TRUE(wait->succeeded());
    EXPECT_TRUE(wait->Messages->toPlainText().contains("Backup finished: the backup tool ended with exit status 0"));
    EXPECT_GT(fs::file_size(file), 0u);
    // Only OK closes it.
    QTest::keyClick(wait, Qt::Key_Escape);
    EXPECT_TRUE(wait->isVisible());
    wait->EndButton->click();
    // Delivering deferred deletions lets findChild see that the window deleted itself after OK.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(owner.findChild<TWaitRestoreFormular*>(), nullptr);
}

TEST_F(BackupWindows, RestoreCreatesTheDatabaseFromTheBackup) {
    const std::string file = dir.file("employee.gbk");
    // The backup file is made directly with RunTool and no options, so the restore has something
    // to read.
    ASSERT_TRUE(backup::RunTool(setup.program, backup::BackupArguments(employee, file, {}), {}, {}).succeeded());
    const std::string restored = dir.file("restored copy.fdb");
    QString messages, status;
    uitest::onNextModalOf<TIBRestoreForm>([&](TIBRestoreForm* r) {
        EXPECT_EQ(r->BackupFile->text().toStdString(), file);
        // The dialog comes prefilled with the backup and target paths passed to
        // InterbaseRestore_1.
        EXPECT_EQ(r->DataFile->text().toStdString(), restored);
        onWaitWindowEnd(&messages, &status, r);
        r->findChild<QPushButton*>("OKBtn")->click();
    });
    EXPECT_EQ(backup::ui::InterbaseRestore_1(nullptr, restored, file, setup), ToolOutcome::Succeeded);
    EXPECT_EQ(status, "Restore finished: the backup tool ended with exit status 0") << messages.toStdString();
    db::Connection c;
    c.databaseName = restored;
    c.userName = "SYSDBA";
    c.connect();
    db::Statement st(c, "SELECT COUNT(*) FROM EMPLOYEE");
    st.open();
    ASSERT_TRUE(st.fetch());
    // 42 employee rows in the restored file show that the data, not just the metadata, came back.
    EXPECT_EQ(st.value(0).asInt(), 42);

    // Cancel starts nothing.
    uitest::onNextModalOf<TIBRestoreForm>([](TIBRestoreForm* r) { r->findChild<QPushButton*>("CancelBtn")->click(); });
    // Cancel leaves the restore unstarted and returns Cancelled.
    EXPECT_EQ(backup::ui::InterbaseRestore_1(nullptr, restored, file, setup), ToolOutcome::Cancelled);
}

TEST_F(BackupWindows, AToolThatCannotStartIsToldAndAWindowClosedWhileTheToolRunsHearsNoMore) {
    {
        TWaitRestoreFormular w("Backup");
        // A program that does not exist makes WaitFormStart return false, with the window already
        // finished and its OK enabled.
        w.Process.SetAppName("/no/such/gbak");
        w.Process.SetArguments({"a", "b"});
        w.show();
        EXPECT_FALSE(w.WaitFormStart());
        EXPECT_TRUE(w.finished());
        EXPECT_TRUE(w.EndButton->isEnabled());
        EXPECT_TRUE(w.Messages->toPlainText().contains("The backup tool could not be started: Cannot start /no/such/gbak"))
            << w.Messages->toPlainText().toStdString();
    }
    // A window destroyed while its tool runs: the tool goes on, nothing reaches the window.
    const std::string marker = dir.file("ran");
    {
        TWaitRestoreFormular w("Backup");
        w.Process.SetAppName("/bin/sh");
        // The script prints a line, sleeps a second, prints again and writes the marker file. The
        // block ends after the first line arrives, so the window is destroyed mid-run.
        w.Process.SetArguments({"-c", "echo started; sleep 1; echo more; echo x > '" + marker + "'"});
        ASSERT_TRUE(w.WaitFormStart());
        ASSERT_TRUE(processUntil([&] { return w.Messages->toPlainText().contains("started"); }));
    }
    // The marker shows the process kept running after its window was destroyed.
    EXPECT_TRUE(processUntil([&] { return fs::exists(marker); }));
    // The watcher count falls back to zero once the orphaned process ends.
    EXPECT_TRUE(processUntil([] { return backup::TProcess::RunningWatchers() == 0; }));
    // Handles any events still queued while the test is running.
    QCoreApplication::processEvents();
}

TEST_F(BackupWindows, MainWindowButtonsGiveUpTheOpenDatabaseWhileTheToolRuns) {
    // Restores the working directory on every exit, including an early return from a failed
    // ASSERT.
    struct Cwd {
        fs::path previous = fs::current_path();
        ~Cwd() { fs::current_path(previous); }
    } cwd;
    // The relative names the application uses, such as Modell.gdb, resolve inside the temporary
    // folder.
    fs::current_path(dir.path());
    auto kestrel = std::make_unique<startup::ui::KestrelApplication>();
    // The master data module is reached through app::IbMasterDM only after the application object
    // exists.
    app::TIbMasterDM& m = *app::IbMasterDM;
    app::ui::THauptformular& w = kestrel->mainWindow();
    auto* backupButton = w.findChild<QToolButton*>("IbBackUpButt");
    auto* restoreButton = w.findChild<QToolButton*>("IbRestoreButt");
    ASSERT_NE(backupButton, nullptr);
    ASSERT_NE(restoreButton, nullptr);
    EXPECT_TRUE(backupButton->isEnabled());
    EXPECT_TRUE(restoreButton->isEnabled());
    EXPECT_EQ(backupButton->toolTip(), "Database backup");
    EXPECT_EQ(restoreButton->toolTip(), "Database restore");

    // Without a repository at "Modell.gdb" the user is told why nothing happens.
    std::string text;
    // No repository has been created yet, so the backup button only shows kBackupNotAvailable.
    uitest::answerNextBox(QMessageBox::Ok, &text, &w);
    backupButton->click();
    EXPECT_EQ(text, app::kBackupNotAvailable);

    // Creates Modell.gdb in the temporary folder and connects DefaultDatabase to the EMPLOYEE
    // copy.
    OpenModelSession(m, "Modell.gdb", employee);
    ASSERT_TRUE(m.BackupAvailable);
    // Putting the relations on EMPLOYEE lets the test check that the row is found again after the
    // tool has run.
    ASSERT_TRUE(app::RelationsDM->Relations.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    const std::string file = dir.file("employee.gbk");
    bool releasedMeanwhile = false;
    QString messages, status;
    uitest::onNextModalOf<TIBBackupForm>([&](TIBBackupForm* b) {
        // Recorded while the dialog is open: by then the main window must have disconnected, or
        // the tool could not open the file.
        releasedMeanwhile = !m.DefaultDatabase.isConnected();
        // The main window opens the dialog with an empty database field.
        EXPECT_TRUE(b->DatabaseLocation->text().isEmpty());
        b->DatabaseLocation->setText(QString::fromStdString(employee));
        b->BackupLocation->setText(QString::fromStdString(file));
        onWaitWindowEnd(&messages, &status, b);
        b->findChild<QPushButton*>("OKBtn")->click();
    });
    backupButton->click();
    EXPECT_TRUE(releasedMeanwhile) << "the tool could not open a database this process holds";
    EXPECT_EQ(status, "Backup finished: the backup tool ended with exit status 0") << messages.toStdString();
    // After the backup the database is connected again and the relations list is back on its row.
    EXPECT_TRUE(m.DefaultDatabase.isConnected());
    EXPECT_EQ(app::RelationsDM->Relations.text("RDB$RELATION_NAME"), "EMPLOYEE") << "back on its row";

    // The restore replaces the open database with the backup.
    uitest::onNextModalOf<TIBRestoreForm>([&](TIBRestoreForm* r) {
        r->BackupFile->setText(QString::fromStdString(file));
        r->DataFile->setText(QString::fromStdString(employee));
        onWaitWindowEnd(&messages, &status, r);
        r->findChild<QPushButton*>("OKBtn")->click();
    });
    restoreButton->click();
    EXPECT_EQ(status, "Restore finished: the backup tool ended with exit status 0") << messages.toStdString();
    EXPECT_TRUE(m.DefaultDatabase.isConnected());
    // The relations are read again from the file the restore replaced, expecting 11 rows.
    EXPECT_EQ(app::RelationsDM->Relations.rowCount(), 11u);
    // Destroyed while the working directory is still the temporary folder.
    kestrel.reset();
}

}  // namespace
