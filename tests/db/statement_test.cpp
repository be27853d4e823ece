// Typed values through a real table in dialect 1 and dialect 3: what a parameter writes is what a
// column reads back.
#include <gtest/gtest.h>
#include <ibase.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/row_cursor.h"
#include "db/statement.h"
#include "db_test_support.h"
#include "support/test_db.h"

namespace {

using db::Value;
using Kind = db::Value::Kind;

constexpr int kDialect1 = 1;
constexpr int kDialect3 = 2;
constexpr int kBoth = kDialect1 | kDialect3;

// Each appended line ends with the string's length so far, so no two lines are alike and a segment
// read back twice or out of order cannot compare equal; the loop stops at the first length of at
// least 100000 bytes.
std::string longText() {
    // Longer than one blob segment, with multi-byte characters on the segment boundaries.
    std::string s;
    while (s.size() < 100000) s += "Grüße aus Köln § line " + std::to_string(s.size()) + "\n";
    return s;
}

// One column of the typed table: its name and SQL type, the dialects it is created in as
// kDialect1/kDialect3 bits, the value bound on insert, and what reading it back must give.
struct TypeCase {
    const char* column;
    const char* type;
    int dialects;
    Value in;
    Kind kind;                    // what the column reads back as
    std::string text;             // its display form
    // Left empty where the stored form is not exact, as for NUMERIC(15,2) read back as a double in
    // dialect 1.
    std::optional<Value> exact;   // where the read-back must equal a value exactly
};

// The function-local static is built once, and SetUp keeps pointers into it, which stay valid
// because the vector is never changed; C_NUM15 and C_DATE appear twice, but with disjoint dialect
// bits, so no table gets a column twice.
const std::vector<TypeCase>& typeCases() {
    static const std::vector<TypeCase> cases = {
        {"C_SMALLINT", "SMALLINT", kBoth, Value(-32768), Kind::Integer, "-32768", Value(-32768)},
        {"C_INTEGER", "INTEGER", kBoth, Value(2147483647), Kind::Integer, "2147483647", Value(2147483647)},
        {"C_BIGINT", "BIGINT", kDialect3, Value(9223372036854775807LL), Kind::Integer, "9223372036854775807",
         Value(9223372036854775807LL)},
        {"C_NUM9", "NUMERIC(9,2)", kBoth, Value(db::Scaled{-1234567, -2}), Kind::Integer, "-12345.67",
         Value(db::Scaled{-1234567, -2})},
        // A double is stored to the column's scale.
        {"C_NUM9_FROM_DOUBLE", "NUMERIC(9,2)", kBoth, Value(19.999), Kind::Integer, "20.00",
         Value(db::Scaled{2000, -2})},
        {"C_NUM15", "NUMERIC(15,2)", kDialect3, Value(db::Scaled{123456789012345, -2}), Kind::Integer,
         "1234567890123.45", Value(db::Scaled{123456789012345, -2})},
        // Dialect 1 stores NUMERIC(15,2) as a double.
        {"C_NUM15", "NUMERIC(15,2)", kDialect1, Value(db::Scaled{1234567, -2}), Kind::Double, "12345.67", {}},
        {"C_DOUBLE", "DOUBLE PRECISION", kBoth, Value(-2.5e300), Kind::Double, "-2.5e+300", Value(-2.5e300)},
        {"C_CHAR", "CHAR(10)", kBoth, Value("ab"), Kind::Text, "ab", Value("ab")},
        {"C_VARCHAR", "VARCHAR(20)", kBoth, Value("  Grüße  "), Kind::Text, "  Grüße  ", Value("  Grüße  ")},
        {"C_DATE", "DATE", kDialect3, Value(db::Date{2024, 2, 29}), Kind::Date, "2024-02-29",
         Value(db::Date{2024, 2, 29})},
        // Dialect 1 DATE holds a date and a time.
        {"C_DATE", "DATE", kDialect1, Value(db::Timestamp{{2024, 2, 29}, {13, 45, 10, 0}}), Kind::Timestamp,
         "2024-02-29 13:45:10", Value(db::Timestamp{{2024, 2, 29}, {13, 45, 10, 0}})},
        {"C_TIME", "TIME", kDialect3, Value(db::Time{23, 59, 58, 1234}), Kind::Time, "23:59:58",
         Value(db::Time{23, 59, 58, 1234})},
        {"C_TIMESTAMP", "TIMESTAMP", kBoth, Value(db::Timestamp{{1999, 12, 31}, {23, 59, 59, 9999}}), Kind::Timestamp,
         "1999-12-31 23:59:59", Value(db::Timestamp{{1999, 12, 31}, {23, 59, 59, 9999}})},
        {"C_BOOLEAN", "BOOLEAN", kDialect3, Value(true), Kind::Boolean, "true", Value(true)},
        {"C_FALSE", "BOOLEAN", kDialect3, Value(false), Kind::Boolean, "false", Value(false)},
        {"C_TEXT_BLOB", "BLOB SUB_TYPE 1", kBoth, Value(longText()), Kind::Text, longText(), Value(longText())},
    };
    // Each longText() call above builds the same string, so the bound value and both expectations
    // agree.
    return cases;
}

// Any dialect other than 1 maps to the dialect 3 bit.
int dialectBit(int dialect) { return dialect == 1 ? kDialect1 : kDialect3; }

class TypedValues : public ::testing::TestWithParam<int> {
protected:
    // Builds one CREATE TABLE from the cases whose bit matches the parameter and remembers those
    // cases in order; for dialect 1 that is ID, every kBoth column, and the dialect 1 forms of
    // C_NUM15 and C_DATE, and the tests below bind and read exactly these columns.
    void SetUp() override {
        const int dialect = GetParam();
        std::string ddl = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY";
        for (const auto& c : typeCases()) {
            if (!(c.dialects & dialectBit(dialect))) continue;
            cases_.push_back(&c);
            ddl += std::string(", ") + c.column + " " + c.type;
        }
        ddl += ");";
        // The path is kept so RoundTripThroughATable can open a second attachment on the same
        // file.
        path_ = dir_.file("types.fdb");
        testsupport::createDatabase(path_, dialect, ddl);
        conn_ = dbtest::connectTo(path_);
    }

