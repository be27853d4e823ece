// ":NAME" parameters: how the text is rewritten for the server, and how a prepared statement binds
// them on a real database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.h"
#include "db/statement.h"
#include "db_test_support.h"
#include "support/test_db.h"

namespace {

// One parse case: the input, the text expected at the server with ? markers, and the marker names
// in the order of the ? marks. An empty name stands for a ? the caller wrote.
struct ParseCase {
    const char* what;
    const char* sql;
    const char* serverSql;
    std::vector<std::string> markers;
};

// A colon inside a literal, a quoted name or a comment is left alone. A colon without a name is
// not a marker. An unterminated literal or comment keeps the rest of the text unchanged. Names may
// contain $ and are upper-cased.
const ParseCase kParseCases[] = {
    {"one marker", "SELECT * FROM T WHERE A = :A", "SELECT * FROM T WHERE A = ?", {"A"}},
    {"catalog name with $", "WHERE RDB$RELATION_NAME=:RDB$RELATION_NAME", "WHERE RDB$RELATION_NAME=?",
     {"RDB$RELATION_NAME"}},
    {"lower case is upper-cased", "WHERE A = :dept_id", "WHERE A = ?", {"DEPT_ID"}},
    {"same name twice", "WHERE A = :X OR B = :X", "WHERE A = ? OR B = ?", {"X", "X"}},
    {"adjacent markers", "VALUES (:A,:B)", "VALUES (?,?)", {"A", "B"}},
    {"marker at the very end", "WHERE A=:LAST", "WHERE A=?", {"LAST"}},
    {"plain question mark keeps its place", "WHERE A = ? AND B = :B", "WHERE A = ? AND B = ?", {"", "B"}},
    {"inside a string literal", "WHERE A = ':X' AND B = :Y", "WHERE A = ':X' AND B = ?", {"Y"}},
    {"doubled quote inside a literal", "SELECT 'it''s :X ?' || :Y FROM T", "SELECT 'it''s :X ?' || ? FROM T", {"Y"}},
    {"inside a quoted name", "SELECT \":X\" FROM T WHERE B = :Y", "SELECT \":X\" FROM T WHERE B = ?", {"Y"}},
    {"inside a line comment", "SELECT A -- :X ?\nFROM T WHERE B = :Y", "SELECT A -- :X ?\nFROM T WHERE B = ?", {"Y"}},
    {"inside a block comment", "SELECT /* :X\n ? */ A FROM T WHERE B = :Y", "SELECT /* :X\n ? */ A FROM T WHERE B = ?",
     {"Y"}},
    {"colon without a name", "WHERE A = : B", "WHERE A = : B", {}},
    {"unterminated literal", "WHERE A = 'abc :X", "WHERE A = 'abc :X", {}},
    {"unterminated comment", "SELECT 1 /* :X", "SELECT 1 /* :X", {}},
};

TEST(ParseNamedParameters, TableOfCases) {
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.what);
        const db::ParsedSql parsed = db::parseNamedParameters(c.sql);
        EXPECT_EQ(parsed.sql, c.serverSql);
        EXPECT_EQ(parsed.markerNames, c.markers);
    }
}

// The database is built once for the whole suite and each test opens its own connection. The
// TempDir is allocated in SetUpTestSuite and deleted in TearDownTestSuite, so the directory lasts
// exactly as long as the suite.
class NamedParameters : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir;
        path_ = dir_->file("params.fdb");
        testsupport::createDatabaseFromFixture(path_, 3, "db_master_detail.sql");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { conn_ = dbtest::connectTo(path_); }

    // Opens the statement with its current parameters and collects column 0 of every row as text.
    // Each call opens the statement again, so the calls can be repeated after changing parameters.
    std::vector<std::string> column0(db::Statement& st) {
        std::vector<std::string> out;
        st.open();
        while (st.fetch()) out.push_back(st.value(0).asString());
        return out;
    }

    static testsupport::TempDir* dir_;
    static std::string path_;
    std::unique_ptr<db::Connection> conn_;
};

