/*
 * Runs one program to its end through a TProcess and passes the login in the child's environment
 * rather than on its command line. The watcher thread's OnOutput and OnFinished handlers only push
 * into a mutex-guarded mailbox and notify it. The calling thread waits on that mailbox, hands each
 * output piece to the callback with the lock released, and returns once the exit status is set and
 * no piece is left.
 */
#include "backup/run_tool.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "backup/process.h"

namespace backup {

std::map<std::string, std::optional<std::string>> CredentialEnvironment(const ToolCredentials& credentials) {
    // An empty credential becomes nullopt, which removes the variable from the child's environment
    // instead of setting it to an empty value; for example, user "" means the child gets no
    // ISC_USER at all.
    auto value = [](const std::string& s) { return s.empty() ? std::nullopt : std::optional<std::string>(s); };
    return {{"ISC_USER", value(credentials.user)}, {"ISC_PASSWORD", value(credentials.password)}};
}

ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
                   const ToolCredentials& credentials, const std::function<void(std::string_view)>& output) {
    // The watcher's events only queue; this thread hands the output on and notes the end.
    struct Mailbox {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::string> pieces;
        std::optional<uint32_t> exitCode;
    } box;

    ToolResult result;
    {
        // The mailbox is declared before the process, so it outlives it. The destructor returns
        // only after any running event has finished, so the handlers' reference to the mailbox
        // never dangles.
        TProcess process;
        process.SetAppName(program);
        process.SetArguments(arguments);
        process.SetEnvironment(CredentialEnvironment(credentials));
        // Without poNoteExit no OnFinished arrives, exitCode is never set, and the loop below
        // would wait forever.
        process.SetWaitOptions({TProcessOption::poNoteExit});
        process.OnOutput = [&box](TProcess&, std::string_view text) {
            std::lock_guard lock(box.mutex);
            box.pieces.emplace_back(text);
            box.changed.notify_one();
        };
        process.OnFinished = [&box](TProcess&, uint32_t code) {
            std::lock_guard lock(box.mutex);
            box.exitCode = code;
            box.changed.notify_one();
        };
        // A failed start raises no event, so returning here leaves started false and the error
        // text set.
        if (!process.Execute()) {
            result.error = process.LastError();
            return result;
        }
        result.started = true;
        for (;;) {
            std::unique_lock lock(box.mutex);
            box.changed.wait(lock, [&] { return !box.pieces.empty() || box.exitCode; });
            // OnFinished comes after every output piece, so the exit status is taken only once the
            // queue is empty; no output is lost.
            if (box.pieces.empty()) {
                result.exitCode = *box.exitCode;
                break;
            }
            const std::string piece = std::move(box.pieces.front());
            box.pieces.pop_front();
            // The lock is released before the callback so that the watcher can keep queueing while
            // the callback runs.
            lock.unlock();
            if (output) output(piece);
        }
    }
    return result;
}

}  // namespace backup
