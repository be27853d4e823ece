// The process runner with small child programs (/bin/sh): exit statuses, waiting, forgetting,
// killing, releasing while the watcher waits, and a child that writes a lot. Built without the rest
// of Kestrel, so that it also runs under AddressSanitizer and ThreadSanitizer on its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backup/process.h"
#include "backup/run_tool.h"

using backup::TProcess;
using backup::TProcessOption;
namespace fs = std::filesystem;

namespace {

// What the events of a runner brought, collected on the watcher thread and read by the test.
struct Events {
    // Exercises TProcess. Its setters hold the program and the command line, Execute starts the
    // child, and callbacks follow on a watcher thread: OnIdle once the child runs, OnOutput with
    // its stdout and stderr, and OnFinished with the exit status when poNoteExit asks for it.
    // Events records those callbacks under this one mutex and wakes the test through the condition
    // variable. Without wait options the runner lets the child go at once, poForceExit kills it
    // when the runner is destroyed, and ReleaseApplication cuts the runner off from later events.
    // RunTool wraps all this, so that output and result come back on the caller's thread.
    std::mutex mutex;
    std::condition_variable changed;
    int idle = 0;
    std::vector<uint32_t> finished;
    std::string output;
    size_t outputAtFinish = 0;  // output received when OnFinished came

    // Every handler changes the record only inside note. outputAtFinish snapshots how much output
    // had come when OnFinished arrived, which lets a test check that output is drained before the
    // end is reported.
    void attach(TProcess& p) {
        p.OnIdle = [this](TProcess&) { note([this] { ++idle; }); };
        // The inner lambda captures text by reference; this holds because note runs the change at
        // once, before the handler returns.
        p.OnOutput = [this](TProcess&, std::string_view text) { note([&] { output += text; }); };
        p.OnFinished = [this](TProcess&, uint32_t code) {
            note([&] {
                finished.push_back(code);
                outputAtFinish = output.size();
            });
        };
    }
    // The change and the notification happen under the mutex that waitFor's predicate is checked
    // under, so a waiter cannot miss a change.
    template <class F>
    void note(F&& change) {
        std::lock_guard lock(mutex);
        change();
        changed.notify_all();
    }
    // Waits (at most a minute, so that a fault fails instead of hanging) until pred holds.
    template <class P>
    bool waitFor(P pred) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), pred);
    }
    // Returns the last reported status. 9999 comes back only after a timeout, so the comparison
    // that follows fails with a readable value instead of reading an empty vector.
    uint32_t waitForExit() {
        EXPECT_TRUE(waitFor([this] { return !finished.empty(); })) << "no OnFinished";
        std::lock_guard lock(mutex);
        return finished.empty() ? 9999 : finished.back();
    }
};

