// Catalog benchmark: TRelationsDM over a catalog of 10,000 relations, beside bare loops over
// Firebird's OO API that run the same statements with the same parameters and fetch the same rows.
//
//   catalog-open  OpenRelationQuerys() on a fresh TRelationsDM over a fresh connection, against
//                 preparing the eleven statements and reading every Relations row plus the detail
//                 chain of the first relation.
//   catalog-next  Relations.next() with every detail re-reading, averaged over 1,000 moves, against
//                 executing the prepared detail chain for the same 1,000 relations.
//
// Each figure is the median of 3 runs (after one warm-up run of each side), printed on stdout as
//   bench catalog-open: RATIOx raw-fetch (A ms vs B ms)
//   bench catalog-next: RATIOx raw-detail (A ms vs B ms)
// Everything else (progress, plans, per-run times) goes to stderr.
//
// The synthetic catalog (relations of 15 fields, a primary key, two further indices, a foreign key
// on every second relation to its neighbour) is built once and kept outside the source tree:
//   ${XDG_CACHE_HOME:-$HOME/.cache}/kestrel-bench/catalog-r<relations>-f<fields>-v<version>.fdb
// It is built under a temporary name and renamed when complete.
#include <firebird/Interface.h>
#include <ibase.h>

#include <dirent.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "catalog/relations_dm.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace {

using namespace Firebird;
using namespace bench;

// Bump when the generated catalog changes, so that a cached one of the old shape is not used.
constexpr int kGeneratorVersion = 1;

constexpr double kOpenTarget = 1.2;      // catalog-open: at most this many times the bare loop
constexpr double kNextTarget = 1.5;      // catalog-next: at most this many times the bare loop
constexpr double kNextLimitMs = 5.0;     // catalog-next: and under this per move

// CPU time of the calling thread, which runs the embedded engine's work for its requests: beside
// the wall-clock figure, it shows how much of a run was other processes taking the processor.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Stopwatch {
    Clock::time_point wall = Clock::now();
    double cpu = threadCpuMs();
    double wallMs() const { return msSince(wall); }
    double cpuMs() const { return threadCpuMs() - cpu; }
};

// --- options ------------------------------------------------------------------------------------

struct Options {
    int relations = 10000;
    int fields = 15;
    int moves = 1000;
    int runs = 3;
    bool rebuild = false;
    bool check = false;
    std::string catalog;  // an existing database instead of the generated one
};

[[noreturn]] void usage(int status) {
    std::fprintf(status ? stderr : stdout,
                 "usage: catalog_bench [--relations N] [--fields N] [--moves N] [--runs N] [--rebuild]\n"
                 "                     [--catalog PATH] [--check]\n"
                 "  --relations N  relations of the generated catalog (default 10000; also KESTREL_BENCH_RELATIONS)\n"
                 "  --fields N     fields per relation, at least 5 (default 15)\n"
                 "  --moves N      master moves per catalog-next run (default 1000)\n"
                 "  --runs N       measured runs per figure; the median is printed (default 3)\n"
                 "  --rebuild      build the cached catalog again\n"
                 "  --catalog PATH measure an existing database instead of the generated catalog\n"
                 "  --check        exit 1 when a target is missed or a detail query scans a whole table\n");
    std::exit(status);
}

int positiveInt(const char* text, const char* what) { return bench::positiveInt("catalog_bench", text, what, usage); }

Options parseOptions(int argc, char** argv) {
    Options o;
    if (const char* env = std::getenv("KESTREL_BENCH_RELATIONS"); env && *env)
        o.relations = positiveInt(env, "KESTREL_BENCH_RELATIONS");
    bench::Args args("catalog_bench", argc, argv, usage);
    while (args.next()) {
        if (args.is("--relations")) o.relations = args.count();
        else if (args.is("--fields")) o.fields = args.count();
        else if (args.is("--moves")) o.moves = args.count();
        else if (args.is("--runs")) o.runs = args.count();
        else if (args.is("--catalog")) o.catalog = args.value();
        else if (args.is("--rebuild")) o.rebuild = true;
        else if (args.is("--check")) o.check = true;
        else if (args.is("--help") || args.is("-h")) usage(0);
        else args.unknown();
    }
    if (o.fields < 5) {
        std::fprintf(stderr, "catalog_bench: --fields must be at least 5 (key, parent, indexed fields)\n");
        usage(2);
    }
    if (o.relations < 2) {
        std::fprintf(stderr, "catalog_bench: --relations must be at least 2\n");
        usage(2);
    }
    return o;
}

