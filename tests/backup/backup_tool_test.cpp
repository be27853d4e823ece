// The backup tool's command lines, where the tool is found, and the tool run on a real database.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backup/backup_tool.h"
#include "backup/command_lines.h"
#include "backup/run_tool.h"
#include "db/connection.h"
#include "db/statement.h"
#include "support/test_db.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Checks the backup module in three ways. The option builders turn options into a display command
// line and an argument vector, both with a fixed flag order. FindBackupTool and BackupToolProgram
// choose between a tool in a given directory and the one on PATH. RunTool drives the real tool
// through a backup, a restore, and then a refused and a forced restore over an existing file. The
// running tests need the tool on PATH and the EMPLOYEE sample that copyEmployee copies; RunTool's
// callback gathers the tool's text, which is searched for the tool's own messages.
TEST(BackupCommandLines, OptionsInTheirOrderAndFileNamesWhole) {
    backup::BackupOptions none;
    // The six positional values switch on every backup option, which the second case expects as
    // six flags with -T in place of -NT.
    backup::BackupOptions all{true, true, true, true, true, true};
    backup::RestoreOptions defaults;
    // Only the first positional value is false, and the expected texts show it is the one behind
    // -REP: the defaults give "-C -REP", this set gives every other flag but not -REP.
    backup::RestoreOptions allButReplace{false, true, true, true, true, true};
    struct Case {
        std::string line, expected;
        std::vector<std::string> arguments, expectedArguments;
    } cases[] = {
        {backup::BackupCommandLine("db.gdb", "db.gbk", none), "db.gdb db.gbk  -NT",
         backup::BackupArguments("db.gdb", "db.gbk", none), {"db.gdb", "db.gbk", "-NT"}},
        {backup::BackupCommandLine("db.gdb", "db.gbk", all), "db.gdb db.gbk  -T -M -G -L -IG -V",
         backup::BackupArguments("db.gdb", "db.gbk", all), {"db.gdb", "db.gbk", "-T", "-M", "-G", "-L", "-IG", "-V"}},
        {backup::RestoreCommandLine("db.gbk", "db.gdb", defaults), "db.gbk db.gdb -C -REP ",
         backup::RestoreArguments("db.gbk", "db.gdb", defaults), {"db.gbk", "db.gdb", "-C", "-REP"}},
        {backup::RestoreCommandLine("db.gbk", "db.gdb", allButReplace), "db.gbk db.gdb -C -O -K -I -NO -V ",
         backup::RestoreArguments("db.gbk", "db.gdb", allButReplace),
         {"db.gbk", "db.gdb", "-C", "-O", "-K", "-I", "-NO", "-V"}},
        // Names that hold blanks are quoted in the text and reach the tool whole.
        {backup::BackupCommandLine("/my data/shop.fdb", "/my backups/shop_1_0.gbk", none),
         "\"/my data/shop.fdb\" \"/my backups/shop_1_0.gbk\"  -NT",
         backup::BackupArguments("/my data/shop.fdb", "/my backups/shop_1_0.gbk", none),
         {"/my data/shop.fdb", "/my backups/shop_1_0.gbk", "-NT"}},
    };
    for (const auto& c : cases) {
        // The texts keep the builders' spacing exactly: two blanks before the backup flags,
        // because the option text starts with a blank, and a trailing blank after the restore
        // flags; the argument vectors carry none of these blanks.
        EXPECT_EQ(c.line, c.expected);
        EXPECT_EQ(c.arguments, c.expectedArguments) << c.expected;
    }
    // Even with every backup option off, the option text is not empty; it holds -NT, which the
    // all-on case replaces with -T.
    EXPECT_EQ(backup::BackupOptionText(none), " -NT");
    EXPECT_EQ(backup::RestoreOptionText(defaults), "-C -REP ");
}

