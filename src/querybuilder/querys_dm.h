#pragma once
// The query builder's in-memory model of one SELECT statement. Its tables come with the builder.
namespace querybuilder {

class TQuerysDM {
public:
    TQuerysDM() = default;
    void OpenAll() {}
    void CloseAll() {}
};

// The query model of the run; null while no application exists (set by the composition root).
extern TQuerysDM* QuerysDM;

}  // namespace querybuilder