// --- bare OO API ----------------------------------------------------------------------------------

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

// The eleven data sets of TRelationsDM as the bare loop sees them: SQL, master, and the order in
// which a master's re-read reaches its details (the order the data module links them).
struct ChainEntry {
    const char* name;
    const std::vector<std::string>* sql;
    int master;
};

const std::vector<ChainEntry>& chainEntries() {
    using catalog::TRelationsDM;
    static const std::vector<ChainEntry> entries = {
        {"Relations", &TRelationsDM::kRelationsSql, -1},
        {"RelationFields", &TRelationsDM::kRelationFieldsSql, 0},
        {"Fields", &TRelationsDM::kFieldsSql, 1},
        // OpenRelationQuerys shows every constraint type the first time: the unfiltered text.
        {"RelationConstraints", &TRelationsDM::kRelationConstraintsAllSql, 0},
        {"RefConstraints", &TRelationsDM::kRefConstraintsSql, 3},
        {"RefConstInd", &TRelationsDM::kRefConstIndSql, 3},
        {"RelConstraintTrigger", &TRelationsDM::kRelConstraintTriggerSql, 3},
        {"RelConstIndexSegInformation", &TRelationsDM::kIndexSegmentsSql, 3},
        {"RefConstIndexSegment", &TRelationsDM::kIndexSegmentsSql, 5},
        {"RelationIndexes", &TRelationsDM::kRelationIndexesSql, 0},
        {"RelationIndexFields", &TRelationsDM::kIndexSegmentsSql, 9},
    };
    return entries;
}

std::vector<db::DataSet*> dmDataSets(catalog::TRelationsDM& dm) {
    return {&dm.Relations,          &dm.RelationFields,       &dm.Fields,
            &dm.RelationConstraints, &dm.RefConstraints,      &dm.RefConstInd,
            &dm.RelConstraintTrigger, &dm.RelConstIndexSegInformation, &dm.RefConstIndexSegment,
            &dm.RelationIndexes,     &dm.RelationIndexFields};
}

// The bare loop: prepared statements, rows kept as raw message buffers, parameters copied byte for
// byte from the master's current row.
class RawCatalog {
public:
    explicit RawCatalog(const std::string& path) { att_ = rawAttach(path, st_); }

    ~RawCatalog() {
        try {
            for (auto& n : nodes_) {
                if (n.inMeta) n.inMeta->release();
                if (n.outMeta) n.outMeta->release();
                if (n.stmt) n.stmt->free(&st_);
            }
            if (tra_) tra_->commit(&st_);
            att_->detach(&st_);
        } catch (const FbException& e) {
            std::fprintf(stderr, "catalog_bench: closing the bare attachment: %s\n", statusText(e.getStatus()).c_str());
        }
    }

    // What OpenRelationQuerys does: start the transaction, then prepare and read each data set in
    // turn, every detail with its master's first row. (Not inlined: profiles show it by name.)
    [[gnu::noinline]] void open() {
        tra_ = rawReadCommitted(att_, st_);
        const auto& entries = chainEntries();
        nodes_.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            prepare(i, entries[i]);
            read(nodes_[i]);
        }
    }

    // What Relations.moveTo(row) does: every detail re-reads, depth first.
    [[gnu::noinline]] void move(size_t row) {
        nodes_[0].current = row;
        for (int d : nodes_[0].details) reread(nodes_[static_cast<size_t>(d)]);
    }

    size_t relationCount() const { return nodes_[0].count; }
    size_t rowCount(size_t node) const { return nodes_[node].count; }
    size_t detailRows() const {
        size_t n = 0;
        for (size_t i = 1; i < nodes_.size(); ++i) n += nodes_[i].count;
        return n;
    }
    std::string plan(size_t node) { return nodes_[node].stmt->getPlan(&st_, false); }

