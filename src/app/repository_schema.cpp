/*
 * Creates and checks the model repository database. RepositorySchemaStatements holds the DDL once,
 * in creation order. CreateRepository creates the database and runs every statement in one
 * transaction, committing only when all of them succeed. RequireRepository checks an attached
 * database by counting four of its tables in the system catalogue, and RepositoryMissing tests
 * whether a local path exists. The functions share no state beyond the static statement list.
 */
#include "app/repository_schema.h"

#include <filesystem>

#include "db/connection.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace app {

// The list is built on the first call and reused afterwards. Its order matters: the generators and
// TIBMODELL come before the tables whose foreign keys reference TIBMODELL, SUBMODELL comes before
// MODELLEDGES and MODELLVERTICES that reference it, the index follows MODELLCHANGE, and each grant
// follows the table or generator it names. Moving a statement ahead of what it refers to makes
// CreateRepository fail.
const std::vector<std::string>& RepositorySchemaStatements() {
    // Deleting a model removes its users, versions, change log and diagrams (ON DELETE CASCADE).
    // MODELLCHANGE has a key of its own so that undo deletes and edits exactly one record.
    static const std::vector<std::string> statements = {
        "CREATE GENERATOR MODELLIDGEN",
        "CREATE GENERATOR MODELLCHANGEGEN",
        "CREATE TABLE TIBMODELL (\n"
        "  MODELLID INTEGER NOT NULL,\n"
        "  MODELLNAME VARCHAR(80),\n"
        "  DESCRIPTION BLOB SUB_TYPE TEXT,\n"
        "  DBPATH VARCHAR(1024),\n"
        "  SAVEPATH VARCHAR(1024),\n"
        "  SERVER VARCHAR(255),\n"
        "  IBPROTOCOL INTEGER,\n"
        "  IBVERSION INTEGER,\n"
        "  VERSION INTEGER,\n"
        "  REVISION INTEGER,\n"
        "  CONSTRAINT PK_TIBMODELL PRIMARY KEY (MODELLID))",
        "CREATE TABLE MODELVERSION (\n"
        "  MODELLID INTEGER NOT NULL,\n"
        "  VERSION INTEGER NOT NULL,\n"
        "  REVISION INTEGER NOT NULL,\n"
        "  CONSTRAINT PK_MODELVERSION PRIMARY KEY (MODELLID, VERSION, REVISION),\n"
        "  CONSTRAINT FK_MODELVERSION_MODELL FOREIGN KEY (MODELLID) REFERENCES TIBMODELL (MODELLID)\n"
        "    ON DELETE CASCADE ON UPDATE CASCADE)",
        "CREATE TABLE MODELLUSER (\n"
        "  MODELLID INTEGER NOT NULL,\n"
        "  USRNAME VARCHAR(63) NOT NULL,\n"
        "  ADMINR INTEGER,\n"
        "  ROLESTRING VARCHAR(63),\n"
        "  CONSTRAINT PK_MODELLUSER PRIMARY KEY (MODELLID, USRNAME),\n"
        "  CONSTRAINT FK_MODELLUSER_MODELL FOREIGN KEY (MODELLID) REFERENCES TIBMODELL (MODELLID)\n"
        "    ON DELETE CASCADE ON UPDATE CASCADE)",
        "CREATE TABLE MODELLCHANGE (\n"
        "  CHANGEID INTEGER NOT NULL,\n"
        "  MODELLID INTEGER NOT NULL,\n"
        "  VERSION INTEGER,\n"
        "  REVISION INTEGER,\n"
        "  AKTION INTEGER,\n"
        "  AENDERUNG TIMESTAMP,\n"
        "  TABELLE_REL VARCHAR(255),\n"
        "  FIELDREL VARCHAR(255),\n"
        "  OLDSQL BLOB SUB_TYPE TEXT,\n"
        "  NEWSQL BLOB SUB_TYPE TEXT,\n"
        "  UNDOSTATEMENT BLOB SUB_TYPE TEXT,\n"
        "  USRNAME VARCHAR(63),\n"
        "  CONSTRAINT PK_MODELLCHANGE PRIMARY KEY (CHANGEID),\n"
        "  CONSTRAINT FK_MODELLCHANGE_MODELL FOREIGN KEY (MODELLID) REFERENCES TIBMODELL (MODELLID)\n"
        "    ON DELETE CASCADE ON UPDATE CASCADE)",
        "CREATE INDEX IX_MODELLCHANGE_STATE ON MODELLCHANGE (MODELLID, VERSION, REVISION, AENDERUNG)",
        "CREATE TABLE SUBMODELL (\n"
        "  MODELLID INTEGER NOT NULL,\n"
        "  SUBMODELLNAME VARCHAR(40) NOT NULL,\n"
        "  VERSION INTEGER,\n"
        "  REVISION INTEGER,\n"
        "  DIAGRAM BLOB SUB_TYPE 0,\n"
        "  CONSTRAINT PK_SUBMODELL PRIMARY KEY (MODELLID, SUBMODELLNAME),\n"
        "  CONSTRAINT FK_SUBMODELL_MODELL FOREIGN KEY (MODELLID) REFERENCES TIBMODELL (MODELLID)\n"
        "    ON DELETE CASCADE ON UPDATE CASCADE)",
        "CREATE TABLE MODELLEDGES (\n"
        "  MODELLID INTEGER NOT NULL,\n"
        "  SUBMODELLNAME VARCHAR(40) NOT NULL,\n"
        "  EDGENAME VARCHAR(80) NOT NULL,\n"
        "  SOURCE_RELATION VARCHAR(63),\n"
        "  TARGET_RELATION VARCHAR(63),\n"
        "  CONSTRAINT PK_MODELLEDGES PRIMARY KEY (MODELLID, SUBMODELLNAME, EDGENAME),\n"
        "  CONSTRAINT FK_MODELLEDGES_SUBMODELL FOREIGN KEY (MODELLID, SUBMODELLNAME)\n"
        "    REFERENCES SUBMODELL (MODELLID, SUBMODELLNAME) ON DELETE CASCADE ON UPDATE CASCADE)",
        "CREATE TABLE MODELLVERTICES (\n"
        "  MODELLID INTEGER NOT NULL,\n"
        "  SUBMODELLNAME VARCHAR(40) NOT NULL,\n"
        "  RELATION_NAME VARCHAR(63) NOT NULL,\n"
        "  X INTEGER,\n"
        "  Y INTEGER,\n"
        "  CONSTRAINT PK_MODELLVERTICES PRIMARY KEY (MODELLID, SUBMODELLNAME, RELATION_NAME),\n"
        "  CONSTRAINT FK_MODELLVERTICES_SUBMODELL FOREIGN KEY (MODELLID, SUBMODELLNAME)\n"
        "    REFERENCES SUBMODELL (MODELLID, SUBMODELLNAME) ON DELETE CASCADE ON UPDATE CASCADE)",
        "CREATE TABLE SNIPPETS (\n"
        "  SNIPPET VARCHAR(80) NOT NULL,\n"
        "  INHALT BLOB SUB_TYPE TEXT,\n"
        "  SNIPPETTYPE INTEGER NOT NULL,\n"
        "  CONSTRAINT PK_SNIPPETS PRIMARY KEY (SNIPPET, SNIPPETTYPE))",
        "CREATE TABLE MAKROS (\n"
        "  MAKRO VARCHAR(80) NOT NULL,\n"
        "  \"REPLACE\" BLOB SUB_TYPE TEXT,\n"
        "  MAKROTYPE INTEGER NOT NULL,\n"
        "  CONSTRAINT PK_MAKROS PRIMARY KEY (MAKRO, MAKROTYPE))",
        // The repository is shared: every user who logs in works on it through these tables.
        "GRANT ALL ON TIBMODELL TO PUBLIC",
        "GRANT ALL ON MODELVERSION TO PUBLIC",
        "GRANT ALL ON MODELLUSER TO PUBLIC",
        "GRANT ALL ON MODELLCHANGE TO PUBLIC",
        "GRANT ALL ON SUBMODELL TO PUBLIC",
        "GRANT ALL ON MODELLEDGES TO PUBLIC",
        "GRANT ALL ON MODELLVERTICES TO PUBLIC",
        "GRANT ALL ON SNIPPETS TO PUBLIC",
        "GRANT ALL ON MAKROS TO PUBLIC",
        "GRANT USAGE ON GENERATOR MODELLIDGEN TO PUBLIC",
        "GRANT USAGE ON GENERATOR MODELLCHANGEGEN TO PUBLIC",
    };
    // The returned reference stays valid for the whole program because the vector is a
    // function-local static.
    return statements;
}