    // Each name is prefixed with ", " so the list can follow ID directly, e.g. ", C_SMALLINT,
    // C_INTEGER, ...".
    std::string columnList() const {
        std::string s;
        for (const auto* c : cases_) s += std::string(", ") + c->column;
        return s;
    }

    // Parameters are named after their columns (":C_SMALLINT", ...); with nulls set, only ID is
    // bound and every other parameter stays unset, which NullRoundTrip expects to store NULL.
    void insertRow(int id, bool nulls) {
        std::string marks;
        for (const auto* c : cases_) marks += std::string(", :") + c->column;
        db::Statement ins(*conn_, "INSERT INTO T (ID" + columnList() + ") VALUES (:ID" + marks + ")");
        ins.setParameter("ID", id);
        if (!nulls)
            for (const auto* c : cases_) ins.setParameter(c->column, c->in);
        ins.execute();
    }

    testsupport::TempDir dir_;
    std::string path_;
    std::unique_ptr<db::Connection> conn_;
    std::vector<const TypeCase*> cases_;
};

TEST_P(TypedValues, RoundTripThroughATable) {
    // The connection must report the dialect the database was created with.
    EXPECT_EQ(conn_->dialect(), GetParam());
    insertRow(1, false);
    // Committed first because the reader below is a separate attachment, which sees only committed
    // rows.
    conn_->defaultTransaction().commit();

    // Read back through another attachment, so that the values come from the database file.
    auto reader = dbtest::connectTo(path_);
    db::Statement sel(*reader, "SELECT ID" + columnList() + " FROM T WHERE ID = :ID");
    sel.setParameter("ID", 1);
    sel.open();
    ASSERT_TRUE(sel.fetch());
    for (const auto* c : cases_) {
        SCOPED_TRACE(std::string(c->column) + " " + c->type);
        const Value v = sel.value(c->column);
        EXPECT_EQ(v.kind(), c->kind);
        // EXPECT_EQ prints both strings on failure, so it is kept for short texts; the 100000-byte
        // blob text is compared with EXPECT_TRUE, which prints only the length.
        if (c->text.size() < 200) {
            EXPECT_EQ(v.asString(), c->text);
        } else {
            EXPECT_TRUE(v.asString() == c->text) << "text of " << v.asString().size() << " bytes differs";
        }
        // Display text alone would pass a value rounded to its shown digits: TIME 23:59:58 with
        // fraction 1234 displays without the fraction, so where exact is set the whole Value must
        // compare equal.
        if (c->exact) {
            EXPECT_TRUE(v == *c->exact) << v.asString();
        }
    }
    // Only one row can match, since ID is the primary key.
    EXPECT_FALSE(sel.fetch());
}

TEST_P(TypedValues, NullRoundTrip) {
    // Row 2 gets its ID and nothing else.
    insertRow(2, true);
    db::Statement sel(*conn_, "SELECT ID" + columnList() + " FROM T");
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value("ID").asInt(), 2);
    for (const auto* c : cases_) {
        SCOPED_TRACE(c->column);
        EXPECT_TRUE(sel.value(c->column).isNull());
        // A NULL displays as the empty string, whatever the column type.
        EXPECT_EQ(sel.value(c->column).asString(), "");
    }
}

