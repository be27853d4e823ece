// Script-run benchmark: a generated script of 10,000 statements run through TIbMasterDM::Compile,
// beside isql-fb running the same script file, each on a fresh copy of the same starting database.
//
//   script-run  Compile(list, false, false, false) on an application whose DefaultDatabase is
//               connected to the copy (connecting, and reading the script into a statement list,
//               are not timed), against `isql-fb -q -b -user SYSDBA -i SCRIPT COPY` from spawn to
//               exit. Both use the embedded engine on a plain file path.
//
// The script mixes DDL (CREATE TABLE, CREATE INDEX, triggers and procedures inside SET TERM ^ ;
// ... SET TERM ; ^) with INSERT, UPDATE and DELETE on the tables of the starting database, all in
// one transaction: it begins with SET AUTODDL OFF; and ends with its one COMMIT;. Firebird 3 runs
// DDL and DML of one transaction together as long as the DML touches no table created in that
// transaction (such a table is "unknown" to DML until the commit); indices, triggers and procedures
// on or over new tables are fine, and so is an index on a starting table that the same transaction
// changes rows of (it is built at the commit). A trigger created in the transaction does not fire
// for the transaction's own DML, so triggers go on the new tables. Every block of the script
// creates a table with an index, a trigger on that table and a procedure that reads a starting
// table, and then inserts, updates and deletes rows of the two starting tables only.
//
// Every run is checked: Compile must return 0; isql must exit with status 0 and write nothing to
// stderr; afterwards each result database must hold exactly the objects and rows that the script
// makes (counts, sums, valid BLR, one procedure's result), which also makes the two agree.
// Each side runs once to warm up, then the figure is the median of 3 runs, printed on stdout as
//   bench script-run: RATIOx isql (Compile A ms vs isql B ms)
// Everything else (progress, per-run times, CPU times) goes to stderr.
//
// The starting database (two tables of 20,000 rows, no synchronous writes) is built once and kept
// outside the source tree:
//   ${XDG_CACHE_HOME:-$HOME/.cache}/kestrel-bench/script-run-r<rows>-v<version>.fdb
// It is built under a temporary name and renamed when complete. The copies, the script and isql's
// output go to a temporary folder (under $TMPDIR or /tmp), removed at the end unless a run failed
// (then its files stay for a look) or --keep asks to keep it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/script_splitter.h"
#include "db/statement_list.h"
#include "startup/application.h"
#include "app/compile.h"
#include "app/ib_master_dm.h"
#include "bench_support.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

extern char** environ;

namespace {

using namespace Firebird;
using namespace bench;
namespace fs = std::filesystem;

// Bump when the starting database changes, so that a cached one of the old shape is not used.
constexpr int kGeneratorVersion = 1;
constexpr int kBaseRows = 20000;       // rows of ITEMS and of NOTES in the starting database
constexpr int kDmlPerBlock = 16;       // DML statements after each block's four DDL statements
constexpr double kTarget = 1.0;        // Compile at most this many times isql

// CPU time of this whole process: the embedded engine works in the caller's thread and in threads
// of its own (cache writer, garbage collector), as it does inside isql.
double processCpuMs() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return cpuMs(r);
}

// --- options ------------------------------------------------------------------------------------

struct Options {
    int statements = 10000;
    int runs = 3;
    bool rebuild = false;
    bool check = false;
    bool keep = false;
    std::string isql = "isql-fb";
};

[[noreturn]] void usage(int status) {
    std::fprintf(status ? stderr : stdout,
                 "usage: script_run_bench [--statements N] [--runs N] [--rebuild] [--keep] [--isql PATH] [--check]\n"
                 "  --statements N  statements sent to the server (default 10000; also KESTREL_BENCH_STATEMENTS)\n"
                 "  --runs N        measured runs per side; the median is printed (default 3)\n"
                 "  --rebuild       build the cached starting database again\n"
                 "  --keep          keep the work folder (script, result databases, isql output)\n"
                 "  --isql PATH     the isql program (default isql-fb, looked up on PATH)\n"
                 "  --check         exit 1 when the target (at most %.1fx) is missed\n",
                 kTarget);
    std::exit(status);
}

