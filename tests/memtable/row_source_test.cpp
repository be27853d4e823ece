// Both row sources, a live catalog data set over a real database and an in-memory table, driven
// through db::RowSource alone: the same calls give the same rows, current row and events.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/data_set.h"
#include "db/db_test_support.h"
#include "db/row_source.h"
#include "memtable/table.h"
#include "support/test_db.h"

namespace {

using db::RowSourceEvent;

// A listed column's values joined by blanks.
std::string names(const db::RowSource& s) {
    std::string out;
    const int name = s.columnIndex("NAME");
    // rowValue reads by row index, so the walk does not move the current row and fires no event.
    // The separator goes only before rows after the first.
    for (size_t r = 0; r < s.rowCount(); ++r) out += (r ? " " : "") + s.rowValue(r, name).asString();
    return out;
}

// Turns each event into its name, so the heard lines can be compared as plain text.
const char* eventName(RowSourceEvent e) {
    switch (e) {
        case RowSourceEvent::Opened: return "Opened";
        case RowSourceEvent::Closed: return "Closed";
        case RowSourceEvent::RowsChanged: return "RowsChanged";
        case RowSourceEvent::Scrolled: return "Scrolled";
        case RowSourceEvent::StateChanged: return "StateChanged";
        case RowSourceEvent::ValueChanged: return "ValueChanged";
    }
    // Reached only for a value outside the listed cases.
    return "?";
}

// Builds the same three people twice: once in a database file read through a live DataSet, once in
// a memtable::Table. Both are in ID order, so each call can be run on either source and give the
// same answer.
class RowSources : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("people.fdb");
        // The script commits the CREATE TABLE before the INSERTs that fill it.
        testsupport::createDatabase(path_, 3, R"(
CREATE TABLE PEOPLE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));
COMMIT;
INSERT INTO PEOPLE VALUES (1, 'Anna');
INSERT INTO PEOPLE VALUES (2, 'Bert');
INSERT INTO PEOPLE VALUES (3, 'Carla');
)");
        conn_ = dbtest::connectTo(path_);
        // The last checks read the file through another connection, so the data set's post and
        // remove must already be committed then.
        conn_->defaultTransaction().setAutoCommit(true);
        dataSet_ = std::make_unique<db::DataSet>("People", *conn_);
        // ORDER BY ID gives Anna, Bert, Carla: the same order the table gets from its appends.
        dataSet_->setSql({"SELECT ID, NAME FROM PEOPLE", "ORDER BY ID"});
        dataSet_->setKeyColumns({"ID"});
        dataSet_->setKeyTable("PEOPLE");
        dataSet_->setLive(true);
        dataSet_->open();

        // ID is required and has no size; NAME holds 20 bytes, as VARCHAR(20) does.
        table_ = std::make_unique<memtable::Table>(
            "People", std::vector<memtable::FieldDef>{{"ID", memtable::FieldType::Integer, 0, true, {}},
                                                      {"NAME", memtable::FieldType::String, 20, false, {}}});
        table_->open();
        // id counts 1, 2, 3 alongside the names.
        for (int id = 1; const char* name : {"Anna", "Bert", "Carla"}) {
            table_->append();
            table_->setValue("ID", id++);
            table_->setValue("NAME", name);
            table_->post();
        }
        table_->first();
    }

    testsupport::TempDir dir_;
    std::string path_;
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::DataSet> dataSet_;
    std::unique_ptr<memtable::Table> table_;
};

TEST_F(RowSources, BothAnswerTheSameCallsAlike) {
    // Each getter returns the source as its base class only, so the loop body uses no call that
    // one kind has and the other lacks.
    const std::pair<const char*, std::function<db::RowSource&()>> sources[] = {
        {"data set", [this]() -> db::RowSource& { return *dataSet_; }},
        {"table", [this]() -> db::RowSource& { return *table_; }},
    };
    for (const auto& [what, get] : sources) {
        SCOPED_TRACE(what);
        db::RowSource& s = get();
        ASSERT_TRUE(s.isOpen());
        ASSERT_EQ(s.columnCount(), 2);
        EXPECT_EQ(s.columnName(1), "NAME");
        const int name = s.columnIndex("NAME");
        EXPECT_EQ(name, 1);
        // An unknown column gives -1, not an error.
        EXPECT_EQ(s.columnIndex("NOPE"), -1);
        EXPECT_EQ(names(s), "Anna Bert Carla");

        // Each event with the current row and its NAME as the listener sees them.
        std::vector<std::string> heard;
        // The id is kept so that the same listener can be removed near the end.
        const int id = s.addListener([&heard](db::RowSource& src, RowSourceEvent e) {
            heard.push_back(std::string(eventName(e)) + " " + std::to_string(src.currentRow()) + " " + src.value("NAME").asString());
        });

        // last() gives "Scrolled 2 Carla". next() past the end only sets eof: the row stays 2 and
        // no event is heard. The same holds for prior() before the first row.
        s.last();
        s.next();
        EXPECT_TRUE(s.eof());
        EXPECT_EQ(s.currentRow(), 2);
        s.first();
        s.prior();
        EXPECT_TRUE(s.bof());
        EXPECT_EQ(s.currentRow(), 0);
        // A partial, case-insensitive key matches "Bert" and moves to row 1 ("Scrolled 1 Bert").
        // The two failed locates below neither move nor fire.
        EXPECT_TRUE(s.locate(name, db::Value("bE"), {.caseInsensitive = true, .partialKey = true}));
        EXPECT_FALSE(s.locate(name, db::Value("bE"), {}));
        EXPECT_FALSE(s.locate(name, db::Value("Z"), {.caseInsensitive = true, .partialKey = true}));
        EXPECT_EQ(s.currentRow(), 1);

        // edit gives StateChanged, setValue gives ValueChanged with the new name, and post gives
        // StateChanged then RowsChanged. moveTo(2) ends with "Scrolled 2 Carla".
        s.edit();
        s.setValue("NAME", "Berta");
        EXPECT_TRUE(s.isEditing());
        EXPECT_EQ(s.rowValue(1, name), db::Value("Berta"));  // the grid shows the edit buffer
        s.post();
        s.moveTo(2);
        EXPECT_EQ(heard, (std::vector<std::string>{
                             "Scrolled 2 Carla", "Scrolled 0 Anna", "Scrolled 1 Bert",
                             "StateChanged 1 Bert", "ValueChanged 1 Berta",
                             "StateChanged 1 Berta", "RowsChanged 1 Berta",  // post
                             "Scrolled 2 Carla"}));

        // Deleting the last row: the rows change with the row before it already current (a table
        // then also says that the current row is another one).
        heard.clear();
        // The current row is Carla at index 2. Only the first event is compared, since the table
        // sends more after it.
        s.remove();
        EXPECT_EQ(names(s), "Anna Berta");
        EXPECT_EQ(s.currentRow(), 1);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), "RowsChanged 1 Berta");

        // Once removed, the listener hears nothing, though first() still moves to row 0.
        s.removeListener(id);
        heard.clear();
        s.first();
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(s.currentRow(), 0);
    }
    // What the data set wrote, as another attachment reads it.
    EXPECT_EQ(dbtest::scalarFromNewConnection(path_, "SELECT COUNT(*) FROM PEOPLE").asInt(), 2);
    // A count of 2 shows that the remove reached the file, and this shows the post did.
    EXPECT_EQ(dbtest::scalarFromNewConnection(path_, "SELECT NAME FROM PEOPLE WHERE ID = 2").asString(), "Berta");
}

}  // namespace
