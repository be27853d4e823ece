// Metadata script benchmark: reverse::ExtractDdl on the synthetic catalog of catalog_bench (10,000
// relations of 15 fields, a primary key, two further indices, a foreign key on every second
// relation), beside `isql-fb -x` on the same database.
//
//   extract-ddl  connecting, ExtractDdl and writing the script to a file, in this process, against
//                `isql-fb -x -user SYSDBA DB` from spawn to exit, its output going to a file. Both
//                use the embedded engine on a plain file path, one after the other: an embedded
//                engine holds the file for itself while attached, so nothing keeps the database open
//                between runs (the operating system's file cache stays warm for both).
//
// Every run is checked: isql must exit with status 0 and write nothing to stderr, and both scripts
// must create the same numbers of tables, foreign keys and indices.
// Each side runs once to warm up, then each figure is the median of 3 runs (--runs; --isql-runs for
// isql alone, should its runs take too long on a larger catalog), printed on stdout as
//   bench extract-ddl: RATIOx isql (extract-ddl A ms vs isql B ms)
// Everything else (progress, per-run times, counts) goes to stderr.
//
// The catalog is catalog_bench's, kept outside the source tree:
//   ${XDG_CACHE_HOME:-$HOME/.cache}/kestrel-bench/catalog-r<relations>-f<fields>-v<version>.fdb
// and used as it is (the newest version there). When there is none, catalog_bench (beside this
// program) is run once with one short run of its own, which builds it.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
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

#include "bench_support.h"
#include "db/connection.h"
#include "db/error.h"
#include "reverse/extract_ddl.h"

extern char** environ;

namespace {

using namespace bench;
namespace fs = std::filesystem;

constexpr double kTarget = 1.0;  // ExtractDdl at most this many times isql

// --- options ------------------------------------------------------------------------------------

struct Options {
    int relations = 10000;
    int fields = 15;
    int runs = 3;
    int isqlRuns = 0;  // 0: as many as runs
    bool keep = false;
    bool check = false;
    std::string catalog;  // an existing database instead of the generated one
    std::string isql = "isql-fb";
};

[[noreturn]] void usage(int status) {
    std::fprintf(status ? stderr : stdout,
                 "usage: extract_ddl_bench [--relations N] [--fields N] [--runs N] [--isql-runs N] [--catalog PATH]\n"
                 "                         [--isql PATH] [--keep] [--check]\n"
                 "  --relations N  relations of catalog_bench's catalog (default 10000; also KESTREL_BENCH_RELATIONS)\n"
                 "  --fields N     fields per relation of that catalog (default 15)\n"
                 "  --runs N       measured runs per side; the median is printed (default 3)\n"
                 "  --isql-runs N  measured runs of isql alone (default: --runs)\n"
                 "  --catalog PATH measure an existing database instead of the generated catalog\n"
                 "  --isql PATH    the isql program (default isql-fb, looked up on PATH)\n"
                 "  --keep         keep the work folder with both scripts\n"
                 "  --check        exit 1 when the target (at most %.1fx isql) is missed\n",
                 kTarget);
    std::exit(status);
}

int positiveInt(const char* text, const char* what) { return bench::positiveInt("extract_ddl_bench", text, what, usage); }

Options parseOptions(int argc, char** argv) {
    Options o;
    if (const char* env = std::getenv("KESTREL_BENCH_RELATIONS"); env && *env)
        o.relations = positiveInt(env, "KESTREL_BENCH_RELATIONS");
    bench::Args args("extract_ddl_bench", argc, argv, usage);
    while (args.next()) {
        if (args.is("--relations")) o.relations = args.count();
        else if (args.is("--fields")) o.fields = args.count();
        else if (args.is("--runs")) o.runs = args.count();
        else if (args.is("--isql-runs")) o.isqlRuns = args.count();
        else if (args.is("--catalog")) o.catalog = args.value();
        else if (args.is("--isql")) o.isql = args.value();
        else if (args.is("--keep")) o.keep = true;
        else if (args.is("--check")) o.check = true;
        else if (args.is("--help") || args.is("-h")) usage(0);
        else args.unknown();
    }
    if (o.isqlRuns == 0) o.isqlRuns = o.runs;
    return o;
}

// --- the catalog ----------------------------------------------------------------------------------

// The newest cached catalog of catalog_bench for these relations and fields, or empty.
std::string cachedCatalog(const std::string& dir, const Options& o) {
    const std::string prefix = "catalog-r" + std::to_string(o.relations) + "-f" + std::to_string(o.fields) + "-v";
    std::string best;
    long bestVersion = -1;
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".fdb")
            continue;
        char* end = nullptr;
        const long version = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (!end || std::string_view(end) != ".fdb") continue;  // a partial build, or another name
        if (version > bestVersion) {
            bestVersion = version;
            best = dir + "/" + name;
        }
    }
    closedir(d);
    return best;
}

std::string ownDirectory() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