int positiveInt(const char* text, const char* what) { return bench::positiveInt("script_run_bench", text, what, usage); }

Options parseOptions(int argc, char** argv) {
    Options o;
    if (const char* env = std::getenv("KESTREL_BENCH_STATEMENTS"); env && *env)
        o.statements = positiveInt(env, "KESTREL_BENCH_STATEMENTS");
    bench::Args args("script_run_bench", argc, argv, usage);
    while (args.next()) {
        if (args.is("--statements")) o.statements = args.count();
        else if (args.is("--runs")) o.runs = args.count();
        else if (args.is("--rebuild")) o.rebuild = true;
        else if (args.is("--keep")) o.keep = true;
        else if (args.is("--isql")) o.isql = args.value();
        else if (args.is("--check")) o.check = true;
        else if (args.is("--help") || args.is("-h")) usage(0);
        else args.unknown();
    }
    // Deletes take rows from the upper half of the starting tables, updates from the lower half.
    const long deletes = static_cast<long>(o.statements) / (4 + kDmlPerBlock) * kDmlPerBlock / 8 + 1;
    if (deletes >= kBaseRows / 2) {
        std::fprintf(stderr, "script_run_bench: at most %d statements (the starting tables would run out of rows)\n",
                     (kBaseRows / 2 - 1) * 8 / kDmlPerBlock * (4 + kDmlPerBlock));
        usage(2);
    }
    return o;
}

// --- the starting database ------------------------------------------------------------------------

// Starting values of row id, computed the same way by the fill statement below and by the model.
long baseAmountCents(int id) { return (id % 1000) * 100 + 25; }
long baseQty(int id) { return id % 37; }
std::string baseNote(int id) { return "Note " + std::to_string(id); }

void buildDatabase(const std::string& dir, const std::string& finalPath) {
    fs::create_directories(dir);
    const std::string partial = finalPath + ".partial-" + std::to_string(getpid());
    std::fprintf(stderr, "script-run: building %s (two tables of %d rows)\n", finalPath.c_str(), kBaseRows);
    const auto t0 = Clock::now();
    try {
        {
            // No synchronous writes: the copies inherit it, so that the runs measure the two
            // executors rather than the disk's flushes at the final commit.
            RawStatus st;
            IAttachment* a = rawAttach(partial, st, true);
            a->detach(&st);
        }
        db::Connection c;
        c.databaseName = partial;
        c.userName = "SYSDBA";
        c.connect();
        db::Transaction ddl(c);
        c.execute("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), AMOUNT NUMERIC(12,2),"
                  " QTY INTEGER, CHANGED TIMESTAMP)",
                  &ddl);
        c.execute("CREATE TABLE NOTES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NOTE VARCHAR(100))", &ddl);
        ddl.commit();
        db::Transaction fill(c);
        const std::string n = std::to_string(kBaseRows);
        c.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + n +
                      ") DO BEGIN INSERT INTO ITEMS VALUES (:I, 'Item ' || :I, MOD(:I, 1000) + 0.25, MOD(:I, 37), NULL);"
                      " I = I + 1; END END",
                  &fill);
        c.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + n +
                      ") DO BEGIN INSERT INTO NOTES VALUES (:I, :I, 'Note ' || :I); I = I + 1; END END",
                  &fill);
        fill.commit();
        c.disconnect();
    } catch (...) {
        std::remove(partial.c_str());
        throw;
    }
    fs::rename(partial, finalPath);
    std::fprintf(stderr, "script-run: built in %.1f s, %.1f MB\n", msSince(t0) / 1000,
                 static_cast<double>(fs::file_size(finalPath)) / 1e6);
}

std::string ensureDatabase(const Options& o) {
    const std::string dir = cacheDirectory();
    const std::string path =
        dir + "/script-run-r" + std::to_string(kBaseRows) + "-v" + std::to_string(kGeneratorVersion) + ".fdb";
    if (o.rebuild || !fs::exists(path)) buildDatabase(dir, path);
    else std::fprintf(stderr, "script-run: using %s\n", path.c_str());
    return path;
}

