// Reading data sets: master and detail, navigation, locate, bookmarks and notifications, on the
// departments and employees of db_master_detail.sql.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/data_set.h"
#include "db/error.h"
#include "db_test_support.h"
#include "support/test_db.h"

namespace {

using db::DataSetEvent;

// Maps events to names so that recorded sequences can be compared as string lists. "?" is reached
// only for a value outside the listed enumerators.
std::string eventName(DataSetEvent e) {
    switch (e) {
        case DataSetEvent::Opened: return "Opened";
        case DataSetEvent::Closed: return "Closed";
        case DataSetEvent::Scrolled: return "Scrolled";
        case DataSetEvent::Reread: return "Reread";
        case DataSetEvent::StateChanged: return "StateChanged";
        case DataSetEvent::ValueChanged: return "ValueChanged";
    }
    return "?";
}

// Each test gets a fresh database built from the fixture. dept is keyed by DEPT_ID, and emp is
// keyed by EMP_ID and linked as dept's detail, so its :DEPT_ID comes from dept's current row.
class DataSets : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("md.fdb");
        testsupport::createDatabaseFromFixture(path_, 3, "db_master_detail.sql");
        conn_ = dbtest::connectTo(path_);
        dept_ = std::make_unique<db::DataSet>("Dept", *conn_);
        dept_->setSql({"SELECT * FROM DEPT", "ORDER BY DEPT_ID"});
        dept_->setKeyColumns({"DEPT_ID"});
        emp_ = std::make_unique<db::DataSet>("Emp", *conn_);
        emp_->setSql({"SELECT * FROM EMP", "WHERE DEPT_ID = :DEPT_ID", "ORDER BY EMP_ID"});
        emp_->setKeyColumns({"EMP_ID"});
        emp_->setMaster(dept_.get());
    }
    // The detail is destroyed before its master, and both go before conn_ and dir_. Those members
    // are destroyed after TearDown, in reverse order of declaration.
    void TearDown() override {
        emp_.reset();
        dept_.reset();
    }

    testsupport::TempDir dir_;
    std::string path_;
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::DataSet> dept_;
    std::unique_ptr<db::DataSet> emp_;
};

// open reads every row at once, so rowCount is 3 straight away and the current row is 0.
TEST_F(DataSets, OpenFetchesAllRows) {
    dept_->open();
    EXPECT_TRUE(dept_->isOpen());
    EXPECT_EQ(dept_->state(), db::DataSetState::Browse);
    EXPECT_EQ(dept_->rowCount(), 3u);
    EXPECT_EQ(dbtest::columnTexts(*dept_, "NAME"), (std::vector<std::string>{"Sales", "Research", "Archive"}));
    EXPECT_EQ(dept_->currentRow(), 0);
    EXPECT_EQ(dept_->text("NAME"), "Sales");
    EXPECT_EQ(dept_->value("DEPT_ID").asInt(), 1);
    // An unknown column name throws, whereas on a closed data set value returns null instead.
    EXPECT_THROW(dept_->value("NO_SUCH_COLUMN"), db::Error);
}

// NOTE is read on demand: Anna's note has text and Bert's is null. Moving back to Anna reads her
// note again.
TEST_F(DataSets, TextBlobIsReadOnDemand) {
    dept_->open();
    emp_->open();
    EXPECT_EQ(emp_->text("NAME"), "Anna");
    EXPECT_EQ(emp_->text("NOTE"), "Leads the team");
    emp_->next();
    EXPECT_TRUE(emp_->isNull("NOTE"));
    emp_->prior();
    EXPECT_EQ(emp_->text("NOTE"), "Leads the team");
}