// All four cases use ID 3, which only works because each insert must throw; the final SELECT,
// returning just the row with ID 4, shows that none of them left a row.
TEST_P(TypedValues, TooLongTextIsAnErrorAndTheConnectionStaysUsable) {
    // C_VARCHAR is VARCHAR(20), C_CHAR is CHAR(10): one character too many, and far too many.
    struct Case {
        const char* column;
        std::string text;
    };
    const Case cases[] = {
        {"C_VARCHAR", std::string(21, 'x')},
        {"C_VARCHAR", std::string(500, 'x')},
        {"C_CHAR", std::string(11, 'y')},
        {"C_CHAR", std::string(500, 'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " with " + std::to_string(c.text.size()) + " characters");
        db::Statement ins(*conn_, std::string("INSERT INTO T (ID, ") + c.column + ") VALUES (3, :V)");
        ins.setParameter("V", c.text);
        EXPECT_THROW(ins.execute(), db::Error);
    }
    // Exactly twenty characters fit VARCHAR(20), so this insert must succeed on the same
    // connection after the four errors.
    db::Statement ins(*conn_, "INSERT INTO T (ID, C_VARCHAR) VALUES (4, :V)");
    ins.setParameter("V", std::string(20, 'z'));
    ins.execute();
    db::Statement sel(*conn_, "SELECT C_VARCHAR FROM T");
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(0).asString(), std::string(20, 'z'));
    EXPECT_FALSE(sel.fetch());
}

// Text parameters must be converted to each column's type: "-3.5" into NUMERIC(9,2) reads back
// with the column's two fraction digits as "-3.50".
TEST_P(TypedValues, TextParametersAreConvertedToTheColumnType) {
    // What a user types in a grid arrives as text.
    db::Statement ins(*conn_, "INSERT INTO T (ID, C_INTEGER, C_NUM9, C_TIMESTAMP) VALUES (5, :I, :N, :TS)");
    ins.setParameter("I", "42");
    ins.setParameter("N", "-3.5");
    ins.setParameter("TS", "2001-02-03 04:05:06");
    ins.execute();
    db::Statement sel(*conn_, "SELECT C_INTEGER, C_NUM9, C_TIMESTAMP FROM T WHERE ID = 5");
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(0).asInt(), 42);
    EXPECT_EQ(sel.value(1).asString(), "-3.50");
    EXPECT_EQ(sel.value(2).asString(), "2001-02-03 04:05:06");
}

// Runs every TypedValues test once per dialect, with the names Dialect1 and Dialect3 built from
// the parameter.
INSTANTIATE_TEST_SUITE_P(Dialects, TypedValues, ::testing::Values(1, 3),
                         [](const auto& info) { return "Dialect" + std::to_string(info.param); });

// The columns are described after preparing, before any open: an alias becomes the name, relation
// names the source table, and the computed 1 + 1 has no relation.
TEST(StatementKinds, SelectAndColumnsAreDescribed) {
    testsupport::TempDir dir;
    const std::string path = dir.file("kinds.fdb");
    testsupport::createDatabaseFromFixture(path, 3, "db_master_detail.sql");
    auto conn = dbtest::connectTo(path);

    db::Statement sel(*conn, "SELECT E.NAME AS EMPLOYEE, D.NAME, 1 + 1 AS TWO FROM EMP E JOIN DEPT D ON D.DEPT_ID = E.DEPT_ID");
    EXPECT_TRUE(sel.isSelect());
    ASSERT_EQ(sel.columns().size(), 3u);
    EXPECT_EQ(sel.columns()[0].name, "EMPLOYEE");
    EXPECT_EQ(sel.columns()[0].relation, "EMP");
    EXPECT_EQ(sel.columns()[1].name, "NAME");
    EXPECT_EQ(sel.columns()[1].relation, "DEPT");
    EXPECT_EQ(sel.columns()[2].relation, "");
    // "employee" finds EMPLOYEE, so name lookup ignores case; an unknown name gives -1 from
    // columnIndex, but value() throws for it.
    EXPECT_EQ(sel.columnIndex("employee"), 0);
    EXPECT_EQ(sel.columnIndex("NO_SUCH"), -1);
    EXPECT_THROW(sel.value("NO_SUCH"), db::Error);

    db::Statement upd(*conn, "UPDATE DEPT SET NAME = NAME");
    EXPECT_FALSE(upd.isSelect());
}