TEST(BackupTool, FoundInTheDirectoryElseOnThePath) {
    TempDir dir;
    // The temp directory is empty, so the search falls back to PATH; the assertion stops the test
    // if the tool is not installed there.
    const std::string onPath = backup::FindBackupTool(dir.path().string());
    ASSERT_FALSE(onPath.empty()) << "gbak is not on PATH";
    EXPECT_EQ(fs::path(onPath).filename(), "gbak");
    // With nothing in the directory, the program to start is exactly the PATH result.
    EXPECT_EQ(backup::BackupToolProgram(dir.path().string()), onPath);

    // gbak32.dll only says that a tool is there; the one started is still the one on PATH.
    std::ofstream(dir.file("gbak32.dll")) << "";
    EXPECT_EQ(backup::FindBackupTool(dir.path().string()), dir.file("gbak32.dll"));
    EXPECT_EQ(backup::BackupToolProgram(dir.path().string()), onPath);

    // An executable gbak in the directory comes first.
    std::ofstream(dir.file("gbak")) << "#!/bin/sh\nexit 0\n";
    // The execute bit is set before the checks below, which expect this script to win over both
    // the dll and the PATH tool.
    chmod(dir.file("gbak").c_str(), 0755);
    EXPECT_EQ(backup::FindBackupTool(dir.path().string()), dir.file("gbak"));
    EXPECT_EQ(backup::BackupToolProgram(dir.path().string()), dir.file("gbak"));
}

TEST(BackupTool, BacksUpAndRestoresEmployeeThroughFileNamesWithBlanks) {
    TempDir dir;
    // Works on a copy in the temp directory, so the restore and replace steps below write only
    // there.
    const std::string db = copyEmployee(dir);
    fs::create_directories(dir.path() / "my backups");
    const std::string file = dir.file("my backups/employee 0_0.gbk");
    const std::string restored = dir.file("restored employee.fdb");
    const std::string tool = backup::BackupToolProgram(dir.path().string());
    std::string output;
    // The callback may be called many times with pieces of text; appending keeps the whole
    // transcript for the searches below.
    auto collect = [&output](std::string_view piece) { output += piece; };

    backup::BackupOptions verbose;
    verbose.verbose = true;
    // Verbose adds -V, and the tool then reports each table it writes; the search below depends on
    // that line.
    const backup::ToolResult b = backup::RunTool(tool, backup::BackupArguments(db, file, verbose), {"SYSDBA", ""}, collect);
    ASSERT_TRUE(b.succeeded()) << b.error << output;
    // The exact line, spacing and newline included, is what the verbose tool prints for the
    // EMPLOYEE table.
    EXPECT_NE(output.find("gbak:    writing data for table EMPLOYEE\n"), std::string::npos) << output;
    EXPECT_GT(fs::file_size(file), 0u);

    output.clear();
    const backup::ToolResult r =
        backup::RunTool(tool, backup::RestoreArguments(file, restored, {}), {"SYSDBA", ""}, collect);
    ASSERT_TRUE(r.succeeded()) << r.error << output;
    const std::vector<std::string> counts = testsupport::tableRowCounts(db);
    // The original gives ten row counts, and the restored copy must match them entry by entry.
    ASSERT_EQ(counts.size(), 10u);
    EXPECT_EQ(testsupport::tableRowCounts(restored), counts);

    // Over the existing file: refused without "Replace Existing Database", done with it.
    backup::RestoreOptions keep;
    keep.replace = false;
    output.clear();
    // With replace off the arguments are -C without -REP; the tool then exits with status 1 and
    // reports that the file already exists.
    const backup::ToolResult refused = backup::RunTool(tool, backup::RestoreArguments(file, restored, keep), {}, collect);
    EXPECT_EQ(refused.exitCode, 1u);
    EXPECT_NE(output.find("already exists"), std::string::npos) << output;
    output.clear();
    // Restoring again with the defaults replaces the file, and equal row counts show the replaced
    // data is complete.
    const backup::ToolResult replaced = backup::RunTool(tool, backup::RestoreArguments(file, restored, {}), {}, collect);
    EXPECT_TRUE(replaced.succeeded()) << output;
    EXPECT_EQ(testsupport::tableRowCounts(restored), counts);
}

TEST(BackupTool, AFailingBackupReportsTheToolsStatusAndMessage) {
    TempDir dir;
    // This file is never created, so the tool fails when it opens the database.
    const std::string missing = dir.file("missing.fdb");
    std::string output;
    const backup::ToolResult r =
        backup::RunTool(backup::BackupToolProgram(dir.path().string()),
                        backup::BackupArguments(missing, dir.file("x.gbk"), {}), {"SYSDBA", ""},
                        [&output](std::string_view piece) { output += piece; });
    // started is true because the tool ran; this separates a tool that ran and failed from one
    // that could not be launched, which RunTool reports with started false.
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_FALSE(r.succeeded());
    // The tool quotes the full path in its message, so the search text is built from the same
    // path.
    EXPECT_NE(output.find("I/O error during \"open\" operation for file \"" + missing + "\""), std::string::npos)
        << output;
}

}  // namespace
