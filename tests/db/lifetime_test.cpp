// Lifetimes: a connection and its dependants (a transaction, a statement and a data set in that
// transaction, a row cursor) destroyed in every order. After each destruction the survivors either
// work or, when what they depend on has gone, refuse with db::Error; none touches a destroyed object
// (run under AddressSanitizer to see that too).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "db/connection.h"
#include "db/data_set.h"
#include "db/error.h"
#include "db/row_cursor.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "db_test_support.h"
#include "support/test_db.h"

namespace {

enum Part { kConnection, kTransaction, kStatement, kDataSet, kRowCursor, kParts };

const char* partName(int p) {
    static const char* const names[] = {"connection", "transaction", "statement", "data set", "row cursor"};
    return names[p];
}

// One connection with a dependant of each kind, all in use: the statement's cursor is open, the data
// set is open with a blob not yet read, the row cursor has read its first chunk.
struct Parts {
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Transaction> transaction;
    std::unique_ptr<db::Statement> statement;
    std::unique_ptr<db::DataSet> dataSet;
    std::unique_ptr<db::RowCursor> rowCursor;

    explicit Parts(const std::string& path) {
        connection = dbtest::connectTo(path);
        transaction = std::make_unique<db::Transaction>(*connection, db::Isolation::Concurrency);
        statement = std::make_unique<db::Statement>(*connection, "SELECT NAME FROM DEPT ORDER BY DEPT_ID",
                                                    transaction.get());
        statement->open();
        dataSet = std::make_unique<db::DataSet>("Emp", *connection, transaction.get());
        dataSet->setSql({"SELECT * FROM EMP ORDER BY EMP_ID"});
        dataSet->setKeyColumns({"EMP_ID"});
        dataSet->open();
        rowCursor = std::make_unique<db::RowCursor>(*connection, "DEPT");
        rowCursor->open();
    }

    void destroy(int p) {
        switch (p) {
            case kConnection: connection.reset(); break;
            case kTransaction: transaction.reset(); break;
            case kStatement: statement.reset(); break;
            case kDataSet: dataSet.reset(); break;
            case kRowCursor: rowCursor.reset(); break;
        }
    }

    // What a caller of each survivor sees.
    void checkSurvivors() {
        const bool noConnection = !connection;
        const bool noTransaction = !transaction || noConnection;
        if (transaction) {
            if (noConnection) {
                EXPECT_FALSE(transaction->isActive());
                EXPECT_THROW(transaction->start(), db::Error);
                EXPECT_THROW(transaction->connection(), db::Error);
            } else {
                EXPECT_TRUE(transaction->isActive());
            }
        }
        if (statement) {
            if (noTransaction) {
                EXPECT_FALSE(statement->isPrepared());
                EXPECT_FALSE(statement->fetch());
                EXPECT_THROW(statement->open(), db::Error);
                EXPECT_THROW(statement->transaction(), db::Error);
            } else {
                EXPECT_TRUE(statement->isCursorOpen());
                EXPECT_NO_THROW(statement->value(0));
            }
        }
        if (dataSet) {
            if (noTransaction) {
                EXPECT_FALSE(dataSet->isOpen());
                EXPECT_EQ(dataSet->rowCount(), 0u);
                EXPECT_THROW(dataSet->open(), db::Error);
                EXPECT_THROW(dataSet->transaction(), db::Error);
                if (noConnection) {
                    EXPECT_THROW(dataSet->connection(), db::Error);
                }
            } else {
                ASSERT_TRUE(dataSet->isOpen());
                // The blob is read now, through the transaction.
                EXPECT_EQ(dataSet->text("NOTE"), "Leads the team");
            }
        }
        if (rowCursor) {
            if (noConnection) {
                EXPECT_FALSE(rowCursor->isOpen());
                EXPECT_THROW(rowCursor->open(), db::Error);
                EXPECT_THROW(rowCursor->connection(), db::Error);
            } else {
                ASSERT_TRUE(rowCursor->isOpen());
                EXPECT_EQ(rowCursor->value(1, "NAME").asString(), "Research");
            }
        }
    }
};

TEST(Lifetimes, EveryOrderOfDestruction) {
    testsupport::TempDir dir;
    const std::string path = dir.file("lifetimes.fdb");
    testsupport::createDatabaseFromFixture(path, 3, "db_master_detail.sql");
    // Keeps the database open between the cases, so that each attaches quickly.
    auto keeper = dbtest::connectTo(path);

    std::array<int, kParts> order{kConnection, kTransaction, kStatement, kDataSet, kRowCursor};
    int orders = 0;
    do {
        std::string trace;
        for (int p : order) trace += std::string(trace.empty() ? "" : ", ") + partName(p);
        SCOPED_TRACE("destroyed in the order: " + trace);
        Parts parts(path);
        for (int p : order) {
            parts.destroy(p);
            parts.checkSurvivors();
        }
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 120);
}

TEST(Lifetimes, DisconnectClosesRowCursorsAndDataSetsThatOpenAgain) {
    testsupport::TempDir dir;
    const std::string path = dir.file("reopen.fdb");
    testsupport::createDatabaseFromFixture(path, 3, "db_master_detail.sql");
    Parts parts(path);
    std::vector<db::RowEvent> events;
    parts.rowCursor->setListener([&](db::RowEvent e, size_t, size_t) { events.push_back(e); });

    parts.connection->disconnect();
    EXPECT_FALSE(parts.rowCursor->isOpen());
    EXPECT_EQ(events, (std::vector<db::RowEvent>{db::RowEvent::AboutToReset, db::RowEvent::Reset}));
    EXPECT_FALSE(parts.dataSet->isOpen());
    EXPECT_FALSE(parts.statement->isPrepared());
    EXPECT_FALSE(parts.transaction->isActive());

    // Each connects again when used.
    parts.rowCursor->open();
    EXPECT_TRUE(parts.connection->isConnected());
    EXPECT_EQ(parts.rowCursor->value(0, "NAME").asString(), "Sales");
    parts.dataSet->open();
    EXPECT_EQ(parts.dataSet->rowCount(), 5u);
    EXPECT_EQ(parts.dataSet->text("NOTE"), "Leads the team");
    EXPECT_TRUE(parts.transaction->isActive());
}

}  // namespace
