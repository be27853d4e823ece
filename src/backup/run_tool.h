#pragma once
// Running the backup tool to its end without a window: for the command-line companion and for
// headless runs of backup and restore. Also what every run of the tool shares: how it logs in and
// how its end is told.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backup {

// The login the tool uses. It reaches the tool in its environment (ISC_USER, ISC_PASSWORD), never
// on its command line, where any user of the machine could read it.
struct ToolCredentials {
    std::string user;
    std::string password;
};
// The environment changes for the child: ISC_USER and ISC_PASSWORD set to the credentials, or
// removed where a credential is empty (so that none of the caller's own reaches the tool).
std::map<std::string, std::optional<std::string>> CredentialEnvironment(const ToolCredentials& credentials);

// What starting the tool takes: the program (BackupToolProgram) and the login.
struct ToolSetup {
    std::string program;
    ToolCredentials credentials;
};

// How a backup or restore that was asked for ended.
enum class ToolOutcome {
    NotAvailable,  // no backup tool: nothing ran
    Cancelled,     // the user closed the dialog without starting the tool
    Started,       // the tool runs on (nobody waits for it)
    Succeeded,     // the tool ended with exit status 0
    Failed         // the tool could not be started or ended with another status
};

struct ToolResult {
    bool started = false;
    std::string error;      // why it could not be started
    uint32_t exitCode = 0;  // when started
    bool succeeded() const { return started && exitCode == 0; }
};

// Runs program with the arguments and waits for its end. Its output (standard output and error,
// merged) goes to output on the calling thread, piece by piece as it arrives.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
                   const ToolCredentials& credentials, const std::function<void(std::string_view)>& output);

}  // namespace backup
