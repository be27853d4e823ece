/*
 * Builds a throwaway repository at repoPath and logs into it as SYSDBA, the way the login does. It
 * connects the TIbMasterDM repository connection, opens its model tables and inserts a model Shop
 * on dbPath. It then connects DefaultDatabase to dbPath and opens every catalog data set.
 */
#include "support/model_session.h"

#include "app/ib_master_dm.h"
#include "app/model_login.h"
#include "app/repository_schema.h"
#include "db/connection.h"

namespace testsupport {

void OpenModelSession(app::TIbMasterDM& m, const std::string& repoPath, const std::string& dbPath) {
    {
        // This connection lives only in this block, so it is gone before IBModellConnection opens
        // the same file.
        db::Connection c;
        app::CreateRepository(c, repoPath);
    }
    m.IBModellConnection.databaseName = repoPath;
    m.IBModellConnection.userName = "SYSDBA";
    m.IBModellConnection.connect();
    m.tibModell.setParameter("user", "SYSDBA");
    m.OpenModelTables();
    app::InsertModelRows(m, "Shop", dbPath, "SYSDBA", 10);
    m.Login.userName = "SYSDBA";
    m.DefaultDatabase.databaseName = dbPath;
    m.DefaultDatabase.userName = "SYSDBA";
    m.DefaultDatabase.connect();
    m.OpenAllIntrb();
}

}  // namespace testsupport
