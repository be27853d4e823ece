/*
 * Edits one description column of a live catalog row inside a modal editor window. EditDescription
 * starts the data set's transaction and calls the editor. It ends with a retaining commit or
 * rollback, so the transaction stays started for the open data set. The relations-page wrapper
 * refuses foreign key indexes before calling it. The exclusive road runs it inside
 * TIbMasterDM::Reconnect, on a helper data set of the script connection, while every other cursor
 * is closed.
 */
#include "app/description_editor.h"

#include "app/ib_master_dm.h"
#include "db/data_set.h"
#include "db/error.h"
#include "db/sql_names.h"
#include "db/transaction.h"

namespace app {

bool EditDescription(db::DataSet& ds, const std::string& column, const ShowDescriptionEditor& editor,
                     const ShowMessage& message) {
    db::Transaction& t = ds.transaction();
    // The transaction is started before edit(), so the retaining commit or rollback below always
    // has an active transaction to act on.
    t.ensureStarted();
    ds.edit();
    bool ok = false;
    try {
        ok = editor(ds, column);
    } catch (...) {
        ds.cancel();
        t.rollbackRetaining();
        throw;
    }
    // Any close other than OK posts nothing.
    if (!ok) {
        ds.cancel();
        t.rollbackRetaining();
        return false;
    }
    try {
        ds.post();
        t.commitRetaining();
        return true;
    } catch (const db::Error&) {
        message(kDescriptionNotUpdated);
        ds.cancel();
        t.rollbackRetaining();
        return false;
    }
}

bool EditRelationIndexDescription(db::DataSet& relationIndexes, const ShowDescriptionEditor& editor,
                                  const ShowMessage& message) {
    // A closed set or no current row (index below 0) leaves nothing to edit.
    if (!relationIndexes.isOpen() || relationIndexes.currentRow() < 0) return false;
    // A non-empty RDB$FOREIGN_KEY marks a foreign key index; its description is edited on the
    // index page instead.
    if (!relationIndexes.text("RDB$FOREIGN_KEY").empty()) {
        message(kForeignKeyIndexRefusal);
        return false;
    }
    return EditDescription(relationIndexes, "RDB$DESCRIPTION", editor, message);
}

bool EditIndexDescriptionExclusive(TIbMasterDM& m, const std::string& indexName, const ShowDescriptionEditor& editor,
                                   const ShowMessage& message) {
    bool stored = false;
    // Reconnect freezes positions, closes every data set and both main connections, runs this
    // work, then reopens everything. It reopens even when the work throws.
    m.Reconnect([&] {
        // The helper uses the script connection and its transaction, the only ones this work
        // opens.
        db::DataSet helper("Helper", m.ScriptConnection, &m.ScriptTransaction);
        helper.setSql({"SELECT * FROM RDB$INDICES", "WHERE RDB$INDEX_NAME=" + db::quoteText(indexName)});
        helper.setKeyColumns({"RDB$INDEX_NAME"});
        helper.setKeyTable("RDB$INDICES");
        // Live, so the edited row can be posted back; its key column and key table name the row
        // the post writes to.
        helper.setLive(true, db::PostMode::CatalogComment);
        m.ScriptConnection.connect();
        try {
            helper.open();
            // An index name with no row leaves stored false and shows no editor.
            if (!helper.isEmpty()) stored = EditDescription(helper, "RDB$DESCRIPTION", editor, message);
            helper.close();
            // EditDescription only committed retaining, so this final commit ends the script
            // transaction before the connection is dropped.
            m.ScriptTransaction.commit();
        } catch (...) {
            helper.close();
            m.ScriptConnection.disconnect();
            throw;
        }
        m.ScriptConnection.disconnect();
    });
    return stored;
}

}  // namespace app