// --- the script -----------------------------------------------------------------------------------

// What the script should leave behind, as the verification reads it back.
struct Expected {
    long relations = 2, indices = 2, triggers = 0, procedures = 0;
    long items = 0, itemsAmountCents = 0, itemsQty = 0;
    long notes = 0, notesItemIds = 0, notesTextLength = 0;
};

struct Script {
    std::string text;  // lines ending with "\n"
    int statements = 0;
    int ddl = 0, inserts = 0, updates = 0, deletes = 0;
    Expected expected;
};

// Builds the script and, beside it, a model of the two starting tables that the DML changes.
class ScriptGenerator {
public:
    Script generate(int statements) {
        items_.assign(kBaseRows + 1, Row{});
        notes_.assign(kBaseRows + 1, Note{});
        for (int id = 1; id <= kBaseRows; ++id) {
            items_[id] = {true, baseAmountCents(id), baseQty(id)};
            notes_[id] = {true, id, static_cast<long>(baseNote(id).size())};
        }
        budget_ = statements;
        line("SET AUTODDL OFF;");
        for (int k = 0; budget_ > 0; ++k) block(k);
        plain();
        line("COMMIT;");
        finishExpectations();
        return std::move(s_);
    }

private:
    struct Row {
        bool present = false;
        long amountCents = 0, qty = 0;
    };
    struct Note {
        bool present = false;
        long itemId = 0, length = 0;
    };

    void line(const std::string& text) {
        s_.text += text;
        s_.text += '\n';
    }

    // One statement to the server, if the budget allows: PSQL bodies go inside SET TERM ^ ;.
    bool statement(const std::string& text, bool psql) {
        if (budget_ == 0) return false;
        if (psql && !termOpen_) {
            line("SET TERM ^ ;");
            termOpen_ = true;
        } else if (!psql) {
            plain();
        }
        line(text + (termOpen_ ? "^" : ";"));
        --budget_;
        ++s_.statements;
        return true;
    }
    void plain() {
        if (!termOpen_) return;
        line("SET TERM ; ^");
        termOpen_ = false;
    }
    bool ddl(const std::string& text, bool psql = false) {
        if (!statement(text, psql)) return false;
        ++s_.ddl;
        return true;
    }

    static std::string name(const char* prefix, int k) {
        char b[32];
        std::snprintf(b, sizeof b, "%s%04d", prefix, k);
        return b;
    }

    static std::string money(long cents) {
        char b[32];
        std::snprintf(b, sizeof b, "%ld.%02ld", cents / 100, cents % 100);
        return b;
    }

    // A table with a primary key and an index, a trigger on it, a procedure, then the DML.
    void block(int k) {
        Expected& e = s_.expected;
        const std::string t = name("S", k);
        if (!ddl("CREATE TABLE " + t +
                 " (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(40), AMOUNT NUMERIC(12,2),"
                 " QTY INTEGER, CHANGED TIMESTAMP)"))
            return;
        e.relations += 1;
        e.indices += 1;  // the primary key's
        if (!ddl("CREATE INDEX IX_" + t + "_NAME ON " + t + " (NAME)")) return;
        e.indices += 1;
        // Two blocks also index a starting table, whose rows the index then covers at the commit.
        if (k < 2) {
            if (!ddl(k == 0 ? "CREATE INDEX IX_ITEMS_QTY ON ITEMS (QTY)" : "CREATE INDEX IX_NOTES_ITEM ON NOTES (ITEM_ID)"))
                return;
            e.indices += 1;
        }
        if (!ddl("CREATE TRIGGER " + t + "_BI FOR " + t +
                     " ACTIVE BEFORE INSERT POSITION 0 AS\n"
                     "BEGIN\n"
                     "  IF (NEW.QTY IS NULL) THEN NEW.QTY = 0;\n"
                     "  NEW.CHANGED = CURRENT_TIMESTAMP;\n"
                     "END",
                 true))
            return;
        e.triggers += 1;
        if (!ddl("CREATE PROCEDURE " + name("P", k) +
                     " (MINQTY INTEGER) RETURNS (TOTAL NUMERIC(18,2), N INTEGER) AS\n"
                     "BEGIN\n"
                     "  SELECT SUM(AMOUNT), COUNT(*) FROM ITEMS WHERE QTY >= :MINQTY INTO :TOTAL, :N;\n"
                     "  SUSPEND;\n"
                     "END",
                 true))
            return;
        e.procedures += 1;
        for (int j = 0; j < kDmlPerBlock && budget_; ++j) dml();
    }