TEST_F(DataSets, DetailFollowsTheMastersCurrentRow) {
    dept_->open();
    emp_->open();
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Anna", "Bert", "Carla"}));
    dept_->next();
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Andreas", "Dora"}));
    EXPECT_EQ(emp_->currentRow(), 0);
    // Archive has no employees, so the detail stays open but empty. Its current row is -1, bof and
    // eof are both true, and value gives null rather than throwing.
    dept_->next();  // Archive has no employees
    EXPECT_TRUE(emp_->isOpen());
    EXPECT_TRUE(emp_->isEmpty());
    EXPECT_EQ(emp_->currentRow(), -1);
    EXPECT_TRUE(emp_->bof());
    EXPECT_TRUE(emp_->eof());
    EXPECT_TRUE(emp_->value("NAME").isNull());
    dept_->first();
    EXPECT_EQ(emp_->rowCount(), 3u);
    // locate moves the master, and the detail follows exactly as it does after next.
    ASSERT_TRUE(dept_->locate({"NAME"}, {db::Value("Research")}));
    EXPECT_EQ(emp_->text("NAME"), "Andreas");
}

TEST_F(DataSets, DetailRereadsWhenTheMasterIsRefreshed) {
    dept_->open();
    emp_->open();
    emp_->last();  // Carla
    // The insert is committed through a separate attachment, so emp still shows three rows until
    // the master is refreshed.
    dbtest::executeAndCommitElsewhere(path_, "INSERT INTO EMP (EMP_ID, DEPT_ID, NAME) VALUES (14, 1, 'Erik')");
    EXPECT_EQ(emp_->rowCount(), 3u);
    // Refreshing the master re-reads the detail for the current department, which now has four
    // employees, Erik with EMP_ID 14 last.
    dept_->refresh();
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Anna", "Bert", "Carla", "Erik"}));
    // The master supplied the same department, so the detail stays on its row.
    EXPECT_EQ(emp_->text("NAME"), "Carla");
}

TEST_F(DataSets, DetailIsEmptyWhileTheMasterIsClosedOrEmpty) {
    // A detail opened before its master is open and empty, and it fills as soon as the master
    // opens.
    emp_->open();  // before its master: open and empty
    EXPECT_TRUE(emp_->isOpen());
    EXPECT_TRUE(emp_->isEmpty());
    dept_->open();
    EXPECT_EQ(emp_->rowCount(), 3u);

    dept_->close();
    EXPECT_TRUE(emp_->isOpen());
    EXPECT_TRUE(emp_->isEmpty());
    dept_->open();
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Anna", "Bert", "Carla"}));

    // A master without rows.
    dept_->close();
    // The master now has a parameter of its own. With FROM_ID 99 no department qualifies, so the
    // master is empty and the detail is open but empty.
    dept_->setSql({"SELECT * FROM DEPT", "WHERE DEPT_ID > :FROM_ID", "ORDER BY DEPT_ID"});
    dept_->setParameter("FROM_ID", 99);
    dept_->open();
    EXPECT_TRUE(dept_->isEmpty());
    EXPECT_TRUE(emp_->isOpen());
    EXPECT_TRUE(emp_->isEmpty());
    // With FROM_ID 1, Research is the first department after refresh, and the detail follows it.
    dept_->setParameter("FROM_ID", 1);
    dept_->refresh();
    EXPECT_EQ(dept_->text("NAME"), "Research");
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Andreas", "Dora"}));
}

// open on a data set that is already open neither re-reads nor notifies. Only refresh picks up
// Support, emits Reread and keeps Research as the current row.
TEST_F(DataSets, OpeningAnOpenDataSetDoesNothing) {
    dept_->open();
    dept_->next();
    std::vector<std::string> events;
    dept_->addListener([&](db::DataSet&, DataSetEvent e) { events.push_back(eventName(e)); });
    dbtest::executeAndCommitElsewhere(path_, "INSERT INTO DEPT (DEPT_ID, NAME) VALUES (4, 'Support')");
    dept_->open();
    EXPECT_EQ(dept_->rowCount(), 3u);
    EXPECT_EQ(dept_->text("NAME"), "Research");
    EXPECT_TRUE(events.empty());
    dept_->refresh();
    EXPECT_EQ(dept_->rowCount(), 4u);
    EXPECT_EQ(dept_->text("NAME"), "Research");
    EXPECT_EQ(events, std::vector<std::string>{"Reread"});
}

