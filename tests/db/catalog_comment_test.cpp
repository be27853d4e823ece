// Live catalog data sets: the one edit they allow, RDB$DESCRIPTION, is written as COMMENT ON; the
// one delete, of a generator, as DROP GENERATOR; everything else is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/data_set.h"
#include "db/error.h"
#include "db/transaction.h"
#include "db_test_support.h"
#include "support/test_db.h"

namespace {

// Each test creates a fresh dialect 3 database from the catalog-objects fixture and connects to
// it.
class CatalogComments : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("catalog.fdb");
        testsupport::createDatabaseFromFixture(path_, 3, "db_catalog_objects.sql");
        conn_ = dbtest::connectTo(path_);
    }

    // A live catalog data set over the rows of table that match where.
    std::unique_ptr<db::DataSet> catalog(const std::string& table, std::vector<std::string> keys, const std::string& where) {
        auto ds = std::make_unique<db::DataSet>("Catalog", *conn_);
        // The where text is appended as given, so callers can add ORDER BY after the condition.
        ds->setSql({"SELECT * FROM " + table, "WHERE " + where});
        ds->setKeyColumns(std::move(keys));
        ds->setKeyTable(table);
        // In CatalogComment mode, the key columns and key table tell the post which catalog object
        // its statement names.
        ds->setLive(true, db::PostMode::CatalogComment);
        ds->open();
        return ds;
    }

    // The description as a new attachment reads it.
    db::Value committedDescription(const std::string& table, const std::string& where) {
        // A new attachment sees only committed data, so this shows what has really been committed.
        return dbtest::scalarFromNewConnection(path_, "SELECT RDB$DESCRIPTION FROM " + table + " WHERE " + where);
    }

    testsupport::TempDir dir_;
    std::string path_;
    std::unique_ptr<db::Connection> conn_;
};

// One catalog object: a label for the trace, its catalog table, the key columns, and a condition
// that selects exactly one row.
struct CommentCase {
    const char* what;
    const char* table;
    std::vector<std::string> keys;
    const char* where;
};

// The cases cover each kind of object. Quoted names with spaces or lower case, and a reserved
// word, test how the name is written in the statement.
const CommentCase kCommentCases[] = {
    {"table", "RDB$RELATIONS", {"RDB$RELATION_NAME"}, "RDB$RELATION_NAME = 'CUSTOMER'"},
    {"view", "RDB$RELATIONS", {"RDB$RELATION_NAME"}, "RDB$RELATION_NAME = 'V_CUSTOMER'"},
    {"quoted table", "RDB$RELATIONS", {"RDB$RELATION_NAME"}, "RDB$RELATION_NAME = 'my table'"},
    {"column", "RDB$RELATION_FIELDS", {"RDB$FIELD_NAME", "RDB$RELATION_NAME"},
     "RDB$RELATION_NAME = 'CUSTOMER' AND RDB$FIELD_NAME = 'NAME'"},
    {"quoted column of a quoted table", "RDB$RELATION_FIELDS", {"RDB$FIELD_NAME", "RDB$RELATION_NAME"},
     "RDB$RELATION_NAME = 'my table' AND RDB$FIELD_NAME = 'my col'"},
    {"column named by a reserved word", "RDB$RELATION_FIELDS", {"RDB$FIELD_NAME", "RDB$RELATION_NAME"},
     "RDB$RELATION_NAME = 'my table' AND RDB$FIELD_NAME = 'ORDER'"},
    {"index", "RDB$INDICES", {"RDB$INDEX_NAME"}, "RDB$INDEX_NAME = 'IX_CUSTOMER_NAME'"},
    {"quoted index", "RDB$INDICES", {"RDB$INDEX_NAME"}, "RDB$INDEX_NAME = 'my index'"},
    {"trigger", "RDB$TRIGGERS", {"RDB$TRIGGER_NAME"}, "RDB$TRIGGER_NAME = 'T_CUSTOMER_BI'"},
    {"procedure", "RDB$PROCEDURES", {"RDB$PROCEDURE_NAME"}, "RDB$PROCEDURE_NAME = 'P_COUNT'"},
    {"procedure parameter", "RDB$PROCEDURE_PARAMETERS", {"RDB$PROCEDURE_NAME", "RDB$PARAMETER_NAME"},
     "RDB$PROCEDURE_NAME = 'P_COUNT' AND RDB$PARAMETER_NAME = 'MIN_ID'"},
    {"domain", "RDB$FIELDS", {"RDB$FIELD_NAME"}, "RDB$FIELD_NAME = 'D_NAME'"},
    {"exception", "RDB$EXCEPTIONS", {"RDB$EXCEPTION_NAME"}, "RDB$EXCEPTION_NAME = 'E_NO_CUSTOMER'"},
    {"generator", "RDB$GENERATORS", {"RDB$GENERATOR_NAME"}, "RDB$GENERATOR_NAME = 'GEN_CUSTOMER'"},
    {"external function", "RDB$FUNCTIONS", {"RDB$FUNCTION_NAME"}, "RDB$FUNCTION_NAME = 'F_ABS'"},
    {"role", "RDB$ROLES", {"RDB$ROLE_NAME"}, "RDB$ROLE_NAME = 'R_READER'"},
};

