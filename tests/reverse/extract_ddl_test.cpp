// The metadata script of a whole database: what it holds, and that it re-creates the database. Each
// source database (EMPLOYEE, a dialect 1 catalog, a dialect 3 catalog of awkward cases, a WIN1251
// catalog in both dialects) is extracted, the script runs through isql and through the script
// executor in an empty database of the same dialect, both of the source's default character set and
// of NONE; the server's catalog facts of each result must be the source's, and the script of each
// result the same text.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/statement_list.h"
#include "startup/application.h"
#include "app/compile.h"
#include "app/ib_master_dm.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/statement.h"
#include "reverse/catalog_snapshot.h"
#include "reverse/ddl_writer.h"
#include "reverse/extract_ddl.h"
#include "support/test_db.h"

using namespace testsupport;

namespace {

// Each call opens its own SYSDBA connection to the given path, so the source and every copy are
// read separately, and the returned script is the text the tests compare.
std::string extract(const std::string& dbPath) {
    db::Connection c;
    c.databaseName = dbPath;
    c.userName = "SYSDBA";
    c.connect();
    return reverse::ExtractDdl(c);
}

// The script through the executor, as `kestrel-admin run-script` runs it: one transaction, the
// script's COMMIT and SET TERM statements; the first failure stops it.
void runThroughCompile(const std::string& dbPath, const std::string& script) {
    // The Application is built before IbMasterDM is dereferenced and stays alive until the final
    // assertion, across the whole Compile run.
    startup::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    m.DefaultDatabase.databaseName = dbPath;
    m.DefaultDatabase.userName = "SYSDBA";
    m.DefaultDatabase.connect();
    // Compile must return 0. On any other result, LastScriptError, when set, supplies the failing
    // script line and its messages for the failure text.
    const int result = m.Compile(db::StatementList::fromText(script), false, false, false);
    std::string why;
    // When no LastScriptError is recorded, why stays empty, so a failure message then ends right
    // after its colon.
    if (m.LastScriptError) {
        why = "line " + std::to_string(m.LastScriptError->line) + ":";
        for (const auto& line : m.LastScriptError->messages) why += " " + line;
    }
    // An ASSERT in a void helper only returns from the helper. Callers must check HasFatalFailure
    // to stop their own test, as the round-trip tests do after each run.
    ASSERT_EQ(result, 0) << "the script failed in the executor: " << why;
}

// Reads the whole fixture file under KESTREL_FIXTURES_DIR into one string through its stream
// buffer.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(KESTREL_FIXTURES_DIR) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An empty database of a dialect and a default character set; the script, if any, runs in it
// through a client of the given character set.
void createDatabaseIn(const std::string& dbPath, int dialect, const std::string& charSet, const std::string& script = {},
                      const std::string& clientCharSet = "UTF8", const std::string& iconvName = "UTF-8") {
    // No database path is given because the text itself runs SET SQL DIALECT and CREATE DATABASE
    // first. The optional script and a closing COMMIT follow in the same isql input.
    runIsqlAs({},
              "SET SQL DIALECT " + std::to_string(dialect) + ";\nCREATE DATABASE '" + dbPath +
                  "' PAGE_SIZE 8192 DEFAULT CHARACTER SET " + charSet + ";\n" + script + "\nCOMMIT;\n",
              clientCharSet, iconvName);
}

// The WIN1251 catalog, written through a WIN1251 client.
std::string makeWin1251(const TempDir& dir, int dialect) {
    // The dialect goes into the file name (win1251_3.fdb, win1251_1.fdb), so both WIN1251 sources
    // can live in one TempDir.
    const std::string p = dir.file("win1251_" + std::to_string(dialect) + ".fdb");
    // WIN1251 is the server's name for the client character set and CP1251 is iconv's name for the
    // same encoding, so the fixture reaches the server in the bytes its client claims.
    createDatabaseIn(p, dialect, "WIN1251", readFixture("extract_ddl_win1251.sql"), "WIN1251", "CP1251");
    return p;
}

// The text in another character set (iconv's name), converted by iconv.
std::string convertedTo(const std::string& text, const char* iconvName) {
    // iconv_open takes the target encoding first, so this converts from UTF-8 into iconvName. If
    // the name is unknown, the result is an empty string.
    const iconv_t cd = iconv_open(iconvName, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // Four output bytes per input byte leave room for any target. For example, "Строка" is 12
    // UTF-8 bytes, needs only 6 in CP1251, and gets a 48-byte buffer.
    std::string out(text.size() * 4, '\0');
    // POSIX iconv takes a non-const char** for its input. It only advances that pointer, so
    // casting away const does not let it change text.
    char* in = const_cast<char*>(text.data());
    char* to = out.data();
    size_t inLeft = text.size(), toLeft = out.size();
    // A single iconv call converts everything. inLeft and toLeft count down as bytes are consumed
    // and written.
    const size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    // Any conversion failure, such as a character with no mapping in the target, yields an empty
    // string. The comparison that uses it then fails instead of passing silently.
    if (r == static_cast<size_t>(-1)) return {};
    // Keeps only the bytes iconv wrote: the buffer size minus the space it left unused.
    out.resize(out.size() - toLeft);
    return out;
}

// Checks byte structure only. The lead byte gives the sequence length, and each following byte
// must be a continuation byte (10xxxxxx).
bool isUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Lead bytes map to lengths: below 0x80 is 1, C2–DF is 2, E0–EF is 3, F0–F4 is 4.
        // Continuation bytes 80–BF, C0, C1 and F5–FF give 0 and fail. A CP1251 "Ст" is D1 F2: D1
        // asks for 2 bytes, but F2 & C0 is C0, so the text is rejected.
        const size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        // A sequence cut short by the end of the text also makes the whole text invalid.
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// `isql-fb -x` of a database, without its CREATE DATABASE comment (which names the file).
std::string isqlExtract(const std::string& dbPath) {
    // The FIREBIRD variable is removed for the child process, and stderr is discarded. A failing
    // isql therefore shows up only as missing output, which the round trip checks with
    // EXPECT_FALSE(before.empty()).
    const std::string cmd = "env -u FIREBIRD isql-fb -x -user SYSDBA '" + dbPath + "' 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    pclose(pipe);
    return std::regex_replace(out, std::regex(R"(/\* CREATE DATABASE [^\n]*\n)"), "");
}

// Splits at '\n' with getline. A trailing newline adds no empty element, so "a\nb\n" gives {"a",
// "b"}, exactly as "a\nb" does.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Where two texts part, for a failure message.
std::string firstDifference(const std::string& a, const std::string& b) {
    const auto la = lines(a), lb = lines(b);
    for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const std::string x = i < la.size() ? la[i] : "<end>", y = i < lb.size() ? lb[i] : "<end>";
        // Line numbers in the message are 1-based so they match an editor's view of the script.
        if (x != y) return "line " + std::to_string(i + 1) + ":\n  first:  " + x + "\n  second: " + y;
    }
    // Reached when every line matches, which includes texts that differ only in a final newline,
    // since lines() drops it.
    return "no difference";
}

// Counts non-overlapping occurrences because each search resumes after the previous match.
// count("aaaa", "aa") is 2, not 3.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size())) ++n;
    return n;
}

