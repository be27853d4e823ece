/*
 * Carries out one catalog action while the page is frozen. The build callback fills the script,
 * the review window may edit or cancel it, and the data module compiles it. Only a run that
 * compiles is logged.
 */
#include "actions/catalog_action.h"

#include <stdexcept>

#include "actions/action_dialogs.h"
#include "app/ib_master_dm.h"

namespace actions {

namespace {

// Restores the page's place however the sequence ends.
class PageFreeze {
public:
    PageFreeze(app::TIbMasterDM& dm, app::TPageIndex page) : dm_(dm), page_(page) { dm_.FreezePage(page_); }
    ~PageFreeze() { dm_.UnfreezePage(page_); }
    PageFreeze(const PageFreeze&) = delete;
    PageFreeze& operator=(const PageFreeze&) = delete;

private:
    app::TIbMasterDM& dm_;
    app::TPageIndex page_;
};

}  // namespace

int RunCatalogAction(app::TIbMasterDM& dm, ActionDialogs* dialogs, CatalogAction& action, const BuildAction& build) {
    // Declared first so that its destructor unfreezes the page on every return, and when a later
    // step throws.
    PageFreeze freeze(dm, action.page);
    if (build && !build(action)) return -1;
    if (action.review) {
        if (!dialogs) throw std::logic_error("A reviewed action needs the review window");
        if (dialogs->EditSql(action.statements) != kEditSqlOk) return -1;
    }
    // A nonzero result means the script failed. Returning before NewDBAction keeps a failed script
    // out of the change log.
    if (dm.Compile(action.statements, false, action.disconnectFirst, action.reconnect) != 0) return -1;
    dm.NewDBAction(action.code, action.object, action.subObject, action.oldSql,
                   action.newSql ? *action.newSql : action.statements.text(), action.undoStatement);
    return 0;
}

}  // namespace actions
