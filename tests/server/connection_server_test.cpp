// Connections over TCP/IP to the loopback Firebird server that `make test` starts (port 3051, its own
// security database). A database the server has open cannot be opened embedded, so each test
// creates its database embedded first and reaches it only through the server afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/data_set.h"
#include "db/error.h"
#include "support/test_db.h"

using namespace testsupport;

namespace {

const char* const kNoServer =
    "the loopback Firebird server is not running (KESTREL_TEST_SERVER is not set); "
    "make test or scripts/test starts it";

void useServer(db::Connection& c, const std::string& path, const std::string& password) {
    c.protocol = db::Protocol::TcpIp;
    c.server = testServer();
    c.databaseName = path;
    c.userName = "SYSDBA";
    c.password = password;
}

bool anyLineContains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class ServerConnection : public ::testing::TestWithParam<int> {};

TEST_P(ServerConnection, RightPasswordConnectsAndReadsRows) {
    if (testServer().empty()) GTEST_SKIP() << kNoServer;
    const int dialect = GetParam();
    TempDir dir;
    const std::string path = dir.file("remote.fdb");
    createDatabase(path, dialect,
                   "CREATE TABLE GREETING (ID INTEGER NOT NULL PRIMARY KEY, TXT VARCHAR(40));\n"
                   "COMMIT;\n"
                   "INSERT INTO GREETING VALUES (1, 'over the wire');\n");

    db::Connection c;
    useServer(c, path, testServerPassword());
    EXPECT_EQ(c.connectionString(), testServer() + ":" + path);
    c.connect();
    ASSERT_TRUE(c.isConnected());
    EXPECT_EQ(c.dialect(), dialect);

    db::DataSet rows("Greeting", c);
    rows.setSql({"SELECT ID, TXT FROM GREETING"});
    rows.open();
    ASSERT_EQ(rows.rowCount(), 1u);
    EXPECT_EQ(rows.value("ID").asInt(), 1);
    EXPECT_EQ(rows.text("TXT"), "over the wire");

    // The attachment really goes through the network, not the embedded engine.
    db::DataSet me("Me", c);
    me.setSql({"SELECT MON$REMOTE_PROTOCOL, MON$USER FROM MON$ATTACHMENTS",
               "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"});
    me.open();
    ASSERT_EQ(me.rowCount(), 1u);
    EXPECT_EQ(me.text("MON$REMOTE_PROTOCOL").rfind("TCP", 0), 0u) << me.text("MON$REMOTE_PROTOCOL");
    EXPECT_EQ(me.text("MON$USER").substr(0, 6), "SYSDBA");

    c.disconnect();
    EXPECT_FALSE(c.isConnected());
}

INSTANTIATE_TEST_SUITE_P(Dialects, ServerConnection, ::testing::Values(1, 3),
                         [](const auto& info) { return "Dialect" + std::to_string(info.param); });

TEST(ServerLogin, WrongPasswordIsRefusedWithTheServersMessage) {
    if (testServer().empty()) GTEST_SKIP() << kNoServer;
    TempDir dir;
    const std::string path = dir.file("remote.fdb");
    createDatabase(path, 3);

    db::Connection c;
    useServer(c, path, testServerPassword() + "-wrong");
    try {
        c.connect();
        FAIL() << "a wrong password connected";
    } catch (const db::Error& e) {
        EXPECT_TRUE(anyLineContains(e.messages(), "Your user name and password are not defined"))
            << e.what();
        EXPECT_EQ(e.sqlCode(), -902);
    }
    EXPECT_FALSE(c.isConnected());

    // The same connection object logs in once the password is right.
    c.password = testServerPassword();
    c.connect();
    EXPECT_TRUE(c.isConnected());
}

// Net BEUI and Novell do not exist here: connecting fails at once, naming the protocol, and the
// stored protocol is kept. The host name is one that could not be resolved, so any attempt to
// reach the network would give a different message. These need no server.
struct MissingProtocol {
    db::Protocol protocol;
    const char* name;
};

void PrintTo(const MissingProtocol& p, std::ostream* os) { *os << p.name; }

class ProtocolNotAvailable : public ::testing::TestWithParam<MissingProtocol> {};

TEST_P(ProtocolNotAvailable, ConnectFailsNamingTheProtocol) {
    db::Connection c;
    c.protocol = GetParam().protocol;
    c.server = "kestrel-no-such-host.invalid";
    c.databaseName = "/nowhere/model.gdb";
    c.userName = "SYSDBA";
    c.password = "kestrel";
    try {
        c.connect();
        FAIL() << "connected with " << GetParam().name;
    } catch (const db::Error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(GetParam().name), std::string::npos) << what;
        EXPECT_NE(what.find("not available"), std::string::npos) << what;
        EXPECT_EQ(what.find("network"), std::string::npos) << what;
        EXPECT_TRUE(e.errorCodes().empty()) << what;
    }
    EXPECT_FALSE(c.isConnected());
    EXPECT_EQ(c.protocol, GetParam().protocol);
    EXPECT_EQ(db::protocolName(c.protocol), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Platform, ProtocolNotAvailable,
                         ::testing::Values(MissingProtocol{db::Protocol::NetBEUI, "Net BEUI"},
                                           MissingProtocol{db::Protocol::Novell, "Novell"}),
                         [](const auto& info) {
                             return info.param.protocol == db::Protocol::NetBEUI ? std::string("NetBEUI")
                                                                                 : std::string("Novell");
                         });

}  // namespace

// A server that does not answer: a loopback port where nothing listens. No server of ours needed.
TEST(ServerLogin, UnreachableServerGivesTheNetworkError) {
    db::Connection c;
    c.protocol = db::Protocol::TcpIp;
    c.server = "localhost/3059";
    c.databaseName = "/nowhere/model.gdb";
    c.userName = "SYSDBA";
    c.password = "kestrel";
    try {
        c.connect();
        FAIL() << "connected to a port where nothing listens";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Unable to complete network request"), std::string::npos) << e.what();
        EXPECT_EQ(e.sqlCode(), -902);
    }
    EXPECT_FALSE(c.isConnected());
}