    // Eight kinds in turn: three inserts, three updates (one over a range), two deletes. Updates
    // take distinct rows of the lower half of the starting rows, deletes of the upper half.
    void dml() {
        const int kind = dmlCount_++ % 8;
        constexpr int kHalf = kBaseRows / 2;
        switch (kind) {
            case 0:
            case 4: {
                const int id = static_cast<int>(items_.size());
                const long cents = (id % 500) * 100 + 75, qty = id % 11;
                statement("INSERT INTO ITEMS (ID, NAME, AMOUNT, QTY) VALUES (" + std::to_string(id) + ", 'New item " +
                              std::to_string(id) + "', " + money(cents) + ", " + std::to_string(qty) + ")",
                          false);
                items_.push_back({true, cents, qty});
                ++s_.inserts;
                break;
            }
            case 1: {
                const int id = static_cast<int>(notes_.size());
                const int itemId = id % kBaseRows + 1;
                const std::string text = "Note on item " + std::to_string(itemId);
                statement("INSERT INTO NOTES (ID, ITEM_ID, NOTE) VALUES (" + std::to_string(id) + ", " +
                              std::to_string(itemId) + ", '" + text + "')",
                          false);
                notes_.push_back({true, itemId, static_cast<long>(text.size())});
                ++s_.inserts;
                break;
            }
            case 2: {
                const int id = static_cast<int>((static_cast<long>(itemUpdates_++) * 7919) % kHalf) + 1;
                statement("UPDATE ITEMS SET AMOUNT = AMOUNT + 1.50, QTY = QTY + 1 WHERE ID = " + std::to_string(id),
                          false);
                items_[id].amountCents += 150;
                items_[id].qty += 1;
                ++s_.updates;
                break;
            }
            case 3: {
                const int id = static_cast<int>((static_cast<long>(noteUpdates_++) * 7919) % kHalf) + 1;
                statement("UPDATE NOTES SET NOTE = NOTE || ' (seen)' WHERE ID = " + std::to_string(id), false);
                notes_[id].length += 7;
                ++s_.updates;
                break;
            }
            case 5: {
                const int from = static_cast<int>((static_cast<long>(rangeUpdates_++) * 6007) % (kHalf - 4)) + 1;
                statement("UPDATE ITEMS SET QTY = QTY - 1 WHERE ID BETWEEN " + std::to_string(from) + " AND " +
                              std::to_string(from + 4),
                          false);
                for (int id = from; id <= from + 4; ++id) items_[id].qty -= 1;
                ++s_.updates;
                break;
            }
            case 6: {
                const int id = kBaseRows - itemDeletes_++;
                statement("DELETE FROM ITEMS WHERE ID = " + std::to_string(id), false);
                items_[id].present = false;
                ++s_.deletes;
                break;
            }
            case 7: {
                const int id = kBaseRows - noteDeletes_++;
                statement("DELETE FROM NOTES WHERE ID = " + std::to_string(id), false);
                notes_[id].present = false;
                ++s_.deletes;
                break;
            }
        }
    }

    void finishExpectations() {
        Expected& e = s_.expected;
        for (const Row& r : items_) {
            if (!r.present) continue;
            ++e.items;
            e.itemsAmountCents += r.amountCents;
            e.itemsQty += r.qty;
        }
        for (const Note& n : notes_) {
            if (!n.present) continue;
            ++e.notes;
            e.notesItemIds += n.itemId;
            e.notesTextLength += n.length;
        }
    }

