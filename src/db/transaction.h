#pragma once
// An explicit transaction on one connection: a dependant of the connection under the lifetime rule
// in connection.h. Destroying it detaches the statements and data sets that work in it; once its
// connection is destroyed it is inert (inactive, and start() throws db::Error).
#include <memory>
#include <string>

namespace Firebird { class ITransaction; }

namespace db {

class Connection;

enum class Isolation {
    ReadCommitted,  // every statement sees what others have committed (record versions, no wait)
    Concurrency     // one snapshot for the transaction's whole life
};

// Statements start it on first use when it is not active; commit and rollback end it, their
// retaining forms keep its context (and its cursors' blob ids) alive.
class Transaction {
public:
    // autoCommit: every row a data set posts through this transaction is committed at once.
    explicit Transaction(Connection& connection, Isolation isolation = Isolation::ReadCommitted,
                         bool autoCommit = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws db::Error once the connection has been destroyed.
    Connection& connection() const;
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

private:
    friend class Connection;
    friend class Statement;
    friend void executeInDialect(Connection&, const std::string&, Transaction&, int);

    Firebird::ITransaction* handle() { ensureStarted(); return handle_; }
    // The connection detaches: the transaction is ended (committed when commitOnDetach, else rolled back).
    void endForDetach(bool commitOnDetach);
    void connectionGone() { connection_ = nullptr; }

    Connection* connection_;  // Not owned; null once the connection is destroyed.
    Isolation isolation_;
    bool autoCommit_;
    Firebird::ITransaction* handle_ = nullptr;
};

}  // namespace db