TEST_F(CatalogComments, DescriptionIsWrittenForEveryKind) {
    // The text holds single and double quotes, a newline and non-ASCII characters, and all of them
    // must be read back unchanged.
    const std::string text = "Kunde's \"Stamm\"daten\nzweite Zeile: Größe § 1";
    for (const auto& c : kCommentCases) {
        SCOPED_TRACE(c.what);
        auto ds = catalog(c.table, c.keys, c.where);
        ASSERT_EQ(ds->rowCount(), 1u);
        // The fixture objects have no description yet.
        EXPECT_TRUE(ds->isNull("RDB$DESCRIPTION"));
        ds->edit();
        ds->setValue("RDB$DESCRIPTION", text);
        ASSERT_NO_THROW(ds->post());
        // A successful post returns the data set to Browse.
        EXPECT_EQ(ds->state(), db::DataSetState::Browse);
        EXPECT_EQ(ds->text("RDB$DESCRIPTION"), text);
        // Read again in the same transaction: the catalog holds the comment.
        ds->refresh();
        EXPECT_EQ(ds->text("RDB$DESCRIPTION"), text);
        // Not yet committed: another attachment still sees none.
        EXPECT_TRUE(committedDescription(c.table, c.where).isNull());
        // After commitRetaining, the new attachment reads exactly the posted text.
        conn_->defaultTransaction().commitRetaining();
        EXPECT_EQ(committedDescription(c.table, c.where).asString(), text);
    }
}

// Posting an empty description makes it null, both in the data set and in the catalog, and it
// stays null after refresh and commit.
TEST_F(CatalogComments, EmptyDescriptionClearsTheComment) {
    const std::string where = "RDB$RELATION_NAME = 'CUSTOMER'";
    auto ds = catalog("RDB$RELATIONS", {"RDB$RELATION_NAME"}, where);
    ds->edit();
    ds->setValue("RDB$DESCRIPTION", "Customers");
    ds->post();
    ds->edit();
    ds->setValue("RDB$DESCRIPTION", "");
    ds->post();
    EXPECT_TRUE(ds->isNull("RDB$DESCRIPTION"));
    ds->refresh();
    EXPECT_TRUE(ds->isNull("RDB$DESCRIPTION"));
    conn_->defaultTransaction().commitRetaining();
    EXPECT_TRUE(committedDescription("RDB$RELATIONS", where).isNull());
}