    Script s_;
    int budget_ = 0;
    bool termOpen_ = false;
    int dmlCount_ = 0, itemUpdates_ = 0, noteUpdates_ = 0, rangeUpdates_ = 0, itemDeletes_ = 0, noteDeletes_ = 0;
    std::vector<Row> items_;
    std::vector<Note> notes_;
};

// --- verification ---------------------------------------------------------------------------------

struct Fingerprint {
    std::vector<std::pair<std::string, long>> values;
    std::string text() const {
        std::string s;
        for (const auto& [k, v] : values) s += (s.empty() ? "" : " ") + k + "=" + std::to_string(v);
        return s;
    }
    bool operator==(const Fingerprint&) const = default;
};

Fingerprint expectedFingerprint(const Expected& e) {
    return {{{"relations", e.relations},
             {"indices", e.indices},
             {"active-indices", e.indices},
             {"triggers", e.triggers},
             {"valid-triggers", e.triggers},
             {"procedures", e.procedures},
             {"valid-procedures", e.procedures},
             {"items", e.items},
             {"items-amount-cents", e.itemsAmountCents},
             {"items-qty", e.itemsQty},
             {"notes", e.notes},
             {"notes-item-ids", e.notesItemIds},
             {"notes-text-length", e.notesTextLength},
             {"procedure-total-cents", e.procedures ? e.itemsAmountCents : 0},
             {"procedure-rows", e.procedures ? e.items : 0}}};
}

// What a result database holds, read through a connection of its own.
Fingerprint readFingerprint(const std::string& path) {
    db::Connection c;
    c.databaseName = path;
    c.userName = "SYSDBA";
    c.connect();
    auto one = [&](const std::string& sql) -> long {
        db::Statement st(c, sql, nullptr, false);
        st.open();
        if (!st.fetch()) throw std::runtime_error("no row from " + sql);
        const db::Value v = st.value(0);
        const long out = v.isNull() ? 0 : static_cast<long>(v.asInt());
        st.close();
        return out;
    };
    Fingerprint f;
    auto add = [&](const char* key, const std::string& sql) { f.values.emplace_back(key, one(sql)); };
    add("relations", "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0");
    add("indices", "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0");
    add("active-indices",
        "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0");
    add("triggers", "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0");
    add("valid-triggers", "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VALID_BLR = 1");
    add("procedures", "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0");
    add("valid-procedures", "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VALID_BLR = 1");
    add("items", "SELECT COUNT(*) FROM ITEMS");
    add("items-amount-cents", "SELECT CAST(SUM(AMOUNT) * 100 AS BIGINT) FROM ITEMS");
    add("items-qty", "SELECT SUM(QTY) FROM ITEMS");
    add("notes", "SELECT COUNT(*) FROM NOTES");
    add("notes-item-ids", "SELECT SUM(ITEM_ID) FROM NOTES");
    add("notes-text-length", "SELECT SUM(CHAR_LENGTH(NOTE)) FROM NOTES");
    // The first procedure of the script, run: it reads the rows the script changed.
    const bool hasProcedure = f.values[5].second > 0;
    f.values.emplace_back("procedure-total-cents",
                          hasProcedure ? one("SELECT CAST(TOTAL * 100 AS BIGINT) FROM P0000(-1000000)") : 0);
    f.values.emplace_back("procedure-rows", hasProcedure ? one("SELECT N FROM P0000(-1000000)") : 0);
    c.disconnect();
    return f;
}

void requireFingerprint(const char* who, int run, const std::string& path, const Fingerprint& expected) {
    const Fingerprint got = readFingerprint(path);
    if (got == expected) return;
    throw std::runtime_error(std::string(who) + " run " + std::to_string(run) +
                             " left a database that differs from what the script makes:\n  expected " +
                             expected.text() + "\n  found    " + got.text() + "\n  (" + path + ")");
}

// --- the two runners ------------------------------------------------------------------------------

