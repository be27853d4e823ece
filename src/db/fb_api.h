#pragma once
// Internal to src/db: access to Firebird's OO API and the translation of its failures into db::Error.
// Nothing outside src/db includes this header.
#include <firebird/Interface.h>

#include <string>
#include <string_view>

#include "db/error.h"

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
// The dispatcher (one for the process; it routes to the embedded engine or to a server).
Firebird::IProvider* provider();

// Builds a db::Error from a status vector; statement is the SQL that failed, if any.
Error makeError(const Firebird::IStatus* status, std::string_view statement = {});

// A status wrapper for one call sequence. Errors surface as Firebird::FbException, which
// guard() turns into db::Error.
class Status {
public:
    Status() : status_(master()->getStatus()), wrapper_(status_) {}
    ~Status() { status_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &wrapper_; }
    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

private:
    Firebird::IStatus* status_;
    Firebird::ThrowStatusWrapper wrapper_;
};

// Runs f(status) with a status of its own; a Firebird failure becomes db::Error carrying statement.
template <class F>
auto guard(std::string_view statement, F&& f) -> decltype(f(std::declval<Status&>())) {
    Status st;
    try {
        return f(st);
    } catch (const Firebird::FbException& e) {
        throw makeError(e.getStatus(), statement);
    }
}

// The same with a status kept by the caller (a statement keeps one for all its calls, so that
// fetching a row allocates nothing). Every call through the wrapper clears what a failed call
// left in it, and the exception carries a copy, so reuse after a failure is safe.
template <class F>
auto guard(Status& st, std::string_view statement, F&& f) -> decltype(f(st)) {
    try {
        return f(st);
    } catch (const Firebird::FbException& e) {
        throw makeError(e.getStatus(), statement);
    }
}

// A parameter block builder of the client library (DPB, TPB, SPB...), disposed however the scope
// is left. Every builder in src/db is held by one of these.
class XpbBuilder {
public:
    XpbBuilder(Status& st, unsigned kind) : builder_(util()->getXpbBuilder(&st, kind, nullptr, 0)) {}
    ~XpbBuilder() { builder_->dispose(); }
    XpbBuilder(const XpbBuilder&) = delete;
    XpbBuilder& operator=(const XpbBuilder&) = delete;
    Firebird::IXpbBuilder* operator->() const { return builder_; }
    unsigned length(Status& st) const { return builder_->getBufferLength(&st); }
    const unsigned char* buffer(Status& st) const { return builder_->getBuffer(&st); }

private:
    Firebird::IXpbBuilder* builder_;
};

}  // namespace db::fb