// Only exact whole-line matches count, so expected lines must carry their leading blanks and
// closing ";" or ",". Returns npos when the line is absent, otherwise the index of its first
// occurrence.
size_t lineIndex(const std::vector<std::string>& ls, const std::string& line) {
    const auto it = std::find(ls.begin(), ls.end(), line);
    return it == ls.end() ? std::string::npos : static_cast<size_t>(it - ls.begin());
}

// The two ways a script runs into a database: isql, and the executor as run-script runs it.
struct Runner {
    // Used in SCOPED_TRACE text and as the file-name prefix of each target database.
    const char* name;
    // Receives the target database path and the script text.
    std::function<void(const std::string&, const std::string&)> run;
};

// The static list is built once on first call and keeps the order isql, then executor.
const std::vector<Runner>& runners() {
    // isql gets a UTF8 client, matching the script, which the round trip checks with isUtf8.
    static const std::vector<Runner> list = {
        {"isql", [](const std::string& db, const std::string& s) { runIsqlAs(db, s, "UTF8"); }},
        {"executor", [](const std::string& db, const std::string& s) { runThroughCompile(db, s); }},
    };
    return list;
}

struct Source {
    std::string name;
    // Used both to create the empty target database and to build the expected "SET SQL DIALECT"
    // and "-- Source:" header lines.
    int dialect;
    std::string charSet;                               // the source's default character set
    std::function<std::string(const TempDir&)> make;  // builds the source database, returns its path
    // The re-created database's `isql -x` equals the source's. Not for EMPLOYEE, whose checks isql
    // writes in the order of their trigger numbers, nor for the WIN1251 catalog, whose column over a
    // NOT NULL domain loses the NOT NULL of its own that isql shows.
    bool sameIsqlExtract;
};

// googletest finds this PrintTo overload for Source through argument-dependent lookup and prints
// only the name in failure output, instead of the struct's raw bytes.
void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }

// Five sources: EMPLOYEE comes from copyEmployee, two come from fixture scripts, and two are the
// WIN1251 fixture in dialects 3 and 1. Each make builds inside the TempDir it is given.
const std::vector<Source>& sources() {
    static const std::vector<Source> list = {
        {"employee", 3, "NONE", [](const TempDir& d) { return copyEmployee(d); }, false},
        {"dialect1", 1, "UTF8",
         [](const TempDir& d) {
             // A fixed file name is enough because every make call gets a fresh TempDir.
             const std::string p = d.file("dialect1.fdb");
             createDatabaseFromFixture(p, 1, "extract_ddl_dialect1.sql");
             return p;
         },
         true},
        {"dialect3", 3, "UTF8",
         [](const TempDir& d) {
             const std::string p = d.file("dialect3.fdb");
             createDatabaseFromFixture(p, 3, "extract_ddl_dialect3.sql");
             return p;
         },
         true},
        {"win1251", 3, "WIN1251", [](const TempDir& d) { return makeWin1251(d, 3); }, false},
        {"win1251_dialect1", 1, "WIN1251", [](const TempDir& d) { return makeWin1251(d, 1); }, false},
    };
    return list;
}

