// Live data sets that write their rows back to a table (insert, edit, delete), as the model
// repository uses them: keys from a generator, defaults for new rows, an auto-committing transaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/data_set.h"
#include "db/error.h"
#include "db/transaction.h"
#include "db_test_support.h"
#include "support/test_db.h"

namespace {

using db::DataSetState;
using db::Value;

// Runs once per dialect. SetUp builds a read-only DEPT master and a live EMP detail, both in one
// read-committed transaction that commits each write.
class LivePosting : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        path_ = dir_.file("live.fdb");
        testsupport::createDatabaseFromFixture(path_, GetParam(), "db_master_detail.sql");
        conn_ = dbtest::connectTo(path_);
        // The third argument turns on auto-commit, as AutoCommitDecidesWhenOthersSeeTheRow shows
        // by running with false and true.
        tx_ = std::make_unique<db::Transaction>(*conn_, db::Isolation::ReadCommitted, true);
        dept_ = std::make_unique<db::DataSet>("Dept", *conn_, tx_.get());
        dept_->setSql({"SELECT * FROM DEPT", "ORDER BY DEPT_ID"});
        dept_->setKeyColumns({"DEPT_ID"});
        emp_ = std::make_unique<db::DataSet>("Emp", *conn_, tx_.get());
        // :DEPT_ID is taken from the master's current row, and the tests see the detail re-read
        // when dept_ moves.
        emp_->setSql({"SELECT * FROM EMP", "WHERE DEPT_ID = :DEPT_ID", "ORDER BY EMP_ID"});
        emp_->setMaster(dept_.get());
        emp_->setKeyColumns({"EMP_ID"});
        // setKeyTable names the table that inserts, updates and deletes are written to.
        emp_->setKeyTable("EMP");
        emp_->setLive(true);
        // When a new row is posted with EMP_ID null, the key is drawn from GEN_EMP_ID. A key the
        // caller sets is kept and draws nothing, as the Gert case shows.
        emp_->setGeneratorField("EMP_ID", "GEN_EMP_ID");
        // Runs on insert() to fill the new row. Scaled{300000, -2} means 300000 × 10^-2, which
        // displays as 3000.00.
        emp_->onNewRecord = [this](db::DataSet& ds) {
            ds.setValue("DEPT_ID", dept_->value("DEPT_ID"));
            ds.setValue("SALARY", Value(db::Scaled{300000, -2}));
        };
        dept_->open();
        emp_->open();
    }
    // Frees the data sets first and then the transaction, while the connection in conn_ is still
    // alive.
    void TearDown() override {
        emp_.reset();
        dept_.reset();
        tx_.reset();
    }

    // Reads through a separate new connection, so it sees only data that has been committed.
    Value committed(const std::string& sql) { return dbtest::scalarFromNewConnection(path_, sql); }

    testsupport::TempDir dir_;
    std::string path_;
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Transaction> tx_;
    std::unique_ptr<db::DataSet> dept_;
    std::unique_ptr<db::DataSet> emp_;
};