TEST_F(CatalogComments, DetailCatalogDataSetFollowsItsMaster) {
    // The catalog pairs as the main window uses them: relations and their fields.
    auto rel = std::make_unique<db::DataSet>("Relations", *conn_);
    // The relations master skips the RDB$, MON$ and SEC$ system relations.
    rel->setSql({"SELECT * FROM RDB$RELATIONS", "WHERE NOT ( RDB$RELATION_NAME STARTING WITH 'RDB$' )",
                 "AND NOT ( RDB$RELATION_NAME STARTING WITH 'MON$' ) AND NOT ( RDB$RELATION_NAME STARTING WITH 'SEC$' )",
                 "ORDER BY RDB$RELATION_NAME"});
    rel->setKeyColumns({"RDB$RELATION_NAME"});
    auto fields = std::make_unique<db::DataSet>("RelationFields", *conn_);
    // The detail's parameter RDB$RELATION_NAME is filled from the master's current row.
    fields->setSql({"SELECT * FROM RDB$RELATION_FIELDS", "WHERE RDB$RELATION_NAME=:RDB$RELATION_NAME",
                    "ORDER BY RDB$FIELD_POSITION"});
    // The master is set before either data set opens, and rel is opened first so fields has a row
    // to bind to.
    fields->setMaster(rel.get());
    fields->setKeyColumns({"RDB$FIELD_NAME", "RDB$RELATION_NAME"});
    fields->setKeyTable("RDB$RELATION_FIELDS");
    fields->setLive(true, db::PostMode::CatalogComment);
    rel->open();
    fields->open();
    ASSERT_TRUE(rel->locate({"RDB$RELATION_NAME"}, {db::Value("my table")}));
    ASSERT_TRUE(fields->locate({"RDB$FIELD_NAME"}, {db::Value("ORDER")}));
    fields->edit();
    fields->setValue("RDB$DESCRIPTION", "Sort order");
    fields->post();
    // After the post the detail stays on the edited row and does not jump back to the first one.
    EXPECT_EQ(fields->text("RDB$FIELD_NAME"), "ORDER");  // stays on the row
    EXPECT_EQ(fields->text("RDB$DESCRIPTION"), "Sort order");
    conn_->refresh();
    EXPECT_EQ(rel->text("RDB$RELATION_NAME"), "my table");
    EXPECT_EQ(fields->text("RDB$DESCRIPTION"), "Sort order");
    // A new attachment reads the description after conn_->refresh(), so the change is committed by
    // then.
    EXPECT_EQ(committedDescription("RDB$RELATION_FIELDS", "RDB$FIELD_NAME = 'ORDER'").asString(), "Sort order");
}

