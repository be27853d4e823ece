// Connections: the dialect of the attached database, database creation, the connect and disconnect
// hooks, and refresh across two attachments of the same file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/data_set.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "db_test_support.h"
#include "support/test_db.h"

namespace {

class DialectOfAttachedDatabase : public ::testing::TestWithParam<int> {};

// The database is built from the fixture in the parameter's dialect, so dialect() after connect
// must report what the file holds rather than a fixed default.
TEST_P(DialectOfAttachedDatabase, IsReadAfterConnecting) {
    testsupport::TempDir dir;
    const std::string path = dir.file("d.fdb");
    testsupport::createDatabaseFromFixture(path, GetParam(), "db_master_detail.sql");
    db::Connection c;
    c.databaseName = path;
    c.userName = "SYSDBA";
    c.connect();
    EXPECT_TRUE(c.isConnected());
    EXPECT_EQ(c.dialect(), GetParam());
    // Statements are prepared in the database's dialect: in dialect 1 "x" is a string.
    db::Statement st(c, GetParam() == 1 ? "SELECT \"x\" FROM RDB$DATABASE" : "SELECT 'x' FROM RDB$DATABASE");
    st.open();
    ASSERT_TRUE(st.fetch());
    // In dialect 1 a double-quoted "x" is a string literal, and in dialect 3 'x' is. Either way
    // the one-character text x comes back, which shows the statement was prepared in the attached
    // database's dialect.
    EXPECT_EQ(st.value(0).asString(), "x");
    c.disconnect();
    EXPECT_FALSE(c.isConnected());
}

// createDatabase both creates the file and leaves the connection attached with databaseName set to
// the new path. The inner block destroys that connection before the checks, so every read below
// goes through fresh attachments.
TEST_P(DialectOfAttachedDatabase, CreateDatabase) {
    testsupport::TempDir dir;
    const std::string path = dir.file("created.fdb");
    {
        db::Connection c;
        c.userName = "SYSDBA";
        // The page size given here comes back below through MON$PAGE_SIZE as 4096, and the dialect
        // through MON$SQL_DIALECT.
        c.createDatabase(path, GetParam(), 4096);
        EXPECT_TRUE(c.isConnected());
        EXPECT_EQ(c.databaseName, path);
        EXPECT_EQ(c.dialect(), GetParam());
        // The DDL runs in an explicit transaction and is committed, so table T is visible to the
        // separate attachments opened after the block.
        db::Transaction ddl(c);
        c.execute("CREATE TABLE T (A INTEGER)", &ddl);
        ddl.commit();
    }
    // A second attachment reads the dialect back from the file itself, not from the connection
    // that created it.
    auto again = dbtest::connectTo(path);
    EXPECT_EQ(again->dialect(), GetParam());
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT MON$PAGE_SIZE FROM MON$DATABASE").asInt(), 4096);
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT MON$SQL_DIALECT FROM MON$DATABASE").asInt(), GetParam());
    // A created database is expected to have UTF8 as its default character set. TRIM removes the
    // padding of the fixed-width system column before the comparison.
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").asString(),
              "UTF8");
    // COUNT(*) equal to 0 shows that the committed CREATE TABLE reached the file and that the
    // table starts empty.
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT COUNT(*) FROM T").asInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialects, DialectOfAttachedDatabase, ::testing::Values(1, 3),
                         [](const auto& info) { return "Dialect" + std::to_string(info.param); });

