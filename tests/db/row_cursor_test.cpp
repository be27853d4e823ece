// The rows of a relation for the data window: read a chunk at a time from one live cursor, edited,
// inserted and deleted by the primary key (or by RDB$DB_KEY without one), in both dialects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "db/row_cursor.h"
#include "db_test_support.h"
#include "support/test_db.h"

namespace {

using db::DataSetState;
using db::RowCursor;
using db::Value;

// ITEMS: 1,000 rows with a primary key, a NOT NULL name, a default and a text blob.
// LOG_LINES: no key at all, and two rows alike. FIRST_ITEMS: an updatable view; ALL_NAMES: a view
// of a UNION, which cannot be written.
constexpr const char* kSchema = R"(
CREATE TABLE ITEMS (
  ID INTEGER NOT NULL PRIMARY KEY,
  NAME VARCHAR(30) NOT NULL,
  PRICE NUMERIC(9,2),
  QTY INTEGER DEFAULT 7,
  NOTE BLOB SUB_TYPE 1
);
CREATE TABLE LOG_LINES (
  LINE VARCHAR(40),
  N INTEGER
);
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= 1000) DO
  BEGIN
    INSERT INTO ITEMS (ID, NAME, PRICE, QTY) VALUES (:I, 'Item ' || :I, :I + 0.5, 1);
    I = I + 1;
  END
END^
SET TERM ; ^
UPDATE ITEMS SET NOTE = 'First note' WHERE ID = 1;
CREATE VIEW FIRST_ITEMS AS SELECT ID, NAME FROM ITEMS WHERE ID <= 10;
CREATE VIEW ALL_NAMES (NAME) AS SELECT NAME FROM ITEMS UNION ALL SELECT LINE FROM LOG_LINES;
COMMIT;
INSERT INTO LOG_LINES VALUES ('same', 1);
INSERT INTO LOG_LINES VALUES ('other', 2);
INSERT INTO LOG_LINES VALUES ('same', 1);
COMMIT;
)";

// Only dialect 3 has names that need quotes.
constexpr const char* kQuotedSchema = R"(
CREATE TABLE "lower items" ("id" INTEGER NOT NULL PRIMARY KEY, "Name" VARCHAR(20));
COMMIT;
INSERT INTO "lower items" VALUES (1, 'one');
INSERT INTO "lower items" VALUES (2, 'two');
COMMIT;
)";

// RowCursorTest runs each test once per SQL dialect, 1 and 3, as set in the instantiation below.
// Every test builds a fresh database in its own temporary directory, so edits made by one test
// never reach another.
class RowCursorTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        path_ = dir_.file("rows.fdb");
        // The quoted schema is appended only when the parameter is 3, because its names cannot be
        // written in dialect 1. The connection is opened after the database is created and filled,
        // so every committed row is already there.
        testsupport::createDatabase(path_, GetParam(), std::string(kSchema) + (GetParam() == 3 ? kQuotedSchema : ""));
        conn_ = dbtest::connectTo(path_);
    }

    // Opens the cursor at once, so each test starts with the first chunk already read and the
    // cursor in Browse state.
    std::unique_ptr<RowCursor> openOn(const std::string& relation) {
        auto c = std::make_unique<RowCursor>(*conn_, relation);
        c->open();
        return c;
    }

    // Reads through a separate new connection, so a check passes only once the cursor's change has
    // been committed; a change still held in the cursor's own connection would not be seen.
    Value committed(const std::string& sql) { return dbtest::scalarFromNewConnection(path_, sql); }

    // Members are destroyed in reverse order: conn_ goes first, then path_, then dir_. So the
    // connection is closed before the directory object that holds the database file is destroyed.
    testsupport::TempDir dir_;
    std::string path_;
    std::unique_ptr<db::Connection> conn_;
};

