/*
 * Implements the connection: it builds the connection string, attaches to or creates the database
 * through the Firebird OO API, reads the dialect, and keeps the registry of dependants that is
 * walked by disconnect, by destruction and by a dying transaction. Each walk over a registry list
 * iterates a copy, because a dependant that closes or lets go can call leave() and erase itself
 * from the list being walked. Disconnect runs in a fixed order: data sets and row cursors close,
 * statements give up their handles, transactions end, and only then is the attachment detached.
 */
#include "db/connection.h"

#include <ibase.h>

#include <algorithm>

#include "db/data_set.h"
#include "db/fb_api.h"
#include "db/row_cursor.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace db {

using namespace Firebird;

// Every enumerator returns inside the switch; the final return only covers a value outside the
// enum.
std::string protocolName(Protocol p) {
    switch (p) {
        case Protocol::Local: return "Local";
        case Protocol::NetBEUI: return "Net BEUI";
        case Protocol::Novell: return "Novell";
        case Protocol::TcpIp: return "TCP IP";
    }
    return "Local";
}

// Example: -1 gives Local and 7 gives TcpIp, so a stored value that is out of range never fails to
// load.
Protocol protocolFromInt(int value) {
    if (value <= 0) return Protocol::Local;
    if (value == 1) return Protocol::NetBEUI;
    if (value == 2) return Protocol::Novell;
    return Protocol::TcpIp;
}

Connection::Connection() {
    // Built here, not in the initialiser list: it registers itself with transactions_.
    defaultTransaction_ = std::make_unique<Transaction>(*this);
}

Connection::~Connection() {
    // The hooks belong to an owner that is being destroyed too: they are not called at exit.
    beforeConnect = nullptr;
    afterConnect = nullptr;
    beforeDisconnect = nullptr;
    // Errors from detaching are swallowed, because the destructor must not throw.
    try {
        disconnect();
    } catch (...) {
    }
    // Every dependant that outlives the connection is detached from it and becomes inert. Copies:
    // a data set or row cursor that lets go of its statement takes it out of statements_.
    for (DataSet* ds : std::vector<DataSet*>(dataSets_)) ds->connectionGone();
    for (RowCursor* rc : std::vector<RowCursor*>(rowCursors_)) rc->connectionGone();
    for (Statement* s : std::vector<Statement*>(statements_)) s->connectionGone();
    for (Transaction* t : std::vector<Transaction*>(transactions_)) t->connectionGone();
    dataSets_.clear();
    rowCursors_.clear();
    statements_.clear();
    transactions_.clear();
    // Destroyed last, after every pass above has already detached the dependants that worked in
    // it.
    defaultTransaction_.reset();
}

std::string Connection::connectionString() const {
    switch (protocol) {
        case Protocol::Local:
            return databaseName;
        case Protocol::TcpIp:
            // Example: server "db1/3051" with path "/data/a.fdb" gives "db1/3051:/data/a.fdb".
            if (server.empty())
                throw Error("The TCP IP protocol needs a server name to reach \"" + databaseName + "\"");
            return server + ":" + databaseName;
        // NetBEUI and Novell leave the switch and reach the error below.
        case Protocol::NetBEUI:
        case Protocol::Novell:
            break;
    }
    throw Error("The protocol \"" + protocolName(protocol) +
                "\" is not available on this platform; use Local or TCP IP to reach \"" + databaseName + "\"");
}

void Connection::connect() {
    // Already attached: neither connect hook runs.
    if (attachment_) return;
    if (beforeConnect) beforeConnect(*this);
    // A plain attach always asks for dialect 3; the page size and default character set apply only
    // when creating.
    attach(false, 3, 0, {});
    if (afterConnect) afterConnect(*this);
}

void Connection::createDatabase(const std::string& path, int dialect, int pageSize,
                                const std::string& defaultCharSet) {
    // Drops any current attachment first, which runs beforeDisconnect; the connect hooks do not
    // run for a created database.
    disconnect();
    databaseName = path;
    attach(true, dialect, pageSize, defaultCharSet);
}