private:
    struct Param {
        unsigned inOffset, inNull;
        unsigned masterOffset, masterNull;
        unsigned length;
    };
    struct Node {
        std::string name;
        int master = -1;
        std::vector<int> details;
        IStatement* stmt = nullptr;
        IMessageMetadata* inMeta = nullptr;
        IMessageMetadata* outMeta = nullptr;
        std::vector<unsigned char> in, out;
        std::vector<Param> params;
        std::vector<unsigned char> rows;
        unsigned rowLength = 0;
        size_t count = 0;
        size_t current = 0;
    };

    void prepare(size_t i, const ChainEntry& e) {
        Node& n = nodes_[i];
        n.name = e.name;
        n.master = e.master;
        if (n.master >= 0) nodes_[static_cast<size_t>(n.master)].details.push_back(static_cast<int>(i));
        const db::ParsedSql parsed = db::parseNamedParameters(joinLines(*e.sql));
        n.stmt = att_->prepare(&st_, tra_, 0, parsed.sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        n.outMeta = n.stmt->getOutputMetadata(&st_);
        n.inMeta = n.stmt->getInputMetadata(&st_);
        n.rowLength = n.outMeta->getMessageLength(&st_);
        n.out.assign(n.rowLength, 0);
        if (!parsed.markerNames.empty()) bindToMaster(n, parsed.markerNames);
        n.in.assign(n.inMeta->getMessageLength(&st_), 0);
        for (size_t p = 0; p < n.params.size(); ++p) {
            n.params[p].inOffset = n.inMeta->getOffset(&st_, static_cast<unsigned>(p));
            n.params[p].inNull = n.inMeta->getNullOffset(&st_, static_cast<unsigned>(p));
        }
    }

    // Each marker takes the master's same-named column. The input message is described exactly like
    // that column, so that a value travels by copying its bytes.
    void bindToMaster(Node& n, const std::vector<std::string>& markers) {
        if (n.master < 0) throw std::runtime_error(n.name + " has parameters but no master");
        Node& m = nodes_[static_cast<size_t>(n.master)];
        IMessageMetadata* mm = m.outMeta;
        const unsigned mcount = mm->getCount(&st_);
        IMetadataBuilder* b = n.inMeta->getBuilder(&st_);
        for (size_t p = 0; p < markers.size(); ++p) {
            unsigned col = mcount;
            for (unsigned c = 0; c < mcount; ++c)
                if (markers[p] == mm->getAlias(&st_, c)) { col = c; break; }
            if (col == mcount) throw std::runtime_error(n.name + ": the master has no column " + markers[p]);
            const unsigned idx = static_cast<unsigned>(p);
            b->setType(&st_, idx, mm->getType(&st_, col) | 1u);
            b->setSubType(&st_, idx, mm->getSubType(&st_, col));
            b->setLength(&st_, idx, mm->getLength(&st_, col));
            b->setScale(&st_, idx, mm->getScale(&st_, col));
            b->setCharSet(&st_, idx, mm->getCharSet(&st_, col));
            n.params.push_back({0, 0, mm->getOffset(&st_, col), mm->getNullOffset(&st_, col), mm->getLength(&st_, col)});
            if ((mm->getType(&st_, col) & ~1u) == SQL_VARYING) n.params.back().length += 2;
        }
        n.inMeta->release();
        n.inMeta = b->getMetadata(&st_);
        b->release();
    }

    void read(Node& n) {
        n.rows.clear();
        n.count = 0;
        n.current = 0;
        if (n.master >= 0) {
            const Node& m = nodes_[static_cast<size_t>(n.master)];
            if (m.count == 0) return;  // the master has no row: the detail stays empty, unread
            const unsigned char* row = m.rows.data() + m.current * m.rowLength;
            for (const Param& p : n.params) {
                std::memcpy(n.in.data() + p.inOffset, row + p.masterOffset, p.length);
                std::memcpy(n.in.data() + p.inNull, row + p.masterNull, sizeof(ISC_SHORT));
            }
        }
        IResultSet* rs = n.stmt->openCursor(&st_, tra_, n.inMeta, n.in.data(), n.outMeta, 0);
        while (rs->fetchNext(&st_, n.out.data()) == IStatus::RESULT_OK) {
            n.rows.insert(n.rows.end(), n.out.begin(), n.out.end());
            ++n.count;
        }
        rs->close(&st_);
    }

    void reread(Node& n) {
        read(n);
        for (int d : n.details) reread(nodes_[static_cast<size_t>(d)]);
    }

    RawStatus st_;
    IAttachment* att_ = nullptr;
    ITransaction* tra_ = nullptr;
    std::vector<Node> nodes_;
};

