#pragma once
// The catalog data module for users, roles and privileges. Its data sets come with the page that shows them; until
// then its group operations have nothing to open, close, save or restore.
namespace db { class Connection; }

namespace catalog {

class TUserDataDM {
public:
    explicit TUserDataDM(db::Connection& defaultDatabase) : connection_(defaultDatabase) {}

    void OpenUserData() {}
    void CloseUserData() {}
    void FreezePage() {}
    void UnfreezePage() {}

    db::Connection& connection() const { return connection_; }

private:
    db::Connection& connection_;
};

}  // namespace catalog
