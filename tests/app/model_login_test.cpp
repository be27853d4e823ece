// Logging in to the repository and opening a model, with a double that answers as a user would.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>

#include "startup/application.h"
#include "app/ib_master_dm.h"
#include "app/model_login.h"
#include "app/repository_schema.h"
#include "backup/backup_tool.h"
#include "backup/command_lines.h"
#include "catalog/relations_dm.h"
#include "db/error.h"
#include "support/test_db.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Stands in for the login dialogs. Confirm answers are popped from the front in order, and when
// they run out Confirm throws, so a question a test did not expect fails that test. properties
// decides the outcome of the model-properties dialog and defaults to Cancel (false).
struct ScriptedDialogs : app::LoginDialogs {
    std::deque<bool> answers;            // for Confirm, in order
    std::vector<std::string> questions;  // what Confirm was asked
    std::vector<std::string> messages;
    std::function<bool(bool)> properties = [](bool) { return false; };
    bool Confirm(const std::string& text) override {
        questions.push_back(text);
        if (answers.empty()) throw std::runtime_error("unexpected question: " + text);
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool EditModelProperties(bool editing) override { return properties(editing); }
};

// Runs the process in another working directory and comes back.
class CurrentDirectory {
public:
    // previous_ is initialized before the directory changes, so the destructor returns to where
    // the process was. Copying is deleted so that only one object ever restores the directory.
    explicit CurrentDirectory(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
    ~CurrentDirectory() { fs::current_path(previous_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    fs::path previous_;
};

// Backup and restore without windows: the real backup tool run to its end for each request, with
// the default options of the dialogs and the session's login.
class HeadlessBackup {
public:
    // Installs backup and restore handlers that log each request and run the real tool to its end.
    // The destructor installs empty handlers, so no later test calls into a destroyed object.
    explicit HeadlessBackup(app::TIbMasterDM& master) : m_(master) {
        app::SetBackupHandlers(
            [this](const std::string& db, const std::string& file, bool wait) {
                calls.push_back("backup " + db + " " + file + (wait ? " waiting" : ""));
                return run(backup::BackupArguments(db, file, {}));
            },
            [this](const std::string& db, const std::string& file) {
                // A restore is logged with the backup file first and the target database second,
                // the reverse of the backup entry.
                calls.push_back("restore " + file + " " + db);
                return run(backup::RestoreArguments(file, db, {}));
            });
    }
    ~HeadlessBackup() { app::SetBackupHandlers({}, {}); }

    std::vector<std::string> calls;
    std::string output;

private:
    // The tool is looked up in ".", which is why useBackupTool first moves the working directory.
    // Output is appended piece by piece for failure messages. Only Succeeded or Failed come back,
    // never Cancelled or NotAvailable.
    app::ToolOutcome run(const std::vector<std::string>& arguments) {
        const backup::ToolResult r = backup::RunTool(backup::BackupToolProgram("."), arguments,
                                                     {m_.Login.userName, m_.Login.password},
                                                     [this](std::string_view piece) { output += piece; });
        return r.succeeded() ? app::ToolOutcome::Succeeded : app::ToolOutcome::Failed;
    }
    app::TIbMasterDM& m_;
};

// Each test starts with a fresh application, a login driven by ScriptedDialogs, and Begin already
// called. The repository path points at a file that does not exist yet. Members are destroyed in
// reverse order: the login first, then the tool (which removes its handlers), the application, and
// finally the directory guard before the TempDir.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        repoPath = dir.file("Modell.gdb");
        employee = copyEmployee(dir);
        application = std::make_unique<startup::Application>();
        m = app::IbMasterDM;
        m->IBModellConnection.databaseName = repoPath;
        login = std::make_unique<app::ModelLogin>(*m, dialogs);
        login->Begin();
    }

    // Backup available: the repository is "Modell.gdb" in the working directory (the test's folder),
    // and the backup tool runs headless.
    void useBackupTool() {
        // The working directory changes only for tests that call this. The optional resets at
        // fixture destruction, after the application is gone.
        cwd.emplace(dir.path());
        // The relative name over the default protocol is what makes BackupAvailable true once the
        // repository connects.
        m->IBModellConnection.databaseName = "Modell.gdb";
        tool = std::make_unique<HeadlessBackup>(*m);
    }

    // Repository with one model "Employee" for SYSDBA at version 0.0, made through "New"; its
    // backups go to the test's folder.
    void makeRepositoryWithModel() {
        // The single answer is consumed by the create-repository question that Connect asks for
        // the missing file.
        dialogs.answers = {true};  // create the repository
        ASSERT_TRUE(login->Connect("SYSDBA", "pw", ""));
        // The properties double fills the new model's name, database path and a SAVEPATH with a
        // trailing separator, so backup files land in the test's folder. EXPECT_FALSE(editing)
        // checks that New opens the dialog for a new row.
        dialogs.properties = [this](bool editing) {
            EXPECT_FALSE(editing);
            m->tibModell.setValue("MODELLNAME", "Employee");
            m->tibModell.setValue("DBPATH", employee);
            m->tibModell.setValue("SAVEPATH", dir.path().string() + "/");
            return true;
        };
        ASSERT_TRUE(login->New("SYSDBA"));
        // The logs are cleared so each test sees only what its own steps produced.
        dialogs.messages.clear();
        dialogs.questions.clear();
    }

    int intValue(db::DataSet& ds, const char* col) { return static_cast<int>(ds.value(col).asInt()); }

    TempDir dir;
    std::optional<CurrentDirectory> cwd;
    std::string repoPath, employee;
    ScriptedDialogs dialogs;
    std::unique_ptr<startup::Application> application;
    app::TIbMasterDM* m = nullptr;
    std::unique_ptr<HeadlessBackup> tool;
    std::unique_ptr<app::ModelLogin> login;
};

// A refusal must leave no file, no connection, and the stage at Started. The same login can then
// try again and succeed.
TEST_F(LoginTest, MissingRepositoryIsCreatedOnlyWhenTheUserAgrees) {
    dialogs.answers = {false};
    EXPECT_FALSE(login->Connect("SYSDBA", "pw", ""));
    EXPECT_EQ(dialogs.questions.at(0), app::CreateRepositoryQuestion(repoPath));
    EXPECT_FALSE(fs::exists(repoPath));
    EXPECT_FALSE(m->IBModellConnection.isConnected());
    EXPECT_EQ(login->stage(), app::LoginStage::Started);

    dialogs.answers = {true};
    EXPECT_TRUE(login->Connect("SYSDBA", "pw", ""));
    EXPECT_TRUE(fs::exists(repoPath));
    EXPECT_EQ(login->stage(), app::LoginStage::RepositoryConnected);
    EXPECT_TRUE(m->tibModell.isOpen());
    EXPECT_TRUE(m->tibModell.isEmpty()) << "a user without models sees none";
    // The password is kept in Login, which the headless backup tool later reads for its
    // credentials.
    EXPECT_EQ(m->Login.password, "pw");
}

TEST_F(LoginTest, ADatabaseThatIsNoRepositoryIsRefusedByName) {
    m->IBModellConnection.databaseName = employee;
    try {
        login->Connect("SYSDBA", "pw", "");
        FAIL() << "connected to EMPLOYEE as a repository";
    } catch (const db::Error& e) {
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with the path and the refusal text.
        EXPECT_EQ(std::string(e.what()).rfind(employee + " is not a Kestrel model repository", 0), 0u) << e.what();
    }
    EXPECT_FALSE(m->IBModellConnection.isConnected());
    EXPECT_FALSE(m->tibModell.isOpen());
}

// The properties dialog must see ANNA's level 7 even though SYSDBA's level-10 row is the current
// user row.
TEST_F(LoginTest, ThePropertiesBeforeOpenTakeTheLoggedInUsersOwnLevel) {
    makeRepositoryWithModel();
    // A second user of the model, at level 7, after SYSDBA's row.
    m->ModellUser.insert();
    m->ModellUser.setValue("USRNAME", "ANNA");
    m->ModellUser.setValue("ADMINR", 7);
    m->ModellUser.post();

    // Begin restarts the login, so the second Connect runs as ANNA.
    login->Begin();
    ASSERT_TRUE(login->Connect("ANNA", "pw", ""));
    ASSERT_FALSE(m->tibModell.isEmpty());
    ASSERT_GE(m->ModellUser.rowCount(), 2u);
    m->ModellUser.first();
    ASSERT_EQ(m->ModellUser.text("USRNAME"), "SYSDBA") << "SYSDBA's row, at level 10, is the current one";
    int levelSeen = -1;
    dialogs.properties = [&](bool) {
        levelSeen = m->Login.accessLevel;
        return false;
    };
    login->EditModelProperties();
    EXPECT_EQ(levelSeen, 7);
    EXPECT_EQ(m->Login.userName, "ANNA");
}

TEST_F(LoginTest, NewModelBelongsToTheUserAtLevel10AndOpensTheDatabase) {
    makeRepositoryWithModel();
    EXPECT_EQ(login->stage(), app::LoginStage::ModelOpen);
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Employee");
    EXPECT_EQ(m->Login.userName, "SYSDBA");
    EXPECT_EQ(m->Login.accessLevel, 10);
    EXPECT_EQ(intValue(m->ModellUser, "ADMINR"), 10);
    EXPECT_TRUE(m->DefaultDatabase.isConnected());
    EXPECT_EQ(m->DefaultDatabase.databaseName, employee);
    // 11 relations means the catalog of the employee copy was opened. The single version row is
    // 0.0.
    EXPECT_EQ(app::RelationsDM->Relations.rowCount(), 11u);
    EXPECT_EQ(m->ModellVersion.rowCount(), 1u);
}

// With the default Cancel from the properties double, New shows the reminder and removes the row.
// The refresh proves that nothing was stored in the repository either.
TEST_F(LoginTest, NewModelAsksToCompleteTheDataAndCancellingRemovesIt) {
    dialogs.answers = {true};
    ASSERT_TRUE(login->Connect("SYSDBA", "pw", ""));
    EXPECT_FALSE(login->New("SYSDBA"));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Dont forget to complete your User-data"});
    EXPECT_TRUE(m->tibModell.isEmpty());
    m->tibModell.refresh();
    EXPECT_TRUE(m->tibModell.isEmpty());
    EXPECT_FALSE(m->DefaultDatabase.isConnected());
}

TEST_F(LoginTest, UserNamesAreComparedExactly) {
    makeRepositoryWithModel();
    login->Begin();
    ASSERT_TRUE(login->Connect("SYSDBA", "pw", ""));
    // "sysdba" differs from the stored "SYSDBA" only in case and is still unknown. The message
    // text includes its surrounding spaces.
    EXPECT_FALSE(login->Open("sysdba"));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{" User unknown "});
    EXPECT_FALSE(m->DefaultDatabase.isConnected());
    // Both numbering calls refuse the unknown name too, so the version count stays at 1.
    EXPECT_FALSE(login->NewVersion("sysdba"));
    EXPECT_FALSE(login->NewRevision("sysdba"));
    EXPECT_EQ(m->ModellVersion.rowCount(), 1u) << "nothing changed";
}

TEST_F(LoginTest, OpeningTheCurrentVersionConnectsAtOnce) {
    makeRepositoryWithModel();
    login->Begin();
    ASSERT_TRUE(login->Connect("SYSDBA", "pw", ""));
    ASSERT_TRUE(login->Open("SYSDBA"));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(login->stage(), app::LoginStage::ModelOpen);
    // Opening the current revision asks nothing, and the catalog starts on COUNTRY, the first
    // relation.
    EXPECT_EQ(app::RelationsDM->Relations.text("RDB$RELATION_NAME"), "COUNTRY");
}

// With 0.1 current and 0.0 chosen, a "no" to the first question stops before the second is asked.
// "yes" then "no" stops at the second question and keeps revision 1. "yes" twice restores and
// makes 0.0 current.
TEST_F(LoginTest, OlderRevisionAsksBothRestoreQuestions) {
    useBackupTool();
    makeRepositoryWithModel();
    ASSERT_TRUE(login->NewRevision("SYSDBA"));  // 0.1 becomes current
    EXPECT_EQ(intValue(m->tibModell, "REVISION"), 1);
    ASSERT_TRUE(m->ModellVersion.locate({"VERSION", "REVISION"}, {0, 0}));

    dialogs.answers = {false};
    EXPECT_FALSE(login->Open("SYSDBA"));
    EXPECT_EQ(dialogs.questions.back(), app::kRestoreQuestion1);
    EXPECT_FALSE(m->DefaultDatabase.isConnected());

    dialogs.answers = {true, false};
    EXPECT_FALSE(login->Open("SYSDBA"));
    EXPECT_EQ(dialogs.questions.back(), app::kRestoreQuestion2);
    EXPECT_EQ(intValue(m->tibModell, "REVISION"), 1);

    dialogs.answers = {true, true};
    ASSERT_TRUE(login->Open("SYSDBA"));
    EXPECT_EQ(intValue(m->tibModell, "VERSION"), 0);
    EXPECT_EQ(intValue(m->tibModell, "REVISION"), 0);
    EXPECT_TRUE(m->DefaultDatabase.isConnected());
}

TEST_F(LoginTest, OpeningAnOlderRevisionBacksUpTheCurrentStateAndRestoresTheChosenOne) {
    useBackupTool();
    makeRepositoryWithModel();
    ASSERT_TRUE(m->BackupAvailable);
    // The names follow BackupFileName: the database's base name without extension, then version
    // and revision, then ".gbk", inside SAVEPATH.
    const std::string backup00 = dir.file("employee_0_0.gbk"), backup01 = dir.file("employee_0_1.gbk");
    EXPECT_EQ(tool->calls, std::vector<std::string>{"backup " + employee + " " + backup00 + " waiting"})
        << "New backs up the new model's database before connecting it";
    ASSERT_TRUE(fs::exists(backup00));
    // NewRevision makes no backup, so the log still holds only the backup from New.
    ASSERT_TRUE(login->NewRevision("SYSDBA"));  // 0.1, no backup
    EXPECT_EQ(tool->calls.size(), 1u);

    // Revision 0.1 gets a table of its own.
    login->Begin();
    runIsql(employee, "CREATE TABLE ADDED_IN_0_1 (A INTEGER);");
    ASSERT_TRUE(login->Connect("SYSDBA", "pw", ""));
    ASSERT_TRUE(m->ModellVersion.locate({"VERSION", "REVISION"}, {0, 0}));
    dialogs.answers = {true, true};
    ASSERT_TRUE(login->Open("SYSDBA")) << tool->output;
    EXPECT_EQ(dialogs.questions, (std::vector<std::string>{app::kRestoreQuestion1, app::kRestoreQuestion2}));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    // The expected order is New's backup of 0.0, the backup of the current 0.1 state, then the
    // restore from the 0.0 file.
    EXPECT_EQ(tool->calls, (std::vector<std::string>{"backup " + employee + " " + backup00 + " waiting",
                                                     "backup " + employee + " " + backup01 + " waiting",
                                                     "restore " + backup00 + " " + employee}));
    EXPECT_TRUE(fs::exists(backup01));
    EXPECT_EQ(app::RelationsDM->Relations.rowCount(), 11u) << "the database is back at 0.0";
    // The missing ADDED_IN_0_1 table shows the database really came from the 0.0 backup.
    EXPECT_FALSE(app::RelationsDM->Relations.locate({"RDB$RELATION_NAME"}, {"ADDED_IN_0_1"}));
    m->tibModell.refresh();
    EXPECT_EQ(intValue(m->tibModell, "VERSION"), 0);
    EXPECT_EQ(intValue(m->tibModell, "REVISION"), 0);
}

TEST_F(LoginTest, WithoutABackupToolOpeningAnOlderRevisionIsToldAndChangesNothing) {
    // SetUp set the absolute repoPath, not the relative "Modell.gdb", so the backup rule leaves
    // BackupAvailable false.
    makeRepositoryWithModel();  // the repository is no "Modell.gdb" of the working directory
    ASSERT_FALSE(m->BackupAvailable);
    ASSERT_TRUE(login->NewRevision("SYSDBA"));  // 0.1
    ASSERT_TRUE(m->ModellVersion.locate({"VERSION", "REVISION"}, {0, 0}));
    // One answer suffices, because without a tool the second question is never asked.
    dialogs.answers = {true};
    EXPECT_FALSE(login->Open("SYSDBA"));
    EXPECT_EQ(dialogs.questions, std::vector<std::string>{app::kRestoreQuestion1});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], std::string(app::kBackupNotAvailable) +
                                       "\nNothing was restored. The model stays at version 0, revision 1.");
    EXPECT_FALSE(m->DefaultDatabase.isConnected());
    m->tibModell.refresh();
    EXPECT_EQ(intValue(m->tibModell, "VERSION"), 0);
    EXPECT_EQ(intValue(m->tibModell, "REVISION"), 1);

    // New Version is made all the same, and the user knows that no backup was.
    dialogs.messages.clear();
    // NewVersion still proceeds and only reports that no backup was made.
    ASSERT_TRUE(login->NewVersion("SYSDBA"));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{std::string(app::kBackupNotAvailable) +
                                                         "\nNo backup of the model's database was made."});
    EXPECT_EQ(intValue(m->tibModell, "VERSION"), 1);
}

