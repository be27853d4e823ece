#pragma once
// Real Firebird databases for tests: temporary folders, databases built from fixture scripts,
// copies of the EMPLOYEE sample.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Creates the database at dbPath in the given dialect (page size 8192, character set UTF8) with
// isql-fb and runs the script text in it (SET TERM and -- comments work as in isql).
// Throws std::runtime_error with isql's output when anything fails.
void createDatabase(const std::string& dbPath, int dialect, const std::string& scriptText = {});

// The same, reading the script from tests/fixtures/<fixtureName>.
void createDatabaseFromFixture(const std::string& dbPath, int dialect, const std::string& fixtureName);

// Copies the EMPLOYEE sample (built once per build tree) to dir/employee.fdb and returns its path.
std::string copyEmployee(const TempDir& dir);

// Runs isql-fb on dbPath with the script text; returns its output; throws when it fails.
std::string runIsql(const std::string& dbPath, const std::string& scriptText);
// The same through a client of clientCharSet (isql -ch); the script, UTF-8 text, is first turned
// into that set's bytes (iconvName: the set's name for iconv). An empty clientCharSet is runIsql.
std::string runIsqlAs(const std::string& dbPath, const std::string& scriptText, const std::string& clientCharSet,
                      const std::string& iconvName = "UTF-8");

// The row count of every table of the database, "NAME count" in name order, read through a
// connection of its own.
std::vector<std::string> tableRowCounts(const std::string& dbPath);

// The loopback server of the test run, if the environment names one ("localhost/3051") and its
// SYSDBA password; empty when tests run without it.
std::string testServer();
std::string testServerPassword();

}  // namespace testsupport
