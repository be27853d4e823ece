#pragma once
#include <memory>

namespace Firebird { class ITransaction; }

namespace db {

class Connection;

enum class Isolation {
    ReadCommitted,  // every statement sees what others have committed (record versions, no wait)
    Concurrency     // one snapshot for the transaction's whole life
};

// An explicit transaction on one connection. Statements start it on first use when it is not
// active; commit and rollback end it, their retaining forms keep its context (and its cursors'
// blob ids) alive.
class Transaction {
public:
    // autoCommit: every row a data set posts through this transaction is committed at once.
    explicit Transaction(Connection& connection, Isolation isolation = Isolation::ReadCommitted,
                         bool autoCommit = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Connection& connection() const { return connection_; }
    Isolation isolation() const { return isolation_; }
    bool autoCommit() const { return autoCommit_; }
    void setAutoCommit(bool on) { autoCommit_ = on; }

    void start();          // throws when already active
    void commit();
    void rollback();
    void commitRetaining();
    void rollbackRetaining();
    bool isActive() const { return handle_ != nullptr; }
    void ensureStarted() { if (!handle_) start(); }

    // Internal to src/db.
    Firebird::ITransaction* handle() { ensureStarted(); return handle_; }
    // The connection detaches: the transaction is ended (committed when commitOnDetach, else rolled back).
    void endForDetach(bool commitOnDetach);

private:
    Connection& connection_;
    Isolation isolation_;
    bool autoCommit_;
    Firebird::ITransaction* handle_ = nullptr;
};

}  // namespace db