TEST_F(LoginTest, AFailedRestoreIsToldAndTheModelStaysAtItsVersion) {
    useBackupTool();
    makeRepositoryWithModel();
    ASSERT_TRUE(login->NewRevision("SYSDBA"));  // 0.1
    const std::string backup00 = dir.file("employee_0_0.gbk"), backup01 = dir.file("employee_0_1.gbk");
    // Deleting the 0.0 backup makes the restore fail after the backup of the current state has
    // succeeded, which is the Succeeded/Failed case.
    fs::remove(backup00);
    ASSERT_TRUE(m->ModellVersion.locate({"VERSION", "REVISION"}, {0, 0}));
    dialogs.answers = {true, true};
    EXPECT_FALSE(login->Open("SYSDBA"));
    EXPECT_NE(tool->output.find("cannot open backup file " + backup00), std::string::npos) << tool->output;
    // The fields are the current-state backup file, the chosen backup file, the current version
    // and revision (0, 1), then the target version and revision (0, 0). That is how the message
    // names 0.0 as the failed restore and 0.1 as the state the model stays at.
    app::RestoreStep step{backup01, backup00, 0, 1, 0, 0};
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{app::RestoreNotDoneText(step, app::ToolOutcome::Succeeded, app::ToolOutcome::Failed)});
    EXPECT_EQ(dialogs.messages[0], "The restore of version 0, revision 0 from \"" + backup00 +
                                       "\" failed. The model stays at version 0, revision 1.\nThe state before is saved in \"" +
                                       backup01 + "\".");
    EXPECT_FALSE(m->DefaultDatabase.isConnected());
    m->tibModell.refresh();
    EXPECT_EQ(intValue(m->tibModell, "REVISION"), 1);
    // The current state is still there: the current revision opens.
    ASSERT_TRUE(m->ModellVersion.locate({"VERSION", "REVISION"}, {0, 1}));
    // The 0.1 database was never overwritten, so the current revision opens without a restore.
    ASSERT_TRUE(login->Open("SYSDBA"));
    EXPECT_EQ(app::RelationsDM->Relations.rowCount(), 11u);
}

