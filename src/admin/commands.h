#pragma once
// The commands of kestrel-admin, Kestrel's command-line companion for headless work. Main reads
// the command line (command_line.h) and calls them; each group lives in a file of its own:
// repository_commands.cpp, catalog_commands.cpp, script_commands.cpp, backup_commands.cpp,
// exports_command.cpp.
#include <iosfwd>
#include <string>
#include <vector>

#include "admin/connect.h"

namespace catalog { class TRelationsDM; }

namespace admin {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the database or the file system refused
inline constexpr int kExitUsage = 2;    // the command line was wrong

const std::string& UsageText();

// Creates an empty model repository at path; an existing file is refused and left as it is.
// Throws db::Error.
void RepoInit(const std::string& path, const Credentials& login);

struct ModelAddRequest {
    std::string repository;  // the repository database
    std::string name;        // MODELLNAME
    std::string dbPath;      // DBPATH
    std::string user;        // the model's user (USRNAME)
    int level = 10;          // ADMINR: 10, 7 or 4
    std::string role;        // ROLESTRING, empty for none
};
// Registers a model with its user row and first version row; returns the new MODELLID.
// Throws db::Error.
long long ModelAdd(const ModelAddRequest& request, const Credentials& login);

// Prints every relation of the open relation data sets: its fields, constraints and indices, one
// block per relation, walking Relations from its first row.
void PrintCatalog(catalog::TRelationsDM& relations, int dialect, std::ostream& out);

// Connects to dbPath and prints its catalog. Throws db::Error.
void Catalog(const std::string& dbPath, const Credentials& login, std::ostream& out);

// Prints the objects of one catalog page (views, functions, indices, procedures, triggers,
// constraints, users, domains, generators, exceptions, dependencies), one line each. An unknown
// page is a UsageError, raised before connecting. Throws db::Error.
void CatalogPage(const std::string& dbPath, const std::string& page, const Credentials& login, std::ostream& out);

// Connects to dbPath and prints the script that re-creates its metadata (reverse::ExtractDdl).
// Nothing is printed when the catalog cannot be read. Throws db::Error.
void ExtractDdl(const std::string& dbPath, const Credentials& login, std::ostream& out);

// The update script (executed statements, oldest first) or the undo script (undo statements, newest
// first) of a model's current version and revision, in the text form. The model is named by its id,
// or by its name when modelId is 0; a name that several models share is refused, listing their ids.
// Throws db::Error.
std::string ChangeScript(const std::string& repository, const std::string& modelName, long long modelId, bool undo,
                         const Credentials& login);

// Runs the script in the file on the database as the free SQL editor runs it: in one transaction,
// with the script's SET TERM, SET SQL DIALECT, COMMIT and ROLLBACK; the first failing statement
// ends the run and rolls back what the script did since its last COMMIT. With checkOnly (the syntax
// check) every statement runs, the failing ones are skipped, and everything is rolled back.
// Each failing statement is written to err as "FILE:LINE:COLUMN: message" (the column, or line and
// column, left out where the server names no position). Returns true when the script committed,
// or, checking, when no statement failed. Throws std::runtime_error when the file cannot be read,
// db::Error when the database cannot be opened; then nothing has run.
bool RunScript(const std::string& dbPath, const std::string& scriptFile, bool checkOnly, const Credentials& login,
               std::ostream& err);

// Backs up the database into the backup file with the backup tool (gbak in the working directory,
// else on PATH), as the backup dialog does with the default options (-NT; -V with verbose). The
// tool logs in as login, through its environment; its output goes to out as it arrives. Returns the
// tool's exit status; kExitFailure when it is not found or cannot be started (said on err).
int Backup(const std::string& dbPath, const std::string& backupFile, bool verbose, const Credentials& login,
           std::ostream& out, std::ostream& err);
// Creates the database from the backup file (-C; -R with replace, -V with verbose), as Backup runs.
int Restore(const std::string& backupFile, const std::string& dbPath, bool replace, bool verbose,
            const Credentials& login, std::ostream& out, std::ostream& err);
// Prints the exports of the library module file, one a line as the module reader lists them: the
// name, TAB, the ordinal (of an ELF shared object: the symbol's index), TAB, the function's address
// in decimal. Throws actions::peinfo::ModuleReadError when the file cannot be read as a module,
// also when it is neither a PE module nor an ELF shared object.
void Exports(const std::string& moduleFile, std::ostream& out);

// Runs a command line (without the program name); returns the exit status.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace admin
