// How names and text are written into generated statements, checked against what the server makes
// of them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "db/error.h"
#include "db/sql_names.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "db_test_support.h"
#include "support/test_db.h"

namespace {

// One case: a name, whether isPlainName should accept it, and how quoteName writes it in dialect
// 3.
struct NameCase {
    const char* name;
    bool plain;
    const char* dialect3;  // as a dialect 3 statement writes it; dialect 1 writes every name as it is
};

// By these cases, a plain name is made of upper-case letters, digits, _ and $, does not start with
// a digit or _, and is not a reserved word. Non-reserved keywords such as KEY and TYPE stay plain.
// Inside quotes, each double quote is doubled, so SAY "HI" becomes "SAY ""HI""". A non-ASCII
// letter makes the name non-plain.
const NameCase kNameCases[] = {
    {"CUSTOMER", true, "CUSTOMER"},
    {"RDB$RELATIONS", true, "RDB$RELATIONS"},
    {"A1_$", true, "A1_$"},
    {"KEY", true, "KEY"},                // a keyword that is not reserved
    {"TYPE", true, "TYPE"},
    {"ORDER", false, "\"ORDER\""},       // reserved words
    {"SELECT", false, "\"SELECT\""},
    {"POSITION", false, "\"POSITION\""},
    {"my table", false, "\"my table\""},  // lower case and a blank
    {"Customer", false, "\"Customer\""},
    {"MY TABLE", false, "\"MY TABLE\""},
    {"1ST", false, "\"1ST\""},
    {"_X", false, "\"_X\""},
    {"A-B", false, "\"A-B\""},
    {"SAY \"HI\"", false, "\"SAY \"\"HI\"\"\""},
    {"GRÜN", false, "\"GRÜN\""},
};

// In dialect 3 quoteName quotes exactly the names that are not plain; in dialect 1 it returns
// every name unchanged. The empty string is never plain.
TEST(SqlNames, QuoteNameAndIsPlainName) {
    for (const auto& c : kNameCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::isPlainName(c.name), c.plain);
        EXPECT_EQ(db::quoteName(c.name, 3), c.dialect3);
        EXPECT_EQ(db::quoteName(c.name, 1), c.name);
    }
    EXPECT_FALSE(db::isPlainName(""));
}

// quoteText wraps text in single quotes and doubles each single quote inside. Double quotes and
// line breaks pass through as they are, so it's becomes 'it''s' and two single quotes become six.
TEST(SqlNames, QuoteText) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    const Case cases[] = {
        {"", "''"}, {"abc", "'abc'"}, {"it's", "'it''s'"}, {"''", "''''''"}, {"say \"hi\"", "'say \"hi\"'"},
        {"two\nlines", "'two\nlines'"},
    };
    for (const auto& c : cases) EXPECT_EQ(db::quoteText(c.text), c.quoted);
}

// Every name, written by quoteName into CREATE TABLE, is stored exactly as given; every text,
// written by quoteText, reads back unchanged.
TEST(SqlNames, ServerStoresTheNamesAsGiven) {
    testsupport::TempDir dir;
    const std::string path = dir.file("names.fdb");
    testsupport::createDatabase(path, 3);
    auto conn = dbtest::connectTo(path);
    {
        // Each table gets one column with the same name, so the catalog lookup below can check the
        // name as both table and column. All tables are created in one transaction and committed
        // together.
        db::Transaction ddl(*conn);
        for (const auto& c : kNameCases)
            if (!std::string_view(c.name).starts_with("RDB$"))
                conn->execute("CREATE TABLE " + db::quoteName(c.name, 3) + " (" + db::quoteName(c.name, 3) + " INTEGER)", &ddl);
        ddl.commit();
    }
    for (const auto& c : kNameCases) {
        SCOPED_TRACE(c.name);
        if (std::string_view(c.name).starts_with("RDB$")) continue;  // the catalog's own
        // The catalog keeps names in fixed-width fields, hence the TRIM. The name is passed as a
        // parameter rather than written into the SQL, so it is compared exactly, including case,
        // blanks and quotes.
        db::Statement st(*conn, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :NAME");
        st.setParameter("NAME", c.name);
        st.open();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.value(0).asString(), c.name);
        st.close();
        // The name is also sent back as a text literal written by quoteText. It must come back
        // unchanged, quotes and non-ASCII letters included.
        db::Statement text(*conn, "SELECT " + db::quoteText(c.name) + " FROM RDB$DATABASE");
        text.open();
        ASSERT_TRUE(text.fetch());
        EXPECT_EQ(text.value(0).asString(), c.name);
    }
}

