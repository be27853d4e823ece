#pragma once
// The snippet and macro store in the model repository. Its data sets come with the snippet window.
namespace db { class Connection; }

namespace snippets {

class TMacrosDM {
public:
    explicit TMacrosDM(db::Connection& repository) : repository_(repository) {}
    db::Connection& repository() const { return repository_; }

private:
    db::Connection& repository_;
};

// The snippet store of the run; null while no application exists (set by the composition root).
extern TMacrosDM* MacrosDM;

}  // namespace snippets
