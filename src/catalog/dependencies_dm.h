#pragma once
// The catalog data module for dependencies between objects. Its data sets come with the page that
// shows them; until then its group operations have nothing to open or close.
namespace db { class Connection; }

namespace catalog {

class TDependenciesDM {
public:
    explicit TDependenciesDM(db::Connection& defaultDatabase) : connection_(defaultDatabase) {}

    void OpenDependencies() {}
    void CloseDependencies() {}

    db::Connection& connection() const { return connection_; }

private:
    db::Connection& connection_;
};

}  // namespace catalog
