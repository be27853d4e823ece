#pragma once
// What the relation designer's model asks of the user in the middle of its work (a message, a
// Yes/No question). The window layer answers with real message boxes; tests with a scripted double.
#include <string>

namespace designer {

class DesignerDialogs {
public:
    virtual ~DesignerDialogs() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const std::string& text) = 0;
};

}  // namespace designer
