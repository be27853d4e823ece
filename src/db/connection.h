#pragma once
// A connection to one Firebird database, with its own default transaction for the data sets that
// read through it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Firebird { class IAttachment; }

namespace db {

class DataSet;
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
    void disconnect();       // closes the data sets reading through it; does nothing when disconnected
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

    // Internal to src/db.
    Firebird::IAttachment* handle() const { return attachment_; }
    void registerDataSet(DataSet* ds);
    void unregisterDataSet(DataSet* ds);
    void registerTransaction(Transaction* t);
    void unregisterTransaction(Transaction* t);
    void registerStatement(Statement* s);
    void unregisterStatement(Statement* s);

private:
    void readDialect();
    void attach(bool create, int dialect, int pageSize, const std::string& defaultCharSet);

    Firebird::IAttachment* attachment_ = nullptr;
    int dialect_ = 3;
    std::unique_ptr<Transaction> defaultTransaction_;
    std::vector<DataSet*> dataSets_;
    std::vector<Transaction*> transactions_;
    std::vector<Statement*> statements_;
};

}  // namespace db