// One prepared INSERT is rebound and executed five times, and each binding after an expected
// failure must still work.
TEST(StatementReuse, AFailedCallLeavesTheStatementUsable) {
    testsupport::TempDir dir;
    const std::string path = dir.file("reuse.fdb");
    testsupport::createDatabaseFromFixture(path, 3, "db_master_detail.sql");
    auto conn = dbtest::connectTo(path);
    db::Statement ins(*conn, "INSERT INTO DEPT (DEPT_ID, NAME) VALUES (:ID, :NAME)");
    struct Case {
        int id;
        const char* name;
        bool fails;
    };
    // The second ID 4 and the NULL name are the rows the DEPT fixture is expected to refuse; ID 6
    // then goes in with a name.
    const Case cases[] = {{4, "Legal", false}, {4, "Twice", true}, {5, "Press", false}, {6, nullptr, true}, {6, "Audit", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ins.setParameter("ID", c.id);
        ins.setParameter("NAME", c.name ? db::Value(c.name) : db::Value());
        if (c.fails) {
            EXPECT_THROW(ins.execute(), db::Error);
        } else {
            EXPECT_NO_THROW(ins.execute());
        }
    }
    // The filter leaves out rows with lower IDs, and ORDER BY gives the order of the cases, so
    // only the three successful inserts may be listed.
    db::Statement sel(*conn, "SELECT NAME FROM DEPT WHERE DEPT_ID > 3 ORDER BY DEPT_ID");
    std::vector<std::string> names;
    sel.open();
    while (sel.fetch()) names.push_back(sel.value(0).asString());
    EXPECT_EQ(names, (std::vector<std::string>{"Legal", "Press", "Audit"}));
}

// NUMERIC(18,2) keeps the amount times 100 in 64 bits: 10^17 would become 10^19, above INT64_MAX
// (9223372036854775807), so it is refused, while INT64_MAX at scale -2 is the largest value,
// 92233720368547758.07.
TEST(StatementNumbers, ScaledParametersRoundOrAreRefused) {
    testsupport::TempDir dir;
    const std::string path = dir.file("numbers.fdb");
    testsupport::createDatabase(path, 3, "CREATE TABLE N (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT NUMERIC(18,2));");
    auto conn = dbtest::connectTo(path);
    struct Case {
        const char* what;
        db::Value in;
        const char* stored;  // nullptr: refused with db::Error
    };
    const Case cases[] = {
        {"10^17 needs more than 64 bits with two fraction digits", db::Value(100000000000000000LL), nullptr},
        {"twenty-five fraction digits round to two", db::Value("0.0000000000000000000000001"), "0.00"},
        {"one half rounds away from zero", db::Value("-0.005"), "-0.01"},
        {"the largest that fits", db::Value(db::Scaled{9223372036854775807LL, -2}), "92233720368547758.07"},
    };
    db::Statement ins(*conn, "INSERT INTO N (ID, AMOUNT) VALUES (:ID, :AMOUNT)");
    db::Statement sel(*conn, "SELECT AMOUNT FROM N WHERE ID = :ID");
    // The ID is counted up even for the refused case, so every case has a row ID of its own.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ins.setParameter("ID", ++id);
        ins.setParameter("AMOUNT", c.in);
        sel.setParameter("ID", id);
        if (!c.stored) {
            EXPECT_THROW(ins.execute(), db::Error);
            continue;
        }
        ins.execute();
        // Opened and closed on each pass so sel can be opened again with the next ID.
        sel.open();
        ASSERT_TRUE(sel.fetch());
        EXPECT_EQ(sel.value(0).asString(), c.stored);
        sel.close();
    }
}