// Each hook records whether the connection is attached and what dialect it reports at the moment
// of the call, so the expected list checks both the order and the state.
TEST(ConnectionHooks, CalledInOrderAroundConnectAndDisconnect) {
    testsupport::TempDir dir;
    const std::string path = dir.file("hooks.fdb");
    // A dialect 1 database makes the timing visible: before attaching the connection reports
    // dialect 3, and once attached it reports the file's dialect 1.
    testsupport::createDatabase(path, 1);
    std::vector<std::string> calls;
    db::Connection c;
    c.databaseName = path;
    c.userName = "SYSDBA";
    // record builds a fresh hook that captures calls by reference and the label pointer by value.
    // The labels are string literals, so the pointer stays valid for as long as the hook lives.
    auto record = [&](const char* what) {
        return [&calls, what](db::Connection& conn) {
            calls.push_back(std::string(what) + (conn.isConnected() ? " connected" : " disconnected") + " dialect " +
                            std::to_string(conn.dialect()));
        };
    };
    c.beforeConnect = record("beforeConnect");
    c.afterConnect = record("afterConnect");
    c.beforeDisconnect = record("beforeDisconnect");

    c.connect();
    // A connect on an attached connection, and a disconnect on a detached one, must be no-ops, so
    // each hook appears exactly once in calls.
    c.connect();  // already connected: no hooks
    c.disconnect();
    c.disconnect();  // already disconnected: no hooks
    // beforeConnect still sees a detached connection with dialect 3. afterConnect and
    // beforeDisconnect both see it attached with the file's dialect 1.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "beforeConnect disconnected dialect 3",
                         "afterConnect connected dialect 1",
                         "beforeDisconnect connected dialect 1",
                     }));

    // The hooks belong to the connection's owner, which is going away with it: destroying a
    // connected connection detaches without calling them.
    calls.clear();
    {
        db::Connection owned;
        owned.databaseName = path;
        owned.userName = "SYSDBA";
        owned.connect();
        // The hook is set only after connecting, so nothing but the destructor could trigger it.
        // calls staying empty shows that destruction detaches without calling it.
        owned.beforeDisconnect = record("beforeDisconnect");
    }
    EXPECT_TRUE(calls.empty());
}

// beforeConnect runs before the parameters are read. A hook that fills in databaseName on a
// connection that had none still yields a successful attach.
TEST(ConnectionHooks, BeforeConnectMayChangeTheParameters) {
    testsupport::TempDir dir;
    const std::string path = dir.file("late.fdb");
    testsupport::createDatabase(path, 3);
    db::Connection c;
    c.userName = "SYSDBA";
    c.beforeConnect = [&](db::Connection& conn) { conn.databaseName = path; };
    c.connect();
    EXPECT_TRUE(c.isConnected());
}

// The hook captures whether ds was still open when it ran. true here, together with ds closed
// afterwards, means disconnect closes data sets only after beforeDisconnect has returned.
TEST(ConnectionHooks, DisconnectClosesDataSetsAfterBeforeDisconnect) {
    testsupport::TempDir dir;
    const std::string path = dir.file("close.fdb");
    testsupport::createDatabaseFromFixture(path, 3, "db_master_detail.sql");
    auto c = dbtest::connectTo(path);
    db::DataSet ds("Dept", *c);
    ds.setSql({"SELECT * FROM DEPT"});
    ds.open();
    bool openInHook = false;
    c->beforeDisconnect = [&](db::Connection&) { openInHook = ds.isOpen(); };
    c->disconnect();
    EXPECT_TRUE(openInHook);
    EXPECT_FALSE(ds.isOpen());
    // Opening again connects again.
    ds.open();
    // Opening the data set on the detached connection attached it again and read all three
    // departments of the fixture.
    EXPECT_TRUE(c->isConnected());
    EXPECT_EQ(ds.rowCount(), 3u);
}

