/*
 * Builds gbak argument lists and display command lines from the option structs. Each option set
 * becomes one ordered list of flags, and both the argument vector and the text form walk that same
 * list, so they agree on which flags appear and in what order.
 */
#include "backup/command_lines.h"

#include "backup/process.h"

namespace backup {

namespace {

// A flag is emitted only when on is true; the list's order is the command line's order.
struct Flag {
    bool on;
    const char* option;
};

std::vector<Flag> backupFlags(const BackupOptions& o) {
    // The first entry is always on, so exactly one of -T and -NT appears.
    return {{true, o.transportable ? "-T" : "-NT"}, {o.metadataOnly, "-M"},  {o.noGarbageCollection, "-G"},
            {o.ignoreLimbo, "-L"},                  {o.ignoreChecksum, "-IG"}, {o.verbose, "-V"}};
}

std::vector<Flag> restoreFlags(const RestoreOptions& o) {
    // -C is always on and always comes first.
    return {{true, "-C"},           {o.replace, "-REP"},           {o.commitEachTable, "-O"}, {o.withoutShadows, "-K"},
            {o.deactivateIndexes, "-I"}, {o.noValidity, "-NO"}, {o.verbose, "-V"}};
}

std::vector<std::string> arguments(const std::string& first, const std::string& second, const std::vector<Flag>& flags) {
    // The two file names stay single, unquoted elements ahead of the flags.
    std::vector<std::string> args{first, second};
    for (const Flag& f : flags)
        if (f.on) args.push_back(f.option);
    return args;
}

}  // namespace

std::string BackupOptionText(const BackupOptions& options) {
    std::string text;
    // Each chosen flag is prefixed with a blank: transportable and verbose give " -T -V".
    for (const Flag& f : backupFlags(options))
        if (f.on) text += std::string(" ") + f.option;
    return text;
}

std::string RestoreOptionText(const RestoreOptions& options) {
    std::string text;
    // Each flag is followed by a blank: the default RestoreOptions, with only replace on, give "-C
    // -REP ".
    for (const Flag& f : restoreFlags(options))
        if (f.on) text += std::string(f.option) + " ";
    return text;
}

std::vector<std::string> BackupArguments(const std::string& database, const std::string& backupFile,
                                         const BackupOptions& options) {
    return arguments(database, backupFile, backupFlags(options));
}

std::vector<std::string> RestoreArguments(const std::string& backupFile, const std::string& database,
                                          const RestoreOptions& options) {
    return arguments(backupFile, database, restoreFlags(options));
}

std::string BackupCommandLine(const std::string& database, const std::string& backupFile,
                              const BackupOptions& options) {
    // QuoteArgument leaves a plain name as it is and quotes an empty name or one with blanks, tabs
    // or quotes, doubling any quotes: my db.fdb becomes "my db.fdb".
    return QuoteArgument(database) + " " + QuoteArgument(backupFile) + " " + BackupOptionText(options);
}

std::string RestoreCommandLine(const std::string& backupFile, const std::string& database,
                               const RestoreOptions& options) {
    return QuoteArgument(backupFile) + " " + QuoteArgument(database) + " " + RestoreOptionText(options);
}

}  // namespace backup