TEST_F(DataSets, Navigation) {
    dept_->open();
    // Each step names a move and the expected row, bof and eof after it. Open and first set bof at
    // row 0. A next past the last row keeps row 2 and sets eof, and last sets eof directly. A
    // prior from row 1 to row 0 leaves bof false, and only another prior at row 0 sets it.
    struct Step {
        const char* move;
        long row;
        bool bof, eof;
    };
    // Three rows: 0 Sales, 1 Research, 2 Archive.
    const Step steps[] = {
        {"open", 0, true, false},  {"prior", 0, true, false}, {"next", 1, false, false},
        {"next", 2, false, false}, {"next", 2, false, true},  {"next", 2, false, true},
        {"prior", 1, false, false}, {"first", 0, true, false}, {"last", 2, false, true},
        {"prior", 1, false, false}, {"prior", 0, false, false}, {"prior", 0, true, false},
    };
    for (const auto& s : steps) {
        const std::string m = s.move;
        // "open" matches no branch, so that step only checks the state left by opening.
        if (m == "next") dept_->next();
        else if (m == "prior") dept_->prior();
        else if (m == "first") dept_->first();
        else if (m == "last") dept_->last();
        SCOPED_TRACE(m + " to row " + std::to_string(s.row));
        EXPECT_EQ(dept_->currentRow(), s.row);
        EXPECT_EQ(dept_->bof(), s.bof);
        EXPECT_EQ(dept_->eof(), s.eof);
    }
    dept_->moveTo(1);
    EXPECT_EQ(dept_->text("NAME"), "Research");
    // moveTo(3) is past the last index 2. It throws db::Error and leaves the current row at 1.
    EXPECT_THROW(dept_->moveTo(3), db::Error);
    EXPECT_EQ(dept_->currentRow(), 1);
}

TEST_F(DataSets, NavigationOnAnEmptyDataSet) {
    dept_->setSql({"SELECT * FROM DEPT WHERE DEPT_ID < 0"});
    dept_->open();
    EXPECT_TRUE(dept_->isEmpty());
    // Each move is called through a member pointer. On an empty data set every one keeps row -1
    // with bof and eof both true, and the bookmark is invalid.
    for (auto move : {&db::DataSet::next, &db::DataSet::prior, &db::DataSet::first, &db::DataSet::last}) {
        (dept_.get()->*move)();
        EXPECT_EQ(dept_->currentRow(), -1);
        EXPECT_TRUE(dept_->bof());
        EXPECT_TRUE(dept_->eof());
    }
    EXPECT_FALSE(dept_->bookmark().valid);
}

// A closed data set rejects navigation and locate with db::Error, but value still returns null.
TEST_F(DataSets, NavigatingAClosedDataSetIsAnError) {
    EXPECT_THROW(dept_->next(), db::Error);
    EXPECT_THROW(dept_->locate({"NAME"}, {db::Value("Sales")}), db::Error);
    EXPECT_TRUE(dept_->value("NAME").isNull());
}