// After disconnect, both the statement with an open cursor and the merely prepared one lose their
// prepared state. fetch then reports no row, while open and execute throw db::Error.
TEST(ConnectionLifetime, StatementsOutlivingTheAttachment) {
    testsupport::TempDir dir;
    const std::string path = dir.file("outlive.fdb");
    testsupport::createDatabaseFromFixture(path, 3, "db_master_detail.sql");
    auto c = dbtest::connectTo(path);
    auto withCursor = std::make_unique<db::Statement>(*c, "SELECT NAME FROM DEPT ORDER BY DEPT_ID");
    auto prepared = std::make_unique<db::Statement>(*c, "SELECT NAME FROM EMP");
    withCursor->open();
    ASSERT_TRUE(withCursor->fetch());
    // Ordered by DEPT_ID, the first department of the fixture is Sales.
    EXPECT_EQ(withCursor->value(0).asString(), "Sales");

    c->disconnect();
    EXPECT_FALSE(withCursor->isCursorOpen());
    EXPECT_FALSE(withCursor->isPrepared());
    EXPECT_FALSE(withCursor->fetch());
    EXPECT_THROW(withCursor->open(), db::Error);
    EXPECT_THROW(prepared->execute(), db::Error);
    // Destroying a statement after its connection detached must still succeed.
    withCursor.reset();

    // A statement prepared after reconnecting works; one that outlives the connection object is
    // inert and can still be destroyed.
    c->connect();
    db::Statement again(*c, "SELECT COUNT(*) FROM DEPT");
    again.open();
    ASSERT_TRUE(again.fetch());
    EXPECT_EQ(again.value(0).asInt(), 3);
    // late keeps an open cursor while its connection object is destroyed a few lines below.
    auto late = std::make_unique<db::Statement>(*c, "SELECT NAME FROM DEPT");
    late->open();
    late->fetch();
    again.close();
    prepared.reset();
    c.reset();
    // With the connection object gone, late is left unprepared and open throws db::Error.
    EXPECT_FALSE(late->isPrepared());
    EXPECT_THROW(late->open(), db::Error);
}

// For Local, the connection string is databaseName unchanged, and server is ignored even when the
// name carries its own host prefix. For TcpIp it is server, a colon, then databaseName, with a
// /port suffix and spaces kept as given.
TEST(ConnectionString, ByProtocol) {
    struct Case {
        db::Protocol protocol;
        const char* server;
        const char* database;
        const char* expected;
    };
    const Case cases[] = {
        {db::Protocol::Local, "", "/data/model.fdb", "/data/model.fdb"},
        {db::Protocol::Local, "ignored", "host:/data/model.fdb", "host:/data/model.fdb"},
        {db::Protocol::TcpIp, "dbhost", "/data/model.fdb", "dbhost:/data/model.fdb"},
        {db::Protocol::TcpIp, "localhost/3051", "/data/my model.fdb", "localhost/3051:/data/my model.fdb"},
    };
    for (const auto& c : cases) {
        db::Connection conn;
        conn.protocol = c.protocol;
        conn.server = c.server;
        conn.databaseName = c.database;
        EXPECT_EQ(conn.connectionString(), c.expected);
    }
}