// What the server says of the user objects of a database, a line per fact, sorted: every column's
// and domain's type with its character set and collation by name, whether it takes NULL (its own
// flag or its domain's), defaults, checks and computed expressions; procedure parameters alike;
// procedure, trigger and check sources; descriptions; privileges (but the ones an owner holds on
// all of his object). Server-made names (RDB$n domains, INTEG_n) are left out, as the server numbers
// them anew.
std::vector<std::string> catalogFacts(const std::string& dbPath) {
    // The type of the RDB$FIELDS row F; the collation of the character set of F by the id given.
    const std::string type =
        "' type ' || F.RDB$FIELD_TYPE || '/' || COALESCE(F.RDB$FIELD_SUB_TYPE, 0) || ' length ' || F.RDB$FIELD_LENGTH ||"
        " '/' || COALESCE(F.RDB$CHARACTER_LENGTH, 0) || ' precision ' || COALESCE(F.RDB$FIELD_PRECISION, 0) || '/' ||"
        " COALESCE(F.RDB$FIELD_SCALE, 0) || ' segment ' || COALESCE(F.RDB$SEGMENT_LENGTH, 0) || ' dimensions ' ||"
        " COALESCE(F.RDB$DIMENSIONS, 0) || ' set ' || COALESCE((SELECT TRIM(CS.RDB$CHARACTER_SET_NAME) FROM"
        " RDB$CHARACTER_SETS CS WHERE CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID), '-')";
    // Collation ids are only unique within a character set, so the lookup is limited to F's set.
    // The id expression is passed in because columns and parameters fall back to the domain's
    // collation, while domains use their own. A failed lookup prints "-".
    auto collation = [](const std::string& id) {
        return "' collation ' || COALESCE((SELECT TRIM(CO.RDB$COLLATION_NAME) FROM RDB$COLLATIONS CO WHERE"
               " CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID AND CO.RDB$COLLATION_ID = " + id + "), '-')";
    };
    // Server-made domains (RDB$n) are printed as "-" because each database numbers them anew. A
    // column declared INTEGER might use RDB$12 in the source and RDB$5 in the copy; both print
    // "domain -", so the facts still match.
    const std::string domain = "(CASE WHEN F.RDB$FIELD_NAME STARTING 'RDB$' THEN '-' ELSE TRIM(F.RDB$FIELD_NAME) END)";
    // Each branch of the UNION ALL yields one string that starts with a kind word (column, domain,
    // parameter and so on). After sorting, facts of the same kind group together, and a doubled
    // row stays visible as a duplicate.
    const std::string sql =
        "SELECT 'column ' || TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' at ' ||"
        " RF.RDB$FIELD_POSITION || ' domain ' || " + domain + " || " + type + " || " +
        collation("COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0)") +
        " || ' null ' || (CASE WHEN RF.RDB$NULL_FLAG = 1 OR F.RDB$NULL_FLAG = 1 THEN 'no' ELSE 'yes' END) ||"
        " ' default ' || COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE, '-') || ' computed ' ||"
        " COALESCE(F.RDB$COMPUTED_SOURCE, '-') || ' description ' || COALESCE(RF.RDB$DESCRIPTION, '-')"
        " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
        " WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'domain ' || TRIM(F.RDB$FIELD_NAME) || " + type + " || " +
        collation("COALESCE(F.RDB$COLLATION_ID, 0)") +
        " || ' null ' || COALESCE(F.RDB$NULL_FLAG, 0) || ' default ' || COALESCE(F.RDB$DEFAULT_SOURCE, '-') ||"
        " ' check ' || COALESCE(F.RDB$VALIDATION_SOURCE, '-') || ' description ' || COALESCE(F.RDB$DESCRIPTION, '-')"
        " FROM RDB$FIELDS F WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_NAME NOT STARTING 'RDB$'"
        " UNION ALL SELECT 'parameter ' || TRIM(P.RDB$PROCEDURE_NAME) || '.' || TRIM(P.RDB$PARAMETER_NAME) || ' ' ||"
        " P.RDB$PARAMETER_TYPE || '/' || P.RDB$PARAMETER_NUMBER || ' domain ' || " + domain + " || " + type + " || " +
        collation("COALESCE(P.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0)") +
        " || ' null ' || COALESCE(P.RDB$NULL_FLAG, 0) || ' default ' || COALESCE(P.RDB$DEFAULT_SOURCE, '-') ||"
        " ' mechanism ' || COALESCE(P.RDB$PARAMETER_MECHANISM, 0)"
        " FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE"
        " WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'procedure ' || TRIM(RDB$PROCEDURE_NAME) || ' ' || COALESCE(RDB$PROCEDURE_SOURCE, '-') ||"
        " ' description ' || COALESCE(RDB$DESCRIPTION, '-') FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'trigger ' || TRIM(RDB$TRIGGER_NAME) || ' ' || COALESCE(TRIM(RDB$RELATION_NAME), '-') || ' ' ||"
        " RDB$TRIGGER_TYPE || '/' || RDB$TRIGGER_SEQUENCE || '/' || COALESCE(RDB$TRIGGER_INACTIVE, 0) || ' ' ||"
        " COALESCE(RDB$TRIGGER_SOURCE, '-') FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'check ' || TRIM(C.RDB$RELATION_NAME) || ' ' || (CASE WHEN C.RDB$CONSTRAINT_NAME STARTING"
        " 'INTEG_' THEN '-' ELSE TRIM(C.RDB$CONSTRAINT_NAME) END) || ' ' || T.RDB$TRIGGER_SOURCE"
        " FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$CHECK_CONSTRAINTS K ON K.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME"
        " JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = K.RDB$TRIGGER_NAME WHERE C.RDB$CONSTRAINT_TYPE = 'CHECK'"
        " UNION ALL SELECT 'relation ' || TRIM(RDB$RELATION_NAME) || ' description ' || COALESCE(RDB$DESCRIPTION, '-')"
        " FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'exception ' || TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS"
        " UNION ALL SELECT 'privilege ' || TRIM(RDB$USER) || '/' || RDB$USER_TYPE || ' ' || RDB$PRIVILEGE || ' ' ||"
        " TRIM(RDB$RELATION_NAME) || '/' || RDB$OBJECT_TYPE || ' ' || COALESCE(TRIM(RDB$FIELD_NAME), '-') || ' option ' ||"
        " RDB$GRANT_OPTION FROM RDB$USER_PRIVILEGES"
        " WHERE NOT (RDB$USER = RDB$GRANTOR AND RDB$USER_TYPE = 8 AND RDB$FIELD_NAME IS NULL)";
    // Connects as SYSDBA, the same user that extract and the runners use.
    db::Connection c;
    c.databaseName = dbPath;
    c.userName = "SYSDBA";
    c.connect();
    db::Statement st(c, sql);
    st.open();
    std::vector<std::string> out;
    while (st.fetch()) out.push_back(st.value(0).asString());
    // Sorting makes the comparison independent of the server's row order. factDifference also
    // relies on it.
    std::sort(out.begin(), out.end());
    return out;
}

// The facts of the first list that the second lacks, and the other way round, for a failure message.
std::string factDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    // set_difference requires both lists to be sorted, which catalogFacts guarantees. Duplicates
    // count by multiplicity: a fact twice in expected and once in actual reports one "lost" line.
    std::vector<std::string> lost, added;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(lost));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(added));
    std::string s;
    for (const auto& f : lost) s += "\n  lost:  " + f;
    for (const auto& f : added) s += "\n  added: " + f;
    return s;
}

// Parameterized by Source. Each instance runs the whole round trip for one source database.
class ExtractDdlRoundTrip : public ::testing::TestWithParam<Source> {};

// The script with the header a database of another default character set gets, and without the
// CHARACTER SET NONE that such a database of NONE does not need.
std::string asFromDefault(const std::string& script, int dialect, const std::string& charSet) {
    // format_first_only rewrites only the first "-- Source:" line, which is the header on line
    // two. A matching line later, such as inside a body, stays as written.
    std::string s = std::regex_replace(script, std::regex("\n-- Source: [^\n]*\n"),
                                       "\n-- Source: dialect " + std::to_string(dialect) + ", default character set " +
                                           charSet + "\n",
                                       std::regex_constants::format_first_only);
    // With NONE as the target default, " CHARACTER SET NONE" is removed wherever it ends at a word
    // boundary. For example, "VARCHAR(8) CHARACTER SET NONE;" becomes "VARCHAR(8);", while a
    // longer word such as NONEX is left alone.
    return charSet == "NONE" ? std::regex_replace(s, std::regex(" CHARACTER SET NONE\\b"), "") : s;
}