TEST_P(LivePosting, InsertTakesDefaultsAndTheKeyFromTheGenerator) {
    std::vector<db::DataSetEvent> events;
    emp_->addListener([&](db::DataSet&, db::DataSetEvent e) { events.push_back(e); });
    // With Bert current at row 1, insert() opens the new row at that position and pushes Bert
    // down.
    emp_->next();  // Bert
    emp_->insert();
    EXPECT_EQ(emp_->state(), DataSetState::Insert);
    // onNewRecord's defaults are in the new row before the caller writes anything.
    EXPECT_EQ(emp_->value("DEPT_ID").asInt(), 1);
    EXPECT_EQ(emp_->text("SALARY"), "3000.00");
    // EMP_ID stays null until post(), when the generator fills it.
    EXPECT_TRUE(emp_->isNull("EMP_ID"));
    EXPECT_TRUE(emp_->isNull("NAME"));
    emp_->setValue("NAME", "Erik");
    emp_->post();

    EXPECT_EQ(emp_->state(), DataSetState::Browse);
    // The new row stands where it was inserted, before the row that was current, and is current.
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Anna", "Erik", "Bert", "Carla"}));
    EXPECT_EQ(emp_->currentRow(), 1);
    EXPECT_EQ(emp_->text("NAME"), "Erik");
    // The generator yields 101 here and 102 for Fiona below, so its value before the test was 100.
    EXPECT_EQ(emp_->value("EMP_ID").asInt(), 101);
    // Auto-commit: another attachment sees the row at once.
    EXPECT_EQ(committed("SELECT NAME || '/' || DEPT_ID || '/' || SALARY FROM EMP WHERE EMP_ID = 101").asString(),
              "Erik/1/3000.00");

    emp_->last();
    emp_->insert();
    emp_->setValue("NAME", "Fiona");
    emp_->post();
    EXPECT_EQ(emp_->value("EMP_ID").asInt(), 102);

    // A key given by the caller is kept.
    emp_->insert();
    emp_->setValue("EMP_ID", 50);
    emp_->setValue("NAME", "Gert");
    emp_->post();
    EXPECT_EQ(emp_->text("NAME"), "Gert");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM EMP WHERE EMP_ID = 50").asInt(), 1);
    // Still 102: the explicit key 50 did not advance the generator.
    EXPECT_EQ(committed("SELECT GEN_ID(GEN_EMP_ID, 0) FROM RDB$DATABASE").asInt(), 102);

    EXPECT_NE(std::find(events.begin(), events.end(), db::DataSetEvent::StateChanged), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), db::DataSetEvent::ValueChanged), events.end());
    // After a post, the last notification is Reread.
    EXPECT_EQ(events.back(), db::DataSetEvent::Reread);

    // refresh() shows the query's own order, and stays on the current row.
    emp_->refresh();
    // refresh() re-runs the query ordered by EMP_ID: 11, 12, 13, 50, 101, 102 gives Anna, Bert,
    // Carla, Gert, Erik, Fiona. The current row is found again by its key.
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Anna", "Bert", "Carla", "Gert", "Erik", "Fiona"}));
    EXPECT_EQ(emp_->text("NAME"), "Gert");
}

// Ida's DEPT_ID 2 no longer matches the query's :DEPT_ID 1. She stays in the buffer as a fourth
// row, vanishes on refresh, and appears under department 2 after Andreas and Dora in EMP_ID order.
TEST_P(LivePosting, PostedRowStaysUntilRefreshEvenWhenItLeavesTheQuery) {
    emp_->insert();
    emp_->setValue("DEPT_ID", 2);  // not the master's department
    emp_->setValue("NAME", "Ida");
    emp_->post();
    EXPECT_EQ(emp_->text("NAME"), "Ida");
    EXPECT_EQ(emp_->rowCount(), 4u);
    emp_->refresh();
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Anna", "Bert", "Carla"}));
    dept_->next();
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Andreas", "Dora", "Ida"}));
}

TEST_P(LivePosting, InsertIntoAnEmptyDetail) {
    // Department 3 has no employees.
    dept_->last();  // Archive, no employees
    ASSERT_TRUE(emp_->isEmpty());
    emp_->insert();
    // Taken by onNewRecord from the master's current row, which is department 3.
    EXPECT_EQ(emp_->value("DEPT_ID").asInt(), 3);
    emp_->setValue("NAME", "Jon");
    emp_->post();
    EXPECT_EQ(emp_->rowCount(), 1u);
    EXPECT_EQ(emp_->currentRow(), 0);
    EXPECT_FALSE(emp_->eof());
    EXPECT_EQ(emp_->text("NAME"), "Jon");
    // Moving the master away and back re-reads the detail from the database, which shows that Jon
    // was stored.
    dept_->first();
    dept_->last();
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), std::vector<std::string>{"Jon"});
}