// Puts {1, 2, 3} into the ARRAY column ARR of T's row with ID 1 through the client library's array
// calls (SQL cannot write array elements), in a transaction of its own, and commits.
void writeArray(const std::string& path) {
    // The status vector starts zeroed, and each call below fills it.
    ISC_STATUS_ARRAY st{};
    auto check = [&](const char* what) {
        // In the client library's status vector, an error is a 1 in the first element with a
        // non-zero code in the second; fb_interpret formats the first message into text, and the
        // throw stops the write at that step.
        if (st[0] == 1 && st[1] != 0) {
            char text[512];
            const ISC_STATUS* p = st;
            fb_interpret(text, sizeof text, &p);
            throw std::runtime_error(std::string(what) + ": " + text);
        }
    };
    isc_db_handle attachment = 0;
    isc_tr_handle transaction = 0;
    // The parameter block carries a user name and no password.
    const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A'};
    isc_attach_database(st, 0, path.c_str(), &attachment, sizeof dpb, dpb);
    check("attach");
    isc_start_transaction(st, &transaction, 1, &attachment, 0, nullptr);
    check("start");
    ISC_ARRAY_DESC desc{};
    // Fills desc with the element type and bounds of T.ARR, which isc_array_put_slice needs to lay
    // out the three elements.
    isc_array_lookup_bounds(st, &attachment, &transaction, "T", "ARR", &desc);
    check("array bounds");
    // A zeroed array ID makes isc_array_put_slice create a new array and write its ID here.
    ISC_QUAD id{};
    ISC_LONG elements[3] = {1, 2, 3};
    // The slice length is in bytes: three ISC_LONG elements.
    ISC_LONG length = sizeof elements;
    isc_array_put_slice(st, &attachment, &transaction, &id, &desc, elements, &length);
    check("array slice");
    // XSQLDA_LENGTH(1) sizes a descriptor with room for one variable, and the vector owns that
    // memory.
    std::vector<char> sqlda(XSQLDA_LENGTH(1));
    auto* in = reinterpret_cast<XSQLDA*>(sqlda.data());
    in->version = SQLDA_VERSION1;
    in->sqln = in->sqld = 1;
    // The new array ID is bound as the statement's only ? parameter, so row 1 points to the array
    // just written.
    in->sqlvar[0].sqltype = SQL_ARRAY;
    in->sqlvar[0].sqllen = sizeof id;
    in->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
    isc_dsql_execute_immediate(st, &attachment, &transaction, 0, "UPDATE T SET ARR = ? WHERE ID = 1", 3, in);
    check("update");
    isc_commit_transaction(st, &transaction);
    check("commit");
    isc_detach_database(st, &attachment);
}

// The array is written through the raw client calls, since the statement under test cannot bind
// one; the checks then show the column is described but unsupported, reads as NULL, survives an
// edit of another column, and refuses a written value.
TEST(UnsupportedTypes, AnArrayFieldReadsAsNull) {
    testsupport::TempDir dir;
    const std::string path = dir.file("array.fdb");
    testsupport::createDatabase(path, 3,
                                "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, ARR INTEGER[1:3], NAME VARCHAR(10));"
                                "COMMIT; INSERT INTO T (ID, NAME) VALUES (1, 'one'); COMMIT;");
    writeArray(path);
    // Counted through a new connection each time, so the count reflects committed data only.
    const std::string arrays = "SELECT COUNT(*) FROM T WHERE ARR IS NOT NULL";
    ASSERT_EQ(dbtest::scalarFromNewConnection(path, arrays).asInt(), 1);

    auto conn = dbtest::connectTo(path);
    db::Statement sel(*conn, "SELECT ID, ARR, NAME FROM T");
    ASSERT_EQ(sel.columns().size(), 3u);
    EXPECT_TRUE(sel.columns()[0].isSupported());
    EXPECT_FALSE(sel.columns()[1].isSupported());
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_TRUE(sel.value("ARR").isNull());
    // Reading by row buffer and index 1 must agree with reading ARR by name.
    EXPECT_TRUE(sel.isNull(sel.rowBuffer(), 1));
    EXPECT_EQ(sel.value("NAME").asString(), "one");
    sel.close();

    // The data window shows it as NULL, and an edit of another column leaves the array alone.
    db::RowCursor rows(*conn, "T");
    rows.open();
    const int arr = rows.columnIndex("ARR");
    ASSERT_GE(arr, 0);
    // Row 0 is the table's only row.
    EXPECT_TRUE(rows.isNull(0, arr));
    EXPECT_TRUE(rows.value(0, arr).isNull());
    rows.edit(0);
    rows.setValue("NAME", "uno");
    // The count below still being 1 after this post shows that writing NAME did not write ARR.
    rows.post();
    EXPECT_EQ(rows.value(0, "NAME").asString(), "uno");
    EXPECT_EQ(dbtest::scalarFromNewConnection(path, arrays).asInt(), 1);

    // A value for it cannot be written.
    db::Statement upd(*conn, "UPDATE T SET ARR = :A WHERE ID = 1");
    upd.setParameter("A", 5);
    EXPECT_THROW(upd.execute(), db::Error);
}

}  // namespace