TEST_P(ExtractDdlRoundTrip, TheScriptRecreatesTheDatabaseThroughIsqlAndTheExecutor) {
    const Source& source = GetParam();
    TempDir dir;
    // The source is built inside this test's TempDir, next to every copy made from it.
    const std::string original = source.make(dir);
    const std::string script = extract(original);
    const auto scriptLines = lines(script);
    ASSERT_GE(scriptLines.size(), 2u);
    EXPECT_EQ(scriptLines[0], "SET SQL DIALECT " + std::to_string(source.dialect) + ";");
    EXPECT_EQ(scriptLines[1],
              "-- Source: dialect " + std::to_string(source.dialect) + ", default character set " + source.charSet);
    // The script must be UTF-8 even when the source's default character set is WIN1251.
    EXPECT_TRUE(isUtf8(script));
    const auto facts = catalogFacts(original);
    // Requiring more than 20 facts means a catalog read that returns almost nothing fails here,
    // instead of matching an equally empty copy.
    ASSERT_GT(facts.size(), 20u);

    // In an empty database of the source's default character set, and in one of NONE.
    std::vector<std::string> targets = {source.charSet};
    // A NONE source such as EMPLOYEE gets one target, and every other source gets two. EMPLOYEE
    // therefore runs twice (two runners) and each other source four times.
    if (source.charSet != "NONE") targets.push_back("NONE");
    for (const auto& target : targets) {
        for (const auto& runner : runners()) {
            SCOPED_TRACE(std::string(runner.name) + " into a database of " + target);
            // File names such as "executor_WIN1251.fdb" give every runner and target a fresh
            // database.
            const std::string copy = dir.file(std::string(runner.name) + "_" + target + ".fdb");
            // No script is passed, so the target starts empty apart from its dialect and default
            // character set.
            createDatabaseIn(copy, source.dialect, target);
            ASSERT_NO_THROW(runner.run(copy, script));
            // Stops the whole test after a fatal failure from either runner, including one raised
            // inside runThroughCompile's own ASSERT.
            if (HasFatalFailure()) return;
            const auto copyFacts = catalogFacts(copy);
            // The copy's facts must equal the source's exactly, even when the copy's default
            // character set is NONE.
            EXPECT_TRUE(copyFacts == facts) << factDifference(facts, copyFacts);
            // Extracting the copy must reproduce the script, allowing only for the header and, in
            // a NONE target, the dropped CHARACTER SET NONE.
            const std::string again = extract(copy), expected = asFromDefault(script, source.dialect, target);
            EXPECT_TRUE(again == expected) << firstDifference(expected, again);
            // isql's extract is compared only when the copy has the source's own default character
            // set and the source is marked sameIsqlExtract.
            if (target == source.charSet && source.sameIsqlExtract) {
                // isql's own view of both databases agrees as well.
                const std::string before = isqlExtract(original), after = isqlExtract(copy);
                EXPECT_FALSE(before.empty());
                EXPECT_TRUE(after == before) << firstDifference(before, after);
            }
        }
    }
}

// The name generator turns each instance into a test named after its Source, for example
// .../win1251_dialect1.
INSTANTIATE_TEST_SUITE_P(Sources, ExtractDdlRoundTrip, ::testing::ValuesIn(sources()),
                         [](const auto& info) { return info.param.name; });

// No name that the server made up appears, whatever the source.
TEST(ExtractDdl, WritesNoGeneratedNameAndNoCreateDatabase) {
    // Word boundaries keep user names such as RDB$MINE from matching. Only the listed prefixes
    // followed by digits count, such as INTEG_12 or RDB$PRIMARY3.
    const std::regex generated(R"(\b(INTEG_[0-9]+|RDB\$PRIMARY[0-9]+|RDB\$FOREIGN[0-9]+|RDB\$[0-9]+|CHECK_[0-9]+)\b)");
    for (const auto& source : sources()) {
        SCOPED_TRACE(source.name);
        TempDir dir;
        // Each source is built in its own TempDir, which is released at the end of each loop pass.
        const std::string script = extract(source.make(dir));
        std::smatch m;
        // On a match, m holds the first offending name for the failure message.
        EXPECT_FALSE(std::regex_search(script, m, generated)) << "found " << m.str();
        // The script never creates the database itself, because each target is created separately
        // with its own path and default character set.
        EXPECT_EQ(script.find("CREATE DATABASE"), std::string::npos);
    }
}

TEST(ExtractDdl, EmployeeHoldsEveryObject) {
    TempDir dir;
    const std::string script = extract(copyEmployee(dir));
    // Pairs a searched text with the exact number of times it must occur.
    struct Count {
        const char* statement;
        size_t n;
    };
    // A leading "\n" counts only statements that start a line, while " INDEX " counts every
    // occurrence with blanks on both sides. The counts are exact, so an extra statement fails just
    // like a missing one. Ten CREATE PROCEDURE and ten ALTER PROCEDURE match one empty declaration
    // and one full body per procedure.
    for (const Count& c : std::vector<Count>{{"\nCREATE TABLE ", 10},
                                             {"\nCREATE VIEW ", 1},
                                             {"\nCREATE PROCEDURE ", 10},
                                             {"\nALTER PROCEDURE ", 10},
                                             {"\nCREATE TRIGGER ", 4},
                                             {"\nCREATE DOMAIN ", 15},
                                             {"\nCREATE GENERATOR ", 2},
                                             {"\nCREATE EXCEPTION ", 5},
                                             {" INDEX ", 12},
                                             {" FOREIGN KEY ", 14},
                                             {" ADD CHECK (", 23}})
        EXPECT_EQ(count(script, c.statement), c.n) << c.statement << "\n" << script;
    // Split once, then each expected line is searched for as a whole line.
    const auto ls = lines(script);
    for (const char* line : {
             "CREATE DOMAIN BUDGET AS DECIMAL(12,2) DEFAULT 50000;",
             "ALTER DOMAIN BUDGET ADD CHECK (VALUE > 10000 AND VALUE <= 2000000);",
             "  JOB_REQUIREMENT BLOB SUB_TYPE TEXT SEGMENT SIZE 400,",
             "  LANGUAGE_REQ VARCHAR(15) [5],",
             "  HIRE_DATE TIMESTAMP DEFAULT 'NOW' NOT NULL,",
             "  PRIMARY KEY (EMP_NO, CHANGE_DATE, UPDATER_ID));",
             "  UNIQUE (DEPARTMENT));",
             "ALTER TABLE DEPARTMENT ADD FOREIGN KEY (HEAD_DEPT) REFERENCES DEPARTMENT (DEPT_NO);",
             "CREATE DESCENDING INDEX BUDGETX ON DEPARTMENT (BUDGET);",
             "CREATE UNIQUE INDEX PRODTYPEX ON PROJECT (PRODUCT, PROJ_NAME);",
             "ALTER TABLE EMPLOYEE ALTER FULL_NAME TYPE VARCHAR(37) COMPUTED BY (last_name || ', ' || first_name);",
             "ALTER TABLE JOB ADD CHECK (min_salary < max_salary);",
             "SET GENERATOR EMP_NO_GEN TO 145;",
             "ACTIVE AFTER UPDATE POSITION 0",
             "GRANT ALL ON COUNTRY TO PUBLIC WITH GRANT OPTION;",
             "GRANT EXECUTE ON PROCEDURE SHIP_ORDER TO PUBLIC WITH GRANT OPTION;",
         })
        EXPECT_NE(lineIndex(ls, line), std::string::npos) << line;
}