struct Timing {
    double ms = 0;
    double cpuMs = 0;
};

// Compile on a fresh application over the copy; the copy is connected before the clock starts.
Timing runCompile(const std::string& dbPath, const db::StatementList& list) {
    startup::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    m.DefaultDatabase.databaseName = dbPath;
    m.DefaultDatabase.userName = "SYSDBA";
    m.DefaultDatabase.connect();  // fills in the script connection
    const double cpu0 = processCpuMs();
    const auto t0 = Clock::now();
    const int result = m.Compile(list, false, false, false);
    Timing t{msSince(t0), processCpuMs() - cpu0};
    if (result != 0) throw std::runtime_error("Compile returned " + std::to_string(result) + " on " + dbPath);
    m.DefaultDatabase.disconnect();
    return t;
}

// When Compile fails: a check of the script on another copy, reporting every failing statement.
void explainCompileFailure(const std::string& dbPath, const db::StatementList& list) {
    startup::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    m.DefaultDatabase.databaseName = dbPath;
    m.DefaultDatabase.userName = "SYSDBA";
    m.DefaultDatabase.connect();
    int shown = 0;
    m.ShowErrors = true;
    m.ErrorDisplay = [&](const app::ScriptError& e) {
        if (++shown > 5) return;
        std::string text;
        for (const auto& l : e.messages) text += (text.empty() ? "" : " / ") + l;
        std::fprintf(stderr, "script-run: Compile: line %d, column %d: %s\n", e.line, e.column, text.c_str());
    };
    m.Compile(list, true, false, false);
    if (shown > 5) std::fprintf(stderr, "script-run: Compile: ... %d failing statements in all\n", shown);
    if (shown == 0) std::fprintf(stderr, "script-run: Compile: no statement fails on its own (the commit did)\n");
    m.DefaultDatabase.disconnect();
}

// isql-fb -q -b -user SYSDBA -i SCRIPT DB, from spawn to exit; stdout and stderr go to files.
Timing runIsql(const Options& o, const std::string& dbPath, const std::string& scriptPath, const std::string& outBase) {
    const std::string outPath = outBase + ".out";
    const ChildTiming c =
        bench::runIsql(o.isql, {"-q", "-b", "-user", "SYSDBA", "-i", scriptPath}, dbPath, outPath, outBase + ".err");
    const std::string out = readFile(outPath);
    if (!out.empty()) std::fprintf(stderr, "script-run: isql wrote to stdout: %s\n", out.substr(0, 500).c_str());
    return {c.ms, c.cpuMs};
}

// --- the work folder ------------------------------------------------------------------------------

// A fresh copy of the starting database (not timed); any earlier file of that name is replaced.
std::string freshCopy(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to;
}

// --- the measurement ------------------------------------------------------------------------------

