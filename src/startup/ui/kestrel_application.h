#pragma once
// A whole run of the window program: the data modules, then the main window, then the login gate.
// The composition root of the windows: it alone knows the main window, the core's data modules and
// the dialogs that core operations open.
#include <functional>
#include <memory>

namespace startup { class Application; }
namespace actions::ui { class UiActionDialogs; }
namespace app::ui { class THauptformular; }

namespace startup::ui {

class KestrelApplication {
public:
    // Creates the fifteen singletons in their order; the main window is created but not shown.
    KestrelApplication();
    ~KestrelApplication();

    // Runs the login gate; when it passes, shows the main window and runs the event loop until the
    // window closes. Returns the process's exit code. gate replaces app::ui::CheckLogIn (tests).
    int run(const std::function<bool()>& gate);
    int run();

    app::ui::THauptformular& mainWindow() { return *mainWindow_; }

private:
    std::unique_ptr<startup::Application> core_;
    std::unique_ptr<app::ui::THauptformular> mainWindow_;
    std::unique_ptr<actions::ui::UiActionDialogs> dialogs_;  // the windows core operations open
};

}  // namespace startup::ui