// ITEMS holds 1,000 rows, but opening reads exactly one chunk of 100, so atEnd is still false.
// PRICE for ID 1 is 1 + 0.5 and is shown with its two scale digits as "1.50". NOTE was set only
// for ID 1, so row index 1 (ID 2) has a null blob.
TEST_P(RowCursorTest, OpeningReadsTheFirstChunkOnly) {
    auto items = openOn("ITEMS");
    EXPECT_EQ(items->sql(), "SELECT * FROM ITEMS");
    // The key columns come from the table's primary key, which is ID alone.
    EXPECT_EQ(items->keyColumns(), std::vector<std::string>{"ID"});
    EXPECT_EQ(items->columns().size(), 5u);
    EXPECT_EQ(items->fetchedCount(), 100u);
    EXPECT_EQ(items->rowCount(), 100u);
    EXPECT_FALSE(items->atEnd());
    EXPECT_EQ(items->state(), DataSetState::Browse);
    EXPECT_EQ(items->value(0, "NAME").asString(), "Item 1");
    EXPECT_EQ(items->value(0, "PRICE").asString(), "1.50");
    EXPECT_EQ(items->value(0, "NOTE").asString(), "First note");
    EXPECT_TRUE(items->value(1, "NOTE").isNull());
}

TEST_P(RowCursorTest, ReadsMoreOnDemandUntilTheEnd) {
    auto items = openOn("ITEMS");
    // fetchMore reads one more chunk of 100 and returns how many rows it added, taking the total
    // to 200.
    EXPECT_EQ(items->fetchMore(), 100u);
    EXPECT_EQ(items->rowCount(), 200u);
    // ensureRow(549) reads further chunks only as far as needed. Index 549 holds ID 550 because
    // IDs 1 to 1000 come in order, and fewer than 1000 rows have been fetched afterwards.
    EXPECT_TRUE(items->ensureRow(549));
    EXPECT_EQ(items->value(549, "ID").asInt(), 550);
    EXPECT_LT(items->fetchedCount(), 1000u);
    EXPECT_FALSE(items->atEnd());

    // Index 1000 is one past the last row. ensureRow reads to the end, returns false and leaves
    // all 1000 rows with atEnd true, so a further fetchMore adds 0.
    EXPECT_FALSE(items->ensureRow(1000));
    EXPECT_TRUE(items->atEnd());
    EXPECT_EQ(items->rowCount(), 1000u);
    EXPECT_EQ(items->fetchMore(), 0u);
    EXPECT_EQ(items->value(999, "NAME").asString(), "Item 1000");

    // refresh starts reading again from the top: back to one chunk of 100 and not at the end.
    items->refresh();
    EXPECT_EQ(items->rowCount(), 100u);
    EXPECT_FALSE(items->atEnd());
}

TEST_P(RowCursorTest, AnEditIsWrittenByTheKeyAndCommitted) {
    auto items = openOn("ITEMS");
    // Index 2 holds ID 3. While in Edit state, value() already shows the typed values before the
    // post.
    items->edit(2);
    EXPECT_EQ(items->state(), DataSetState::Edit);
    items->setValue("NAME", "Changed");
    items->setValue("NOTE", "A note of the third item");
    EXPECT_EQ(items->value(2, "NAME").asString(), "Changed");
    items->post();

    EXPECT_EQ(items->state(), DataSetState::Browse);
    EXPECT_EQ(items->value(2, "NAME").asString(), "Changed");
    EXPECT_EQ(items->value(2, "NOTE").asString(), "A note of the third item");
    // PRICE was not touched by the edit and keeps 3 + 0.5. The committed COUNT of 1 shows the
    // UPDATE hit only the row with ID 3, which it found by its key.
    EXPECT_EQ(items->value(2, "PRICE").asString(), "3.50");
    EXPECT_EQ(committed("SELECT NAME FROM ITEMS WHERE ID = 3").asString(), "Changed");
    EXPECT_EQ(committed("SELECT NOTE FROM ITEMS WHERE ID = 3").asString(), "A note of the third item");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ITEMS WHERE NAME = 'Changed'").asInt(), 1);

    // Cancelling an edit leaves the row as it was.
    items->edit(0);
    // cancel drops the typed value and restores the row as read, so NAME is again "Item 1".
    items->setValue("NAME", "Not kept");
    items->cancel();
    EXPECT_EQ(items->value(0, "NAME").asString(), "Item 1");
}