int run(const Options& o) {
    const std::string base = ensureDatabase(o);
    WorkDir work("script-run", o.keep);

    const Script script = ScriptGenerator().generate(o.statements);
    const std::string scriptPath = work.file("script.sql");
    {
        std::ofstream out(scriptPath, std::ios::binary);
        out << script.text;
        if (!out) throw std::runtime_error("cannot write " + scriptPath);
    }
    // The statement list as an action hands it to Compile, read from the same text.
    const db::StatementList list = db::StatementList::fromText(script.text);
    double splitMs = 0;
    {
        const auto t0 = Clock::now();
        const std::vector<db::ScriptStatement> statements = db::splitScript(list);
        splitMs = msSince(t0);
        size_t sql = 0;
        for (const auto& s : statements) sql += s.kind == db::StatementKind::Sql ? 1 : 0;
        if (sql != static_cast<size_t>(script.statements))
            throw std::runtime_error("the splitter finds " + std::to_string(sql) + " statements in the script, not " +
                                     std::to_string(script.statements));
    }
    const Fingerprint expected = expectedFingerprint(script.expected);
    std::fprintf(stderr,
                 "script-run: %d statements (%d DDL, %d INSERT, %d UPDATE, %d DELETE), %zu lines, %.1f KB; one "
                 "transaction\n",
                 script.statements, script.ddl, script.inserts, script.updates, script.deletes, list.size(),
                 static_cast<double>(script.text.size()) / 1024);
    std::fprintf(stderr, "script-run: expected result: %s\n", expected.text().c_str());
    std::fprintf(stderr, "script-run: Compile's splitting of the script alone: %.1f ms\n", splitMs);

    int copies = 0;
    auto compileRun = [&](int run) {
        const std::string db = freshCopy(base, work.file("compile-" + std::to_string(++copies) + ".fdb"));
        Timing t;
        try {
            t = runCompile(db, list);
        } catch (...) {
            work.keep();
            explainCompileFailure(freshCopy(base, work.file("compile-check.fdb")), list);
            throw;
        }
        try {
            requireFingerprint("Compile", run, db, expected);
        } catch (...) {
            work.keep();
            throw;
        }
        if (!o.keep) fs::remove(db);
        return t;
    };
    auto isqlRun = [&](int run) {
        const std::string db = freshCopy(base, work.file("isql-" + std::to_string(++copies) + ".fdb"));
        Timing t;
        try {
            t = runIsql(o, db, scriptPath, work.file("isql-" + std::to_string(copies)));
            requireFingerprint("isql", run, db, expected);
        } catch (...) {
            work.keep();
            throw;
        }
        if (!o.keep) fs::remove(db);
        return t;
    };

    {
        const Timing c = compileRun(0), i = isqlRun(0);  // warm-up
        std::fprintf(stderr, "script-run warm-up: Compile %.0f ms vs isql %.0f ms\n", c.ms, i.ms);
        // What each costs around any script: isql starts, attaches, detaches and exits; Compile
        // attaches the script connection, starts and commits, detaches, refreshes the main one.
        const std::string emptyPath = work.file("empty.sql");
        std::ofstream(emptyPath, std::ios::binary) << "SET AUTODDL OFF;\nCOMMIT;\n";
        const std::string db = freshCopy(base, work.file("empty.fdb"));
        const Timing ei = runIsql(o, db, emptyPath, work.file("isql-empty"));
        const Timing ec = runCompile(db, db::StatementList::fromText("SET AUTODDL OFF;\nCOMMIT;\n"));
        if (!o.keep) fs::remove(db);
        std::fprintf(stderr, "script-run: on an empty script: Compile %.1f ms vs isql %.1f ms\n", ec.ms, ei.ms);
    }
    std::vector<double> compileMs, isqlMs, compileCpu, isqlCpu;
    // The side that goes first changes from run to run, so that neither always follows the other.
    for (int r = 1; r <= o.runs; ++r) {
        Timing c, i;
        if (r % 2 == 1) {
            c = compileRun(r);
            i = isqlRun(r);
        } else {
            i = isqlRun(r);
            c = compileRun(r);
        }
        compileMs.push_back(c.ms);
        isqlMs.push_back(i.ms);
        compileCpu.push_back(c.cpuMs);
        isqlCpu.push_back(i.cpuMs);
        std::fprintf(stderr, "script-run run %d: Compile %.0f ms vs isql %.0f ms (cpu %.0f ms vs %.0f ms)\n", r, c.ms,
                     i.ms, c.cpuMs, i.cpuMs);
    }
    std::fprintf(stderr, "script-run: every run left the expected database; median cpu: Compile %.0f ms vs isql %.0f ms\n",
                 median(compileCpu), median(isqlCpu));

    const double a = median(compileMs), b = median(isqlMs);
    const double ratio = a / b;
    std::printf("bench script-run: %.2fx isql (Compile %s ms vs isql %s ms)\n", ratio, formatMs(a).c_str(),
                formatMs(b).c_str());
    std::fflush(stdout);
    const bool missed = ratio > kTarget;
    if (missed) std::fprintf(stderr, "script-run: target missed (at most %.1fx)\n", kTarget);
    return o.check && missed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    return bench::reportErrors("script_run_bench", [&] { return run(o); });
}
