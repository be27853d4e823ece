#pragma once
// Small helpers shared by the data access layer tests: connections to a test database and one-line
// reads and writes through a connection of their own.
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/data_set.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "db/value.h"

namespace dbtest {

// A connection to path as SYSDBA (the embedded engine takes any password), attached.
inline std::unique_ptr<db::Connection> connectTo(const std::string& path) {
    auto c = std::make_unique<db::Connection>();
    c->databaseName = path;
    c->userName = "SYSDBA";
    c->connect();
    return c;
}

// The first column of the first row of sql, read through its own connection and transaction, so
// that it shows what other attachments have committed.
inline db::Value scalarFromNewConnection(const std::string& path, const std::string& sql) {
    auto c = connectTo(path);
    db::Statement st(*c, sql);
    st.open();
    db::Value v = st.fetch() ? st.value(0) : db::Value();
    st.close();
    return v;
}

// Runs sql through a connection of its own and commits: another user's committed change.
inline void executeAndCommitElsewhere(const std::string& path, const std::string& sql) {
    auto c = connectTo(path);
    db::Transaction t(*c);
    c->execute(sql, &t);
    t.commit();
}

// The display texts of one column over all rows of an open data set, in row order.
inline std::vector<std::string> columnTexts(db::DataSet& ds, const char* name) {
    std::vector<std::string> out;
    const int c = ds.columnIndex(name);
    for (size_t r = 0; r < ds.rowCount(); ++r) out.push_back(ds.value(r, c).asString());
    return out;
}

}  // namespace dbtest
