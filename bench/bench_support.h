#pragma once
// What the benchmarks share: timing helpers, the cache folder, and the bare Firebird OO API calls
// that the data layer is measured against (the same parameter blocks as db::Connection uses).
#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