TEST(ExtractDdl, Dialect3CasesAreWrittenAsDeclared) {
    TempDir dir;
    const std::string path = dir.file("dialect3.fdb");
    // Builds the awkward dialect 3 catalog from its fixture directly, apart from sources().
    createDatabaseFromFixture(path, 3, "extract_ddl_dialect3.sql");
    const std::string script = extract(path);
    const auto ls = lines(script);
    for (const char* line : {
             "SET GENERATOR GEN_CUSTOMERS TO 42;",
             "CREATE SEQUENCE SEQ_STEPPED START WITH 100 INCREMENT BY 5;",
             "CREATE GENERATOR \"seq lower\";",
             "CREATE EXCEPTION E_NEGATIVE 'Amount must not be negative: it''s \"wrong\"';",
             "  CSTRING(255) CHARACTER SET UTF8 NULL",
             "  RETURNS CSTRING(255) CHARACTER SET UTF8 FREE_IT",
             "  ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf';",
             "  VARCHAR(300) CHARACTER SET UTF8 BY DESCRIPTOR, BLOB",
             "  RETURNS PARAMETER 2",
             "DECLARE FILTER F_SUMMARY INPUT_TYPE -4 OUTPUT_TYPE 1",
             "COMMENT ON FILTER F_SUMMARY IS 'Shows a summary as text';",
             "CREATE DOMAIN D_AMOUNT AS NUMERIC(15,2) DEFAULT 0 NOT NULL;",
             "ALTER DOMAIN D_AMOUNT ADD CHECK (VALUE >= 0);",
             "CREATE DOMAIN \"d name\" AS VARCHAR(40) CHARACTER SET ISO8859_1 COLLATE DE_DE;",
             "CREATE DOMAIN D_NOTES AS BLOB SUB_TYPE TEXT SEGMENT SIZE 200 CHARACTER SET UTF8;",
             // Columns: quoted names, types of both kinds, domains with their own defaults.
             "  ID BIGINT NOT NULL,",
             "  \"name\" \"d name\" NOT NULL,",
             "  \"Order\" INTEGER,",
             "  CITY VARCHAR(30) CHARACTER SET WIN1252,",
             "  NOTE VARCHAR(20) CHARACTER SET UTF8 COLLATE UNICODE_CI,",
             "  ACTIVE D_FLAG DEFAULT TRUE,",
             "  PICTURE BLOB SUB_TYPE 0,",
             "  LOG_DATA BLOB SUB_TYPE -7 SEGMENT SIZE 512,",
             "  LATIN_TEXT BLOB SUB_TYPE TEXT CHARACTER SET ISO8859_1,",
             "  PRICE NUMERIC(15,2),",
             "  SMALL_NUM NUMERIC(4,2),",
             "  TINY SMALLINT DEFAULT -1,",
             "  REGION D_CODE DEFAULT 'XYZ',",
             "  GRID SMALLINT [0:2, 4],",
             "  ALT_NAME \"d name\" COLLATE PT_PT,",
             "  NICK VARCHAR(10) CHARACTER SET UTF8 CONSTRAINT NN_CUSTOMERS_NICK NOT NULL,",
             "  SEQ_NO INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL,",
             "ALTER TABLE CHILD ALTER SEQ_NO RESTART WITH 2;",
             "CREATE GLOBAL TEMPORARY TABLE WORK_LIST (",
             // Keys: user names kept, generated names left out, user-named indices kept.
             "  CONSTRAINT UQ_CUSTOMERS_NAME UNIQUE (\"name\", CITY) USING DESC INDEX IX_CUSTOMERS_NAME);",
             "  CONSTRAINT PK_CHILD PRIMARY KEY (ID) USING INDEX IX_CHILD_KEY);",
             "  PRIMARY KEY (\"id\"),",
             "  UNIQUE (CUSTOMER_ID, \"id\"));",
             "ALTER TABLE \"order lines\" ADD FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID) ON UPDATE CASCADE ON "
             "DELETE CASCADE;",
             "ALTER TABLE CHILD ADD CONSTRAINT FK_CHILD_PARENT FOREIGN KEY (PARENT) REFERENCES CHILD (ID) ON DELETE SET "
             "NULL;",
             "ALTER TABLE CHILD ADD FOREIGN KEY (LINE_ID) REFERENCES \"order lines\" (\"id\") ON UPDATE SET DEFAULT USING "
             "INDEX IX_CHILD_LINE;",
             "CREATE UNIQUE INDEX \"ix lower\" ON CUSTOMERS (CITY, \"Order\");",
             "CREATE UNIQUE DESCENDING INDEX IX_LINES_AMOUNT ON \"order lines\" (AMOUNT, \"id\");",
             "CREATE INDEX IX_CUSTOMERS_UPPER_CITY ON CUSTOMERS COMPUTED BY (UPPER(CITY));",
             "ALTER INDEX IX_LINES_AMOUNT INACTIVE;",
             "ALTER INDEX IX_LINES_QTY INACTIVE;",
             "ALTER TABLE CUSTOMERS ADD CONSTRAINT CK_CITY CHECK (CITY <> '');",
             "ALTER TABLE \"order lines\" ADD CHECK (QTY > 0);",
             "  TOTAL NUMERIC(18,2) COMPUTED BY (NULL),",
             "ALTER TABLE \"order lines\" ALTER TOTAL COMPUTED BY (AMOUNT * QTY);",
             "ALTER TABLE CUSTOMERS ALTER DISPLAY_NAME COMPUTED BY (\"name\" || ' (' || CITY || ')');",
             // Triggers of every kind.
             "ACTIVE BEFORE INSERT POSITION 5",
             "INACTIVE AFTER UPDATE OR DELETE POSITION 3",
             "ACTIVE BEFORE DELETE POSITION 0",
             "ACTIVE ON CONNECT POSITION 2",
             "ACTIVE AFTER CREATE TABLE OR DROP PROCEDURE POSITION 1",
             // Roles, grants, descriptions.
             "CREATE ROLE \"r lower\";",
             "GRANT SELECT, INSERT, UPDATE (CITY, NOTE) ON CUSTOMERS TO ROLE R_CLERK;",
             "GRANT UPDATE, DELETE ON \"order lines\" TO USER \"lower user\" WITH GRANT OPTION;",
             "GRANT SELECT ON \"v rich\" TO USER BOB WITH GRANT OPTION;",
             "GRANT EXECUTE ON PROCEDURE P_DOUBLE TO PROCEDURE \"p outer\";",
             "GRANT ALL ON CHILD TO VIEW A_TOP;",
             "GRANT USAGE ON SEQUENCE GEN_CUSTOMERS TO ROLE R_CLERK;",
             "GRANT EXECUTE ON PACKAGE PK_TOOLS TO USER BOB;",
             "GRANT R_CLERK TO USER ALICE WITH ADMIN OPTION;",
             "GRANT CREATE TABLE TO USER ALICE;",
             "GRANT ALTER ANY VIEW TO ROLE R_CLERK WITH GRANT OPTION;",
             "COMMENT ON DATABASE IS 'The awkward catalog';",
             "COMMENT ON COLUMN CUSTOMERS.\"name\" IS 'Full name, it''s free text';",
             "COMMENT ON PARAMETER P_DOUBLE.A IS 'The number';",
             "COMMENT ON EXTERNAL FUNCTION ABS_UDF IS 'Absolute value';",
             "COMMENT ON INDEX IX_CUSTOMERS_CREATED IS 'Newest first';",
             // A body holds "^": that block ends its statements with another terminator.
             "SET TERM !! ;",
         })
        EXPECT_NE(lineIndex(ls, line), std::string::npos) << line << "\n" << script;

    // A procedure is declared with an empty body before anything uses it, and gets its body once the
    // objects its body reads exist; P_EXECUTE calls P_TOUCH, which sorts after it.
    const std::string stub = "CREATE PROCEDURE P_EXECUTE (N INTEGER)\nAS\nBEGIN\n  EXIT;\nEND^";
    // A procedure with output parameters gets SUSPEND in its empty body, while P_EXECUTE, which
    // has none, gets EXIT.
    const std::string selectableStub = "RETURNS (RESULT INTEGER)\nAS\nBEGIN\n  SUSPEND;\nEND^";
    EXPECT_NE(script.find(stub), std::string::npos) << script;
    EXPECT_NE(script.find(selectableStub), std::string::npos) << script;
    // The empty declaration of P_EXECUTE must come before the first view is created.
    EXPECT_LT(script.find(stub), script.find("CREATE VIEW V_CUSTOMERS"));
    // The full body of P_EXECUTE, recognized by its opening IF, must follow the creation of A_TOP.
    EXPECT_LT(script.find("CREATE VIEW A_TOP"), script.find("ALTER PROCEDURE P_EXECUTE (N INTEGER)\nAS\nBEGIN\n  IF"));
    // Views after the views they read.
    EXPECT_LT(script.find("CREATE VIEW V_CUSTOMERS"), script.find("CREATE VIEW \"v rich\""));
    EXPECT_LT(script.find("CREATE VIEW \"v rich\""), script.find("CREATE VIEW A_TOP"));
    // Generator values are set once the generators are committed.
    EXPECT_LT(script.find("COMMIT;"), script.find("SET GENERATOR GEN_CUSTOMERS TO 42;"));
}

