/*
 * Runs kestrel-admin. Main checks for a help request, picks the command by its first word, reads
 * the remaining words with parse and expectPositional, and calls that command's function with
 * credentials from EnvironmentCredentials. Results go to out. A UsageError becomes its message
 * plus the usage text on err with kExitUsage; any other std::exception becomes its message with
 * kExitFailure. Backup and restore return the tool's status instead of kExitOk.
 */
#include "admin/commands.h"

#include <ostream>

#include "admin/command_line.h"
#include "app/ib_master_dm.h"

namespace admin {

namespace {

// Only the exact texts "10", "7" and "4" are accepted; "07" or " 7" throw UsageError.
int levelOf(const std::string& text) {
    if (text == "10") return app::alAdmin;
    if (text == "7") return app::alNormal;
    if (text == "4") return app::alReadOnly;
    throw UsageError("model add: --level must be 10 (administrator), 7 (normal) or 4 (read only), not \"" + text + "\"");
}

}  // namespace

// Built once, on the first call. Main prints it for a help request and after every usage error.
const std::string& UsageText() {
    static const std::string text =
        "Usage: kestrel-admin COMMAND [ARGUMENTS]\n"
        "\n"
        "Commands:\n"
        "  repo init PATH\n"
        "      Creates an empty model repository database at PATH. An existing file is left alone.\n"
        "  model add --repo PATH --name NAME --db DBPATH --user USER [--level 10|7|4] [--role ROLE]\n"
        "      Registers the model NAME for the database DBPATH in the repository PATH, with USER as\n"
        "      its user at the access level (10 administrator, the default; 7 normal; 4 read only)\n"
        "      and its first version 0.0. Prints the new model's id.\n"
        "  catalog --db DBPATH [--user USER] [--page PAGE]\n"
        "      Prints the relations of the database with their fields, constraints and indices; with\n"
        "      --page, the objects of another catalog page instead, one line each. PAGE is one of\n"
        "      views, functions, indices, procedures, triggers, constraints, users, domains,\n"
        "      generators, exceptions, dependencies.\n"
        "  update-script --repo PATH (--model NAME | --model-id N) [--user USER]\n"
        "  undo-script --repo PATH (--model NAME | --model-id N) [--user USER]\n"
        "      Prints the update script (every executed statement, oldest first) or the undo script\n"
        "      (every undo statement, newest first) of the model's current version and revision.\n"
        "  run-script --db DBPATH [--check] FILE\n"
        "      Runs the SQL script FILE on the database in one transaction, as the SQL editor does\n"
        "      (SET TERM, SET SQL DIALECT and COMMIT work as in isql). The first failing statement\n"
        "      stops it and rolls back everything since the script's last COMMIT; its error is\n"
        "      printed as FILE:LINE:COLUMN: message. --check runs every statement, reports each\n"
        "      failing one and keeps nothing.\n"
        "  extract-ddl --db DBPATH [--user USER]\n"
        "      Prints a script that re-creates the metadata of the database: generators with their\n"
        "      values, exceptions, external functions, domains, tables with their keys, foreign keys,\n"
        "      indices and checks, views, procedures, triggers, roles, grants and descriptions. It\n"
        "      starts with SET SQL DIALECT n, holds no CREATE DATABASE and runs in an empty database of\n"
        "      the same dialect through isql or run-script. Names the server generated (INTEG_n,\n"
        "      RDB$PRIMARYn, ...) are left out.\n"
        "  backup --db DBPATH --out FILE [--user USER] [--verbose]\n"
        "      Backs up the database into FILE with the backup tool gbak (in the working directory,\n"
        "      else on PATH), passing its output on as it arrives (every step with --verbose). The\n"
        "      exit status is the tool's.\n"
        "  restore --in FILE --db NEWPATH [--user USER] [--replace] [--verbose]\n"
        "      Creates the database NEWPATH from the backup FILE with gbak; an existing NEWPATH is\n"
        "      refused unless --replace is given. The exit status is the tool's.\n"
        "  exports MODULE\n"
        "      Prints the functions the library file MODULE exports (the export table of a Windows DLL,\n"
        "      the function symbols of a shared object's dynamic symbol table), one a line: the name,\n"
        "      TAB, the ordinal (of a shared object: the symbol's index), TAB, the function's address\n"
        "      in decimal. A file that cannot be read as a module prints the reason and exits with 1.\n"
        "  --help\n"
        "      Prints this text.\n"
        "\n"
        "A database is a file path (opened by the embedded engine) or server:path.\n"
        "The connections log in as ISC_USER (SYSDBA when unset; a command's --user overrides it) with\n"
        "the password in ISC_PASSWORD; the embedded engine needs no password. Passwords are never\n"
        "taken from the command line.\n"
        "\n"
        "Exit status: 0 done, 1 the database or the file system refused (the server's message is\n"
        "printed), 2 wrong command line; backup and restore exit with the backup tool's status.\n";
    return text;
}

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        // An empty argument list is a usage error, so err receives the usage text and the result
        // is kExitUsage.
        if (args.empty()) throw UsageError("no command given");
        for (const auto& a : args) {
            // "--help" and "-h" are recognised anywhere, even after a command's other words, and
            // win over everything else: "catalog --db x --help" prints the usage. "help" counts
            // only as the first word; the address comparison leaves a later "help", such as a file
            // of that name, alone.
            if (a == "--help" || a == "-h" || (a == "help" && &a == &args.front())) {
                out << UsageText();
                return kExitOk;
            }
        }
        const std::string& command = args[0];
        if (command == "repo") {
            // repo and model take their sub-command as the second word, so their parsing starts at
            // index 2.
            if (args.size() < 2 || args[1] != "init") throw UsageError("repo: the only sub-command is init");
            // No options are allowed, and the single positional word is the path.
            const CommandLine cl = parse("repo init", args, 2, {});
            expectPositional("repo init", cl, 1);
            RepoInit(cl.positional[0], EnvironmentCredentials());
            out << "Created the model repository " << cl.positional[0] << "\n";
            return kExitOk;
        }
        if (command == "model") {
            if (args.size() < 2 || args[1] != "add") throw UsageError("model: the only sub-command is add");
            const std::string name = "model add";
            const CommandLine cl = parse(name, args, 2, {"repo", "name", "db", "user", "level", "role"});
            expectPositional(name, cl, 0);
            ModelAddRequest r;
            r.repository = cl.required(name, "repo");
            r.name = cl.required(name, "name");
            r.dbPath = cl.required(name, "db");
            r.user = cl.required(name, "user");
            // Without --level the model gets alAdmin. A given level goes through levelOf, so
            // "--level=5" is a usage error.
            r.level = cl.options.count("level") ? levelOf(cl.option("level")) : app::alAdmin;
            r.role = cl.option("role");
            out << ModelAdd(r, EnvironmentCredentials()) << "\n";
            return kExitOk;
        }
        if (command == "catalog") {
            const CommandLine cl = parse(command, args, 1, {"db", "user", "page"});
            expectPositional(command, cl, 0);
            const std::string db = cl.required(command, "db");
            // --user, when given, replaces the login user for this connection only.
            const Credentials login = EnvironmentCredentials(cl.option("user"));
            // The presence of --page decides, not its value. "--page=" therefore reaches
            // CatalogPage with an empty name and fails there as an unknown page.
            if (!cl.options.count("page")) {
                Catalog(db, login, out);
                return kExitOk;
            }
            CatalogPage(db, cl.option("page"), login, out);
            return kExitOk;
        }
        if (command == "update-script" || command == "undo-script") {
            const CommandLine cl = parse(command, args, 1, {"repo", "model", "model-id", "user"});
            expectPositional(command, cl, 0);
            const std::string repo = cl.required(command, "repo");
            const bool byId = cl.options.count("model-id") > 0;
            // Exactly one of the two must be given: both or neither throw.
            if (byId == (cl.options.count("model") > 0))
                throw UsageError(command + ": name the model with either --model NAME or --model-id N");
            long long id = 0;
            if (byId) {
                // A stoll failure becomes 0 so it meets the same error as 0 or a negative id.
                // stoll reads a leading number, so "12abc" is taken as 12.
                try {
                    id = std::stoll(cl.option("model-id"));
                } catch (const std::exception&) {
                    id = 0;
                }
                if (id <= 0) throw UsageError(command + ": --model-id takes a model's id, a positive number");
            }
            // With --model-id the name passed is empty; with --model the id stays 0.
            out << ChangeScript(repo, cl.option("model"), id, command == "undo-script",
                                EnvironmentCredentials(cl.option("user")));
            return kExitOk;
        }
        if (command == "extract-ddl") {
            const CommandLine cl = parse(command, args, 1, {"db", "user"});
            expectPositional(command, cl, 0);
            const std::string db = cl.required(command, "db");
            ExtractDdl(db, EnvironmentCredentials(cl.option("user")), out);
            return kExitOk;
        }
        if (command == "run-script") {
            // check is a flag, so "--check=yes" is refused as taking no value.
            const CommandLine cl = parse(command, args, 1, {"db"}, {"check"});
            const std::string db = cl.required(command, "db");
            // A missing file gets its own message before expectPositional, which would only say
            // that an argument is missing.
            if (cl.positional.empty()) throw UsageError(command + ": the script FILE is missing");
            expectPositional(command, cl, 1);
            const bool check = cl.options.count("check") > 0;
            const std::string& file = cl.positional[0];
            // RunScript receives err for its reports. A false result returns kExitFailure with
            // nothing written to out.
            if (!RunScript(db, file, check, EnvironmentCredentials(), err)) return kExitFailure;
            // The out line tells the two modes apart: "No errors in FILE" after a check,
            // "Committed FILE" after a run.
            out << (check ? "No errors in " : "Committed ") << file << "\n";
            return kExitOk;
        }
        if (command == "backup") {
            const CommandLine cl = parse(command, args, 1, {"db", "out", "user"}, {"verbose"});
            expectPositional(command, cl, 0);
            const std::string db = cl.required(command, "db");
            const std::string file = cl.required(command, "out");
            // Backup's result is returned unchanged, so the backup tool's exit status becomes the
            // program's.
            return Backup(db, file, cl.options.count("verbose") > 0, EnvironmentCredentials(cl.option("user")), out, err);
        }
        if (command == "restore") {
            const CommandLine cl = parse(command, args, 1, {"in", "db", "user"}, {"replace", "verbose"});
            expectPositional(command, cl, 0);
            const std::string file = cl.required(command, "in");
            const std::string db = cl.required(command, "db");
            // replace and verbose are flags, so each is true only when given without a value.
            return Restore(file, db, cl.options.count("replace") > 0, cl.options.count("verbose") > 0,
                           EnvironmentCredentials(cl.option("user")), out, err);
        }
        if (command == "exports") {
            const CommandLine cl = parse(command, args, 1, {});
            // As with run-script, a missing module gets its own message before the count is
            // checked.
            if (cl.positional.empty()) throw UsageError(command + ": the MODULE file is missing");
            expectPositional(command, cl, 1);
            Exports(cl.positional[0], out);
            return kExitOk;
        }
        // Any other first word lands here, including an option such as "--db" placed before the
        // command.
        throw UsageError("unknown command " + command);
    } catch (const UsageError& e) {
        // A blank line separates the message from the usage text.
        err << "kestrel-admin: " << e.what() << "\n\n" << UsageText();
        return kExitUsage;
    } catch (const std::exception& e) {
        // db::Error carries the server's message lines.
        err << "kestrel-admin: " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace admin
