#pragma once
// The catalog data sets of users, roles and privileges. Users are the grantees of privileges that
// are not roles (a user without any privilege is not listed). For a user: the objects it holds
// privileges on, its privileges on the current object, the roles it is a member of. For a role:
// the same with the role as grantee, and its members.
#include <string>
#include <vector>

#include "db/data_set.h"

namespace db { class Connection; }

namespace catalog {

class TUserDataDM {
public:
    explicit TUserDataDM(db::Connection& defaultDatabase);

    // In the order OpenUserData opens them.
    db::DataSet Users;         // UserSrc
    db::DataSet URelations;    // URelationsSrc
    db::DataSet URPrivileges;  // URPrivilegesSrc
    db::DataSet MemberOf;      // UMemberSrc
    db::DataSet Roles;         // RolesSrc
    db::DataSet RoleRelation;  // RoleRelationsSrc
    db::DataSet RRPrivileges;  // RRPrivilegesSrc
    db::DataSet MembersOf;     // MembersOfSrc
    // The columns one privilege of a grantee on a relation is limited to; read on demand only.
    db::DataSet PrivilegeColumns;

    void OpenUserData();
    void CloseUserData();
    void FreezePage();
    void UnfreezePage();

    // The columns that the grantee's privilege (a letter: U, R) on the relation is limited to, in
    // name order; empty when it holds the privilege on the whole relation.
    std::vector<std::string> PrivilegeColumnNames(const std::string& grantee, const std::string& relation,
                                                  const std::string& privilege, int grantOption);

    // SQL texts, one entry per stored line.
    static const std::vector<std::string> kUsersSql;
    static const std::vector<std::string> kURelationsSql;
    static const std::vector<std::string> kPrivilegesSql;  // URPrivileges and RRPrivileges
    static const std::vector<std::string> kMemberOfSql;
    static const std::vector<std::string> kRolesSql;
    static const std::vector<std::string> kRoleRelationSql;
    static const std::vector<std::string> kMembersOfSql;
    static const std::vector<std::string> kPrivilegeColumnsSql;

private:
    std::vector<db::DataSet*> freezeOrder();

    std::vector<db::Bookmark> saved_;
};

}  // namespace catalog