// --- the synthetic catalog ------------------------------------------------------------------------

std::string catalogFileName(const Options& o) {
    return "catalog-r" + std::to_string(o.relations) + "-f" + std::to_string(o.fields) + "-v" +
           std::to_string(kGeneratorVersion) + ".fdb";
}

std::string relationName(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "T%05d", i);
    return b;
}

// Field i of every relation: ID (primary key), PARENT_ID (foreign key on every second relation),
// then fields of the common types in turn. C02 carries one index, C03 and C04 the other.
std::string fieldDefinition(int i) {
    static const char* const kTypes[] = {"VARCHAR(40)", "CHAR(10)",         "NUMERIC(12,2)", "TIMESTAMP",
                                         "DATE",        "SMALLINT",         "BIGINT",        "DOUBLE PRECISION",
                                         "BLOB SUB_TYPE TEXT", "BOOLEAN",   "VARCHAR(100)",  "TIME",
                                         "INTEGER"};
    if (i == 0) return "ID INTEGER";
    if (i == 1) return "PARENT_ID INTEGER";
    char b[64];
    std::snprintf(b, sizeof b, "C%02d %s", i, kTypes[(i - 2) % (sizeof kTypes / sizeof kTypes[0])]);
    return b;
}

// Relations come in pairs: T(2k) references the primary key of T(2k+1), which is created first.
// So the first relation of the list has a foreign key, and every second one does.
int creationOrder(int step, int relations) {
    if (step % 2 == 0) return step + 1 < relations ? step + 1 : step;
    return step - 1;
}

bool hasForeignKey(int i, int relations) { return i % 2 == 0 && i + 1 < relations; }

// The foreign key comes first, so that it is the first constraint the catalog lists for its
// relation and a move of the master runs the whole constraint chain.
std::vector<std::string> relationDdl(int i, int relations, int fields) {
    const std::string name = relationName(i);
    std::string create = "CREATE TABLE " + name + " (";
    for (int f = 0; f < fields; ++f) create += (f ? ", " : "") + fieldDefinition(f);
    if (hasForeignKey(i, relations))
        create += ", CONSTRAINT FK_" + name + " FOREIGN KEY (PARENT_ID) REFERENCES " + relationName(i + 1) + " (ID)";
    create += ", CONSTRAINT PK_" + name + " PRIMARY KEY (ID))";
    return {create,
            "CREATE INDEX IX_" + name + "_A ON " + name + " (C02)",
            "CREATE INDEX IX_" + name + "_B ON " + name + " (C03, C04)"};
}

void removeStalePartials(const std::string& dir, const std::string& finalName) {
    const std::string prefix = finalName + ".partial-";
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;  // still being built
        std::fprintf(stderr, "catalog: removing the unfinished %s/%s\n", dir.c_str(), name.c_str());
        std::remove((dir + "/" + name).c_str());
    }
    closedir(d);
}

// While the catalog is built, SIGINT and SIGTERM stop it at the next statement (the client
// library's own handlers would let a build run on after SIGTERM).
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int sig) { gStopSignal = sig; }