// The cases run in sequence on the same data set, so the expected name after a failed locate is
// the row left by the case before. This shows that a failed locate does not move.
TEST_F(DataSets, Locate) {
    emp_->setMaster(nullptr);
    emp_->setSql({"SELECT * FROM EMP", "ORDER BY EMP_ID"});  // Anna Bert Carla Andreas Dora
    emp_->open();
    struct Case {
        const char* what;
        std::vector<std::string> columns;
        std::vector<db::Value> values;
        db::LocateOptions options;
        bool found;
        const char* name;  // the current row afterwards
    };
    // The options pair is case-insensitivity, then partial matching. "number given as text" finds
    // EMP_ID 13, and "NULL matches NULL" finds Bert, the first employee without a note.
    const Case cases[] = {
        {"exact", {"NAME"}, {db::Value("Dora")}, {}, true, "Dora"},
        {"exact needs the case", {"NAME"}, {db::Value("dora")}, {}, false, "Dora"},
        {"case-insensitive", {"NAME"}, {db::Value("cARLA")}, {true, false}, true, "Carla"},
        {"exact needs the whole text", {"NAME"}, {db::Value("And")}, {}, false, "Carla"},
        {"partial", {"NAME"}, {db::Value("And")}, {false, true}, true, "Andreas"},
        {"partial finds the first match", {"NAME"}, {db::Value("A")}, {false, true}, true, "Anna"},
        {"partial and case-insensitive", {"NAME"}, {db::Value("be")}, {true, true}, true, "Bert"},
        {"partial keeps the case", {"NAME"}, {db::Value("do")}, {false, true}, false, "Bert"},
        {"number", {"EMP_ID"}, {db::Value(21)}, {}, true, "Andreas"},
        {"number given as text", {"EMP_ID"}, {db::Value("13")}, {}, true, "Carla"},
        {"exact number", {"SALARY"}, {db::Value(db::Scaled{51007500, -4})}, {}, true, "Dora"},
        {"two columns", {"DEPT_ID", "NAME"}, {db::Value(1), db::Value("Anna")}, {}, true, "Anna"},
        {"two columns, one differs", {"DEPT_ID", "NAME"}, {db::Value(2), db::Value("Anna")}, {}, false, "Anna"},
        {"NULL matches NULL", {"NOTE"}, {db::Value()}, {}, true, "Bert"},
        {"blob text", {"NOTE"}, {db::Value("leads")}, {true, true}, true, "Anna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(emp_->locate(c.columns, c.values, c.options), c.found);
        EXPECT_EQ(emp_->text("NAME"), c.name);
    }
    // An unknown column throws, and so does a values list shorter than the columns list.
    EXPECT_THROW(emp_->locate({"NO_SUCH"}, {db::Value(1)}), db::Error);
    EXPECT_THROW(emp_->locate({"NAME", "EMP_ID"}, {db::Value("Anna")}), db::Error);
}

// A bookmark stores the key column values of its row, 12 for Bert, and gotoBookmark searches by
// them. After re-reading as Carla, Bert, Anna, Bert is found at index 1.
TEST_F(DataSets, BookmarkReturnsToItsRow) {
    dept_->open();
    emp_->open();
    emp_->next();  // Bert
    const db::Bookmark b = emp_->bookmark();
    EXPECT_TRUE(b.valid);
    ASSERT_EQ(b.keys.size(), 1u);
    EXPECT_EQ(b.keys[0].asInt(), 12);
    emp_->last();
    EXPECT_TRUE(emp_->rowExists(b));
    emp_->gotoBookmark(b);
    EXPECT_EQ(emp_->text("NAME"), "Bert");

    // Rows re-read in another order: the bookmark still finds the row by its key.
    emp_->close();
    emp_->setSql({"SELECT * FROM EMP", "WHERE DEPT_ID = :DEPT_ID", "ORDER BY NAME DESC"});
    emp_->open();
    emp_->gotoBookmark(b);
    EXPECT_EQ(emp_->text("NAME"), "Bert");
    EXPECT_EQ(emp_->currentRow(), 1);
}

TEST_F(DataSets, BookmarkOfARowAnotherConnectionDeleted) {
    dept_->open();
    emp_->open();
    emp_->next();  // Bert
    const db::Bookmark b = emp_->bookmark();
    emp_->first();
    dbtest::executeAndCommitElsewhere(path_, "DELETE FROM EMP WHERE EMP_ID = 12");
    // rowExists checks the rows already read, so the deleted row still counts until refresh.
    EXPECT_TRUE(emp_->rowExists(b));  // not re-read yet
    conn_->refresh();
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Anna", "Carla"}));
    EXPECT_FALSE(emp_->rowExists(b));
    // The deleted row is gone, so gotoBookmark throws and leaves the current row on Anna.
    EXPECT_THROW(emp_->gotoBookmark(b), db::Error);
    EXPECT_EQ(emp_->text("NAME"), "Anna");
}

// refresh keeps the current row by its key. Once Anna is deleted, Carla moves from index 2 to 1.
TEST_F(DataSets, RefreshStaysOnTheRowOrItsPlace) {
    emp_->setMaster(nullptr);
    emp_->setSql({"SELECT * FROM EMP", "ORDER BY EMP_ID"});  // Anna Bert Carla Andreas Dora
    emp_->open();
    emp_->moveTo(2);  // Carla
    dbtest::executeAndCommitElsewhere(path_, "DELETE FROM EMP WHERE EMP_ID = 11");
    emp_->refresh();
    EXPECT_EQ(emp_->text("NAME"), "Carla");
    EXPECT_EQ(emp_->currentRow(), 1);
    // The current row goes: the data set stays on the same index.
    dbtest::executeAndCommitElsewhere(path_, "DELETE FROM EMP WHERE EMP_ID = 13");
    // Carla is gone, so index 1 is kept and now holds Andreas.
    emp_->refresh();
    EXPECT_EQ(emp_->text("NAME"), "Andreas");
    // The last row goes while current: the index is clamped.
    emp_->last();
    dbtest::executeAndCommitElsewhere(path_, "DELETE FROM EMP WHERE EMP_ID = 22");
    // Dora at index 2 is deleted while current. Two rows remain, so the index is clamped to 1,
    // which is Andreas.
    emp_->refresh();
    EXPECT_EQ(emp_->text("NAME"), "Andreas");
    EXPECT_EQ(emp_->currentRow(), 1);
}

// With duplicate key values, a bookmark's ordinal counts the earlier rows with the same keys.
// Anna, Bert and Carla get 0, 1 and 2, and Andreas and Dora get 0 and 1.
TEST_F(DataSets, BookmarksWithKeysThatAreNotUnique) {
    // Keyed by department only: the three employees of Sales share their key values.
    emp_->setMaster(nullptr);
    emp_->setSql({"SELECT * FROM EMP", "ORDER BY DEPT_ID, EMP_ID"});  // Anna Bert Carla | Andreas Dora
    emp_->setKeyColumns({"DEPT_ID"});
    emp_->open();
    struct Case {
        long row;
        const char* name;
        size_t ordinal;
    };
    const Case cases[] = {{0, "Anna", 0}, {1, "Bert", 1}, {2, "Carla", 2}, {3, "Andreas", 0}, {4, "Dora", 1}};
    std::vector<db::Bookmark> marks;
    for (const auto& c : cases) {
        emp_->moveTo(c.row);
        marks.push_back(emp_->bookmark());
        EXPECT_EQ(marks.back().ordinal, c.ordinal) << c.name;
    }
    // Counting down with i-- > 0 visits every mark from last to first without the unsigned index
    // wrapping below zero.
    for (size_t i = std::size(cases); i-- > 0;) {
        emp_->gotoBookmark(marks[i]);
        EXPECT_EQ(emp_->text("NAME"), cases[i].name);
    }
    // Bert's row goes: the second row of Sales is now Carla's, and the third is gone.
    dbtest::executeAndCommitElsewhere(path_, "DELETE FROM EMP WHERE EMP_ID = 12");
    emp_->refresh();
    // Sales now holds only Anna and Carla. Ordinal 1 finds Carla, and ordinal 2 matches no row.
    emp_->gotoBookmark(marks[1]);
    EXPECT_EQ(emp_->text("NAME"), "Carla");
    EXPECT_FALSE(emp_->rowExists(marks[2]));
}

// Without key columns a bookmark has no keys, and its ordinal is the row index, 3 for Andreas.
// Ordinal 5 lies past the rows 0 to 4, and a default Bookmark does not exist.
TEST_F(DataSets, BookmarksWithoutKeysUseThePosition) {
    emp_->setMaster(nullptr);
    emp_->setSql({"SELECT NAME FROM EMP", "ORDER BY EMP_ID"});
    emp_->setKeyColumns({});
    emp_->open();
    emp_->moveTo(3);
    const db::Bookmark b = emp_->bookmark();
    EXPECT_TRUE(b.valid);
    EXPECT_TRUE(b.keys.empty());
    EXPECT_EQ(b.ordinal, 3u);
    emp_->first();
    emp_->gotoBookmark(b);
    EXPECT_EQ(emp_->text("NAME"), "Andreas");
    db::Bookmark beyond = b;
    beyond.ordinal = 5;
    EXPECT_FALSE(emp_->rowExists(beyond));
    EXPECT_THROW(emp_->gotoBookmark(beyond), db::Error);
    EXPECT_FALSE(emp_->rowExists(db::Bookmark{}));
}

// Key columns are checked against the query's columns at open. The failure leaves the data set
// closed, and a corrected key opens normally.
TEST_F(DataSets, UnknownKeyColumnIsAnErrorAtOpen) {
    dept_->setKeyColumns({"NO_SUCH"});
    EXPECT_THROW(dept_->open(), db::Error);
    EXPECT_FALSE(dept_->isOpen());
    dept_->setKeyColumns({"DEPT_ID"});
    dept_->open();
    EXPECT_EQ(dept_->rowCount(), 3u);
}

TEST_F(DataSets, AFailedOpenKeepsNothingHalfBuilt) {
    // Each case: a definition whose key does not fit its query, then the corrected one.
    struct Case {
        const char* what;
        std::vector<std::string> badKeys;
        std::vector<std::string> badSql;
        std::vector<std::string> keys;
        std::vector<std::string> sql;
        std::vector<db::Value> firstRowKeys;
    };
    const std::vector<std::string> allDepts{"SELECT * FROM DEPT", "ORDER BY DEPT_ID"};
    // Each case checks that a failed open leaves no columns. After the correction, bookmarks must
    // carry the new key values in key column order, e.g. {"Sales", 1} for keys NAME, DEPT_ID, and
    // must still find Archive.
    const Case cases[] = {
        {"the only key column missing", {"NO_SUCH"}, allDepts, {"DEPT_ID"}, allDepts, {db::Value(1)}},
        {"the second key column missing", {"DEPT_ID", "NO_SUCH"}, allDepts, {"NAME", "DEPT_ID"}, allDepts,
         {db::Value("Sales"), db::Value(1)}},
        {"the query lacks the key column", {"DEPT_ID"}, {"SELECT NAME FROM DEPT"}, {"DEPT_ID"}, allDepts, {db::Value(1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db::DataSet ds("Dept", *conn_);
        ds.setSql(c.badSql);
        ds.setKeyColumns(c.badKeys);
        EXPECT_THROW(ds.open(), db::Error);
        EXPECT_FALSE(ds.isOpen());
        EXPECT_TRUE(ds.columns().empty());
        EXPECT_FALSE(ds.hasColumn("NAME"));
        ds.setKeyColumns(c.keys);
        if (c.sql != c.badSql) ds.setSql(c.sql);  // setSql would drop a prepared statement by itself
        ds.open();
        ASSERT_EQ(ds.rowCount(), 3u);
        EXPECT_EQ(ds.bookmark().keys, c.firstRowKeys);
        ds.last();
        const db::Bookmark last = ds.bookmark();
        ds.first();
        ds.gotoBookmark(last);
        EXPECT_EQ(ds.text("NAME"), "Archive");
    }
}

// dept emits Opened, then Scrolled for next and last, nothing for next at the end, Reread for
// refresh, and Closed. emp, opened first, adds Reread for each of the master's five events.
TEST_F(DataSets, ListenersHearWhatHappens) {
    std::vector<std::string> deptEvents, empEvents;
    const int id = dept_->addListener([&](db::DataSet& ds, DataSetEvent e) {
        EXPECT_EQ(&ds, dept_.get());
        deptEvents.push_back(eventName(e));
    });
    emp_->addListener([&](db::DataSet&, DataSetEvent e) { empEvents.push_back(eventName(e)); });

    emp_->open();
    dept_->open();
    dept_->next();
    dept_->last();
    dept_->next();  // at the end: no move, no event
    dept_->refresh();
    dept_->close();
    EXPECT_EQ(deptEvents, (std::vector<std::string>{"Opened", "Scrolled", "Scrolled", "Reread", "Closed"}));
    // The detail re-reads at each of its master's events.
    EXPECT_EQ(empEvents, (std::vector<std::string>{"Opened", "Reread", "Reread", "Reread", "Reread", "Reread"}));

    dept_->removeListener(id);
    dept_->open();
    // After removeListener, opening dept adds nothing, so the count stays at 5.
    EXPECT_EQ(deptEvents.size(), 5u);
}

TEST_F(DataSets, ListenerMayRemoveItselfWhileNotified) {
    dept_->open();
    int calls = 0;
    int id = 0;
    // id is captured by reference and assigned once addListener returns, so the lambda removes the
    // right listener. The second next then no longer calls it.
    id = dept_->addListener([&](db::DataSet& ds, DataSetEvent) {
        ++calls;
        ds.removeListener(id);
    });
    dept_->next();
    dept_->next();
    EXPECT_EQ(calls, 1);
}

// setSql on an open data set closes it and emits Closed. The parts are joined with newlines.
// DEPT_ID no longer exists in the new query, so the key must change to NAME before reopening.
TEST_F(DataSets, SetSqlOnAnOpenDataSetClosesIt) {
    dept_->open();
    std::vector<std::string> events;
    dept_->addListener([&](db::DataSet&, DataSetEvent e) { events.push_back(eventName(e)); });
    dept_->setSql({"SELECT NAME FROM DEPT", "WHERE DEPT_ID > 1", "ORDER BY NAME"});
    EXPECT_FALSE(dept_->isOpen());
    EXPECT_EQ(events, std::vector<std::string>{"Closed"});
    EXPECT_EQ(dept_->sqlText(), "SELECT NAME FROM DEPT\nWHERE DEPT_ID > 1\nORDER BY NAME");
    dept_->setKeyColumns({"NAME"});
    dept_->open();
    EXPECT_EQ(dbtest::columnTexts(*dept_, "NAME"), (std::vector<std::string>{"Archive", "Research"}));
    EXPECT_FALSE(dept_->hasColumn("DEPT_ID"));
}

TEST_F(DataSets, ExplicitParameterIsKeptAcrossCloseAndOpen) {
    emp_->setMaster(nullptr);
    // Parameter names ignore case: it is set as dept_id and read as DEPT_ID. Without a master, the
    // explicit value stays across close and open.
    emp_->setParameter("dept_id", 2);
    EXPECT_EQ(emp_->parameter("DEPT_ID").asInt(), 2);
    emp_->open();
    EXPECT_EQ(dbtest::columnTexts(*emp_, "NAME"), (std::vector<std::string>{"Andreas", "Dora"}));
    emp_->close();
    emp_->open();
    EXPECT_EQ(emp_->rowCount(), 2u);
}

// Destroying the connection closes its data sets, and a later open throws because the connection
// is gone.
TEST_F(DataSets, DataSetOutlivingItsConnection) {
    dept_->open();
    conn_.reset();
    EXPECT_FALSE(dept_->isOpen());
    EXPECT_THROW(dept_->open(), db::Error);
}

}  // namespace