TEST(LoginTexts, WhyARestoreDidNotHappen) {
    // The current state is 1.2 and the target is 1.0, so every text ends with "stays at version 1,
    // revision 2" and names revision 0 as the one not restored.
    const app::RestoreStep step{"/b/shop_1_2.gbk", "/b/shop_1_0.gbk", 1, 2, 1, 0};
    using O = app::ToolOutcome;
    const std::string stays = " The model stays at version 1, revision 2.";
    struct Case {
        O backup, restore;
        std::string expected;
    } cases[] = {
        {O::NotAvailable, O::NotAvailable, std::string(app::kBackupNotAvailable) + "\nNothing was restored." + stays},
        {O::Cancelled, O::NotAvailable, "The current state was not backed up, so version 1, revision 0 was not restored." + stays},
        {O::Failed, O::NotAvailable,
         "The backup of the current state to \"/b/shop_1_2.gbk\" failed, so version 1, revision 0 was not restored." + stays},
        {O::Succeeded, O::Cancelled, "The restore of version 1, revision 0 was cancelled." + stays},
        {O::Succeeded, O::Failed, "The restore of version 1, revision 0 from \"/b/shop_1_0.gbk\" failed." + stays +
                                      "\nThe state before is saved in \"/b/shop_1_2.gbk\"."},
    };
    for (const auto& c : cases) EXPECT_EQ(app::RestoreNotDoneText(step, c.backup, c.restore), c.expected);
    EXPECT_EQ(app::BackupNotMadeText("/b/x.gbk", O::Failed), "The backup of the model's database to \"/b/x.gbk\" failed.");
    // Succeeded and Cancelled both give empty text, meaning there is nothing to report for them.
    EXPECT_EQ(app::BackupNotMadeText("/b/x.gbk", O::Succeeded), "");
    EXPECT_EQ(app::BackupNotMadeText("/b/x.gbk", O::Cancelled), "");
}