TEST_P(RowCursorTest, AnInsertShowsWhatTheServerStoredAndIsListedOnce) {
    auto items = openOn("ITEMS");
    // insert(1) puts an empty row at index 1, so there are now 101 rows and ID 2 moves to index 2.
    items->insert(1);
    EXPECT_EQ(items->state(), DataSetState::Insert);
    EXPECT_EQ(items->rowCount(), 101u);
    EXPECT_TRUE(items->value(1, "NAME").isNull());
    items->setValue("ID", 5000);
    items->setValue("NAME", "New one");
    items->setValue("PRICE", "12.5");
    items->post();

    EXPECT_EQ(items->state(), DataSetState::Browse);
    EXPECT_EQ(items->value(1, "ID").asInt(), 5000);
    // After the post the row holds what the server stored, not what was typed. "12.5" comes back
    // as "12.50", and QTY, which was never set, shows the column default 7.
    EXPECT_EQ(items->value(1, "PRICE").asString(), "12.50");
    EXPECT_EQ(items->value(1, "QTY").asInt(), 7);  // the column's default, read back
    EXPECT_EQ(items->value(2, "ID").asInt(), 2);
    EXPECT_EQ(committed("SELECT NAME FROM ITEMS WHERE ID = 5000").asString(), "New one");

    // The cursor may come to the new row again; it is not listed a second time.
    items->fetchAll();
    // fetchAll reads to the end: 1000 rows plus the one inserted gives 1001. ID 5000 may also
    // arrive from the cursor itself, and the count shows it appears exactly once.
    EXPECT_EQ(items->rowCount(), 1001u);
    int seen = 0;
    for (size_t r = 0; r < items->rowCount(); ++r) seen += items->value(r, "ID").asInt() == 5000;
    EXPECT_EQ(seen, 1);
}

TEST_P(RowCursorTest, ADeleteRemovesTheRowAndCommits) {
    auto items = openOn("ITEMS");
    // remove(1) deletes ID 2 and takes it out of the list: 99 rows remain and index 1 now holds ID
    // 3. The committed count of 999 shows the delete is committed at once.
    items->remove(1);
    EXPECT_EQ(items->rowCount(), 99u);
    EXPECT_EQ(items->value(1, "ID").asInt(), 3);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ITEMS").asInt(), 999);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ITEMS WHERE ID = 2").asInt(), 0);
}

// One failing case: a label for the trace, whether the row is started with insert(0) or edit(0),
// and the column values set before the post.
struct FailingPost {
    const char* what;
    bool insert;
    std::vector<std::pair<const char*, Value>> values;
};

