#include "backup/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace backup {

namespace {

// Trimmed of blanks and control characters on both ends.
std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string errorText(int error) { return std::system_category().message(error); }

int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    return fd < 0 ? -1 : static_cast<int>(fd);
#else
    (void)pid;
    return -1;
#endif
}

void killChild(pid_t pid, int pidfd) {
#ifdef SYS_pidfd_send_signal
    if (pidfd >= 0 && syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0) return;
#endif
    (void)pidfd;
    ::kill(pid, SIGKILL);
}

uint32_t exitCodeOf(int status) {
    if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));  // as a shell reports it
    return 0;
}

// The caller's environment with the changes applied, as NAME=value strings.
std::vector<std::string> childEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (!changes.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) env.push_back(name + "=" + *value);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

int ShowCommand(TShowWindow value) {
    switch (value) {
        case TShowWindow::swHide: return 0;
        case TShowWindow::swMaximize: return 3;
        case TShowWindow::swMinimize: return 6;
        case TShowWindow::swRestore: return 9;
        case TShowWindow::swShow: return 5;
        case TShowWindow::swShowDefault: return 10;
        case TShowWindow::swShowMaximized: return 3;
        case TShowWindow::swShowMinimized: return 2;
        case TShowWindow::swShowMinNoActive: return 7;
        case TShowWindow::swShowNA: return 8;
        case TShowWindow::swShowNoActivate: return 4;
        case TShowWindow::swShowNormal: return 1;
    }
    return 1;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (quoted) {
            if (c != '"') {
                word += c;
            } else if (i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                word += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::string QuoteArgument(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
    std::string q = "\"";
    for (const char c : word) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// The watcher of one child: what a runner and the watcher's thread share. The thread owns the child's descriptors; the
// mutex guards the events, the sender and whether the runner has let the child go, so that an event
// never runs once ReleaseApplication has returned, and the exit collection, so that a kill never
// meets a process id that was already handed back to the system.
struct TProcess::TProcessThread {
    pid_t pid = 0;
    int output = -1;  // read end of the output pipe (watcher only); -1 when not captured
    TProcessOptions options;

    std::mutex mutex;
    int pidfd = -1;  // guarded: closed by the watcher once the child's exit is collected
    bool released = false;
    bool reaped = false;
    TProcess* sender = nullptr;
    TNotifyEvent onIdle;
    TProcessEvent onFinished;
    TOutputEvent onOutput;

    std::atomic<bool> idle{false};
    std::atomic<bool> ended{false};  // the child's exit is collected
    std::atomic<bool> done{false};   // and the watcher raises nothing more

    // Takes the events out (under the lock), so that their captures are destroyed by the caller.
    // With release, nothing is raised afterwards and under poForceExit a running child is killed.
    void ResetThread(bool release) {
        TNotifyEvent idle;
        TProcessEvent finished;
        TOutputEvent output;
        {
            std::lock_guard lock(mutex);  // waits for an event under way
            if (release) {
                released = true;
                sender = nullptr;
                if (!reaped && options.contains(TProcessOption::poForceExit)) killChild(pid, pidfd);
            }
            idle.swap(onIdle);
            finished.swap(onFinished);
            output.swap(onOutput);
        }
    }

    // The watcher's work, on its own thread: raises OnIdle, drains the output and waits for the
    // child's end in steps, collects the exit status and raises OnFinished (poNoteExit).
    static void Execute(std::shared_ptr<TProcessThread> w);

    // Runs an event with the runner unless it has let the child go.
    template <class F>
    void raise(F&& event) {
        std::lock_guard lock(mutex);
        if (!released) event(*sender);
    }
};

std::atomic<int> TProcess::runningWatchers_{0};

int TProcess::RunningWatchers() { return runningWatchers_.load(); }

TProcess::TProcess() = default;

TProcess::~TProcess() { ReleaseApplication(); }

bool TProcess::IsActive() const { return current_ && !current_->ended.load(); }

bool TProcess::Idle() const { return !watches_.empty() && watches_.back()->idle.load(); }

void TProcess::SetAppName(const std::string& value) {
    if (!IsActive()) appName_ = value;
}

void TProcess::SetCommandLine(const std::string& value) {
    if (IsActive()) return;
    commandLine_ = value;
    arguments_.clear();
    useArguments_ = false;
}

void TProcess::SetDirectory(const std::string& value) {
    if (!IsActive()) directory_ = value;
}

void TProcess::SetShowWindow(TShowWindow value) {
    if (!IsActive()) showWindow_ = value;
}

void TProcess::SetWaitOptions(TProcessOptions value) {
    if (!IsActive()) waitOptions_ = value;
}

void TProcess::SetArguments(const std::vector<std::string>& value) {
    if (IsActive()) return;
    arguments_ = value;
    useArguments_ = true;
    commandLine_.clear();
    for (const auto& a : value) commandLine_ += (commandLine_.empty() ? "" : " ") + QuoteArgument(a);
}

void TProcess::SetEnvironment(const std::map<std::string, std::optional<std::string>>& value) {
    if (!IsActive()) environment_ = value;
}

std::string TProcess::FullCommandLine() const {
    return appName_.empty() ? commandLine_ : "\"" + appName_ + "\" " + commandLine_;
}

bool TProcess::Execute() {
    if (IsActive()) return false;
    // Watchers that raise nothing more are of no more interest.
    std::erase_if(watches_, [](const std::shared_ptr<TProcessThread>& w) {
        if (!w->done.load()) return false;
        w->ResetThread(false);
        return true;
    });
    lastError_.clear();

    appName_ = trimmed(appName_);
    directory_ = trimmed(directory_);
    std::vector<std::string> argv;
    if (useArguments_) {
        if (!appName_.empty()) argv.push_back(appName_);
        argv.insert(argv.end(), arguments_.begin(), arguments_.end());
    } else {
        commandLine_ = trimmed(commandLine_);
        argv = SplitCommandLine(FullCommandLine());
    }
    if (argv.empty() || argv[0].empty()) {
        lastError_ = "No program to start";
        return false;
    }

    const bool capture = static_cast<bool>(OnOutput);
    int pipeFds[2] = {-1, -1};
    if (capture && pipe2(pipeFds, O_CLOEXEC) != 0) {
        lastError_ = "Cannot create the output pipe: " + errorText(errno);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (capture) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    }
    if (!directory_.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory_.c_str());
    // No descriptor of ours reaches the child (database files, sockets, other pipes).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> env = childEnvironment(environment_);
    std::vector<char*> envp = pointers(env);
    std::vector<char*> args = pointers(argv);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (capture) close(pipeFds[1]);
    if (spawned != 0) {
        if (capture) close(pipeFds[0]);
        lastError_ = "Cannot start " + argv[0] + ": " + errorText(spawned);
        return false;
    }

    auto w = std::make_shared<TProcessThread>();
    w->pid = pid;
    w->pidfd = openPidfd(pid);
    w->output = capture ? pipeFds[0] : -1;
    if (w->output >= 0) fcntl(w->output, F_SETFL, fcntl(w->output, F_GETFL) | O_NONBLOCK);
    w->options = waitOptions_;
    w->sender = this;
    w->onIdle = OnIdle;
    w->onFinished = OnFinished;
    w->onOutput = OnOutput;
    lastPid_ = pid;

    ++runningWatchers_;
    try {
        std::thread(&TProcessThread::Execute, w).detach();
    } catch (const std::system_error& e) {
        --runningWatchers_;
        killChild(pid, w->pidfd);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (w->pidfd >= 0) close(w->pidfd);
        if (w->output >= 0) close(w->output);
        lastError_ = std::string("Cannot watch the child: ") + e.what();
        return false;
    }
    // With WaitOptions empty the child is started and forgotten: the runner is not active, and may
    // be changed and started again while the child runs.
    current_ = waitOptions_.empty() ? nullptr : w;
    watches_.push_back(std::move(w));
    return true;
}

void TProcess::TProcessThread::Execute(std::shared_ptr<TProcessThread> w) {
    w->idle = true;
    w->raise([&](TProcess& sender) {
        if (w->onIdle) w->onIdle(sender);
    });

    std::vector<char> buffer(64 * 1024);
    // Reads what the pipe holds now; false at its end (or on an error), when it has been closed.
    auto readOutput = [&]() {
        for (;;) {
            const ssize_t n = read(w->output, buffer.data(), buffer.size());
            if (n > 0) {
                const std::string_view text(buffer.data(), static_cast<size_t>(n));
                w->raise([&](TProcess& sender) {
                    if (w->onOutput) w->onOutput(sender, text);
                });
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            close(w->output);
            w->output = -1;
            return false;
        }
    };

    int status = 0;
    for (;;) {
        {
            // Collected under the lock: a kill by ReleaseApplication never meets a reused id.
            std::lock_guard lock(w->mutex);
            pid_t r;
            while ((r = waitpid(w->pid, &status, WNOHANG)) < 0 && errno == EINTR) {}
            if (r == w->pid || (r < 0 && errno == ECHILD)) {
                w->reaped = true;
                if (w->pidfd >= 0) close(w->pidfd);
                w->pidfd = -1;
            }
        }
        if (w->reaped) break;
        pollfd fds[2];
        nfds_t n = 0;
        if (w->pidfd >= 0) fds[n++] = {w->pidfd, POLLIN, 0};
        if (w->output >= 0) fds[n++] = {w->output, POLLIN, 0};
        // One wait step: the child's end wakes it at once through its pidfd; without one (an old
        // kernel) the exit is looked for every 100 ms.
        const int timeout = w->pidfd >= 0 ? 1000 : 100;
        if (poll(fds, n, timeout) < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (w->output >= 0) readOutput();
    }
    // What the child wrote before it ended is still in the pipe; a descendant that keeps the pipe
    // open does not hold up the end.
    if (w->output >= 0 && readOutput()) {
        close(w->output);
        w->output = -1;
    }
    w->ended = true;
    if (w->options.contains(TProcessOption::poNoteExit)) {
        const uint32_t code = exitCodeOf(status);
        w->raise([&](TProcess& sender) {
            if (w->onFinished) w->onFinished(sender, code);
        });
    }
    w->done = true;
    --runningWatchers_;
}

void TProcess::ReleaseApplication() {
    current_.reset();
    std::vector<std::shared_ptr<TProcessThread>> watches;
    watches.swap(watches_);
    for (const auto& w : watches) w->ResetThread(true);
}

}  // namespace backup
