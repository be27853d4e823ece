/*
 * Turns the words after a command into a CommandLine. A word shorter than two characters or not
 * starting with '-' is positional, a word starting with "--" is an option or flag, and any other
 * word starting with '-' is a UsageError. Flags are checked first, so a name in both sets acts as
 * a flag. A value comes after '=' or from the next word, which is then skipped.
 */
#include "admin/command_line.h"

namespace admin {

CommandLine parse(const std::string& command, const std::vector<std::string>& args, size_t from,
                  const std::set<std::string>& allowed, const std::set<std::string>& flags) {
    CommandLine cl;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" counts as positional.
        if (a.size() < 2 || a[0] != '-') {
            cl.positional.push_back(a);
            continue;
        }
        if (a.rfind("--", 0) != 0) throw UsageError(command + ": unknown option " + a);
        std::string name = a.substr(2), value;
        const size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        if (name == "password")
            throw UsageError(command + ": a password is never given on the command line; set ISC_PASSWORD");
        if (flags.count(name)) {
            if (eq != std::string::npos) throw UsageError(command + ": --" + name + " takes no value");
            if (cl.options.count(name)) throw UsageError(command + ": --" + name + " is given twice");
            cl.options[name] = "1";
            continue;
        }
        if (eq == std::string::npos) {
            if (!allowed.count(name)) throw UsageError(command + ": unknown option --" + name);
            if (i + 1 >= args.size()) throw UsageError(command + ": --" + name + " needs a value");
            // The next word is taken even when it starts with "--": "--db --user" gives db the
            // value "--user".
            value = args[++i];
        }
        if (!allowed.count(name)) throw UsageError(command + ": unknown option --" + name);
        if (cl.options.count(name)) throw UsageError(command + ": --" + name + " is given twice");
        cl.options[name] = value;
    }
    return cl;
}

void expectPositional(const std::string& command, const CommandLine& cl, size_t count) {
    if (cl.positional.size() < count) throw UsageError(command + ": an argument is missing");
    if (cl.positional.size() > count) throw UsageError(command + ": unexpected argument " + cl.positional[count]);
}

}  // namespace admin
