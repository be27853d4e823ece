// Data window benchmark: how long the data window takes to have its first screen of rows, on a
// relation of 100,000 rows, beside a bare loop over Firebird's OO API that reads the same rows.
//
//   data-window-open  a fresh db::RowCursor over the relation: construct and open (find the key,
//                     prepare "SELECT * FROM", read the first chunk of 100 rows, every field of them
//                     then readable), which is all the window's model asks for before it shows;
//                     against starting the same kind of transaction, preparing the same statement
//                     and fetching its first 100 rows into a buffer.
//
// Both sides run on an attachment made before the clock starts (a fresh one per run). The figure is
// the median of the runs (after one warm-up run of each side), printed on stdout as
//   bench data-window-open: RATIOx raw-first-rows (A ms vs B ms)
// Everything else (progress, per-run times) goes to stderr.
//
// The relation is built once and kept outside the source tree:
//   ${XDG_CACHE_HOME:-$HOME/.cache}/kestrel-bench/data-window-r<rows>-v<version>.fdb
// It is built under a temporary name and renamed when complete.
#include <firebird/Interface.h>
#include <ibase.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/row_cursor.h"
#include "db/transaction.h"

namespace {

using namespace Firebird;
using namespace bench;

// Bump when the generated database changes, so that a cached one of the old shape is not used.
constexpr int kGeneratorVersion = 1;
constexpr const char* kRelation = "BENCH_ROWS";
constexpr size_t kFirstRows = db::RowCursor::kDefaultChunkSize;

constexpr double kOpenTarget = 1.5;     // at most this many times the bare loop
constexpr double kOpenLimitMs = 200.0;  // and under this

// --- options ------------------------------------------------------------------------------------

struct Options {
    int rows = 100000;
    int runs = 7;
    bool rebuild = false;
    bool check = false;
};

[[noreturn]] void usage(int status) {
    std::fprintf(status ? stderr : stdout,
                 "usage: data_window_bench [--rows N] [--runs N] [--rebuild] [--check]\n"
                 "  --rows N    rows of the generated relation (default 100000)\n"
                 "  --runs N    measured runs; the median is printed (default 7)\n"
                 "  --rebuild   build the cached database again\n"
                 "  --check     exit 1 when the target is missed\n");
    std::exit(status);
}


Options parseOptions(int argc, char** argv) {
    Options o;
    bench::Args args("data_window_bench", argc, argv, usage);
    while (args.next()) {
        if (args.is("--rows")) o.rows = args.count();
        else if (args.is("--runs")) o.runs = args.count();
        else if (args.is("--rebuild")) o.rebuild = true;
        else if (args.is("--check")) o.check = true;
        else if (args.is("--help") || args.is("-h")) usage(0);
        else args.unknown();
    }
    return o;
}

// --- bare OO API ----------------------------------------------------------------------------------

// --- the relation ---------------------------------------------------------------------------------

// A relation of the common column types with a primary key, as a user's table would be.
void buildDatabase(const std::string& dir, const std::string& finalPath, int rows) {
    std::filesystem::create_directories(dir);
    const std::string partial = finalPath + ".partial-" + std::to_string(getpid());
    std::fprintf(stderr, "data-window: building %s (%d rows)\n", finalPath.c_str(), rows);
    const auto t0 = Clock::now();
    try {
        db::Connection c;
        c.userName = "SYSDBA";
        c.createDatabase(partial, 3);
        db::Transaction ddl(c);
        c.execute(std::string("CREATE TABLE ") + kRelation +
                      " (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), AMOUNT NUMERIC(12,2), CREATED TIMESTAMP,"
                      " FLAG SMALLINT, CODE CHAR(10), NOTE VARCHAR(100))",
                  &ddl);
        ddl.commit();
        db::Transaction fill(c);
        c.execute(std::string("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= ") + std::to_string(rows) +
                      ") DO BEGIN INSERT INTO " + kRelation +
                      " VALUES (:I, 'Row number ' || :I, :I * 1.25, DATEADD(:I SECOND TO TIMESTAMP '2024-01-01 00:00:00'),"
                      " MOD(:I, 3), 'C' || MOD(:I, 997), 'A note of moderate length for row ' || :I); I = I + 1; END END",
                  &fill);
        fill.commit();
        c.disconnect();
    } catch (...) {
        std::remove(partial.c_str());
        throw;
    }
    std::filesystem::rename(partial, finalPath);
    std::fprintf(stderr, "data-window: built in %.1f s, %.0f MB\n", msSince(t0) / 1000,
                 static_cast<double>(std::filesystem::file_size(finalPath)) / 1e6);
}

std::string ensureDatabase(const Options& o) {
    const std::string dir = cacheDirectory();
    const std::string path = dir + "/data-window-r" + std::to_string(o.rows) + "-v" + std::to_string(kGeneratorVersion) + ".fdb";
    if (o.rebuild || !std::filesystem::exists(path)) buildDatabase(dir, path, o.rows);
    else std::fprintf(stderr, "data-window: using %s\n", path.c_str());
    return path;
}

// --- the measurements -----------------------------------------------------------------------------

struct Run {
    double ms = 0;
    size_t rows = 0;
};

// What the window does before it shows: the row source's open with its first chunk.
Run cursorOpen(const std::string& path) {
    db::Connection c;
    c.databaseName = path;
    c.userName = "SYSDBA";
    c.connect();
    Run r;
    const auto t0 = Clock::now();
    {
        db::RowCursor rows(c, kRelation);
        rows.open();
        r.ms = msSince(t0);
        r.rows = rows.rowCount();
        if (rows.value(r.rows - 1, 0).isNull()) throw std::runtime_error("the last row read has no key");
    }
    return r;
}

Run rawFirstRows(const std::string& path) {
    RawStatus st;
    IAttachment* att = rawAttach(path, st);
    Run r;
    try {
        const auto t0 = Clock::now();
        ITransaction* tra = rawReadCommitted(att, st);
        IStatement* stmt = att->prepare(&st, tra, 0, (std::string("SELECT * FROM ") + kRelation).c_str(), 3,
                                        IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* out = stmt->getOutputMetadata(&st);
        const unsigned length = out->getMessageLength(&st);
        std::vector<unsigned char> buffer(length), rows;
        rows.reserve(static_cast<size_t>(length) * kFirstRows);
        IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, out, 0);
        while (r.rows < kFirstRows && rs->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            rows.insert(rows.end(), buffer.begin(), buffer.end());
            ++r.rows;
        }
        r.ms = msSince(t0);
        rs->close(&st);
        out->release();
        stmt->free(&st);
        tra->commit(&st);
        att->detach(&st);
    } catch (...) {
        att->release();
        throw;
    }
    return r;
}

int run(const Options& o) {
    const std::string path = ensureDatabase(o);
    Keeper keeper(path);
    {
        const Run d = cursorOpen(path), r = rawFirstRows(path);  // warm-up
        std::fprintf(stderr, "data-window-open warm-up: %.3f ms vs %.3f ms\n", d.ms, r.ms);
        if (d.rows != kFirstRows || r.rows != kFirstRows)
            throw std::runtime_error("the first chunk holds " + std::to_string(d.rows) + " rows, the bare loop read " +
                                     std::to_string(r.rows));
    }
    std::vector<double> ours, raw;
    // The side that goes first changes from run to run, so that neither always follows the other.
    for (int i = 0; i < o.runs; ++i) {
        Run d, r;
        if (i % 2 == 0) {
            d = cursorOpen(path);
            r = rawFirstRows(path);
        } else {
            r = rawFirstRows(path);
            d = cursorOpen(path);
        }
        ours.push_back(d.ms);
        raw.push_back(r.ms);
        std::fprintf(stderr, "data-window-open run %d: %.3f ms vs %.3f ms\n", i + 1, d.ms, r.ms);
    }
    const double a = median(ours), b = median(raw);
    const double ratio = a / b;
    std::printf("bench data-window-open: %.2fx raw-first-rows (%s ms vs %s ms)\n", ratio, formatMs(a).c_str(),
                formatMs(b).c_str());
    std::fflush(stdout);
    const bool missed = ratio > kOpenTarget || a >= kOpenLimitMs;
    if (missed) std::fprintf(stderr, "data-window-open: target missed (at most %.1fx and under %.0f ms)\n", kOpenTarget, kOpenLimitMs);
    return o.check && missed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    return bench::reportErrors("data_window_bench", [&] { return run(o); });
}