// NewRevision raises the revision of the selected version, and NewVersion starts the next version
// at revision 0 with an empty change list. Choosing 0.0 afterwards gives 0.3, after 0.2. The rows
// are 0.0, 0.1, 0.2, 1.0 and 0.3, five in all.
TEST_F(LoginTest, NewVersionAndNewRevisionNumbering) {
    makeRepositoryWithModel();
    ASSERT_TRUE(login->NewRevision("SYSDBA"));  // 0.1
    ASSERT_TRUE(login->NewRevision("SYSDBA"));  // 0.2
    ASSERT_TRUE(login->NewVersion("SYSDBA"));   // 1.0
    EXPECT_EQ(intValue(m->tibModell, "VERSION"), 1);
    EXPECT_EQ(intValue(m->tibModell, "REVISION"), 0);
    EXPECT_TRUE(m->ModellChangen.isEmpty());

    // A new revision of the older version 0 follows that version's own highest revision.
    ASSERT_TRUE(m->ModellVersion.locate({"VERSION", "REVISION"}, {0, 0}));
    ASSERT_TRUE(login->NewRevision("SYSDBA"));
    EXPECT_EQ(intValue(m->tibModell, "VERSION"), 0);
    EXPECT_EQ(intValue(m->tibModell, "REVISION"), 3);
    EXPECT_EQ(m->ModellVersion.rowCount(), 5u);
}

