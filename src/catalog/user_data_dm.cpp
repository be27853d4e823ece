/*
 * Holds the SQL of the users-and-roles pages and defines nine data sets, each with its SQL, the
 * data set passed as its third argument and its key columns. Two chains result: Users feeds
 * URelations (which feeds URPrivileges) and MemberOf, and Roles feeds RoleRelation (which feeds
 * RRPrivileges) and MembersOf. A detail's parameter takes its value from the master column of the
 * same name. PrivilegeColumns stands alone and is opened and closed on each call of
 * PrivilegeColumnNames. FreezePage and UnfreezePage save and restore the rows of the eight page
 * data sets through one shared list.
 */
#include "catalog/user_data_dm.h"

#include "catalog/catalog_data_set.h"
#include "catalog/saved_rows.h"
#include "db/connection.h"

namespace catalog {

// Roles are grantees in the same table, so NOT EXISTS drops every grantee whose name is also a
// role name.
const std::vector<std::string> TUserDataDM::kUsersSql = {
    "SELECT DISTINCT RDB$USER",
    "FROM   RDB$USER_PRIVILEGES RUP",
    "WHERE NOT EXISTS",
    "       ( SELECT DISTINCT RDB$ROLE_NAME FROM RDB$ROLES ROL",
    "         WHERE  ROL.RDB$ROLE_NAME = RUP.RDB$USER )"};

// :RDB$USER is bound from the Users column of the same name, that is, from the current user.
const std::vector<std::string> TUserDataDM::kURelationsSql = {
    "SELECT DISTINCT  RDB$USER,",
    "                 RDB$RELATION_NAME",
    "FROM   RDB$USER_PRIVILEGES",
    "WHERE  RDB$USER =:RDB$USER"};

// Shared by URPrivileges and RRPrivileges: both of their masters select RDB$USER and
// RDB$RELATION_NAME, so the same parameter names bind from either one.
const std::vector<std::string> TUserDataDM::kPrivilegesSql = {
    "SELECT DISTINCT RDB$USER,",
    "       RDB$PRIVILEGE,",
    "       RDB$GRANT_OPTION,",
    "       RDB$RELATION_NAME,",
    "       RDB$GRANTOR",
    "FROM RDB$USER_PRIVILEGES",
    "WHERE RDB$USER=:RDB$USER AND",
    "      RDB$RELATION_NAME =:RDB$RELATION_NAME"};

// Privilege M marks role membership; RDB$RELATION_NAME then holds the name of the role the user
// belongs to.
const std::vector<std::string> TUserDataDM::kMemberOfSql = {
    "SELECT DISTINCT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES",
    "WHERE  RDB$PRIVILEGE = 'M' AND",
    "       RDB$USER=:RDB$USER"};

const std::vector<std::string> TUserDataDM::kRolesSql = {"SELECT * FROM RDB$ROLES"};

// The same query as URelations, with the role as grantee; the parameter is named after the Roles
// column RDB$ROLE_NAME so that it binds from that column.
const std::vector<std::string> TUserDataDM::kRoleRelationSql = {
    "SELECT DISTINCT  RDB$USER,",
    "                 RDB$RELATION_NAME",
    "FROM   RDB$USER_PRIVILEGES",
    "WHERE  RDB$USER =:RDB$ROLE_NAME"};

// The reverse of MemberOf: the grantees that hold M on the current role.
const std::vector<std::string> TUserDataDM::kMembersOfSql = {
    "SELECT DISTINCT RDB$USER FROM RDB$USER_PRIVILEGES",
    "WHERE  RDB$PRIVILEGE = 'M' AND",
    "       RDB$RELATION_NAME=:RDB$ROLE_NAME"};

// COALESCE turns a NULL grant option into 0, so a :GRANT_OPTION of 0 also matches rows that leave
// it unset. ORDER BY 1 gives the name order that PrivilegeColumnNames returns.
const std::vector<std::string> TUserDataDM::kPrivilegeColumnsSql = {
    "SELECT DISTINCT RDB$FIELD_NAME",
    "FROM   RDB$USER_PRIVILEGES",
    "WHERE  RDB$USER = :GRANTEE AND",
    "       RDB$RELATION_NAME = :RELATION AND",
    "       RDB$PRIVILEGE = :PRIVILEGE AND",
    "       COALESCE(RDB$GRANT_OPTION, 0) = :GRANT_OPTION",
    "ORDER BY 1"};

TUserDataDM::TUserDataDM(db::Connection& c)
    : Users("Users", c),
      URelations("URelations", c),
      URPrivileges("URPrivileges", c),
      MemberOf("MemberOf", c),
      Roles("Roles", c),
      RoleRelation("RoleRelation", c),
      RRPrivileges("RRPrivileges", c),
      MembersOf("MembersOf", c),
      PrivilegeColumns("PrivilegeColumns", c) {
    // Only Users declares a key; the others return to a row by its position.
    DefineCatalogDataSet(Users, kUsersSql, nullptr, {"RDB$USER"});
    DefineCatalogDataSet(URelations, kURelationsSql, &Users, {});
    DefineCatalogDataSet(URPrivileges, kPrivilegesSql, &URelations, {});
    DefineCatalogDataSet(MemberOf, kMemberOfSql, &Users, {});
    DefineCatalogDataSet(Roles, kRolesSql, nullptr, {});
    DefineCatalogDataSet(RoleRelation, kRoleRelationSql, &Roles, {});
    DefineCatalogDataSet(RRPrivileges, kPrivilegesSql, &RoleRelation, {});
    DefineCatalogDataSet(MembersOf, kMembersOfSql, &Roles, {});
    // No master: its four parameters are set explicitly by PrivilegeColumnNames before each read.
    DefineCatalogDataSet(PrivilegeColumns, kPrivilegeColumnsSql, nullptr, {});
}

// Example: rows 'NAME   ' and 'PRICE  ' give {"NAME", "PRICE"}. If any row has a NULL field name,
// the privilege covers the whole relation and the result is empty, even when named columns were
// read as well.
std::vector<std::string> TUserDataDM::PrivilegeColumnNames(const std::string& grantee, const std::string& relation,
                                                           const std::string& privilege, int grantOption) {
    PrivilegeColumns.setParameter("GRANTEE", grantee);
    PrivilegeColumns.setParameter("RELATION", relation);
    PrivilegeColumns.setParameter("PRIVILEGE", privilege);
    PrivilegeColumns.setParameter("GRANT_OPTION", grantOption);
    // refresh re-reads with the new parameters if the set was left open; otherwise open prepares
    // the statement and reads the rows.
    if (PrivilegeColumns.isOpen()) PrivilegeColumns.refresh(); else PrivilegeColumns.open();
    std::vector<std::string> columns;
    bool wholeRelation = false;
    for (size_t r = 0; r < PrivilegeColumns.rowCount(); ++r) {
        const db::Value v = PrivilegeColumns.value(r, 0);
        if (v.isNull()) wholeRelation = true;
        else {
            std::string name = v.asString();
            while (!name.empty() && name.back() == ' ') name.pop_back();
            columns.push_back(std::move(name));
        }
    }
    // Closing drops the statement, so the next call prepares it and binds its parameters afresh.
    PrivilegeColumns.close();
    if (wholeRelation) columns.clear();
    return columns;
}

// Masters open before their details: a detail binds its parameters from the master's current row,
// and while the master is closed it reads no rows.
void TUserDataDM::OpenUserData() {
    Users.open();
    URelations.open();
    URPrivileges.open();
    MemberOf.open();
    Roles.open();
    RoleRelation.open();
    RRPrivileges.open();
    MembersOf.open();
}

// Details close before their masters; closing a master first would make every open detail re-read
// against a closed master.
void TUserDataDM::CloseUserData() {
    MembersOf.close();
    RRPrivileges.close();
    RoleRelation.close();
    Roles.close();
    MemberOf.close();
    URPrivileges.close();
    URelations.close();
    Users.close();
}

// OpenUserData's order, masters first. FreezePage and UnfreezePage both use this one list, so
// saved_ stays paired with the same data sets in the same order.
std::vector<db::DataSet*> TUserDataDM::freezeOrder() {
    return {&Users, &URelations, &URPrivileges, &MemberOf, &Roles, &RoleRelation, &RRPrivileges, &MembersOf};
}

void TUserDataDM::FreezePage() { saved_ = SaveRows(freezeOrder()); }

void TUserDataDM::UnfreezePage() { RestoreRows(freezeOrder(), saved_); }

}  // namespace catalog