class StopSignals {
public:
    StopSignals() {
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &oldInt_);
        sigaction(SIGTERM, &sa, &oldTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldInt_ {}, oldTerm_ {};
};

struct Interrupted {
    int signal;
};

void buildCatalog(const std::string& dir, const std::string& finalName, const Options& o) {
    std::filesystem::create_directories(dir);
    removeStalePartials(dir, finalName);
    const std::string finalPath = dir + "/" + finalName;
    const std::string partial = finalPath + ".partial-" + std::to_string(getpid());

    // About 100 KB per relation; say what is missing rather than fail half way.
    const double needed = 110e3 * o.relations * (0.5 + o.fields / 30.0);
    struct statvfs vfs {};
    if (statvfs(dir.c_str(), &vfs) == 0) {
        const double avail = static_cast<double>(vfs.f_bavail) * vfs.f_frsize;
        if (avail < needed)
            throw std::runtime_error("the catalog needs about " + std::to_string(static_cast<long>(needed / 1e6)) +
                                     " MB in " + dir + "; " + std::to_string(static_cast<long>(avail / 1e6)) + " MB are free");
    }

    std::fprintf(stderr, "catalog: building %s (%d relations of %d fields; this takes a while)\n", finalPath.c_str(),
                 o.relations, o.fields);
    const auto t0 = Clock::now();
    const StopSignals stopSignals;
    {
        RawStatus st;
        IAttachment* a = rawAttach(partial, st, true);
        a->detach(&st);
    }
    try {
        db::Connection c;
        c.databaseName = partial;
        c.userName = "SYSDBA";
        c.connect();
        db::Transaction tx(c);
        // DDL is deferred to the commit: batches of a few hundred relations keep each commit's
        // work list short, and a foreign key may name a relation created earlier in the same batch.
        constexpr int kBatch = 100;
        auto lastReport = Clock::now();
        for (int i = 0; i < o.relations; ++i) {
            for (const auto& sql : relationDdl(creationOrder(i, o.relations), o.relations, o.fields)) {
                if (gStopSignal) throw Interrupted{gStopSignal};
                c.execute(sql, &tx);
            }
            if ((i + 1) % kBatch == 0 || i + 1 == o.relations) {
                tx.commit();
                const double s = msSince(t0) / 1000;
                if (std::chrono::duration<double>(Clock::now() - lastReport).count() >= 5 || i + 1 == o.relations) {
                    lastReport = Clock::now();
                    const double left = s / (i + 1) * (o.relations - i - 1);
                    std::fprintf(stderr, "catalog: %d/%d relations, %.0f s, about %.0f s left\n", i + 1, o.relations, s,
                                 left);
                }
            }
        }
        c.disconnect();
    } catch (...) {
        std::remove(partial.c_str());
        if (gStopSignal) std::fprintf(stderr, "catalog: interrupted; the unfinished catalog is removed\n");
        if (gStopSignal) throw Interrupted{gStopSignal};
        throw;
    }
    if (std::rename(partial.c_str(), finalPath.c_str()) != 0) {
        const int err = errno;
        std::remove(partial.c_str());
        throw std::runtime_error("cannot rename the built catalog to " + finalPath + ": " + std::strerror(err));
    }
    std::fprintf(stderr, "catalog: built in %.0f s, %.0f MB\n", msSince(t0) / 1000,
                 static_cast<double>(std::filesystem::file_size(finalPath)) / 1e6);
}

std::string ensureCatalog(const Options& o) {
    if (!o.catalog.empty()) {
        if (!std::filesystem::exists(o.catalog)) throw std::runtime_error("no database at " + o.catalog);
        return o.catalog;
    }
    const std::string dir = cacheDirectory();
    const std::string name = catalogFileName(o);
    const std::string path = dir + "/" + name;
    if (o.rebuild || !std::filesystem::exists(path)) buildCatalog(dir, name, o);
    else std::fprintf(stderr, "catalog: using %s (%.0f MB)\n", path.c_str(),
                      static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    return path;
}

// --- the measurements -----------------------------------------------------------------------------

struct OpenResult {
    double ms = 0;
    double cpuMs = 0;
    std::vector<size_t> counts;  // rows per data set
};

OpenResult dmOpen(const std::string& path) {
    db::Connection c;
    c.databaseName = path;
    c.userName = "SYSDBA";
    c.connect();
    catalog::TRelationsDM dm(c);
    const Stopwatch t;
    dm.OpenRelationQuerys();
    OpenResult r;
    r.ms = t.wallMs();
    r.cpuMs = t.cpuMs();
    for (db::DataSet* ds : dmDataSets(dm)) r.counts.push_back(ds->rowCount());
    return r;
}

OpenResult rawOpen(const std::string& path) {
    RawCatalog raw(path);
    const Stopwatch t;
    raw.open();
    OpenResult r;
    r.ms = t.wallMs();
    r.cpuMs = t.cpuMs();
    for (size_t i = 0; i < chainEntries().size(); ++i) r.counts.push_back(raw.rowCount(i));
    return r;
}

void requireSameCounts(const char* what, const std::vector<size_t>& dm, const std::vector<size_t>& raw) {
    if (dm == raw) return;
    std::string text;
    for (size_t i = 0; i < dm.size() && i < raw.size(); ++i)
        text += std::string("\n  ") + chainEntries()[i].name + ": " + std::to_string(dm[i]) + " vs " + std::to_string(raw[i]);
    throw std::runtime_error(std::string(what) + ": the data sets and the bare loop read different rows:" + text);
}

std::string countsText(const std::vector<size_t>& counts) {
    std::string s;
    for (size_t i = 0; i < counts.size(); ++i)
        s += std::string(i ? ", " : "") + chainEntries()[i].name + " " + std::to_string(counts[i]);
    return s;
}

// Detail statements that read a table from end to end on every move of the master.
std::vector<std::string> checkPlans(RawCatalog& raw) {
    std::vector<std::string> scans;
    for (size_t i = 0; i < chainEntries().size(); ++i) {
        std::string plan;
        for (char ch : raw.plan(i)) {
            if (ch != '\n') plan += ch;
            else if (!plan.empty()) plan += " / ";
        }
        std::fprintf(stderr, "plan %-28s %s\n", chainEntries()[i].name, plan.c_str());
        if (i > 0 && plan.find("NATURAL") != std::string::npos) scans.push_back(chainEntries()[i].name);
    }
    return scans;
}

int run(const Options& o) {
    const std::string path = ensureCatalog(o);
    Keeper keeper(path);
    bool missed = false;

    // catalog-open -----------------------------------------------------------------------------
    std::vector<double> dmTimes, rawTimes;
    {
        const OpenResult d = dmOpen(path), r = rawOpen(path);  // warm-up
        requireSameCounts("catalog-open", d.counts, r.counts);
        std::fprintf(stderr, "catalog-open rows: %s\n", countsText(d.counts).c_str());
        std::fprintf(stderr, "catalog-open warm-up: %.1f ms vs %.1f ms\n", d.ms, r.ms);
    }
    // The side that goes first changes from run to run, so that neither always follows the other.
    for (int i = 0; i < o.runs; ++i) {
        OpenResult d, r;
        if (i % 2 == 0) {
            d = dmOpen(path);
            r = rawOpen(path);
        } else {
            r = rawOpen(path);
            d = dmOpen(path);
        }
        requireSameCounts("catalog-open", d.counts, r.counts);
        dmTimes.push_back(d.ms);
        rawTimes.push_back(r.ms);
        std::fprintf(stderr, "catalog-open run %d: %.1f ms vs %.1f ms (thread cpu %.1f ms vs %.1f ms)\n", i + 1, d.ms,
                     r.ms, d.cpuMs, r.cpuMs);
    }
    const double openDm = median(dmTimes), openRaw = median(rawTimes);
    const double openRatio = openDm / openRaw;
    std::printf("bench catalog-open: %.2fx raw-fetch (%s ms vs %s ms)\n", openRatio, formatMs(openDm).c_str(),
                formatMs(openRaw).c_str());
    std::fflush(stdout);
    if (openRatio > kOpenTarget) {
        std::fprintf(stderr, "catalog-open: target missed (at most %.1fx)\n", kOpenTarget);
        missed = true;
    }

    // catalog-next -----------------------------------------------------------------------------
    db::Connection c;
    c.databaseName = path;
    c.userName = "SYSDBA";
    c.connect();
    catalog::TRelationsDM dm(c);
    dm.OpenRelationQuerys();
    RawCatalog raw(path);
    raw.open();
    const std::vector<std::string> scans = checkPlans(raw);
    for (const auto& s : scans) std::fprintf(stderr, "plan: the detail %s reads its whole table on every move\n", s.c_str());

    const size_t moves = std::min<size_t>(static_cast<size_t>(o.moves), raw.relationCount() - 1);
    if (moves == 0) throw std::runtime_error("the catalog has fewer than two relations");
    if (moves < static_cast<size_t>(o.moves))
        std::fprintf(stderr, "catalog-next: the catalog has %zu relations; %zu moves per run\n", raw.relationCount(), moves);

    // One pass that compares every move's rows (and warms both sides up).
    const auto datasets = dmDataSets(dm);
    dm.Relations.moveTo(0);
    size_t checkedRows = 0;
    for (size_t k = 1; k <= moves; ++k) {
        dm.Relations.next();
        raw.move(k);
        std::vector<size_t> d, r;
        for (size_t i = 0; i < datasets.size(); ++i) {
            d.push_back(datasets[i]->rowCount());
            r.push_back(i == 0 ? raw.relationCount() : raw.rowCount(i));
        }
        if (d != r) requireSameCounts(("catalog-next, row " + std::to_string(k)).c_str(), d, r);
        checkedRows += raw.detailRows();
    }
    std::fprintf(stderr, "catalog-next: %zu moves read the same %zu detail rows on both sides (%.1f per move)\n", moves,
                 checkedRows, static_cast<double>(checkedRows) / moves);

    // Within a run the two sides take turns over blocks of 100 moves (the one that goes first
    // changing from block to block), so that a passing load on the machine falls on both alike.
    constexpr size_t kBlock = 100;
    dmTimes.clear();
    rawTimes.clear();
    for (int i = 0; i < o.runs; ++i) {
        dm.Relations.moveTo(0);
        size_t dmRows = 0, rawRows = 0;
        double dmWall = 0, rawWall = 0, dmCpu = 0, rawCpu = 0;
        for (size_t from = 1, block = 0; from <= moves; from += kBlock, ++block) {
            const size_t to = std::min(moves, from + kBlock - 1);
            auto dmBlock = [&] {
                const Stopwatch t;
                for (size_t k = from; k <= to; ++k) {
                    dm.Relations.next();
                    dmRows += dm.RelationFields.rowCount();
                }
                dmWall += t.wallMs();
                dmCpu += t.cpuMs();
            };
            auto rawBlock = [&] {
                const Stopwatch t;
                for (size_t k = from; k <= to; ++k) {
                    raw.move(k);
                    rawRows += raw.rowCount(1);
                }
                rawWall += t.wallMs();
                rawCpu += t.cpuMs();
            };
            if ((block + static_cast<size_t>(i)) % 2 == 0) {
                dmBlock();
                rawBlock();
            } else {
                rawBlock();
                dmBlock();
            }
        }
        const double n = static_cast<double>(moves);
        dmTimes.push_back(dmWall / n);
        rawTimes.push_back(rawWall / n);
        dmCpu /= n;
        rawCpu /= n;
        if (dmRows != rawRows) throw std::runtime_error("catalog-next: the two sides read different field rows");
        std::fprintf(stderr, "catalog-next run %d: %.3f ms vs %.3f ms per move (thread cpu %.3f ms vs %.3f ms)\n", i + 1,
                     dmTimes.back(), rawTimes.back(), dmCpu, rawCpu);
    }
    const double nextDm = median(dmTimes), nextRaw = median(rawTimes);
    const double nextRatio = nextDm / nextRaw;
    std::printf("bench catalog-next: %.2fx raw-detail (%s ms vs %s ms)\n", nextRatio, formatMs(nextDm).c_str(),
                formatMs(nextRaw).c_str());
    std::fflush(stdout);
    if (nextRatio > kNextTarget || nextDm >= kNextLimitMs) {
        std::fprintf(stderr, "catalog-next: target missed (at most %.1fx and under %.0f ms)\n", kNextTarget, kNextLimitMs);
        missed = true;
    }
    if (o.check && (missed || !scans.empty())) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    try {
        return bench::reportErrors("catalog_bench", [&] { return run(o); });
    } catch (const Interrupted& i) {
        return 128 + i.signal;
    }
}