void Connection::attach(bool create, int dialect, int pageSize, const std::string& defaultCharSet) {
    if (databaseName.empty()) throw Error("No database name is set for the connection");
    const std::string target = connectionString();
    // Options that are empty, such as the user name, password, role or character set, are left out
    // of the parameter block.
    attachment_ = fb::guard({}, [&](fb::Status& st) {
        fb::XpbBuilder dpb(st, IXpbBuilder::DPB);
        if (!userName.empty()) dpb->insertString(&st, isc_dpb_user_name, userName.c_str());
        if (!password.empty()) dpb->insertString(&st, isc_dpb_password, password.c_str());
        if (!sqlRole.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, sqlRole.c_str());
        if (!charSet.empty()) dpb->insertString(&st, isc_dpb_lc_ctype, charSet.c_str());
        dpb->insertInt(&st, isc_dpb_sql_dialect, create ? dialect : 3);
        if (create) {
            if (pageSize > 0) dpb->insertInt(&st, isc_dpb_page_size, pageSize);
            if (!defaultCharSet.empty()) dpb->insertString(&st, isc_dpb_set_db_charset, defaultCharSet.c_str());
        }
        return create ? fb::provider()->createDatabase(&st, target.c_str(), dpb.length(st), dpb.buffer(st))
                      : fb::provider()->attachDatabase(&st, target.c_str(), dpb.length(st), dpb.buffer(st));
    });
    // If the dialect cannot be read, the new attachment is detached again, or only released when
    // detaching throws. The connection is then left disconnected and the error is passed on.
    try {
        readDialect();
    } catch (...) {
        fb::Status st;
        try { attachment_->detach(&st); } catch (...) { attachment_->release(); }
        attachment_ = nullptr;
        throw;
    }
}

// The reply is a list of items: a one-byte tag, a two-byte little-endian length and that many
// value bytes. Only the dialect item is kept, and 3 remains when it is absent.
void Connection::readDialect() {
    const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char buffer[32] = {};
    fb::guard({}, [&](fb::Status& st) { attachment_->getInfo(&st, sizeof items, items, sizeof buffer, buffer); });
    dialect_ = 3;
    for (const unsigned char* p = buffer; *p != isc_info_end && p < buffer + sizeof buffer;) {
        const unsigned char item = *p++;
        const int len = isc_portable_integer(p, 2);
        p += 2;
        if (item == isc_info_db_sql_dialect) dialect_ = isc_portable_integer(p, static_cast<short>(len));
        p += len;
    }
}

void Connection::disconnect() {
    if (!attachment_) return;
    if (beforeDisconnect) beforeDisconnect(*this);
    // Copies: closing a data set may take others out of the registry.
    for (DataSet* ds : std::vector<DataSet*>(dataSets_)) ds->close();
    for (RowCursor* rc : std::vector<RowCursor*>(rowCursors_)) rc->close();
    // Statements that outlive the attachment give up their cursors and handles first.
    for (Statement* s : std::vector<Statement*>(statements_)) s->releaseForDetach();
    for (Transaction* t : std::vector<Transaction*>(transactions_))
        t->endForDetach(t == defaultTransaction_.get());
    fb::Status st;
    // A detach that throws still releases the interface; either way the connection ends up
    // disconnected.
    try {
        attachment_->detach(&st);
    } catch (const Firebird::FbException&) {
        attachment_->release();
    }
    attachment_ = nullptr;
    dialect_ = 3;
}

// Commits first so that the re-reads see what others committed. Only data sets without a master
// are refreshed directly; each one's re-read notifies its details, which then re-read themselves.
void Connection::refresh() {
    if (!attachment_) return;
    defaultTransaction_->commitRetaining();
    for (DataSet* ds : std::vector<DataSet*>(dataSets_))
        if (ds->isOpen() && !ds->master()) ds->refresh();
}

void Connection::execute(const std::string& sql, Transaction* transaction) {
    // Connects on demand, which runs the connect hooks.
    if (!attachment_) connect();
    Transaction& t = transaction ? *transaction : *defaultTransaction_;
    ITransaction* th = t.handle();
    fb::guard(sql, [&](fb::Status& st) {
        // Runs in the database's own dialect, with no input or output message.
        attachment_->execute(&st, th, 0, sql.c_str(), static_cast<unsigned>(dialect_), nullptr, nullptr, nullptr, nullptr);
    });
}

// Removes every entry equal to the pointer; a pointer that is not listed is ignored.
void Connection::leave(DataSet* ds) { std::erase(dataSets_, ds); }
void Connection::leave(RowCursor* rc) { std::erase(rowCursors_, rc); }
void Connection::leave(Statement* s) { std::erase(statements_, s); }
void Connection::leave(Transaction* t) { std::erase(transactions_, t); }

// Called while t is being destroyed; dependants working in other transactions are left alone.
void Connection::transactionGone(Transaction* t) {
    // Data sets first: closing one gives up its own statement.
    for (DataSet* ds : std::vector<DataSet*>(dataSets_))
        if (ds->transaction_ == t) ds->transactionGone();
    for (Statement* s : std::vector<Statement*>(statements_))
        if (s->transaction_ == t) s->transactionGone();
}

}  // namespace db
