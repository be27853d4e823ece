// kestrel-admin's backup and restore: the backup tool run through the process runner, with the
// command lines of the backup and restore dialogs; the tool's output is passed on as it arrives.
#include <filesystem>
#include <ostream>

#include "admin/commands.h"
#include "backup/backup_tool.h"
#include "backup/command_lines.h"
#include "backup/run_tool.h"

namespace admin {

namespace {

int runBackupTool(const std::vector<std::string>& arguments, const Credentials& login, std::ostream& out,
                  std::ostream& err) {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::current_path(ec);
    const std::string program = backup::BackupToolProgram(ec ? "." : dir.string());
    if (program.empty()) {
        err << "kestrel-admin: the backup tool gbak is neither in the working directory nor on PATH\n";
        return kExitFailure;
    }
    const backup::ToolResult result =
        backup::RunTool(program, arguments, {login.user, login.password}, [&out](std::string_view piece) {
            out << piece;
            out.flush();
        });
    if (!result.started) {
        err << "kestrel-admin: " << result.error << "\n";
        return kExitFailure;
    }
    if (result.exitCode != 0) err << "kestrel-admin: the backup tool ended with exit status " << result.exitCode << "\n";
    // An exit status above 255 cannot be handed on as it is.
    return result.exitCode > 255 ? kExitFailure : static_cast<int>(result.exitCode);
}

}  // namespace

int Backup(const std::string& dbPath, const std::string& backupFile, bool verbose, const Credentials& login,
           std::ostream& out, std::ostream& err) {
    backup::BackupOptions options;
    options.verbose = verbose;
    return runBackupTool(backup::BackupArguments(dbPath, backupFile, options), login, out, err);
}

int Restore(const std::string& backupFile, const std::string& dbPath, bool replace, bool verbose,
            const Credentials& login, std::ostream& out, std::ostream& err) {
    backup::RestoreOptions options;
    options.replace = replace;
    options.verbose = verbose;
    return runBackupTool(backup::RestoreArguments(backupFile, dbPath, options), login, out, err);
}

}  // namespace admin
