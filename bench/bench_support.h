#pragma once
// What the benchmarks share: timing helpers, the cache folder, and the bare Firebird OO API calls
// that the data layer is measured against (the same parameter blocks as db::Connection uses).
#include <fcntl.h>
#include <firebird/Interface.h>
#include <ibase.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include <vector>

#include "db/error.h"

namespace bench {

using namespace Firebird;

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline std::string formatMs(double ms) {
    char b[32];
    if (ms >= 100) std::snprintf(b, sizeof b, "%.0f", ms);
    else if (ms >= 1) std::snprintf(b, sizeof b, "%.2f", ms);
    else std::snprintf(b, sizeof b, "%.3f", ms);
    return b;
}

inline IMaster* fbMaster() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

inline std::string statusText(const IStatus* status) {
    char buf[2048];
    fbMaster()->getUtilInterface()->formatStatus(buf, sizeof buf, const_cast<IStatus*>(status));
    return buf;
}

// One status wrapper, reused for every call of the bare loops: errors surface as FbException.
class RawStatus {
public:
    RawStatus() : status_(fbMaster()->getStatus()), wrapper_(status_) {}
    ~RawStatus() { status_->dispose(); }
    RawStatus(const RawStatus&) = delete;
    RawStatus& operator=(const RawStatus&) = delete;
    ThrowStatusWrapper* operator&() { return &wrapper_; }

private:
    IStatus* status_;
    ThrowStatusWrapper wrapper_;
};

// The parameter block our Connection uses for an embedded attachment: user, UTF8, dialect 3.
inline IAttachment* rawAttach(const std::string& path, RawStatus& st, bool create = false) {
    IXpbBuilder* dpb = fbMaster()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (create) {
        dpb->insertInt(&st, isc_dpb_page_size, 8192);
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
        // No synchronous writes: the file is a cache, rebuilt when lost, and the DDL takes half the time.
        dpb->insertInt(&st, isc_dpb_force_write, 0);
    }
    IProvider* prov = fbMaster()->getDispatcher();
    IAttachment* a = nullptr;
    try {
        a = create ? prov->createDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st))
                   : prov->attachDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    } catch (...) {
        dpb->dispose();
        prov->release();
        throw;
    }
    dpb->dispose();
    prov->release();
    return a;
}

// The transaction parameters of our default transaction: read committed, record versions, no wait.
inline ITransaction* rawReadCommitted(IAttachment* att, RawStatus& st) {
    IXpbBuilder* tpb = fbMaster()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&st, isc_tpb_write);
    tpb->insertTag(&st, isc_tpb_nowait);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    ITransaction* t = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    return t;
}

// Holds the database open for the whole run, so that each side's fresh attachment finds the
// engine's page cache as the previous one left it instead of a cold database.
class Keeper {
public:
    explicit Keeper(const std::string& path) { att_ = rawAttach(path, st_); }
    ~Keeper() {
        try { att_->detach(&st_); } catch (const FbException&) { att_->release(); }
    }

private:
    RawStatus st_;
    IAttachment* att_ = nullptr;
};

inline std::string cacheDirectory() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) throw std::runtime_error("neither XDG_CACHE_HOME nor HOME is set: no place for the benchmark cache");
        base = std::string(home) + "/.cache";
    }
    return base + "/kestrel-bench";
}

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double cpuMs(const rusage& r) {
    return (static_cast<double>(r.ru_utime.tv_sec) + static_cast<double>(r.ru_stime.tv_sec)) * 1e3 +
           (static_cast<double>(r.ru_utime.tv_usec) + static_cast<double>(r.ru_stime.tv_usec)) / 1e3;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A temporary folder for a benchmark's copies and scripts, removed at the end unless it is kept
// (then its path is named on stderr).
class WorkDir {
public:
    WorkDir(const std::string& label, bool keep) : label_(label), keep_(keep) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kestrel-" + label + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a work folder: " + std::string(std::strerror(errno)));
        path_ = pattern;
    }
    ~WorkDir() {
        if (keep_) {
            std::fprintf(stderr, "%s: the work folder is kept: %s\n", label_.c_str(), path_.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void keep() { keep_ = true; }

private:
    std::string label_;
    std::string path_;
    bool keep_;
};

struct ChildTiming {
    double ms = 0;     // from spawn to exit
    double cpuMs = 0;  // the child's user and system time
};

// Runs isql (program, looked up on PATH) with args on dbPath: no input, its output to outPath and
// its errors to errPath. Throws when it cannot start, or unless it exits 0 and writes no error.
inline ChildTiming runIsql(const std::string& program, const std::vector<std::string>& args,
                           const std::string& dbPath, const std::string& outPath, const std::string& errPath) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(dbPath);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int rc = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc) +
                                 " (install firebird3.0-utils, or name the program with --isql)");
    int status = 0;
    rusage ru{};
    while (wait4(pid, &status, 0, &ru) < 0)
        if (errno != EINTR) throw std::runtime_error(std::string("waiting for isql: ") + std::strerror(errno));
    const ChildTiming t{msSince(t0), cpuMs(ru)};
    const std::string err = readFile(errPath);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !err.empty()) {
        const std::string why = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                  : "signal " + std::to_string(WTERMSIG(status));
        throw std::runtime_error("isql failed on " + dbPath + " (" + why + "):\n" + err.substr(0, 2000));
    }
    return t;
}

// A positive count from the command line or the environment; anything else is reported under the
// program's name and ends in usage(2).
inline int positiveInt(const char* program, const char* text, const char* what, void (*usage)(int)) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || !end || *end || v <= 0 || v > 10'000'000) {
        std::fprintf(stderr, "%s: %s must be a positive number, not \"%s\"\n", program, what, text);
        usage(2);
    }
    return static_cast<int>(v);
}

// Walks a benchmark's command line: the caller matches each option; a value or a count is taken from
// the argument after it. A missing value, a bad count or an unknown argument ends in usage(2).
class Args {
public:
    Args(const char* program, int argc, char** argv, void (*usage)(int))
        : program_(program), argc_(argc), argv_(argv), usage_(usage) {}

    bool next() { return ++i_ < argc_; }
    bool is(const char* option) const { return std::strcmp(argv_[i_], option) == 0; }
    const char* value() {
        if (i_ + 1 >= argc_) {
            std::fprintf(stderr, "%s: %s needs a value\n", program_, argv_[i_]);
            usage_(2);
        }
        ++i_;
        return argv_[i_];
    }
    int count() {
        const char* option = argv_[i_];
        return positiveInt(program_, value(), option, usage_);
    }
    void unknown() const {
        std::fprintf(stderr, "%s: unknown argument \"%s\"\n", program_, argv_[i_]);
        usage_(2);
    }

private:
    const char* program_;
    int argc_;
    char** argv_;
    void (*usage_)(int);
    int i_ = 0;
};

// Runs a benchmark's body; what escapes it is printed under the program's name and gives 1.
template <class Body>
int reportErrors(const char* program, Body&& body) {
    try {
        return body();
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        if (!e.statement().empty()) std::fprintf(stderr, "statement: %s\n", e.statement().c_str());
    } catch (const FbException& e) {
        std::fprintf(stderr, "%s: %s\n", program, statusText(e.getStatus()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    }
    return 1;
}

}  // namespace bench