TEST_P(RowCursorTest, AFailingPostThrowsAndKeepsTheRowEditable) {
    // Each case is expected to make post() throw db::Error. The cases are: NOT NULL left empty on
    // insert, a primary key already taken, NOT NULL cleared on edit, a key changed to one another
    // row holds, and text put into an integer column.
    const FailingPost cases[] = {
        {"name missing (NOT NULL)", true, {{"ID", 6000}}},
        {"key taken", true, {{"ID", 1}, {"NAME", "Twin"}}},
        {"name cleared (NOT NULL)", false, {{"NAME", Value()}}},
        {"key of another row", false, {{"ID", 2}}},
        {"not a number", false, {{"QTY", "many"}}},
    };
    // One cursor runs all cases in turn, so each case must leave it as it found it: Browse state,
    // 100 rows, and row 0 still "Item 1".
    auto items = openOn("ITEMS");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // insert(0) puts the new row at index 0 and edit(0) works on the existing row 0, so
        // editRow() is 0 either way.
        if (c.insert) items->insert(0); else items->edit(0);
        for (const auto& [column, value] : c.values) items->setValue(column, value);
        EXPECT_THROW(items->post(), db::Error);
        // After the throw, the state, the edited row and every typed value are kept so the user
        // can put the row right. A failed insert is still listed, giving 101 rows.
        EXPECT_EQ(items->state(), c.insert ? DataSetState::Insert : DataSetState::Edit);
        EXPECT_EQ(items->editRow(), 0);
        for (const auto& [column, value] : c.values) EXPECT_EQ(items->value(0, column), value);
        EXPECT_EQ(items->rowCount(), c.insert ? 101u : 100u);
        // The user puts it right and posts again, or gives up.
        if (c.insert && std::string(c.what) == "name missing (NOT NULL)") {
            items->setValue("NAME", "Fixed");
            items->post();
            EXPECT_EQ(items->state(), DataSetState::Browse);
            EXPECT_EQ(committed("SELECT NAME FROM ITEMS WHERE ID = 6000").asString(), "Fixed");
            items->remove(0);
        } else {
            items->cancel();
        }
        EXPECT_EQ(items->state(), DataSetState::Browse);
        EXPECT_EQ(items->rowCount(), 100u);
        EXPECT_EQ(items->value(0, "NAME").asString(), "Item 1");
    }
    // These final checks show that no failed post left a write behind and that the one successful
    // insert was deleted again.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ITEMS").asInt(), 1000);
    EXPECT_EQ(committed("SELECT NAME FROM ITEMS WHERE ID = 1").asString(), "Item 1");
}

TEST_P(RowCursorTest, ARowDeletedElsewhereCannotBePosted) {
    auto items = openOn("ITEMS");
    // ID 4 is deleted and committed through another connection after the cursor has read it. The
    // cursor still lists ID 4 at index 3, and the post is expected to fail with a message
    // containing "no longer" while the state stays Edit.
    dbtest::executeAndCommitElsewhere(path_, "DELETE FROM ITEMS WHERE ID = 4");
    items->edit(3);
    items->setValue("NAME", "Too late");
    try {
        items->post();
        FAIL() << "the post went through";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no longer"), std::string::npos) << e.what();
    }
    EXPECT_EQ(items->state(), DataSetState::Edit);
    items->cancel();
}

TEST_P(RowCursorTest, WithoutAKeyRowsAreWrittenByTheirRecordPosition) {
    auto log = openOn("LOG_LINES");
    // LOG_LINES has no primary key, so keyColumns is empty and rows are written by RDB$DB_KEY. The
    // table's three rows fit in the first chunk, so atEnd is already true.
    EXPECT_TRUE(log->keyColumns().empty());
    EXPECT_EQ(log->sql(), "SELECT * FROM LOG_LINES");
    ASSERT_EQ(log->columns().size(), 2u);  // RDB$DB_KEY is read, not shown
    EXPECT_EQ(log->columns()[1].name, "N");
    EXPECT_TRUE(log->atEnd());
    ASSERT_EQ(log->rowCount(), 3u);

    // Of the two rows alike, exactly the one edited changes.
    log->edit(2);
    // Rows 0 and 2 are both ('same', 1). Setting N to 3 on row 2 leaves exactly one row with N =
    // 1, where a WHERE built on the row's values would have matched both.
    log->setValue("N", 3);
    log->post();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LOG_LINES WHERE N = 3").asInt(), 1);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LOG_LINES WHERE N = 1").asInt(), 1);

    // Row 0 is the other ('same', 1). Removing it leaves no row with N = 1 and two rows in all.
    log->remove(0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LOG_LINES WHERE N = 1").asInt(), 0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LOG_LINES").asInt(), 2);

    // Inserting at rowCount() adds the new row after the last one, at index 2 since two rows
    // remain. N is left unset, and the edit below finds the new row only through the record
    // position the insert returned.
    log->insert(log->rowCount());
    log->setValue("LINE", "added");
    log->post();
    // The new row can be edited again at once: its record position came back with the insert.
    log->edit(2);
    log->setValue("N", 9);
    log->post();
    EXPECT_EQ(committed("SELECT N FROM LOG_LINES WHERE LINE = 'added'").asInt(), 9);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LOG_LINES").asInt(), 3);
}

