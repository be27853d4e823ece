#pragma once
// The command line of kestrel-admin's commands: options, flags and positional arguments.
#include <cstddef>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace admin {

// A wrong command line; Main prints its text and the usage, and exits with kExitUsage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // without the leading "--"

    std::string option(const std::string& name) const {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
    std::string required(const std::string& command, const std::string& name) const {
        const std::string v = option(name);
        if (v.empty()) throw UsageError(command + ": --" + name + " is required");
        return v;
    }
};

// Reads "--name VALUE" and "--name=VALUE" options, "--name" flags (stored with the value "1"),
// each at most once, and positional arguments, from args[from] on. "--password" is refused: a
// password never goes on the command line. Throws UsageError naming command.
CommandLine parse(const std::string& command, const std::vector<std::string>& args, size_t from,
                  const std::set<std::string>& allowed, const std::set<std::string>& flags = {});

// Exactly count positional arguments, or UsageError.
void expectPositional(const std::string& command, const CommandLine& cl, size_t count);

}  // namespace admin