// The update sets only NAME, so the salary committed elsewhere survives. The buffer keeps the
// 3800.00 it read until refresh() fetches 9999.00.
TEST_P(LivePosting, EditWritesOnlyTheChangedColumns) {
    emp_->next();  // Bert
    // Someone else raises Bert's salary after this data set read it.
    dbtest::executeAndCommitElsewhere(path_, "UPDATE EMP SET SALARY = 9999 WHERE EMP_ID = 12");
    emp_->edit();
    EXPECT_EQ(emp_->state(), DataSetState::Edit);
    EXPECT_EQ(emp_->text("NAME"), "Bert");
    emp_->setValue("NAME", "Berta");
    EXPECT_EQ(emp_->text("NAME"), "Berta");  // the edit buffer
    emp_->post();
    // The row shows what this data set wrote and read; the database kept the other change.
    EXPECT_EQ(emp_->text("NAME"), "Berta");
    EXPECT_EQ(emp_->text("SALARY"), "3800.00");
    EXPECT_EQ(committed("SELECT NAME || '/' || SALARY FROM EMP WHERE EMP_ID = 12").asString(), "Berta/9999.00");
    emp_->refresh();
    EXPECT_EQ(emp_->text("NAME"), "Berta");
    EXPECT_EQ(emp_->text("SALARY"), "9999.00");
}