TEST(ExtractDdl, Dialect1TextIsInDoubleQuotesAndDateIsATimestamp) {
    TempDir dir;
    const std::string path = dir.file("dialect1.fdb");
    // Built from the dialect 1 fixture, so strings are expected in double quotes and ENTRY_POINT
    // and MODULE_NAME texts are quoted the same way.
    createDatabaseFromFixture(path, 1, "extract_ddl_dialect1.sql");
    const std::string script = extract(path);
    const auto ls = lines(script);
    // Among the expected lines are a double quote doubled inside a double-quoted message and a
    // DATE column with a "NOW" default.
    for (const char* line : {
             "SET SQL DIALECT 1;",
             "CREATE EXCEPTION E_NO_ORDERS \"The customer has no orders: \"\"check\"\" the number\";",
             "  ENTRY_POINT \"IB_UDF_abs\" MODULE_NAME \"ib_udf\";",
             "CREATE DOMAIN D_MONEY AS NUMERIC(15,2) DEFAULT 0;",
             "CREATE DOMAIN D_STATUS AS CHAR(1) CHARACTER SET UTF8 DEFAULT \"N\" NOT NULL;",
             "  CREATED DATE DEFAULT \"NOW\",",
             "  RATE NUMERIC(9,2),",
             "  SHARE DECIMAL(4,1),",
             "  AMOUNT DOUBLE PRECISION COMPUTED BY (NULL),",
             "SET GENERATOR GEN_ORDER_NO TO 1000;",
             "ALTER INDEX IX_ORDERS_QTY INACTIVE;",
             "ACTIVE BEFORE ANY DDL STATEMENT POSITION 0",
             "INACTIVE AFTER UPDATE POSITION 2",
             "ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUST_ID) REFERENCES CUSTOMER (CUST_ID) ON "
             "DELETE CASCADE;",
             "GRANT SELECT ON BIG_CUSTOMERS TO USER PETER WITH GRANT OPTION;",
             "COMMENT ON COLUMN ORDERS.STATUS IS 'N new, S shipped';",
         })
        EXPECT_NE(lineIndex(ls, line), std::string::npos) << line << "\n" << script;
}

