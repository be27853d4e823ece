/*
 * Takes one Firebird transaction handle through its life on a Connection. The constructor enrols
 * the transaction with the connection. start() builds a transaction parameter block and opens the
 * handle. commit and rollback end the transaction and clear the handle, while their retaining
 * forms keep it. The destructor and endForDetach end the transaction for the connection and
 * release the handle when the server call fails.
 */
#include "db/transaction.h"

#include <ibase.h>

#include "db/connection.h"
#include "db/fb_api.h"

namespace db {

using namespace Firebird;

Transaction::Transaction(Connection& connection, Isolation isolation, bool autoCommit)
    : connection_(&connection), isolation_(isolation), autoCommit_(autoCommit) {
    connection_->enrol(this);
}

Transaction::~Transaction() {
    // Without a connection there is no handle either: detaching ended the transaction.
    if (!connection_) return;
    // Statements and data sets in this transaction give up their cursors while it still exists.
    connection_->transactionGone(this);
    // Rollback is tried first. If it throws, the handle is only released, so no exception leaves
    // the destructor.
    if (handle_) {
        try {
            rollback();
        } catch (...) {
            handle_->release();
            handle_ = nullptr;
        }
    }
    connection_->leave(this);
}

Connection& Transaction::connection() const {
    if (!connection_) throw Error("The connection of this transaction was destroyed");
    return *connection_;
}

void Transaction::start() {
    if (handle_) throw Error("The transaction is already active");
    Connection& c = connection();
    // Starting a transaction on a closed connection connects it first.
    if (!c.isConnected()) c.connect();
    handle_ = fb::guard({}, [&](fb::Status& st) {
        fb::XpbBuilder tpb(st, IXpbBuilder::TPB);
        tpb->insertTag(&st, isc_tpb_write);
        // nowait: a lock conflict fails at once instead of waiting for the other transaction.
        tpb->insertTag(&st, isc_tpb_nowait);
        // Read committed with record versions reads the latest committed version without waiting.
        // Every other isolation gets a concurrency snapshot.
        if (isolation_ == Isolation::ReadCommitted) {
            tpb->insertTag(&st, isc_tpb_read_committed);
            tpb->insertTag(&st, isc_tpb_rec_version);
        } else {
            tpb->insertTag(&st, isc_tpb_concurrency);
        }
        return c.handle()->startTransaction(&st, tpb.length(st), tpb.buffer(st));
    });
}

void Transaction::commit() {
    if (!handle_) return;
    fb::guard("COMMIT", [&](fb::Status& st) { handle_->commit(&st); });
    handle_ = nullptr;  // commit() released the interface
}

void Transaction::rollback() {
    if (!handle_) return;
    fb::guard("ROLLBACK", [&](fb::Status& st) { handle_->rollback(&st); });
    handle_ = nullptr;
}

void Transaction::commitRetaining() {
    if (!handle_) return;
    // The handle stays set: the work is committed and the same transaction goes on.
    fb::guard("COMMIT RETAIN", [&](fb::Status& st) { handle_->commitRetaining(&st); });
}

void Transaction::rollbackRetaining() {
    if (!handle_) return;
    // The handle stays set, as with commitRetaining.
    fb::guard("ROLLBACK RETAIN", [&](fb::Status& st) { handle_->rollbackRetaining(&st); });
}

void Transaction::endForDetach(bool commitOnDetach) {
    if (!handle_) return;
    try {
        if (commitOnDetach) commit(); else rollback();
    } catch (const Error&) {
        // The attachment goes away next; the server ends what is left of the transaction.
        handle_->release();
        handle_ = nullptr;
    }
}

}  // namespace db