// The update finds the row by its old key 12, and the new key 19 is stored in the buffer. The row
// keeps its place until refresh() sorts it after 13.
TEST_P(LivePosting, EditOfTheKeyFindsTheRowByItsOldKey) {
    emp_->next();  // Bert, 12
    emp_->edit();
    emp_->setValue("EMP_ID", 19);
    emp_->post();
    EXPECT_EQ(emp_->text("NAME"), "Bert");
    EXPECT_EQ(emp_->value("EMP_ID").asInt(), 19);
    EXPECT_EQ(dbtest::columnTexts(*emp_, "EMP_ID"), (std::vector<std::string>{"11", "19", "13"}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM EMP WHERE EMP_ID = 12").asInt(), 0);
    // The bookmark now holds the new key: refresh finds the row in its new place.
    emp_->refresh();
    EXPECT_EQ(dbtest::columnTexts(*emp_, "EMP_ID"), (std::vector<std::string>{"11", "13", "19"}));
    EXPECT_EQ(emp_->text("NAME"), "Bert");
    // And the row can be edited again by its new key.
    emp_->edit();
    emp_->setValue("NAME", "Bertram");
    emp_->post();
    EXPECT_EQ(committed("SELECT NAME FROM EMP WHERE EMP_ID = 19").asString(), "Bertram");
}

TEST_P(LivePosting, TextBlobIsWrittenAndReadBack) {
    // Grows past 70000 bytes, more than a 16-bit length can hold, and includes a non-ASCII
    // character.
    std::string note;
    while (note.size() < 70000) note += "Notiz über Bert, Zeile " + std::to_string(note.size()) + "\n";
    emp_->next();
    emp_->edit();
    emp_->setValue("NOTE", note);
    emp_->post();
    EXPECT_TRUE(emp_->text("NOTE") == note);
    EXPECT_TRUE(committed("SELECT NOTE FROM EMP WHERE EMP_ID = 12").asString() == note);
    emp_->edit();
    // A default-constructed Value is null, and posting it writes NULL to the blob.
    emp_->setValue("NOTE", Value());
    emp_->post();
    EXPECT_TRUE(emp_->isNull("NOTE"));
    EXPECT_TRUE(committed("SELECT NOTE FROM EMP WHERE EMP_ID = 12").isNull());
}

// remove() deletes the current row in the database at once and calls afterDelete once per row.
// Deleting the last row (Carla) moves the current row back to the new last row (Bert). Deleting
// the first row (Anna) leaves Bert current. When the data set is empty, remove() throws.
TEST_P(LivePosting, DeleteRemovesTheCurrentRow) {
    int afterDelete = 0;
    emp_->afterDelete = [&](db::DataSet&) { ++afterDelete; };
    emp_->last();  // Carla
    emp_->remove();
    EXPECT_EQ(afterDelete, 1);
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Anna", "Bert"}));
    EXPECT_EQ(emp_->text("NAME"), "Bert");  // the place of the deleted row, clamped
    EXPECT_EQ(committed("SELECT COUNT(*) FROM EMP WHERE EMP_ID = 13").asInt(), 0);
    emp_->first();
    emp_->remove();
    EXPECT_EQ(emp_->text("NAME"), "Bert");
    emp_->remove();
    EXPECT_TRUE(emp_->isEmpty());
    EXPECT_THROW(emp_->remove(), db::Error);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM EMP WHERE DEPT_ID = 1").asInt(), 0);
}

// beforePost may still change values, and what it sets is written with the row. afterPost sees the
// values that were posted.
TEST_P(LivePosting, PostHooksRunAroundTheWrite) {
    std::vector<std::string> calls;
    emp_->beforePost = [&](db::DataSet& ds) {
        calls.push_back("before " + ds.text("NAME"));
        ds.setValue("NOTE", "checked");
    };
    emp_->afterPost = [&](db::DataSet& ds) { calls.push_back("after " + ds.text("NAME") + " " + ds.text("NOTE")); };
    emp_->edit();
    emp_->setValue("NAME", "Annabel");
    emp_->post();
    EXPECT_EQ(calls, (std::vector<std::string>{"before Annabel", "after Annabel checked"}));
    EXPECT_EQ(committed("SELECT NOTE FROM EMP WHERE EMP_ID = 11").asString(), "checked");
}

// A failed post keeps the Insert state and the buffer, and blocks navigation until cancel().
// Cancelling removes the unposted row, leaving Anna current among 3 rows. The committed total
// stays at the fixture's 5 until Hanna makes 6.
TEST_P(LivePosting, FailedPostStaysInInsertUntilCancelled) {
    emp_->insert();
    // NAME is NOT NULL and left empty.
    try {
        emp_->post();
        FAIL() << "the post succeeded";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("NAME"), std::string::npos) << e.what();
        EXPECT_NE(e.sqlCode(), 0);
        EXPECT_NE(e.statement().find("INSERT INTO EMP"), std::string::npos) << e.statement();
    }
    EXPECT_EQ(emp_->state(), DataSetState::Insert);
    EXPECT_EQ(emp_->value("DEPT_ID").asInt(), 1);  // what the user typed is still there
    EXPECT_THROW(emp_->next(), db::Error);          // no moving away from an unposted row

    emp_->cancel();
    EXPECT_EQ(emp_->state(), DataSetState::Browse);
    EXPECT_EQ(emp_->rowCount(), 3u);
    EXPECT_EQ(emp_->text("NAME"), "Anna");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM EMP").asInt(), 5);

    // After a failure the user may correct the row and post again.
    emp_->insert();
    EXPECT_THROW(emp_->post(), db::Error);
    emp_->setValue("NAME", "Hanna");
    emp_->post();
    EXPECT_EQ(emp_->text("NAME"), "Hanna");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM EMP").asInt(), 6);
}

// The post fails, and the data set stays in Edit with the changed buffer. cancel() restores the
// read value 1, and the database still holds 1.
TEST_P(LivePosting, FailedEditStaysInEdit) {
    emp_->edit();
    emp_->setValue("DEPT_ID", 99);  // no such department
    EXPECT_THROW(emp_->post(), db::Error);
    EXPECT_EQ(emp_->state(), DataSetState::Edit);
    emp_->cancel();
    EXPECT_EQ(emp_->value("DEPT_ID").asInt(), 1);
    EXPECT_EQ(committed("SELECT DEPT_ID FROM EMP WHERE EMP_ID = 11").asInt(), 1);
}

// An edit that is cancelled before post() never reaches the database.
TEST_P(LivePosting, CancelDropsTheEdit) {
    emp_->edit();
    emp_->setValue("NAME", "Nobody");
    emp_->cancel();
    EXPECT_EQ(emp_->state(), DataSetState::Browse);
    EXPECT_EQ(emp_->text("NAME"), "Anna");
    EXPECT_EQ(committed("SELECT NAME FROM EMP WHERE EMP_ID = 11").asString(), "Anna");
}

// dept_ was never set live, so every change is refused and the state stays Browse.
TEST_P(LivePosting, ReadOnlyDataSetRefusesChanges) {
    EXPECT_THROW(dept_->edit(), db::Error);
    EXPECT_THROW(dept_->insert(), db::Error);
    EXPECT_THROW(dept_->remove(), db::Error);
    EXPECT_THROW(dept_->setValue("NAME", "x"), db::Error);
    EXPECT_EQ(dept_->state(), DataSetState::Browse);
}

// Gives each test a Dialect1 and a Dialect3 name suffix and a database of that dialect.
INSTANTIATE_TEST_SUITE_P(Dialects, LivePosting, ::testing::Values(1, 3),
                         [](const auto& info) { return "Dialect" + std::to_string(info.param); });

// Without auto-commit the rows stay in the transaction until the caller commits.
TEST(LivePostingCommit, AutoCommitDecidesWhenOthersSeeTheRow) {
    // Each mode uses its own fresh database, so the row with DEPT_ID 7 can be inserted both times.
    for (const bool autoCommit : {false, true}) {
        SCOPED_TRACE(autoCommit ? "auto-commit" : "explicit commit");
        testsupport::TempDir dir;
        const std::string path = dir.file("commit.fdb");
        testsupport::createDatabaseFromFixture(path, 3, "db_master_detail.sql");
        auto conn = dbtest::connectTo(path);
        db::Transaction tx(*conn, db::Isolation::ReadCommitted, autoCommit);
        db::DataSet dept("Dept", *conn, &tx);
        dept.setSql({"SELECT * FROM DEPT", "ORDER BY DEPT_ID"});
        dept.setKeyColumns({"DEPT_ID"});
        dept.setKeyTable("DEPT");
        dept.setLive(true);
        dept.open();
        dept.insert();
        dept.setValue("DEPT_ID", 7);
        dept.setValue("NAME", "Legal");
        dept.post();
        EXPECT_EQ(dept.text("NAME"), "Legal");
        const auto othersSee = [&] {
            return dbtest::scalarFromNewConnection(path, "SELECT COUNT(*) FROM DEPT WHERE DEPT_ID = 7").asInt();
        };
        // Without auto-commit the row stays inside tx until commitRetaining(), so another
        // connection counts 0.
        EXPECT_EQ(othersSee(), autoCommit ? 1 : 0);
        tx.commitRetaining();
        EXPECT_EQ(othersSee(), 1);
        dept.refresh();  // the transaction's context was kept
        EXPECT_EQ(dept.rowCount(), 4u);
    }
}

// Dialect 3 names created in quotes are written in quotes.
TEST(LivePostingQuotedNames, TableAndColumnsWithQuotedNames) {
    testsupport::TempDir dir;
    const std::string path = dir.file("quoted.fdb");
    // The table, a column named ORDER and one with a space are created with quoted names. The data
    // set is then given the bare names and must quote them when it writes.
    testsupport::createDatabase(path, 3,
                                "CREATE TABLE \"my table\" (\"Id\" INTEGER NOT NULL PRIMARY KEY, \"ORDER\" VARCHAR(10), "
                                "\"first name\" VARCHAR(20));\n"
                                "CREATE SEQUENCE \"my seq\";\n");
    auto conn = dbtest::connectTo(path);
    db::Transaction tx(*conn, db::Isolation::ReadCommitted, true);
    db::DataSet ds("Quoted", *conn, &tx);
    ds.setSql({"SELECT * FROM \"my table\"", "ORDER BY \"Id\""});
    ds.setKeyColumns({"Id"});
    ds.setKeyTable("my table");
    ds.setLive(true);
    ds.setGeneratorField("Id", "my seq");
    ds.open();
    ds.insert();
    ds.setValue("ORDER", "first");
    ds.setValue("first name", "Ada");
    ds.post();
    // A new sequence yields 1 on its first use.
    EXPECT_EQ(ds.value("Id").asInt(), 1);
    ds.edit();
    ds.setValue("first name", "Ada L.");
    ds.post();
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT \"ORDER\" || ' ' || \"first name\" FROM \"my table\"").asString(),
              "first Ada L.");
    ds.remove();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT COUNT(*) FROM \"my table\"").asInt(), 0);
}

}  // namespace