// A word is plain exactly when the server takes it unquoted as a name.
TEST(SqlNames, ReservedWordsAgreeWithTheServer) {
    testsupport::TempDir dir;
    const std::string path = dir.file("words.fdb");
    testsupport::createDatabase(path, 3);
    auto conn = dbtest::connectTo(path);
    // Firebird 3 keywords: the reserved ones first, then those that may stand as names.
    const char* words[] = {
        "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT", "BIT_LENGTH",
        "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHAR_LENGTH", "CHARACTER", "CHARACTER_LENGTH",
        "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT", "CONNECT", "CONSTRAINT", "CORR", "COUNT", "COVAR_POP",
        "COVAR_SAMP", "CREATE", "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE", "CURRENT_ROLE",
        "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR", "DATE", "DAY", "DEC",
        "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC", "DISCONNECT", "DISTINCT", "DOUBLE",
        "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL", "EXTRACT", "FALSE", "FETCH", "FILTER",
        "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE", "GLOBAL", "GRANT", "GROUP", "HAVING",
        "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT", "INSERTING", "INT", "INTEGER", "INTO", "IS", "JOIN",
        "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX", "MAXIMUM_SEGMENT", "MERGE", "MIN", "MINUTE", "MONTH",
        "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC", "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY",
        "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER", "PLAN", "POSITION", "POST_EVENT", "PRECISION",
        "PRIMARY", "PROCEDURE", "RDB$DB_KEY", "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE",
        "RECURSIVE", "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE",
        "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN", "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT",
        "ROLLBACK", "ROW", "ROW_COUNT", "ROWS", "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET",
        "SIMILAR", "SMALLINT", "SOME", "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE",
        "THEN", "TIME", "TIMESTAMP", "TO", "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN",
        "UPDATE", "UPDATING", "UPPER", "USER", "USING", "VALUE", "VALUES", "VAR_POP", "VAR_SAMP", "VARCHAR",
        "VARIABLE", "VARYING", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR",
        "ABS", "ABSOLUTE", "ACCENT", "ACOS", "ACOSH", "ACTION", "ACTIVE", "AFTER", "ALWAYS", "ASC", "ASCENDING",
        "ASCII_CHAR", "ASCII_VAL", "ASIN", "ASINH", "ATAN", "ATAN2", "ATANH", "AUTO", "AUTONOMOUS", "BACKUP",
        "BEFORE", "BIN_AND", "BIN_NOT", "BIN_OR", "BIN_SHL", "BIN_SHR", "BIN_XOR", "BLOCK", "BODY", "BREAK",
        "CALLER", "CASCADE", "CEIL", "CEILING", "CHAR_TO_UUID", "COALESCE", "COLLATION", "COMMENT", "COMMITTED",
        "COMMON", "COMPUTED", "CONDITIONAL", "CONTAINING", "CONTINUE", "COS", "COSH", "COT", "CSTRING", "DATA",
        "DATABASE", "DATEADD", "DATEDIFF", "DDL", "DECODE", "DECRYPT", "DEFINER", "DENSE_RANK", "DESC", "DESCENDING",
        "DESCRIPTOR", "DIFFERENCE", "DO", "DOMAIN", "ENCRYPT", "ENGINE", "ENTRY_POINT", "EXCEPTION", "EXIT", "EXP",
        "FIRST", "FIRST_VALUE", "FLOOR", "FOLLOWING", "FREE_IT", "GENERATED", "GENERATOR", "GEN_ID", "GEN_UUID",
        "GRANTED", "HASH", "IDENTITY", "IF", "IGNORE", "IIF", "INACTIVE", "INCREMENT", "INPUT_TYPE", "INVOKER",
        "ISOLATION", "KEY", "LAG", "LAST", "LAST_VALUE", "LEAD", "LEAVE", "LENGTH", "LEVEL", "LIFETIME", "LIMBO",
        "LINGER", "LIST", "LN", "LOCK", "LOG", "LOG10", "LPAD", "MANUAL", "MAPPING", "MATCHED", "MATCHING",
        "MAXVALUE", "MESSAGE", "MIDDLENAME", "MILLISECOND", "MINVALUE", "MOD", "MODULE_NAME", "NAME", "NAMES",
        "NEXT", "NTH_VALUE", "NULLIF", "NULLS", "OS_NAME", "OVERLAY", "OPTION", "OUTPUT_TYPE", "OVERFLOW", "OWNER",
        "PACKAGE", "PAD", "PAGE", "PAGES", "PAGE_SIZE", "PARTITION", "PASSWORD", "PI", "PLACING", "POWER",
        "PRECEDING", "PRESERVE", "PRIOR", "PRIVILEGES", "PROTECTED", "RAND", "RANGE", "RANK", "READ", "RELATIVE",
        "REPLACE", "REQUESTS", "RESERV", "RESERVING", "RESTART", "RESTRICT", "RETAIN", "RETURNING", "REVERSE",
        "ROLE", "ROUND", "ROW_NUMBER", "RPAD", "SCALAR_ARRAY", "SCHEMA", "SEGMENT", "SEQUENCE", "SERVERWIDE",
        "SESSION", "SHADOW", "SHARED", "SIGN", "SIN", "SINGULAR", "SINH", "SIZE", "SKIP", "SNAPSHOT", "SORT",
        "SOURCE", "SPACE", "SQRT", "STABILITY", "STARTING", "STARTS", "STATEMENT", "STATISTICS", "SUBSTRING",
        "SUB_TYPE", "SUSPEND", "TAGS", "TAN", "TANH", "TEMPORARY", "TIMEOUT", "TRANSACTION", "TRUNC", "TRUSTED",
        "TWO_PHASE", "TYPE", "UNCOMMITTED", "UNDO", "USAGE", "UUID_TO_CHAR", "WAIT", "WEEK", "WEEKDAY", "WORK",
        "WRITE", "YEARDAY",
    };
    // Each word is tried as an unquoted column alias. A Statement whose constructor throws
    // db::Error counts as refused, and isPlainName must agree with the server on every word.
    for (const char* w : words) {
        bool acceptedUnquoted = true;
        try {
            // The statement is built only to see whether its constructor throws; it is discarded
            // at once.
            db::Statement st(*conn, std::string("SELECT 1 AS ") + w + " FROM RDB$DATABASE");
        } catch (const db::Error&) {
            acceptedUnquoted = false;
        }
        EXPECT_EQ(db::isPlainName(w), acceptedUnquoted) << w;
        // Quoted as quoteName writes it, every word is a valid name.
        EXPECT_NO_THROW(db::Statement(*conn, "SELECT 1 AS " + db::quoteName(w, 3) + " FROM RDB$DATABASE")) << w;
    }
}

}  // namespace