// Deleting closes the model's database and returns the login to the repository stage, with no
// model left.
TEST_F(LoginTest, DeleteRemovesTheModelAndDropsTheDatabase) {
    makeRepositoryWithModel();
    ASSERT_TRUE(login->Delete());
    EXPECT_FALSE(m->DefaultDatabase.isConnected());
    EXPECT_EQ(login->stage(), app::LoginStage::RepositoryConnected);
    m->tibModell.refresh();
    EXPECT_TRUE(m->tibModell.isEmpty());
}

// Cancel must discard the name typed into the dialog, and OK must post it so a refresh reads it
// back.
TEST_F(LoginTest, EditPropertiesPostsOnOkAndCancelsOtherwise) {
    makeRepositoryWithModel();
    dialogs.properties = [this](bool editing) {
        EXPECT_TRUE(editing);
        m->tibModell.setValue("MODELLNAME", "Renamed");
        return false;
    };
    EXPECT_FALSE(login->EditModelProperties());
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Employee");
    dialogs.properties = [this](bool) {
        m->tibModell.setValue("MODELLNAME", "Renamed");
        return true;
    };
    EXPECT_TRUE(login->EditModelProperties());
    m->tibModell.refresh();
    EXPECT_EQ(m->tibModell.text("MODELLNAME"), "Renamed");
}