testsupport::TempDir* NamedParameters::dir_ = nullptr;
std::string NamedParameters::path_;

TEST_F(NamedParameters, CatalogColumnNameAsParameter) {
    db::Statement st(*conn_,
                     "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :RDB$RELATION_NAME "
                     "ORDER BY RDB$FIELD_POSITION");
    // parameterNames() lists each name once. Lookup ignores case, since names are stored
    // upper-cased.
    EXPECT_EQ(st.parameterNames(), std::vector<std::string>{"RDB$RELATION_NAME"});
    EXPECT_TRUE(st.hasParameter("rdb$relation_name"));
    st.setParameter("RDB$RELATION_NAME", "DEPT");
    EXPECT_EQ(column0(st), (std::vector<std::string>{"DEPT_ID", "NAME"}));
    st.setParameter("RDB$RELATION_NAME", "EMP");
    EXPECT_EQ(column0(st), (std::vector<std::string>{"EMP_ID", "DEPT_ID", "NAME", "SALARY", "NOTE"}));
}

TEST_F(NamedParameters, SameNameTwiceSetsEveryMarker) {
    // Bert is EMP_ID 12, Carla 13: both rows come back only when both markers hold the value.
    db::Statement st(*conn_, "SELECT NAME FROM EMP WHERE EMP_ID = :ID OR EMP_ID - 1 = :ID ORDER BY EMP_ID");
    // Two markers share one name: parameterCount() counts the markers, and parameterNames() lists
    // the distinct name once. ID = 12 matches EMP_ID 12 (Bert) in the first test and 13 − 1 = 12
    // (Carla) in the second.
    EXPECT_EQ(st.parameterCount(), 2u);
    EXPECT_EQ(st.parameterNames(), std::vector<std::string>{"ID"});
    st.setParameter("id", 12);
    EXPECT_EQ(column0(st), (std::vector<std::string>{"Bert", "Carla"}));
}

TEST_F(NamedParameters, QuotedMarkerReachesTheServerAsText) {
    db::Statement st(*conn_, "SELECT ':NOT_A_PARAMETER' /* :NOR_THIS */ FROM RDB$DATABASE WHERE 1 = :ONE");
    EXPECT_EQ(st.parameterNames(), std::vector<std::string>{"ONE"});
    st.setParameter("ONE", 1);
    EXPECT_EQ(column0(st), std::vector<std::string>{":NOT_A_PARAMETER"});
}

TEST_F(NamedParameters, UnknownNameIsRefused) {
    db::Statement st(*conn_, "SELECT NAME FROM DEPT WHERE DEPT_ID = :DEPT_ID");
    // A name that matches no marker throws instead of being ignored.
    EXPECT_THROW(st.setParameter("DEPT", 1), db::Error);
}

TEST_F(NamedParameters, WithoutNamedParametersTheTextIsUnchanged) {
    // A procedure body uses :var for its own variables; such text must reach the server untouched.
    db::Statement st(*conn_, "SELECT ':X' FROM RDB$DATABASE WHERE 1 = ?", nullptr, false);
    EXPECT_TRUE(st.parameterNames().empty());
    EXPECT_EQ(st.parameterCount(), 1u);
    st.setParameter(size_t{0}, 1);
    EXPECT_EQ(column0(st), std::vector<std::string>{":X"});
}

TEST_F(NamedParameters, UnsetParametersAreNull) {
    // Unset parameters go to the server as NULL. With :D null every row matches (5). With D = 2
    // only department 2 matches (2). clearParameters() makes them NULL again.
    db::Statement st(*conn_, "SELECT COUNT(*) FROM EMP WHERE CAST(:D AS INTEGER) IS NULL OR DEPT_ID = :D");
    EXPECT_EQ(column0(st), std::vector<std::string>{"5"});
    st.setParameter("D", 2);
    EXPECT_EQ(column0(st), std::vector<std::string>{"2"});
    st.clearParameters();
    EXPECT_EQ(column0(st), std::vector<std::string>{"5"});
}

}  // namespace
