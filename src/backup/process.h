#pragma once
// The process runner: starts one external program as a child process and, on request, watches it
// from a thread of its own until it ends, reporting when it is ready, what it writes and its exit
// status. Backup and restore run the backup tool through it.
//
// Contracts:
// - The runner belongs to one thread, its owner's: properties, Execute, ReleaseApplication and the
//   destructor are called there only.
// - Execute starts the child at once (posix_spawn, no shell): the program is AppName, or the first
//   word of the command line when AppName is empty; its arguments are Arguments when they were
//   set, else the words of CommandLine (see SplitCommandLine). The child gets /dev/null as input,
//   no descriptor of ours but its standard output and error, the caller's environment with the
//   changes of Environment, and Directory as its working directory (the caller's when empty).
//   When it cannot be started Execute returns false, LastError says why, and no event comes.
// - Events are taken from the runner when Execute starts the child; changing them later affects
//   only the next child. They are raised on the watcher thread, never on the owner's: a handler
//   must not call the runner and must not wait for the owner's thread (post, or signal, and return).
//   The window layer delivers them to its own thread through a queued invocation.
// - OnIdle comes first, as soon as the child runs (a child here has no "ready for input" moment).
//   OnOutput brings the child's standard output and error, merged, in the order written, in pieces
//   as they arrive (a piece may end inside a line or a UTF-8 character); only when OnOutput is
//   set is the output captured at all, otherwise the child writes where the caller writes.
//   OnFinished (only with poNoteExit) comes last, after every piece of output, with the exit status;
//   by then the runner is no longer active.
// - After ReleaseApplication or the destructor return, no event of a child started before runs or
//   will run (an event under way is waited for): the watcher never touches a runner that is gone.
//   Under poForceExit the child is killed; otherwise it runs on, and its watcher goes on in the
//   background only to drain its output (so that it never blocks or dies writing) and to collect
//   its exit, without a word to anyone.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backup {

// How the child's main window would be shown; kept for the show command of each value. Console
// tools have no window here, so the value changes nothing.
enum class TShowWindow {
    swHide,
    swMaximize,
    swMinimize,
    swRestore,
    swShow,
    swShowDefault,
    swShowMaximized,
    swShowMinimized,
    swShowMinNoActive,
    swShowNA,
    swShowNoActivate,
    swShowNormal
};
int ShowCommand(TShowWindow value);

enum class TProcessOption { poNoteExit, poForceExit };

// A set of TProcessOption.
class TProcessOptions {
public:
    TProcessOptions() = default;
    TProcessOptions(std::initializer_list<TProcessOption> options) {
        for (const TProcessOption o : options) bits_ |= bit(o);
    }
    bool empty() const { return bits_ == 0; }
    bool contains(TProcessOption o) const { return (bits_ & bit(o)) != 0; }
    TProcessOptions& operator+=(TProcessOption o) {
        bits_ |= bit(o);
        return *this;
    }
    TProcessOptions& operator-=(TProcessOption o) {
        bits_ &= ~bit(o);
        return *this;
    }
    bool operator==(const TProcessOptions&) const = default;

private:
    static unsigned bit(TProcessOption o) { return 1u << static_cast<unsigned>(o); }
    unsigned bits_ = 0;
};

// The words of a command line: blanks and tabs separate them, double quotes group (and are
// dropped), "" inside quotes is one double quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
// One word for a command line: as it is when it needs no quotes, else between double quotes.
std::string QuoteArgument(const std::string& word);

class TProcess {
public:
    using TNotifyEvent = std::function<void(TProcess& sender)>;
    using TProcessEvent = std::function<void(TProcess& sender, uint32_t exitCode)>;
    using TOutputEvent = std::function<void(TProcess& sender, std::string_view text)>;

    TProcess();
    ~TProcess();  // ReleaseApplication
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    // A watcher waits for the child for this runner: WaitOptions is not empty and the child of the
    // last Execute has not ended (nor been released).
    bool Active() const { return IsActive(); }
    bool IsActive() const;

    // The setters are ignored while the runner is active.
    const std::string& AppName() const { return appName_; }
    void SetAppName(const std::string& value);
    const std::string& CommandLine() const { return commandLine_; }
    // Also forgets Arguments: the words of the text are the arguments.
    void SetCommandLine(const std::string& value);
    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& value);
    TShowWindow ShowWindow() const { return showWindow_; }
    void SetShowWindow(TShowWindow value);
    TProcessOptions WaitOptions() const { return waitOptions_; }
    void SetWaitOptions(TProcessOptions value);
    // The arguments exactly as the program receives them, each whole whatever it holds. Sets
    // CommandLine to their text (each quoted where it needs it).
    const std::vector<std::string>& Arguments() const { return arguments_; }
    void SetArguments(const std::vector<std::string>& value);
    // Changes to the caller's environment for the child: a name with a value sets it, a name
    // without one removes it.
    const std::map<std::string, std::optional<std::string>>& Environment() const { return environment_; }
    void SetEnvironment(const std::map<std::string, std::optional<std::string>>& value);

    // The child of the last Execute runs (it became "ready").
    bool Idle() const;

    TProcessEvent OnFinished;
    TNotifyEvent OnIdle;
    TOutputEvent OnOutput;

    // The command line as text: AppName between double quotes and a blank when AppName is not
    // empty, then CommandLine.
    std::string FullCommandLine() const;

    // Starts the child (see the contracts above). Nothing happens while the runner is active.
    // AppName, CommandLine and Directory are trimmed of surrounding blanks first.
    bool Execute();
    // Why the last Execute could not start the child; empty after a start.
    const std::string& LastError() const { return lastError_; }
    // The process id of the last child started, 0 before any.
    pid_t ProcessId() const { return lastPid_; }

    // Ends the runner's interest in its children: no event of theirs comes afterwards; under
    // poForceExit a child that still runs is killed.
    void ReleaseApplication();

    // Watcher threads of all runners that have not ended yet (also those that drain a released
    // child's output in the background).
    static int RunningWatchers();

private:
    // The watcher of one child (its thread runs TProcessThread::Execute); see process.cpp.
    struct TProcessThread;

    std::string appName_;
    std::string commandLine_;
    std::string directory_;
    TShowWindow showWindow_ = TShowWindow::swShowNormal;
    TProcessOptions waitOptions_;
    std::vector<std::string> arguments_;
    bool useArguments_ = false;
    std::map<std::string, std::optional<std::string>> environment_;
    std::string lastError_;
    pid_t lastPid_ = 0;

    // The watchers of the children this runner started and still has an interest in; the last one
    // is the current watcher. Shared with the watcher threads, which never see the runner itself
    // but through the sender they pass to the events while the runner has not let them go.
    std::vector<std::shared_ptr<TProcessThread>> watches_;
    std::shared_ptr<TProcessThread> current_;  // the watcher that makes the runner active, if any
    static std::atomic<int> runningWatchers_;
};

}  // namespace backup