// Runs catalog_bench beside this program once, briefly, so that it builds its catalog; its report
// goes to stderr.
void buildWithCatalogBench(const Options& o) {
    const std::string program = ownDirectory() + "/catalog_bench";
    if (access(program.c_str(), X_OK) != 0)
        throw std::runtime_error("no cached catalog, and no " + program + " to build one (build the catalog_bench target)");
    std::fprintf(stderr, "extract-ddl: no cached catalog; %s builds it (this takes a while)\n", program.c_str());
    std::vector<std::string> args = {program, "--relations", std::to_string(o.relations), "--fields",
                                     std::to_string(o.fields), "--runs", "1", "--moves", "1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, 2, 1);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error(std::string("waiting for catalog_bench: ") + std::strerror(errno));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("catalog_bench could not build the catalog");
}

std::string ensureCatalog(const Options& o) {
    if (!o.catalog.empty()) {
        if (!fs::exists(o.catalog)) throw std::runtime_error("no database at " + o.catalog);
        return o.catalog;
    }
    const std::string dir = cacheDirectory();
    std::string path = cachedCatalog(dir, o);
    if (path.empty()) {
        buildWithCatalogBench(o);
        path = cachedCatalog(dir, o);
        if (path.empty()) throw std::runtime_error("catalog_bench left no catalog in " + dir);
    }
    std::fprintf(stderr, "extract-ddl: using %s (%.0f MB)\n", path.c_str(), static_cast<double>(fs::file_size(path)) / 1e6);
    return path;
}

// --- the two sides --------------------------------------------------------------------------------

size_t count(const std::string& text, std::string_view part) {
    size_t n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size())) ++n;
    return n;
}

// What both scripts must agree on.
struct Counts {
    size_t tables = 0, foreignKeys = 0, indices = 0;
    bool operator==(const Counts&) const = default;
    std::string text() const {
        return std::to_string(tables) + " tables, " + std::to_string(foreignKeys) + " foreign keys, " +
               std::to_string(indices) + " indices";
    }
};

Counts countsOf(const std::string& script) {
    return {count(script, "CREATE TABLE "), count(script, "FOREIGN KEY ("), count(script, "CREATE INDEX ")};
}

struct Timing {
    double ms = 0;
    Counts counts;
};

Timing extractRun(const std::string& dbPath, const std::string& outPath) {
    const auto t0 = Clock::now();
    {
        db::Connection c;
        c.databaseName = dbPath;
        c.userName = "SYSDBA";
        c.connect();
        const std::string script = reverse::ExtractDdl(c);
        std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
        out << script;
        if (!out) throw std::runtime_error("cannot write " + outPath);
    }
    Timing t;
    t.ms = msSince(t0);
    t.counts = countsOf(readFile(outPath));
    return t;
}

// isql-fb -x -user SYSDBA DB, from spawn to exit; stdout and stderr go to files.
Timing isqlRun(const Options& o, const std::string& dbPath, const std::string& outPath) {
    Timing t;
    t.ms = bench::runIsql(o.isql, {"-x", "-user", "SYSDBA"}, dbPath, outPath, outPath + ".err").ms;
    t.counts = countsOf(readFile(outPath));
    return t;
}

int run(const Options& o) {
    const std::string path = ensureCatalog(o);
    WorkDir work("extract-ddl", o.keep);

    const Timing warm = extractRun(path, work.file("extract-ddl.sql"));
    std::fprintf(stderr, "extract-ddl warm-up: %.0f ms; the script creates %s\n", warm.ms, warm.counts.text().c_str());
    const Timing warmIsql = isqlRun(o, path, work.file("isql.sql"));
    std::fprintf(stderr, "extract-ddl: isql warm-up: %.0f ms; its script creates %s\n", warmIsql.ms,
                 warmIsql.counts.text().c_str());
    if (!(warmIsql.counts == warm.counts)) {
        work.keep();
        throw std::runtime_error("the scripts differ: extract-ddl creates " + warm.counts.text() + ", isql -x " +
                                 warmIsql.counts.text());
    }

    std::vector<double> ours, theirs;
    const int rounds = std::max(o.runs, o.isqlRuns);
    for (int i = 0; i < rounds; ++i) {
        // The side that goes first changes from run to run.
        auto oursRun = [&] {
            if (i >= o.runs) return;
            const Timing t = extractRun(path, work.file("extract-ddl.sql"));
            if (!(t.counts == warm.counts)) throw std::runtime_error("extract-ddl: the runs wrote different scripts");
            ours.push_back(t.ms);
            std::fprintf(stderr, "extract-ddl run %d: %.0f ms\n", i + 1, t.ms);
        };
        auto isqlSide = [&] {
            if (i >= o.isqlRuns) return;
            const Timing t = isqlRun(o, path, work.file("isql.sql"));
            if (!(t.counts == warm.counts)) {
                work.keep();
                throw std::runtime_error("the scripts differ: extract-ddl creates " + warm.counts.text() +
                                         ", isql -x " + t.counts.text());
            }
            theirs.push_back(t.ms);
            std::fprintf(stderr, "extract-ddl: isql run %d: %.0f ms\n", i + 1, t.ms);
        };
        if (i % 2 == 0) {
            oursRun();
            isqlSide();
        } else {
            isqlSide();
            oursRun();
        }
    }
    const double a = median(ours), b = median(theirs);
    const double ratio = a / b;
    std::printf("bench extract-ddl: %.2fx isql (extract-ddl %s ms vs isql %s ms)\n", ratio, formatMs(a).c_str(),
                formatMs(b).c_str());
    std::fflush(stdout);
    if (ratio > kTarget) {
        std::fprintf(stderr, "extract-ddl: target missed (at most %.1fx isql)\n", kTarget);
        if (o.check) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    return bench::reportErrors("extract_ddl_bench", [&] { return run(o); });
}