// TestModelConnection works on the row being edited and leaves DefaultDatabase disconnected. A
// missing file or an unusable protocol gives false. CreateModelDatabase creates the file named in
// DBPATH. The final cancel discards the edits.
TEST_F(LoginTest, PropertiesConnectionTestAndNewDatabase) {
    makeRepositoryWithModel();
    m->tibModell.edit();
    EXPECT_TRUE(app::TestModelConnection(*m));
    EXPECT_FALSE(m->DefaultDatabase.isConnected());
    m->tibModell.setValue("DBPATH", dir.file("missing.fdb"));
    EXPECT_FALSE(app::TestModelConnection(*m));
    m->tibModell.setValue("IBPROTOCOL", 1);  // Net BEUI does not exist here
    m->tibModell.setValue("DBPATH", employee);
    EXPECT_FALSE(app::TestModelConnection(*m));
    m->tibModell.setValue("IBPROTOCOL", 0);
    m->tibModell.setValue("DBPATH", dir.file("fresh.fdb"));
    app::CreateModelDatabase(*m);
    EXPECT_TRUE(fs::exists(dir.file("fresh.fdb")));
    EXPECT_TRUE(app::TestModelConnection(*m));
    m->tibModell.cancel();
}

TEST(LoginPaths, BackupFileNamesAndDirectories) {
    struct Case { const char* save; const char* db; int v, r; const char* expected; } cases[] = {
        {"C:\\data\\Backup\\", "C:\\data\\shop.gdb", 2, 1, "C:\\data\\Backup\\shop_2_1.gbk"},
        {"/srv/backup/", "/srv/db/shop.fdb", 0, 0, "/srv/backup/shop_0_0.gbk"},
        {"/b/", "/srv/db/my.shop.fdb", 1, 3, "/b/my.shop_1_3.gbk"},
        {"/b/", "/srv/db/noext", 1, 0, "/b/noext_1_0.gbk"},
        {"", "shop.gdb", 0, 1, "shop_0_1.gbk"},
    };
    // Only the directory and the last extension are stripped ("my.shop.fdb" becomes "my.shop"). A
    // name without an extension is kept whole, an empty save directory gives a bare file name, and
    // backslash paths work as well.
    for (const auto& c : cases) EXPECT_EQ(app::BackupFileName(c.save, c.db, c.v, c.r), c.expected) << c.db;
    // The default directory is "Backup" next to the database, ending in the separator style of the
    // given path.
    EXPECT_EQ(app::DefaultBackupDirectory("/srv/db/shop.fdb"), "/srv/db/Backup/");
    EXPECT_EQ(app::DefaultBackupDirectory("C:\\data\\shop.gdb"), "C:\\data\\Backup\\");
    EXPECT_EQ(app::DirectoryWithSeparator("/srv/b/file.gbk"), "/srv/b/");
}

}  // namespace
