// What a failure tells the caller: the server's lines, the error codes, the SQL code and state and
// the statement that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "db/connection.h"
#include "db/error.h"
#include "db/statement.h"
#include "db_test_support.h"
#include "support/test_db.h"

namespace {

// True only when one message line equals the text exactly; a line that merely contains it does not
// count, which is why anyLineContains exists.
bool hasLine(const db::Error& e, const std::string& line) {
    return std::find(e.messages().begin(), e.messages().end(), line) != e.messages().end();
}

// Substring search over every message line, for server lines that wrap the wanted fragment in
// further text, such as a position or a quoted file name.
bool anyLineContains(const db::Error& e, const std::string& part) {
    return std::any_of(e.messages().begin(), e.messages().end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Runs f and returns the db::Error it throws by value, so the checks can run after the try block.
// Any other exception type passes through. If f returns normally, the test is marked failed and a
// locally built error is returned, so the caller still has a value to check.
db::Error caught(const std::function<void()>& f) {
    try {
        f();
    } catch (const db::Error& e) {
        return e;
    }
    ADD_FAILURE() << "no db::Error was thrown";
    return db::Error("nothing thrown");
}

// Each test gets a fresh database built from the master-detail fixture in its own temporary
// directory. conn_ is declared after dir_, so it is destroyed first and the connection closes
// before the directory goes.
class Errors : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("errors.fdb");
        // The 3 is the SQL dialect; the LivePosting suite passes 1 or 3 in this place.
        testsupport::createDatabaseFromFixture(path_, 3, "db_master_detail.sql");
        conn_ = dbtest::connectTo(path_);
    }
    testsupport::TempDir dir_;
    std::string path_;
    std::unique_ptr<db::Connection> conn_;
};

TEST_F(Errors, SyntaxError) {
    // The column list is missing, so the parser stops at FROM. "SELECT " is 7 characters, so FROM
    // starts at column 8, which is the column the expected line reports.
    const std::string sql = "SELECT FROM RDB$DATABASE";
    const db::Error e = caught([&] { db::Statement st(*conn_, sql); });
    EXPECT_TRUE(hasLine(e, "Dynamic SQL Error"));
    EXPECT_TRUE(hasLine(e, "SQL error code = -104"));
    EXPECT_TRUE(hasLine(e, "Token unknown - line 1, column 8"));
    EXPECT_TRUE(hasLine(e, "FROM"));
    EXPECT_EQ(e.sqlCode(), -104);
    EXPECT_EQ(e.sqlState(), "42000");
    EXPECT_FALSE(e.sqlMessages().empty());
    EXPECT_EQ(e.statement(), sql);
    EXPECT_FALSE(e.errorCodes().empty());
    // hasCode checks membership in errorCodes(), so the first listed code must be found, and 0 is
    // expected not to be among them.
    EXPECT_TRUE(e.hasCode(e.errorCodes().front()));
    EXPECT_FALSE(e.hasCode(0));
    // what() holds every line, so that a plain catch shows the whole message.
    EXPECT_NE(std::string(e.what()).find("Token unknown - line 1, column 8"), std::string::npos);
}

TEST_F(Errors, SyntaxErrorOnALaterLine) {
    const std::string sql = "SELECT NAME\nFROM DEPT\nWHERE WHERE";
    const db::Error e = caught([&] { conn_->execute(sql); });
    EXPECT_TRUE(hasLine(e, "Token unknown - line 3, column 7"));
    EXPECT_EQ(e.statement(), sql);
}

TEST_F(Errors, UnknownTableCarriesItsName) {
    const std::string sql = "SELECT * FROM NO_SUCH_TABLE";
    const db::Error e = caught([&] { db::Statement st(*conn_, sql); });
    EXPECT_TRUE(hasLine(e, "Table unknown"));
    EXPECT_TRUE(hasLine(e, "NO_SUCH_TABLE"));
    // "SELECT * FROM " is 14 characters, so the table name starts at column 15.
    EXPECT_TRUE(anyLineContains(e, "line 1, column 15"));
    EXPECT_EQ(e.sqlCode(), -204);
    EXPECT_EQ(e.sqlState(), "42S02");
    EXPECT_EQ(e.statement(), sql);
    EXPECT_FALSE(e.errorCodes().empty());
}

TEST_F(Errors, ConstraintViolationAtExecute) {
    // DEPT_ID 1 already exists in the fixture. The statement prepares fine and fails only when it
    // runs, on the primary key.
    const std::string sql = "INSERT INTO DEPT (DEPT_ID, NAME) VALUES (1, 'Again')";
    const db::Error e = caught([&] { conn_->execute(sql); });
    EXPECT_TRUE(anyLineContains(e, "violation of PRIMARY or UNIQUE KEY constraint"));
    EXPECT_TRUE(anyLineContains(e, "DEPT"));
    EXPECT_EQ(e.sqlCode(), -803);
    EXPECT_EQ(e.statement(), sql);
}

// A connect failure has no statement, so statement() is empty, and the connection stays
// disconnected.
TEST(ConnectErrors, MissingFileNamesTheFile) {
    testsupport::TempDir dir;
    db::Connection c;
    c.databaseName = dir.file("missing.fdb");
    c.userName = "SYSDBA";
    const db::Error e = caught([&] { c.connect(); });
    EXPECT_TRUE(anyLineContains(e, "I/O error during \"open\" operation for file \"" + c.databaseName + "\""));
    EXPECT_EQ(e.sqlCode(), -902);
    EXPECT_FALSE(e.errorCodes().empty());
    EXPECT_TRUE(e.statement().empty());
    EXPECT_FALSE(c.isConnected());
}

// Each case is refused by the library itself: the error has exactly one message line, SQL code 0
// and no error codes.
TEST(ConnectErrors, ClientSideFailuresAreErrorsToo) {
    struct Case {
        const char* what;
        db::Protocol protocol;
        const char* server;
        const char* database;
        const char* fragment;
    };
    const Case cases[] = {
        {"no database name", db::Protocol::Local, "", "", "No database name"},
        {"Net BEUI", db::Protocol::NetBEUI, "host", "/db/x.fdb", "\"Net BEUI\" is not available"},
        {"Novell", db::Protocol::Novell, "host", "/db/x.fdb", "\"Novell\" is not available"},
        {"TCP IP without a server", db::Protocol::TcpIp, "", "/db/x.fdb", "needs a server name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db::Connection conn;
        conn.protocol = c.protocol;
        conn.server = c.server;
        conn.databaseName = c.database;
        const db::Error e = caught([&] { conn.connect(); });
        EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        EXPECT_EQ(e.messages().size(), 1u);
        EXPECT_EQ(e.sqlCode(), 0);
        EXPECT_TRUE(e.errorCodes().empty());
        EXPECT_FALSE(conn.isConnected());
    }
}

}  // namespace
