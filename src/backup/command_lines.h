#pragma once
// The backup tool's command lines for a backup and a restore: the options in their order, the
// arguments as the tool receives them, and the same as one line of text.
#include <string>
#include <vector>

namespace backup {

// The backup dialog's "Backup Options".
struct BackupOptions {
    bool transportable = false;        // "Transportable Format": -T, else -NT
    bool metadataOnly = false;         // "Backup Metadata only": -M
    bool noGarbageCollection = false;  // "Disable Garbage Collection": -G
    bool ignoreLimbo = false;          // "Ignore Transactions in Limbo": -L
    bool ignoreChecksum = false;       // "Ignore Checksum": -IG
    bool verbose = false;              // "Verbose Output": -V
};

// The restore dialog's "Restore Options".
struct RestoreOptions {
    bool replace = true;             // "Replace Existing Database": -REP (see RestoreOptionText)
    bool commitEachTable = false;    // "Commit after each Table": -O
    bool withoutShadows = false;     // "Restore without Shadows": -K
    bool deactivateIndexes = false;  // "Deactivate Indexes": -I
    bool noValidity = false;         // "Do not Restore Validity Conditions": -NO
    bool verbose = false;            // "Verbose Output": -V
};

// " -T" or " -NT", then " -M", " -G", " -L", " -IG", " -V" as chosen.
std::string BackupOptionText(const BackupOptions& options);
// "-C ", then "-REP ", "-O ", "-K ", "-I ", "-NO ", "-V " as chosen (each ends with a blank).
// Replacing is "-REP": Firebird's gbak reads "-R" as -RECREATE_DATABASE, which refuses a file that
// exists unless OVERWRITE follows, so "-R" would not replace anything.
std::string RestoreOptionText(const RestoreOptions& options);

// The tool's arguments: database, backup file, then the options; each file name whole.
std::vector<std::string> BackupArguments(const std::string& database, const std::string& backupFile,
                                         const BackupOptions& options);
// Backup file, database, then the options.
std::vector<std::string> RestoreArguments(const std::string& backupFile, const std::string& database,
                                          const RestoreOptions& options);

// The same as text: database, " ", backup file, " ", the option text (so two blanks stand before
// the first option). A file name that holds blanks or quotes is written between double quotes.
std::string BackupCommandLine(const std::string& database, const std::string& backupFile,
                              const BackupOptions& options);
// Backup file, " ", database, " ", the option text (which ends with a blank).
std::string RestoreCommandLine(const std::string& backupFile, const std::string& database,
                               const RestoreOptions& options);

}  // namespace backup
