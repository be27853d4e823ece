#pragma once
// A connection to one Firebird database, with its own default transaction for the data sets that
// read through it.
//
// Lifetimes in src/db (the one rule; the other headers refer to it):
// - A Connection owns its attachment and every client-library handle made through it. Transactions,
//   statements, data sets and row cursors are its dependants: each is owned by its caller, enrols
//   itself in the connection's registry when built and leaves it when destroyed. A dependant holds
//   its connection (and a statement or data set its transaction) by a pointer that the registry
//   clears; apart from the registry, only a master data set points at its details, and each side
//   unlinks itself when destroyed. A RowWriter lives for one call only.
// - disconnect() goes through the registry before it detaches: data sets and row cursors close,
//   statements give up their cursors and prepared handles, transactions end (the default one
//   commits, the others roll back). Data sets, row cursors and transactions connect again when
//   used; a statement has to be prepared again (isPrepared() is false).
// - Destroying the connection does the same, then detaches every dependant from it (statements and
//   data sets from their transaction too, which was the connection's): from then on a dependant is
//   inert. Whatever needs the database throws db::Error, and it can still be destroyed.
// - Destroying a transaction detaches the statements and data sets that work in it, through the same
//   registry, before it rolls back: a statement gives up its handles, a data set closes, and both
//   then throw db::Error when asked to run.
// So connections, transactions, statements, data sets and row cursors may be destroyed in any order.
// Nothing here is shared between threads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Firebird { class IAttachment; }

namespace db {

class DataSet;
class RowCursor;
class Statement;
class Transaction;

// Stored as integers in the model repository; keep the values.
enum class Protocol { Local = 0, NetBEUI = 1, Novell = 2, TcpIp = 3 };

std::string protocolName(Protocol p);
Protocol protocolFromInt(int value);  // 0 or less: Local; 1 NetBEUI; 2 Novell; 3 and more: TCP/IP

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Parameters, used by the next connect().
    std::string userName;
    std::string password;
    std::string sqlRole;
    std::string server;        // host, optionally with a port: "host/3051"
    std::string databaseName;  // a file path, or a full connection string with the Local protocol
    Protocol protocol = Protocol::Local;
    std::string charSet = "UTF8";
    // Marks the connection so that a login prompt would not let the user change the database.
    // There is no login prompt here; the flag is kept for callers that ask.
    bool readOnlyLoginPrompt = false;

    // Hooks, called synchronously by connect() and disconnect(), on the caller's thread.
    std::function<void(Connection&)> beforeConnect;
    std::function<void(Connection&)> afterConnect;
    std::function<void(Connection&)> beforeDisconnect;

    // The string handed to the client library: the path for Local, "server:path" for TCP/IP.
    // Throws db::Error for a protocol that this platform does not have.
    std::string connectionString() const;

    void connect();          // does nothing when already connected
    // Closes the data sets and row cursors reading through it, then detaches (see above); does
    // nothing when disconnected.
    void disconnect();
    bool isConnected() const { return attachment_ != nullptr; }

    // Creates a database at path and leaves this connection attached to it.
    void createDatabase(const std::string& path, int dialect = 3, int pageSize = 8192,
                        const std::string& defaultCharSet = "UTF8");

    // The SQL dialect of the attached database (read after connecting); 3 while disconnected.
    int dialect() const { return dialect_; }

    // The transaction that data sets use unless given another one: read committed, no wait.
    Transaction& defaultTransaction() { return *defaultTransaction_; }

    // Commits the default transaction retaining its context, then re-reads every open data set,
    // so that what other attachments committed becomes visible.
    void refresh();

    // Runs one statement without parameters in the given transaction (default transaction if null).
    void execute(const std::string& sql, Transaction* transaction = nullptr);

private:
    // The registry's side of the dependants (see the rule above).
    friend class DataSet;
    friend class RowCursor;
    friend class Statement;
    friend class Transaction;
    friend void executeInDialect(Connection&, const std::string&, Transaction&, int);

    Firebird::IAttachment* handle() const { return attachment_; }
    void enrol(DataSet* ds) { dataSets_.push_back(ds); }
    void enrol(RowCursor* rc) { rowCursors_.push_back(rc); }
    void enrol(Statement* s) { statements_.push_back(s); }
    void enrol(Transaction* t) { transactions_.push_back(t); }
    void leave(DataSet* ds);
    void leave(RowCursor* rc);
    void leave(Statement* s);
    void leave(Transaction* t);
    // t is being destroyed: its statements and data sets let go of it.
    void transactionGone(Transaction* t);

    void readDialect();
    void attach(bool create, int dialect, int pageSize, const std::string& defaultCharSet);

    Firebird::IAttachment* attachment_ = nullptr;
    int dialect_ = 3;
    std::unique_ptr<Transaction> defaultTransaction_;  // Owned; a dependant like the others.
    // The registry. Not owned: each entry removes itself when destroyed.
    std::vector<DataSet*> dataSets_;
    std::vector<RowCursor*> rowCursors_;
    std::vector<Statement*> statements_;
    std::vector<Transaction*> transactions_;
};

}  // namespace db
