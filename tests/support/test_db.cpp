/*
 * Gives tests real Firebird databases by running the isql-fb command-line tool through a shell
 * pipe, with scripts written into private TempDir folders. createDatabase and
 * createDatabaseFromFixture wrap a script with dialect and CREATE DATABASE lines and run it with
 * no database argument. runIsqlAs may first recode the script with iconv. tableRowCounts reads
 * counts back through a db::Connection of its own, and the two environment readers return empty
 * strings when their variables are unset.
 */
#include "support/test_db.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "db/connection.h"
#include "db/statement.h"

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    // Up to 100 names are tried. create_directory returns false for a name that already exists, so
    // a clash with another run just draws a new random number.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / ("kestrel-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        if (fs::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

std::string runIsqlAs(const std::string& dbPath, const std::string& scriptText, const std::string& clientCharSet,
                      const std::string& iconvName) {
    // Both script files sit in this folder, which is removed on return whether isql succeeded or
    // threw.
    TempDir work;
    const std::string scriptFile = work.file("script.sql");
    {
        std::ofstream out(scriptFile);
        out << scriptText << "\n";
    }
    std::string cmd, input = scriptFile;
    if (!clientCharSet.empty()) {
        // The script's bytes as a client of that character set would have written them.
        input = work.file("client.sql");
        // The && runs isql only after iconv succeeds, so a failed conversion also gives a nonzero
        // status. iconv's output file then replaces the script as isql's input.
        cmd = "iconv -f UTF-8 -t " + iconvName + " '" + scriptFile + "' > '" + input + "' && ";
    }
    // The embedded engine needs no password; a FIREBIRD variable pointing at a private server's
    // configuration would make it use that server's security database, so it is dropped here.
    cmd += "env -u FIREBIRD isql-fb -b -q -user SYSDBA";
    if (!clientCharSet.empty()) cmd += " -ch " + clientCharSet;
    // With an empty dbPath no database is named, so the script itself must create or connect to
    // one, as createDatabase's script does.
    if (!dbPath.empty()) cmd += " '" + dbPath + "'";
    // 2>&1 folds isql's error messages into the captured output, so the exception text carries
    // them.
    cmd += " -i '" + input + "' 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run isql-fb");
    std::string output;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
    // pclose gives the shell's wait status. Any nonzero value, from iconv or isql, throws with
    // everything read so far.
    const int status = pclose(pipe);
    if (status != 0) throw std::runtime_error("isql-fb failed on " + dbPath + ":\n" + output);
    return output;
}

// The empty character set skips the iconv step, so the UTF-8 default name is not used here.
std::string runIsql(const std::string& dbPath, const std::string& scriptText) { return runIsqlAs(dbPath, scriptText, {}); }

void createDatabase(const std::string& dbPath, int dialect, const std::string& scriptText) {
    std::ostringstream s;
    // Example: dialect 3 and /tmp/a.fdb give "SET SQL DIALECT 3;", then "CREATE DATABASE
    // '/tmp/a.fdb' …", the script, and a closing COMMIT so the script's last statements are
    // stored.
    s << "SET SQL DIALECT " << dialect << ";\n"
      << "CREATE DATABASE '" << dbPath << "' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n"
      << scriptText << "\nCOMMIT;\n";
    runIsql({}, s.str());
}

void createDatabaseFromFixture(const std::string& dbPath, int dialect, const std::string& fixtureName) {
    // KESTREL_FIXTURES_DIR is a macro supplied by the build.
    std::ifstream in(std::string(KESTREL_FIXTURES_DIR) + "/" + fixtureName);
    if (!in) throw std::runtime_error("missing fixture " + fixtureName);
    std::stringstream ss;
    ss << in.rdbuf();
    createDatabase(dbPath, dialect, ss.str());
}

std::string copyEmployee(const TempDir& dir) {
    const std::string target = dir.file("employee.fdb");
    // overwrite_existing lets a second call in the same folder replace the earlier copy instead of
    // throwing.
    fs::copy_file(KESTREL_EMPLOYEE_DB, target, fs::copy_options::overwrite_existing);
    return target;
}

std::string testServer() {
    const char* s = std::getenv("KESTREL_TEST_SERVER");
    return s ? s : "";
}

std::string testServerPassword() {
    const char* s = std::getenv("KESTREL_TEST_PASSWORD");
    return s ? s : "";
}

std::vector<std::string> tableRowCounts(const std::string& dbPath) {
    db::Connection c;
    c.databaseName = dbPath;
    c.userName = "SYSDBA";
    c.connect();
    std::vector<std::string> names;
    {
        // System flag 0 and no view BLR keep user tables only. TRIM drops the blank padding of the
        // stored names, so they can be spliced into the COUNT query below.
        db::Statement st(c, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                            "AND RDB$VIEW_BLR IS NULL ORDER BY 1");
        st.open();
        while (st.fetch()) names.push_back(st.value(0).asString());
    }
    // The names are collected first and their statement is closed before the count statements run
    // on the same connection.
    std::vector<std::string> counts;
    for (const auto& n : names) {
        db::Statement st(c, "SELECT COUNT(*) FROM " + n);
        st.open();
        st.fetch();
        // Example entry: "EMP 5".
        counts.push_back(n + " " + st.value(0).asString());
    }
    return counts;
}

}  // namespace testsupport
