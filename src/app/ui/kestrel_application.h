#pragma once
// A whole run: the data modules, then the main window, then the login gate.
#include <functional>
#include <memory>

namespace app {
class Application;
}
namespace actions::ui { class UiActionDialogs; }

namespace app::ui {

class THauptformular;

// Global reference to the main window; null while no KestrelApplication exists.
extern THauptformular* Hauptformular;

// Shows the login dialog modally and returns true exactly when it closed with OK.
bool CheckLogIn();

class KestrelApplication {
public:
    // Creates the fifteen singletons in their order; the main window is created but not shown.
    KestrelApplication();
    ~KestrelApplication();

    // Runs the login gate; when it passes, shows the main window and runs the event loop until the
    // window closes. Returns the process's exit code. gate replaces CheckLogIn (tests).
    int run(const std::function<bool()>& gate = CheckLogIn);

    THauptformular& mainWindow() { return *mainWindow_; }

private:
    std::unique_ptr<app::Application> core_;
    std::unique_ptr<THauptformular> mainWindow_;
    std::unique_ptr<actions::ui::UiActionDialogs> dialogs_;  // the windows core operations open
};

}  // namespace app::ui