TEST_P(RowCursorTest, ViewsAreShownAndWrittenByRecordPositionWhenTheyHaveOne) {
    // FIRST_ITEMS shows IDs 1 to 10, so all 10 rows fit in the first chunk. Index 4 is ID 5, and
    // the edit is written through the view into ITEMS.
    auto first = openOn("FIRST_ITEMS");
    EXPECT_TRUE(first->atEnd());
    ASSERT_EQ(first->rowCount(), 10u);
    first->edit(4);
    first->setValue("NAME", "Through the view");
    first->post();
    EXPECT_EQ(committed("SELECT NAME FROM ITEMS WHERE ID = 5").asString(), "Through the view");

    // ALL_NAMES unions the 1000 item names with the 3 log lines, giving 1003 rows, of which only
    // the first 100 are read on open.
    auto names = openOn("ALL_NAMES");
    EXPECT_EQ(names->rowCount(), 100u);
    EXPECT_FALSE(names->atEnd());
    EXPECT_EQ(names->columns().size(), 1u);
    names->fetchAll();
    EXPECT_EQ(names->rowCount(), 1003u);
    // The server refuses to write through a view of a UNION; the row stays as typed.
    names->edit(0);
    names->setValue("NAME", "Refused");
    // The post throws while the state stays Edit. remove() also throws and leaves all 1003 rows
    // listed, and no change reaches ITEMS.
    EXPECT_THROW(names->post(), db::Error);
    EXPECT_EQ(names->state(), DataSetState::Edit);
    names->cancel();
    EXPECT_THROW(names->remove(0), db::Error);
    EXPECT_EQ(names->rowCount(), 1003u);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ITEMS WHERE NAME = 'Refused'").asInt(), 0);
}

TEST_P(RowCursorTest, AnUnknownRelationFailsToOpen) {
    // Opening an unknown relation throws db::Error with a message that names it. Afterwards the
    // cursor reports itself as not open and holds 0 rows.
    RowCursor nope(*conn_, "NO_SUCH_TABLE");
    try {
        nope.open();
        FAIL() << "opened";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_TABLE"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(nope.isOpen());
    EXPECT_EQ(nope.rowCount(), 0u);
}

// The name generator gives the instances the names Dialect1 and Dialect3, so a failure shows which
// dialect it came from.
INSTANTIATE_TEST_SUITE_P(Dialects, RowCursorTest, ::testing::Values(1, 3),
                         [](const auto& info) { return "Dialect" + std::to_string(info.param); });

// This test is not run per dialect because quoted names exist only in dialect 3. The relation is
// named as stored, in lower case with a blank. The cursor quotes it in its SQL, and the key column
// keeps its case as "id".
TEST(RowCursorQuotedNames, ALowerCaseRelationIsQuotedInDialect3) {
    testsupport::TempDir dir;
    const std::string path = dir.file("quoted.fdb");
    testsupport::createDatabase(path, 3, kQuotedSchema);
    auto conn = dbtest::connectTo(path);
    RowCursor rows(*conn, "lower items");
    rows.open();
    EXPECT_EQ(rows.sql(), "SELECT * FROM \"lower items\"");
    EXPECT_EQ(rows.keyColumns(), std::vector<std::string>{"id"});
    ASSERT_EQ(rows.rowCount(), 2u);
    EXPECT_EQ(rows.value(1, "Name").asString(), "two");
    // Row 1 is id 2 and becomes "zwei". The insert at index 2 adds id 3, and remove(0) deletes id
    // 1, so two rows remain.
    rows.edit(1);
    rows.setValue("Name", "zwei");
    rows.post();
    rows.insert(2);
    rows.setValue("id", 3);
    rows.setValue("Name", "drei");
    rows.post();
    rows.remove(0);
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT \"Name\" FROM \"lower items\" WHERE \"id\" = 2").asString(), "zwei");
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT \"Name\" FROM \"lower items\" WHERE \"id\" = 3").asString(), "drei");
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, "SELECT COUNT(*) FROM \"lower items\"").asInt(), 2);
}

}  // namespace
