#pragma once
// The catalog data module for constraints. Its data sets come with the page that shows them; until
// then its group operations have nothing to open, close, save or restore.
namespace db { class Connection; }

namespace catalog {

class TConstraintsDM {
public:
    explicit TConstraintsDM(db::Connection& defaultDatabase) : connection_(defaultDatabase) {}

    void OpenConstraints() {}
    void CloseConstraints() {}
    void FreezePage() {}
    void UnfreezePage() {}

    db::Connection& connection() const { return connection_; }

private:
    db::Connection& connection_;
};

}  // namespace catalog