// Posting any column other than the description throws, even when the description is changed at
// the same time. The data set stays in Edit until cancel restores the row.
TEST_F(CatalogComments, ChangingAnyOtherColumnIsRefused) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, db::Value>> changes;
    };
    const Case cases[] = {
        {"system flag", {{"RDB$SYSTEM_FLAG", db::Value(1)}}},
        {"the name", {{"RDB$RELATION_NAME", db::Value("CLIENT")}}},
        {"the name and the description", {{"RDB$DESCRIPTION", db::Value("Customers")}, {"RDB$RELATION_NAME", db::Value("CLIENT")}}},
    };
    const std::string where = "RDB$RELATION_NAME = 'CUSTOMER'";
    auto ds = catalog("RDB$RELATIONS", {"RDB$RELATION_NAME"}, where);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ds->edit();
        for (const auto& [column, value] : c.changes) ds->setValue(column, value);
        EXPECT_THROW(ds->post(), db::Error);
        EXPECT_EQ(ds->state(), db::DataSetState::Edit);
        ds->cancel();
        EXPECT_EQ(ds->text("RDB$RELATION_NAME"), "CUSTOMER");
        EXPECT_TRUE(ds->isNull("RDB$DESCRIPTION"));
    }
    // After the commit nothing has changed: no description, and the row still exists under its old
    // name.
    conn_->defaultTransaction().commitRetaining();
    EXPECT_TRUE(committedDescription("RDB$RELATIONS", where).isNull());
    EXPECT_EQ(dbtest::scalarFromNewConnection(path_, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE " + where).asInt(), 1);
}

// RDB$INDEX_SEGMENTS has no comment kind, so both post and remove throw and the row count stays
// the same.
TEST_F(CatalogComments, KeyTableWithoutACommentKindIsRefused) {
    auto ds = catalog("RDB$INDEX_SEGMENTS", {"RDB$INDEX_NAME", "RDB$FIELD_NAME"}, "RDB$INDEX_NAME = 'IX_CUSTOMER_NAME'");
    ASSERT_EQ(ds->rowCount(), 1u);
    ds->edit();
    ds->setValue("RDB$FIELD_POSITION", 1);
    EXPECT_THROW(ds->post(), db::Error);
    EXPECT_EQ(ds->state(), db::DataSetState::Edit);
    ds->cancel();
    EXPECT_THROW(ds->remove(), db::Error);
    EXPECT_EQ(ds->rowCount(), 1u);
}

// Insert throws without leaving Browse, and remove throws without removing the row.
TEST_F(CatalogComments, InsertAndDeleteAreRefused) {
    auto ds = catalog("RDB$RELATIONS", {"RDB$RELATION_NAME"}, "RDB$RELATION_NAME = 'CUSTOMER'");
    EXPECT_THROW(ds->insert(), db::Error);
    EXPECT_EQ(ds->state(), db::DataSetState::Browse);
    EXPECT_THROW(ds->remove(), db::Error);
    EXPECT_EQ(ds->rowCount(), 1u);
}

// Deleting a generator row drops the generator, both for a plain upper-case name and for a quoted
// name with a space.
TEST_F(CatalogComments, DeletingAGeneratorRowDropsTheGenerator) {
    for (const char* name : {"OLD_SEQ", "old seq"}) {
        SCOPED_TRACE(name);
        // The ORDER BY rides in the where text, which the helper appends as it is.
        auto ds = catalog("RDB$GENERATORS", {"RDB$GENERATOR_NAME"}, "RDB$SYSTEM_FLAG = 0 ORDER BY RDB$GENERATOR_NAME");
        const size_t before = ds->rowCount();
        ASSERT_TRUE(ds->locate({"RDB$GENERATOR_NAME"}, {db::Value(name)}));
        ds->remove();
        // The row leaves the open data set at once, with no reopen.
        EXPECT_EQ(ds->rowCount(), before - 1);
        EXPECT_FALSE(ds->locate({"RDB$GENERATOR_NAME"}, {db::Value(name)}));
        // Once committed, a new attachment finds no generator of that name.
        conn_->defaultTransaction().commitRetaining();
        EXPECT_EQ(dbtest::scalarFromNewConnection(
                      path_, std::string("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = '") + name + "'")
                      .asInt(),
                  0);
    }
}

// Dialect 1 has no quoted names: the comment names the object as it is.
TEST(CatalogCommentsDialect1, TableAndColumn) {
    testsupport::TempDir dir;
    const std::string path = dir.file("d1.fdb");
    testsupport::createDatabaseFromFixture(path, 1, "db_master_detail.sql");
    auto conn = dbtest::connectTo(path);
    ASSERT_EQ(conn->dialect(), 1);
    struct Case {
        const char* table;
        std::vector<std::string> keys;
        const char* where;
    };
    // The column keys here list the relation name first, the other order from the dialect 3 cases.
    const Case cases[] = {
        {"RDB$RELATIONS", {"RDB$RELATION_NAME"}, "RDB$RELATION_NAME = 'EMP'"},
        {"RDB$RELATION_FIELDS", {"RDB$RELATION_NAME", "RDB$FIELD_NAME"}, "RDB$RELATION_NAME = 'EMP' AND RDB$FIELD_NAME = 'NAME'"},
        {"RDB$GENERATORS", {"RDB$GENERATOR_NAME"}, "RDB$GENERATOR_NAME = 'GEN_EMP_ID'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        db::DataSet ds("Catalog", *conn);
        ds.setSql({std::string("SELECT * FROM ") + c.table, std::string("WHERE ") + c.where});
        ds.setKeyColumns(c.keys);
        ds.setKeyTable(c.table);
        ds.setLive(true, db::PostMode::CatalogComment);
        ds.open();
        ds.edit();
        // The apostrophe must come back intact from the committed catalog.
        ds.setValue("RDB$DESCRIPTION", "It's described");
        ds.post();
        conn->defaultTransaction().commitRetaining();
        EXPECT_EQ(dbtest::scalarFromNewConnection(path, std::string("SELECT RDB$DESCRIPTION FROM ") + c.table + " WHERE " + c.where)
                      .asString(),
                  "It's described");
    }
}

}  // namespace