// A WIN1251 catalog comes out in UTF-8 with every character set and collation named, a column's
// NOT NULL only where its domain lacks one, checks after their comments, a terminator that no body
// holds, and the owner's column privilege.
TEST(ExtractDdl, Win1251CatalogIsWrittenInUtf8WithItsCharacterSets) {
    TempDir dir;
    // The dialect 3 WIN1251 source, written through a WIN1251 client.
    const std::string path = makeWin1251(dir, 3);
    // The expected message, written in UTF-8 in this source file. It is compared against the raw
    // bytes in the catalog and against the text in the script.
    const std::string message = "Строка не найдена: «клиент»";
    {
        // The message column has no character set: it holds the bytes the WIN1251 client sent.
        db::Connection c;
        c.databaseName = path;
        c.userName = "SYSDBA";
        c.connect();
        db::Statement st(c, "SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'E_NO_ROW'");
        st.open();
        ASSERT_TRUE(st.fetch());
        // The stored value must equal the CP1251 bytes of the message. Because convertedTo returns
        // an empty string on failure, a failed conversion fails this check.
        EXPECT_EQ(st.value(0).asString(), convertedTo(message, "CP1251"));
    }
    const std::string script = extract(path);
    // The script is UTF-8 although the catalog holds WIN1251 text and raw client bytes.
    EXPECT_TRUE(isUtf8(script));
    const auto ls = lines(script);
    // A vector of std::string is needed because the exception line is built by concatenating the
    // message.
    for (const std::string& line : std::vector<std::string>{
             "-- Source: dialect 3, default character set WIN1251",
             "CREATE EXCEPTION E_NO_ROW '" + message + "';",
             "CREATE DOMAIN DCYR AS VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL;",
             "CREATE DOMAIN DMEMO AS BLOB SUB_TYPE TEXT CHARACTER SET WIN1251;",
             "CREATE DOMAIN DNAME AS VARCHAR(40) CHARACTER SET WIN1251 DEFAULT 'Без имени';",
             "CREATE DOMAIN DRAW AS VARCHAR(8) CHARACTER SET NONE;",
             "CREATE DOMAIN DWORLD AS VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI;",
             "  ID DINTKEY,",
             "  NAME DNAME NOT NULL,",
             "  CITY DTEXT20 COLLATE PXW_CYRL,",
             "  NICK_PLAIN DCYR COLLATE WIN1251,",
             "  LABEL VARCHAR(10) CHARACTER SET WIN1251,",
             "  SORTED VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,",
             "  RAW_NOTE BLOB SUB_TYPE TEXT CHARACTER SET NONE,",
             "  CLIENT_ID DINTKEY,",
             "  STATE CHAR(1) CHARACTER SET WIN1251 DEFAULT 'н',",
             "CREATE PROCEDURE FIND_CLIENT (NAME_IN DCYR, CITY_IN VARCHAR(20) CHARACTER SET WIN1251 COLLATE PXW_CYRL)",
             "ALTER DOMAIN DNAME ADD CHECK (VALUE <> 'нет');",
             "ALTER TABLE CLIENTS ADD /* число строк */ CHECK (LINECOUNT >= 0);",
             "ALTER TABLE ORDERS ADD CONSTRAINT CK_STATE -- новый или оплачен",
             "  -- Имя по умолчанию",
             // The body holds "^", "!!", "^^", "#", "~~", "@@" in a comment and "$$$$$" in a name.
             "SET TERM $$$$$$ ;",
             "END$$$$$$",
             "GRANT UPDATE (CITY, NICK) ON CLIENTS TO USER SYSDBA;",
             "COMMENT ON TABLE CLIENTS IS 'Клиенты фирмы';",
         })
        EXPECT_NE(lineIndex(ls, line), std::string::npos) << line << "\n" << script;
}

TEST(ExtractDdl, AnEmptyDatabaseGivesTheDialectAndItsSourceAlone) {
    TempDir dir;
    const std::string path = dir.file("empty.fdb");
    // A new dialect 1 database with no user objects.
    createDatabase(path, 1);
    // The whole expected script is the two header lines, each ending in a newline, and nothing
    // else.
    EXPECT_EQ(extract(path), "SET SQL DIALECT 1;\n-- Source: dialect 1, default character set UTF8\n");
}

TEST(ExtractDdl, ADatabaseThatCannotBeOpenedIsTheServersError) {
    TempDir dir;
    const std::string missing = dir.file("missing.fdb");
    // c is never connected here, so the open attempt, and its error, happen inside ExtractDdl.
    db::Connection c;
    c.databaseName = missing;
    c.userName = "SYSDBA";
    try {
        reverse::ExtractDdl(c);
        // Reached only if ExtractDdl returns normally, which is itself a failure.
        FAIL() << "no error";
    } catch (const db::Error& e) {
        // Only a substring is checked: the server's I/O error for "open" naming the missing path.
        EXPECT_NE(std::string(e.what()).find("I/O error during \"open\" operation for file \"" + missing + "\""),
                  std::string::npos)
            << e.what();
    }
}

