#pragma once
// The in-memory model of a relation being designed. Its tables come with the relation designer.
namespace designer {

class TVirtualDataDM {
public:
    TVirtualDataDM() = default;
};

}  // namespace designer