void CreateRepository(db::Connection& connection, const std::string& path) {
    // Leaves connection attached to the new database, so the transaction and statements below run
    // against it rather than against any earlier database.
    connection.createDatabase(path, 3, 8192, "UTF8");
    // All DDL runs in one Concurrency transaction. Either the whole schema is committed, or the
    // first failing statement aborts the loop and none of the earlier statements are kept.
    db::Transaction ddl(connection, db::Isolation::Concurrency);
    ddl.start();
    try {
        // Statements run strictly in list order, each one inside the same ddl transaction passed
        // by pointer.
        for (const auto& s : RepositorySchemaStatements()) connection.execute(s, &ddl);
        ddl.commit();
    } catch (...) {
        ddl.rollback();
        throw;
    }
}

void RequireRepository(db::Connection& connection) {
    // Counts how many of the four core repository tables exist. SUBMODELL, the diagram tables,
    // SNIPPETS and MAKROS are not checked, so a database that has only these four tables still
    // passes.
    db::Statement tables(connection,
                         "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                         "('TIBMODELL', 'MODELLUSER', 'MODELVERSION', 'MODELLCHANGE')");
    tables.open();
    // A query with no row, or any count other than 4 marks the database as not a repository. For
    // example, a count of 3 when MODELLCHANGE is absent fails the check.
    const bool complete = tables.fetch() && tables.value(0).asInt() == 4;
    // The statement is closed before the possible throw, so it is not left open when the check
    // fails.
    tables.close();
    if (!complete) throw db::Error(connection.databaseName + " is not a Kestrel model repository");
}

bool RepositoryMissing(const std::string& path) {
    // The error_code overload of exists does not throw. When the file status cannot be read it
    // returns false, so an unreadable path also counts as missing.
    std::error_code ec;
    return !std::filesystem::exists(path, ec);
}

}  // namespace app