// The server's names of the user objects of a database (and each exception's message), sorted.
std::vector<std::string> catalogNames(const std::string& dbPath) {
    // Connects as SYSDBA to read names only, unlike catalogFacts, which reads types and texts.
    db::Connection c;
    c.databaseName = dbPath;
    c.userName = "SYSDBA";
    c.connect();
    // Exceptions carry their message so quoting inside messages is checked too. Constraints skip
    // INTEG_ names and are limited to user relations. Domains skip RDB$ names, but a user index
    // such as RDB$MINE is kept because its system flag is 0.
    db::Statement st(
        c,
        "SELECT 'relation ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'column ' || TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS"
        "   WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'index ' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'constraint ' || TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS"
        "   WHERE RDB$CONSTRAINT_NAME NOT STARTING 'INTEG_' AND RDB$RELATION_NAME IN"
        "     (SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0)"
        " UNION ALL SELECT 'domain ' || TRIM(RDB$FIELD_NAME) FROM RDB$FIELDS"
        "   WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING 'RDB$'"
        " UNION ALL SELECT 'generator ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'exception ' || TRIM(RDB$EXCEPTION_NAME) || ': ' || RDB$MESSAGE FROM RDB$EXCEPTIONS"
        " UNION ALL SELECT 'role ' || TRIM(RDB$ROLE_NAME) FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
        " UNION ALL SELECT 'procedure ' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    // The statement is opened once, and every row is read into one sorted list.
    st.open();
    std::vector<std::string> out;
    while (st.fetch()) out.push_back(st.value(0).asString());
    std::sort(out.begin(), out.end());
    return out;
}

// A snapshot built by hand, of names and texts that a careless writer would break: lower case,
// blanks, reserved words, double quotes and ";" inside names, ";" and comment markers inside
// defaults, checks, messages, descriptions and a body, and a user's index named like the server's.
reverse::CatalogSnapshot hostileSnapshot() {
    using S = reverse::CatalogSnapshot;
    // Dialect 3, with character set 4 named UTF8 as the only entry, so every text column is
    // written as UTF8.
    S s;
    s.dialect = 3;
    s.databaseCharSet = 4;
    s.charSetNames = {{4, "UTF8"}};
    // Builds a field that has only a name and a type. Defaults, checks and descriptions are set
    // afterwards where needed.
    auto field = [](const std::string& name, catalog::codes::FieldTypeInfo type) {
        S::Field f;
        f.name = name;
        f.type = std::move(type);
        return f;
    };
    // The expected lines show what these produce: integer is written "INTEGER", and varchar, with
    // set 4, is written "VARCHAR(20) CHARACTER SET UTF8".
    catalog::codes::FieldTypeInfo integer{8, 0, 4}, varchar{37, 0, 80, 20};
    varchar.charSetId = 4;
    // The domain name contains ";", and its type comes out as "VARCHAR(10) CHARACTER SET UTF8".
    S::Field domain = field("d;x", {37, 0, 40, 10, 0, 0, 0, 4});
    domain.defaultSource = "DEFAULT 'a;b'";
    domain.validationSource = "CHECK (VALUE <> ';')";
    // The description contains comment markers and an apostrophe, so the writer must quote it as
    // one literal.
    domain.description = "-- not a comment /* nor this */; it's quoted";
    // RDB$1, RDB$3 and RDB$4 are named like server-made domains. Columns that use them must be
    // written with their types spelled out, as "\"ORDER\" INTEGER" shows.
    s.fields = {domain, field("RDB$1", integer), field("RDB$3", integer), field("RDB$4", varchar)};

    // The table name contains a blank, so every reference to it must be quoted.
    S::Relation lines;
    lines.name = "order lines";
    S::Column id;
    id.name = "id";
    id.source = "RDB$1";
    // id is NOT NULL, which the primary key on it requires.
    id.notNull = true;
    S::Column key;
    // A mixed-case name with a blank, using the "d;x" domain and a default of '--'.
    key.name = "Key Column";
    key.source = "d;x";
    key.position = 1;
    key.defaultSource = "DEFAULT '--'";
    key.description = "semicolon; and -- dashes";
    S::Column order;
    order.name = "ORDER";
    // ORDER is a reserved word and must be written "\"ORDER\"" even though it is upper case.
    order.source = "RDB$3";
    order.position = 2;
    S::Column said;
    // A name containing double quotes, which must be written with each quote doubled.
    said.name = "say \"hi\"";
    said.source = "RDB$4";
    said.position = 3;
    lines.columns = {id, key, order, said};
    S::Relation view;
    view.name = "v select";
    view.type = catalog::codes::relation::View;
    view.view = true;
    view.viewSource = "SELECT \"id\", \"ORDER\" FROM \"order lines\"";
    // The view's columns are copies of id and ORDER, with ORDER moved to position 1.
    S::Column viewId = id, viewOrder = order;
    viewOrder.position = 1;
    view.columns = {viewId, viewOrder};
    s.relations = {lines, view};
    // The view reads "order lines", so it must be written after that table.
    s.viewDependencies["v select"] = {"order lines"};

    // The primary key shares its name with its index, and the CHECK constraint "ck;1" lists two
    // triggers.
    s.constraints = {{"pk \"lines\"", "PRIMARY KEY", "order lines", "pk \"lines\"", "", "", {}},
                     {"ck;1", "CHECK", "order lines", "", "", "", {"CHECK_1", "CHECK_2"}}};
    // CHECK_1 holds a check with a doubled-quote name and ";" inside a literal. CHECK_2 has an
    // empty text.
    s.checkSources = {{"CHECK_1", "CHECK (\"ORDER\" >= 0 AND \"say \"\"hi\"\"\" <> ';')"}, {"CHECK_2", ""}};
    S::Index pk;
    pk.name = "pk \"lines\"";
    pk.relation = "order lines";
    pk.unique = true;
    pk.segments = {"id"};
    S::Index lower;
    lower.name = "ix lower";
    lower.relation = "order lines";
    lower.segments = {"ORDER", "say \"hi\""};
    lower.description = "it's /* here */";
    S::Index mine;
    mine.name = "RDB$MINE";
    mine.relation = "order lines";
    mine.descending = true;
    mine.segments = {"Key Column"};
    mine.description = "named by its user";
    // The indices are listed out of name order. RDB$MINE has a server-style name, but the writer
    // must still write it and its description.
    s.indices = {mine, lower, pk};

    S::Procedure proc;
    proc.name = "p \"x\"";
    // The body contains "^" and ";" inside a comment, so the writer must choose a terminator that
    // appears nowhere in it.
    proc.source = "BEGIN\n  EXIT; -- done; ^ here\nEND";
    s.procedures = {proc};
    s.generators = {{"seq \"q\"", "", 0, 1, 5}};
    // The message combines an apostrophe, double quotes, ";" and "--".
    s.exceptions = {{"E;1", "it's \"odd\"; really -- no comment", ""}};
    s.roles = {{"r \"1\"", ""}};
    // A privilege on "order lines" granted to the quoted role "r \"1\"".
    s.privileges = {{"r \"1\"", "SYSDBA", "S", "order lines", "", 0, catalog::codes::object::Role,
                     catalog::codes::object::Relation}};
    return s;
}

// The writer quotes every name and keeps every text whole: its script runs through isql and through
// the executor into an empty database, the server then holds exactly the snapshot's names, and the
// catalog read back writes the same script again.
TEST(WriteDdl, HostileNamesAndTextsComeBackAsTheyWere) {
    const reverse::CatalogSnapshot snapshot = hostileSnapshot();
    // The script is written from the snapshot directly, without any database.
    const std::string script = reverse::WriteDdl(snapshot);
    // Whole lines that must appear, each showing a quoting or literal rule, including "\"ORDER\""
    // quoted despite being upper case.
    for (const char* line : {"CREATE DOMAIN \"d;x\" AS VARCHAR(10) CHARACTER SET UTF8 DEFAULT 'a;b';",
                             "  \"say \"\"hi\"\"\" VARCHAR(20) CHARACTER SET UTF8,",
                             "  \"ORDER\" INTEGER,",
                             "  CONSTRAINT \"pk \"\"lines\"\"\" PRIMARY KEY (\"id\"));",
                             "CREATE EXCEPTION \"E;1\" 'it''s \"odd\"; really -- no comment';",
                             "COMMENT ON INDEX RDB$MINE IS 'named by its user';"})
        EXPECT_NE(lineIndex(lines(script), line), std::string::npos) << line << "\n" << script;

    // One name per object in the snapshot, with the exception carrying its message, in the same
    // form catalogNames produces.
    std::vector<std::string> expected = {
        "relation order lines", "relation v select", "column order lines.id", "column order lines.Key Column",
        "column order lines.ORDER", "column order lines.say \"hi\"", "column v select.id", "column v select.ORDER",
        "index pk \"lines\"", "index ix lower", "index RDB$MINE", "constraint pk \"lines\"", "constraint ck;1",
        "domain d;x", "generator seq \"q\"", "exception E;1: it's \"odd\"; really -- no comment", "role r \"1\"",
        "procedure p \"x\""};
    // Sorted so it compares with catalogNames' sorted result element by element.
    std::sort(expected.begin(), expected.end());

    TempDir dir;
    for (const auto& runner : runners()) {
        SCOPED_TRACE(runner.name);
        const std::string copy = dir.file(std::string(runner.name) + ".fdb");
        // Dialect 3, matching snapshot.dialect.
        createDatabase(copy, 3);
        ASSERT_NO_THROW(runner.run(copy, script)) << script;
        // Stops after a fatal failure from a runner, including one raised inside
        // runThroughCompile.
        if (HasFatalFailure()) return;
        EXPECT_EQ(catalogNames(copy), expected);
        const std::string again = extract(copy);
        // Extracting the real database must give the very text written from the hand-built
        // snapshot.
        EXPECT_TRUE(again == script) << firstDifference(script, again);
    }
}

}  // namespace