// Polls until pred holds, for at most a minute.
template <class P>
bool eventually(P pred) {
    // 6000 tries of 10 ms make the minute. The last check after the loop catches a condition that
    // became true during the final sleep.
    for (int i = 0; i < 6000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

// Signal 0 only tests for existence. A child that has ended but was not yet collected still exists
// for kill, so true here means it was also reaped.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The whole script is the one word after -c, so its quoting reaches the shell unchanged.
void shell(TProcess& p, const std::string& script) {
    p.SetAppName("/bin/sh");
    p.SetArguments({"-c", script});
}

class TempFolder {
public:
    // mkdtemp fills the trailing XXXXXX in place and creates the directory, which is why the
    // template must be a writable string.
    TempFolder() {
        std::string templ = (fs::temp_directory_path() / "kestrel-process-XXXXXX").string();
        path_ = mkdtemp(templ.data());
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing if the removal fails.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (fs::path(path_) / name).string(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(ProcessCommandLine, WordsQuotingAndTheTextOfTheCommandLine) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    } cases[] = {
        {"a b", {"a", "b"}},
        {"  a \t b  ", {"a", "b"}},
        {"\"my db.fdb\" x", {"my db.fdb", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"say \"\"hi\"\"\" \"\"", {"say \"hi\"", ""}},
        {"", {}},
    };
    // From the cases: blanks and tabs separate words, double quotes group text and may sit inside
    // a word, and a doubled quote inside quotes gives one literal quote. An empty pair of quotes
    // gives an empty word, and an empty line gives no words.
    for (const auto& c : cases) EXPECT_EQ(backup::SplitCommandLine(c.line), c.words) << c.line;
    // Round trip: whatever QuoteArgument produces splits back into the one original word, empty
    // words and embedded quotes and tabs included.
    for (const std::string word : {"plain", "with blank", "", "quote\"inside", "tab\there"})
        EXPECT_EQ(backup::SplitCommandLine(backup::QuoteArgument(word) + " next"),
                  (std::vector<std::string>{word, "next"}))
            << word;

    // AppName and CommandLine are trimmed at the start; AppName goes first between double quotes.
    TProcess p;
    p.SetAppName(" tool.exe ");
    p.SetCommandLine(" a b ");
    // Execute fails because the program does not exist. FullCommandLine still shows the trimmed,
    // quoted program, and LastError names it with the system's message.
    EXPECT_FALSE(p.Execute());
    EXPECT_EQ(p.FullCommandLine(), "\"tool.exe\" a b");
    EXPECT_NE(p.LastError().find("tool.exe"), std::string::npos) << p.LastError();
    EXPECT_NE(p.LastError().find("No such file"), std::string::npos) << p.LastError();
    EXPECT_FALSE(p.Active());

    // Arguments are passed whole and shown quoted.
    p.SetArguments({"my db.fdb", "-V"});
    // Setting arguments replaces the command line text with their quoted form, and only the word
    // that holds a blank gets quotes.
    EXPECT_EQ(p.CommandLine(), "\"my db.fdb\" -V");
    EXPECT_EQ(backup::ShowCommand(backup::TShowWindow::swShowNormal), 1);
    EXPECT_EQ(backup::ShowCommand(backup::TShowWindow::swShowMinNoActive), 7);
}

TEST(Process, OnFinishedReportsTheExitStatus) {
    struct Case {
        const char* script;
        uint32_t exitCode;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255}, {"kill -TERM $$", 128 + SIGTERM}};
    // In the last case the shell signals itself, and the runner reports a death by signal as 128
    // plus the signal number, as a shell does.
    for (const auto& c : cases) {
        Events events;
        TProcess p;
        events.attach(p);
        shell(p, c.script);
        p.SetWaitOptions({TProcessOption::poNoteExit});
        ASSERT_TRUE(p.Execute()) << p.LastError();
        EXPECT_EQ(events.waitForExit(), c.exitCode) << c.script;
        // OnIdle comes once per child, before OnFinished. With poNoteExit the runner stays Active
        // until OnFinished has come.
        EXPECT_EQ(events.idle, 1) << "OnIdle as soon as the child ran";
        EXPECT_TRUE(p.Idle());
        EXPECT_FALSE(p.Active()) << "idle again once OnFinished came";
    }
    // Without AppName the first word of the command line is the program.
    Events events;
    TProcess p;
    events.attach(p);
    // The quoted part after -c reaches the shell as a single argument.
    p.SetCommandLine("/bin/sh -c \"exit 4\"");
    p.SetWaitOptions({TProcessOption::poNoteExit});
    ASSERT_TRUE(p.Execute());
    EXPECT_EQ(events.waitForExit(), 4u);
}

TEST(Process, AThreeSecondChildKeepsTheRunnerActiveAndIsNoticedWhenItEnds) {
    Events events;
    TProcess p;
    events.attach(p);
    shell(p, "sleep 3; exit 7");
    p.SetWaitOptions({TProcessOption::poNoteExit});
    ASSERT_TRUE(p.Execute());
    // The pid is kept to show that the refused second Execute leaves the running child as it was.
    const pid_t child = p.ProcessId();
    EXPECT_TRUE(p.Active());
    // While it is active the setters are ignored and a second Execute starts nothing.
    p.SetCommandLine("exit 1");
    p.SetAppName("/bin/false");
    p.SetWaitOptions({});
    EXPECT_EQ(p.AppName(), "/bin/sh");
    // The text shows the arguments shell() set, the script quoted as one word because it holds
    // blanks.
    EXPECT_EQ(p.CommandLine(), "-c \"sleep 3; exit 7\"");
    EXPECT_EQ(p.WaitOptions(), backup::TProcessOptions{TProcessOption::poNoteExit});
    EXPECT_FALSE(p.Execute());
    EXPECT_EQ(p.ProcessId(), child);

    EXPECT_EQ(events.waitForExit(), 7u);
    EXPECT_FALSE(p.Active());
    // Exactly one OnFinished comes for the one child.
    EXPECT_EQ(events.finished.size(), 1u);
    // Once the child has ended, the setters take effect again.
    p.SetCommandLine("-c \"exit 1\"");
    EXPECT_EQ(p.CommandLine(), "-c \"exit 1\"") << "the setters work again";
}

TEST(Process, StartAndForgetLeavesTheRunnerFreeAndReportsNoEnd) {
    TempFolder dir;
    Events events;
    TProcess p;
    events.attach(p);
    shell(p, "sleep 1; echo first > " + dir.file("first"));
    ASSERT_TRUE(p.Execute());
    const pid_t first = p.ProcessId();
    // Without wait options Execute returns with the runner not Active, so it can start another
    // child at once.
    EXPECT_FALSE(p.Active());
    // A second child at once, while the first still runs.
    shell(p, "echo second > " + dir.file("second"));
    ASSERT_TRUE(p.Execute());
    EXPECT_NE(p.ProcessId(), first);
    // Each child brings its own OnIdle, even though neither is waited for.
    EXPECT_TRUE(events.waitFor([&] { return events.idle == 2; }));
    EXPECT_TRUE(eventually([&] { return fs::exists(dir.file("first")) && fs::exists(dir.file("second")); }));
    // RunningWatchers is a count shared by all runners; zero means every watcher has finished, so
    // the forgotten children have been collected.
    EXPECT_TRUE(eventually([] { return TProcess::RunningWatchers() == 0; })) << "the children's ends are collected";
    EXPECT_TRUE(processGone(first)) << "no zombie left";
    std::lock_guard lock(events.mutex);
    // No OnFinished comes without poNoteExit.
    EXPECT_TRUE(events.finished.empty());
}

TEST(Process, ForceExitKillsTheChildWhenTheRunnerGoes) {
    // Both option sets kill the child; the first shows that poForceExit alone also keeps the
    // runner waiting.
    for (const backup::TProcessOptions options :
         {backup::TProcessOptions{TProcessOption::poForceExit},
          backup::TProcessOptions{TProcessOption::poForceExit, TProcessOption::poNoteExit}}) {
        Events events;
        pid_t child = 0;
        {
            TProcess p;
            events.attach(p);
            shell(p, "sleep 30");
            p.SetWaitOptions(options);
            ASSERT_TRUE(p.Execute());
            child = p.ProcessId();
            EXPECT_TRUE(p.Active()) << "poForceExit alone also waits for the end";
            // Waiting for OnIdle makes sure the child has started before the block's end destroys
            // the runner.
            ASSERT_TRUE(events.waitFor([&] { return events.idle == 1; }));
        }
        // Destroying the runner kills the 30-second sleep, and the child must also be reaped, not
        // left behind.
        EXPECT_TRUE(eventually([&] { return processGone(child); })) << "killed and collected";
        EXPECT_TRUE(eventually([] { return TProcess::RunningWatchers() == 0; }));
        std::lock_guard lock(events.mutex);
        EXPECT_TRUE(events.finished.empty()) << "a released runner hears of no end";
    }
}

TEST(Process, ReleasedWhileTheWatcherWaitsTheChildRunsOnAndNoEventReachesTheRunner) {
    TempFolder dir;
    const std::string marker = dir.file("done");
    // The events write into an object that is freed right after the runner: under AddressSanitizer a
    // late event is a use after free, and without it the counters below tell.
    auto events = std::make_unique<Events>();
    auto p = std::make_unique<TProcess>();
    events->attach(*p);
    // Writes after the release: its output is still drained, so it neither blocks nor dies of SIGPIPE.
    shell(*p, "echo early; sleep 2; head -c 200000 /dev/zero; echo late; echo done > " + marker + "; exit 5");
    p->SetWaitOptions({TProcessOption::poNoteExit});
    ASSERT_TRUE(p->Execute());
    const pid_t child = p->ProcessId();
    // Waits until the child is past its first write, so the release happens during its two-second
    // sleep.
    ASSERT_TRUE(events->waitFor([&] { return events->output.find("early") != std::string::npos; }));
    // After the release the runner is inactive although the child is still alive.
    p->ReleaseApplication();
    EXPECT_FALSE(p->Active());
    // Snapshot of the output at release. It is compared with "early\n" at the end to show that
    // nothing reached the events after the release.
    const size_t outputAtRelease = events->output.size();
    p.reset();
    EXPECT_FALSE(processGone(child)) << "without poForceExit the child runs on";
    // The events are freed while the watcher still drains the child. Any later callback would
    // touch freed memory.
    events.reset();

    // Zero watchers means the child's end was collected after both objects were gone.
    EXPECT_TRUE(eventually([] { return TProcess::RunningWatchers() == 0; }));
    EXPECT_TRUE(processGone(child));
    EXPECT_TRUE(fs::exists(marker)) << "the child ended by itself after writing";
    // Six bytes: only the first echo arrived before the release.
    EXPECT_EQ(outputAtRelease, std::string("early\n").size());
}

TEST(Process, AChildThatWritesALotIsReadToTheEndBeforeItsEndIsReported) {
    Events events;
    TProcess p;
    events.attach(p);
    // 4 MiB is far more than a pipe buffer holds, so the child only gets through if the runner
    // keeps reading while it writes.
    const size_t bytes = 4 * 1024 * 1024;
    // tr turns each zero byte into x. The echo adds a newline, and the last line goes to stderr,
    // which arrives in the same output.
    shell(p, "head -c " + std::to_string(bytes) + " /dev/zero | tr '\\0' x; echo; echo to stderr 1>&2; exit 2");
    p.SetWaitOptions({TProcessOption::poNoteExit});
    ASSERT_TRUE(p.Execute());
    EXPECT_EQ(events.waitForExit(), 2u);
    std::lock_guard lock(events.mutex);
    // bytes plus eleven: every byte, the stderr line included, arrived before OnFinished.
    EXPECT_EQ(events.outputAtFinish, bytes + std::string("\nto stderr\n").size());
    // The first character that is not x is exactly at index bytes, so no data was lost or
    // reordered.
    EXPECT_EQ(events.output.find_first_not_of('x'), bytes);
    EXPECT_EQ(events.output.substr(bytes), "\nto stderr\n");
}

TEST(Process, TheChildGetsTheCredentialsInItsEnvironmentAndItsDirectory) {
    TempFolder dir;
    // The parent's values are set first. The empty-credentials case, which expects ":", shows that
    // the child's environment replaces them rather than inheriting them.
    setenv("ISC_USER", "PARENT", 1);
    setenv("ISC_PASSWORD", "parent-secret", 1);
    struct Case {
        backup::ToolCredentials credentials;
        std::string expected;
    } cases[] = {{{"ALICE", "s3cret word"}, "ALICE:s3cret word"}, {{"", ""}, ":"}};
    for (const auto& c : cases) {
        Events events;
        TProcess p;
        events.attach(p);
        // Prints user:password, then a bar and the child's working directory.
        shell(p, "printf '%s:%s' \"$ISC_USER\" \"$ISC_PASSWORD\"; printf '|%s' \"$(pwd)\"");
        p.SetEnvironment(backup::CredentialEnvironment(c.credentials));
        p.SetDirectory(dir.path());
        p.SetWaitOptions({TProcessOption::poNoteExit});
        ASSERT_TRUE(p.Execute());
        EXPECT_EQ(events.waitForExit(), 0u);
        // The expected path is the canonical form of the folder.
        EXPECT_EQ(events.output, c.expected + "|" + fs::canonical(dir.path()).string());
        if (!c.credentials.password.empty()) {
            // The password travels only in the environment and must not appear in the shown
            // command line.
            EXPECT_EQ(p.FullCommandLine().find(c.credentials.password), std::string::npos);
        }
    }
    // Removes the variables again, so later tests do not see them.
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");

    TProcess p;
    shell(p, "exit 0");
    // A working directory that does not exist makes Execute fail with the system's error text.
    p.SetDirectory(dir.file("missing"));
    EXPECT_FALSE(p.Execute());
    EXPECT_NE(p.LastError().find("No such file"), std::string::npos) << p.LastError();
}

TEST(RunTool, StreamsTheOutputOnTheCallersThreadAndReturnsTheExitStatus) {
    std::vector<std::string> pieces;
    const std::thread::id caller = std::this_thread::get_id();
    bool otherThread = false;
    const backup::ToolResult r =
        backup::RunTool("/bin/sh", {"-c", "echo one; sleep 1; echo two; exit 6"}, {}, [&](std::string_view piece) {
            // Records whether any piece arrived on a thread other than the caller's.
            otherThread = otherThread || std::this_thread::get_id() != caller;
            pieces.emplace_back(piece);
        });
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 6u);
    EXPECT_FALSE(r.succeeded());
    EXPECT_FALSE(otherThread);
    // The one-second sleep separates the two writes, so at least two pieces show that output is
    // streamed rather than gathered at exit.
    ASSERT_GE(pieces.size(), 2u) << "the output came as it was written";
    std::string all;
    for (const auto& p : pieces) all += p;
    EXPECT_EQ(all, "one\ntwo\n");

    // With a program that does not exist, RunTool accepts an empty callback; started is false and
    // the error names the path.
    const backup::ToolResult missing = backup::RunTool("/no/such/tool", {}, {}, {});
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("/no/such/tool"), std::string::npos) << missing.error;
}

}  // namespace
