// The description editor around a modal window, with an editor double that types as a user would.
#include <gtest/gtest.h>

#include "startup/application.h"
#include "app/description_editor.h"
#include "app/ib_master_dm.h"
#include "app/model_login.h"
#include "app/repository_schema.h"
#include "catalog/relations_dm.h"
#include "db/connection.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "support/test_db.h"

using namespace testsupport;

namespace {

// Reads the first column of the first row that sql returns, through a separate connection to db.
// The result therefore reflects what another attachment can see rather than what the data set
// under test holds. When the query yields no row it returns "<no row>", so an empty stored
// description stays distinguishable from a missing row.
std::string storedDescription(const std::string& db, const std::string& sql) {
    db::Connection c;
    c.databaseName = db;
    db::Statement st(c, sql);
    st.open();
    return st.fetch() ? st.value(0).asString() : "<no row>";
}

// An editor that types text and closes with OK, or closes with Cancel when text is empty.
app::ShowDescriptionEditor typing(const std::string& text, int* shown = nullptr) {
    // text and shown are captured by value, so the editor outlives the caller's locals. shown
    // counts every opening, which lets a test prove that the window never appeared. Empty text
    // returns false before setValue runs, so the column is left untouched, as a Cancel would leave
    // it.
    return [text, shown](db::DataSet& ds, const std::string& column) {
        if (shown) ++*shown;
        if (text.empty()) return false;
        ds.setValue(column, text);
        return true;
    };
}

// Each test gets its own copy of the employee database in a temporary folder, with the relations
// data module opened on it and positioned on the EMPLOYEE row.
class DescriptionEditor : public ::testing::Test {
protected:
    void SetUp() override {
        employee = copyEmployee(dir);
        conn.databaseName = employee;
        rel = std::make_unique<catalog::TRelationsDM>(conn);
        rel->OpenRelationQuerys();
        // An ASSERT inside SetUp ends the test early when the EMPLOYEE row is not found, so no
        // test body runs on a wrong position.
        ASSERT_TRUE(rel->Relations.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    }
    app::ShowMessage recordMessage() {
        // Captures this, so every reported text lands in messages in order, and the tests compare
        // them exactly.
        return [this](const std::string& t) { messages.push_back(t); };
    }

    TempDir dir;
    std::string employee;
    db::Connection conn;
    std::unique_ptr<catalog::TRelationsDM> rel;
    std::vector<std::string> messages;
};

TEST_F(DescriptionEditor, OkStoresAndCommitsCancelKeepsItAndTheTransaction) {
    const std::string sql = "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'EMPLOYEE'";
    // The cancel case comes first: the data set must fall back to Browse, nothing may be stored,
    // and the default transaction must still be active for the OK case that follows.
    EXPECT_FALSE(app::EditDescription(rel->Relations, "RDB$DESCRIPTION", typing(""), recordMessage()));
    EXPECT_EQ(rel->Relations.state(), db::DataSetState::Browse);
    EXPECT_EQ(storedDescription(employee, sql), "");
    EXPECT_TRUE(conn.defaultTransaction().isActive()) << "still usable after a cancel";

    // The OK case must show the text in the data set and also through the second connection, which
    // proves the change was committed and not only posted.
    EXPECT_TRUE(app::EditDescription(rel->Relations, "RDB$DESCRIPTION", typing("Staff of the company"), recordMessage()));
    EXPECT_EQ(rel->Relations.text("RDB$DESCRIPTION"), "Staff of the company");
    EXPECT_EQ(storedDescription(employee, sql), "Staff of the company") << "committed for everyone";
    EXPECT_TRUE(messages.empty());
}

TEST_F(DescriptionEditor, FailedPostIsReportedAndNothingChanges) {
    // COMMENT ON a relation that another attachment dropped meanwhile fails.
    ASSERT_TRUE(rel->Relations.locate({"RDB$RELATION_NAME"}, {"PROJ_DEPT_BUDGET"}));
    {
        db::Connection other;
        other.databaseName = employee;
        db::Transaction t(other);
        other.execute("DROP TABLE PROJ_DEPT_BUDGET", &t);
        t.commit();
    }
    // The table was dropped and committed by another attachment, so the Relations data set still
    // shows the row while storing its description fails. The failure must produce exactly one
    // message and leave the data set in Browse.
    EXPECT_FALSE(app::EditDescription(rel->Relations, "RDB$DESCRIPTION", typing("gone"), recordMessage()));
    EXPECT_EQ(messages, std::vector<std::string>{"An error occurs, did not update field"});
    EXPECT_EQ(rel->Relations.state(), db::DataSetState::Browse);
    // A refresh succeeds only if the failed post left the transaction usable. After it, the
    // dropped table's row is gone.
    rel->Relations.refresh();  // the transaction still works
    EXPECT_FALSE(rel->Relations.locate({"RDB$RELATION_NAME"}, {"PROJ_DEPT_BUDGET"}));
}

TEST_F(DescriptionEditor, RelationsPageRefusesForeignKeyIndices) {
    // RDB$FOREIGN8 is the foreign-key index. The refusal happens before the editor would open,
    // which is why shown stays 0 and only the refusal text is reported.
    ASSERT_TRUE(rel->RelationIndexes.locate({"RDB$INDEX_NAME"}, {"RDB$FOREIGN8"}));
    int shown = 0;
    EXPECT_FALSE(app::EditRelationIndexDescription(rel->RelationIndexes, typing("x", &shown), recordMessage()));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(messages, std::vector<std::string>{app::kForeignKeyIndexRefusal});

    // NAMEX is an ordinary index, so the editor opens once (shown goes from 0 to 1) and the text
    // reaches RDB$INDICES.
    ASSERT_TRUE(rel->RelationIndexes.locate({"RDB$INDEX_NAME"}, {"NAMEX"}));
    EXPECT_TRUE(app::EditRelationIndexDescription(rel->RelationIndexes, typing("By name", &shown), recordMessage()));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(storedDescription(employee, "SELECT RDB$DESCRIPTION FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'NAMEX'"), "By name");
}

// Runs the exclusive index-description path through a whole application: a fresh repository
// holding two models, the second one (Beta) current, and the catalog of the employee copy opened.
// Afterwards the script connection must be closed again, every position (relation, index, model)
// must be back, and the description must be stored.
TEST(IndexDescriptionExclusive, ForeignKeyIndexIsEditedAndEveryPageComesBack) {
    TempDir dir;
    const std::string employee = copyEmployee(dir);
    {
        db::Connection c;
        app::CreateRepository(c, dir.file("Modell.gdb"));
    }
    startup::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    m.IBModellConnection.databaseName = dir.file("Modell.gdb");
    m.IBModellConnection.userName = "SYSDBA";
    m.IBModellConnection.connect();
    m.tibModell.setParameter("user", "SYSDBA");
    m.OpenModelTables();
    app::InsertModelRows(m, "Alpha", employee, "SYSDBA", 10);
    app::InsertModelRows(m, "Beta", employee, "SYSDBA", 10);
    m.tibModell.refresh();
    // Beta is made current on purpose, so a later check can tell a restored model position from a
    // reset to the first row.
    ASSERT_TRUE(m.tibModell.locate({"MODELLNAME"}, {"Beta"}));
    m.Login.userName = "SYSDBA";
    m.DefaultDatabase.databaseName = employee;
    m.DefaultDatabase.userName = "SYSDBA";
    m.OpenAllIntrb();
    catalog::TRelationsDM& rel = *app::RelationsDM;
    ASSERT_TRUE(rel.Relations.locate({"RDB$RELATION_NAME"}, {"EMPLOYEE"}));
    ASSERT_TRUE(rel.RelationIndexes.locate({"RDB$INDEX_NAME"}, {"RDB$FOREIGN8"}));

    std::vector<std::string> messages;
    EXPECT_TRUE(app::EditIndexDescriptionExclusive(m, "RDB$FOREIGN8", typing("Department of the employee"),
                                                   [&](const std::string& t) { messages.push_back(t); }));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(m.ScriptConnection.isConnected());
    EXPECT_EQ(rel.Relations.text("RDB$RELATION_NAME"), "EMPLOYEE");
    EXPECT_EQ(rel.RelationIndexes.text("RDB$INDEX_NAME"), "RDB$FOREIGN8");
    EXPECT_EQ(rel.RelationIndexes.text("RDB$DESCRIPTION"), "Department of the employee");
    EXPECT_EQ(m.tibModell.text("MODELLNAME"), "Beta");
    EXPECT_EQ(storedDescription(employee, "SELECT RDB$DESCRIPTION FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'RDB$FOREIGN8'"),
              "Department of the employee");
}

}  // namespace