// The cases show that -1 and 0 both map to Local, that 1 to 3 map to NetBEUI, Novell and TcpIp,
// and that 7 also maps to TcpIp. protocolName gives the display text of each.
TEST(ConnectionString, ProtocolCodes) {
    struct Case {
        int code;
        db::Protocol protocol;
        const char* name;
    };
    const Case cases[] = {
        {-1, db::Protocol::Local, "Local"},     {0, db::Protocol::Local, "Local"},
        {1, db::Protocol::NetBEUI, "Net BEUI"}, {2, db::Protocol::Novell, "Novell"},
        {3, db::Protocol::TcpIp, "TCP IP"},     {7, db::Protocol::TcpIp, "TCP IP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(db::protocolFromInt(c.code), c.protocol);
        EXPECT_EQ(db::protocolName(db::protocolFromInt(c.code)), c.name);
    }
}

// Two data sets, master and detail, are open on mine while another attachment commits new rows.
// Refreshing the connection must re-read both.
TEST(ConnectionRefresh, ShowsRowsAnotherAttachmentCommitted) {
    testsupport::TempDir dir;
    const std::string path = dir.file("refresh.fdb");
    testsupport::createDatabaseFromFixture(path, 3, "db_master_detail.sql");
    auto mine = dbtest::connectTo(path);
    db::DataSet dept("Dept", *mine);
    dept.setSql({"SELECT * FROM DEPT", "ORDER BY DEPT_ID"});
    dept.setKeyColumns({"DEPT_ID"});
    db::DataSet emp("Emp", *mine);
    // The detail's :DEPT_ID parameter is filled from the master's current row once setMaster links
    // them.
    emp.setSql({"SELECT * FROM EMP WHERE DEPT_ID = :DEPT_ID", "ORDER BY EMP_ID"});
    emp.setMaster(&dept);
    dept.open();
    emp.open();
    // Research has DEPT_ID 2, and its two employees are what the detail holds.
    dept.next();  // Research
    ASSERT_EQ(emp.rowCount(), 2u);

    {
        auto other = dbtest::connectTo(path);
        db::Transaction t(*other);
        other->execute("INSERT INTO DEPT (DEPT_ID, NAME) VALUES (0, 'Board')", &t);
        // Board with DEPT_ID 0 sorts before every other department, and Erik joins Research, the
        // department dept is on.
        other->execute("INSERT INTO EMP (EMP_ID, DEPT_ID, NAME) VALUES (23, 2, 'Erik')", &t);
        t.commit();
    }
    // The open data sets still show what they read.
    EXPECT_EQ(dept.rowCount(), 3u);
    // Without a refresh, the data sets keep the rows they read before the other attachment
    // committed.
    EXPECT_EQ(emp.rowCount(), 2u);

    mine->refresh();
    EXPECT_EQ(dept.rowCount(), 4u);
    // The current row is kept by its key, though a new row now comes before it.
    EXPECT_EQ(dept.text("NAME"), "Research");
    // Board is now row 0, so Research moved from index 1 to 2. The current row was found again
    // through the DEPT_ID key set above, not by its old index.
    EXPECT_EQ(dept.currentRow(), 2);
    // The detail was re-read for Research as well: Andreas, Dora and, with the highest EMP_ID 23,
    // Erik last.
    ASSERT_EQ(emp.rowCount(), 3u);
    emp.last();
    EXPECT_EQ(emp.text("NAME"), "Erik");
}

TEST(ConnectionRefresh, CommitsWhatThisConnectionWrote) {
    testsupport::TempDir dir;
    const std::string path = dir.file("commit.fdb");
    testsupport::createDatabaseFromFixture(path, 3, "db_master_detail.sql");
    auto mine = dbtest::connectTo(path);
    // Without a transaction argument, the update runs in work that a new attachment cannot see, as
    // the next line checks.
    mine->execute("UPDATE DEPT SET NAME = 'Sales and Marketing' WHERE DEPT_ID = 1");
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT NAME FROM DEPT WHERE DEPT_ID = 1").asString(), "Sales");
    // refresh commits that pending work, so the new name becomes visible to another attachment.
    mine->refresh();
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT NAME FROM DEPT WHERE DEPT_ID = 1").asString(),
              "Sales and Marketing");
}

TEST(ConnectionLifetime, StartingATransactionOnALostAttachmentFails) {
    testsupport::TempDir dir;
    const std::string path = dir.file("lost.fdb");
    testsupport::createDatabaseFromFixture(path, 3, "db_master_detail.sql");
    auto mine = dbtest::connectTo(path);
    // CURRENT_CONNECTION gives this attachment's id. It is read as text to build the DELETE
    // against MON$ATTACHMENTS below.
    db::Statement id(*mine, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    id.open();
    ASSERT_TRUE(id.fetch());
    const std::string attachment = id.value(0).asString();
    id.close();
    // The default transaction is committed, so the attachment holds no open transaction when it is
    // ended from elsewhere.
    mine->defaultTransaction().commit();
    // An administrator ends this attachment from another one.
    dbtest::executeAndCommitElsewhere(path, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + attachment);

    db::Transaction t(*mine);
    // Deleting the MON$ATTACHMENTS row ended the attachment on the server while the connection
    // object still considers itself connected. start throws db::Error and leaves t inactive.
    EXPECT_THROW(t.start(), db::Error);
    EXPECT_FALSE(t.isActive());
    // Connected again, the same transaction starts.
    mine->disconnect();
    mine->connect();
    t.start();
    EXPECT_TRUE(t.isActive());
    mine->execute("UPDATE DEPT SET NAME = 'Back' WHERE DEPT_ID = 3", &t);
    t.commit();
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT NAME FROM DEPT WHERE DEPT_ID = 3").asString(), "Back");
}

}  // namespace
