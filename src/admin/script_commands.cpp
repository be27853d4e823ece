// kestrel-admin's commands on scripts: run-script and extract-ddl.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "admin/commands.h"
#include "admin/connect.h"
#include "app/compile.h"
#include "app/ib_master_dm.h"
#include "db/connection.h"
#include "db/statement_list.h"
#include "reverse/extract_ddl.h"
#include "startup/application.h"

namespace admin {

namespace {

namespace fs = std::filesystem;

std::string readScript(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw std::runtime_error("cannot read the script " + path + ": it is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the script " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read the script " + path + ": " + std::strerror(errno));
    return text.str();
}

// "FILE:LINE:COLUMN: " and the server's first message line, its further lines indented below.
void printScriptError(std::ostream& err, const std::string& file, const app::ScriptError& e) {
    err << file;
    if (e.line > 0) {
        err << ":" << e.line;
        if (e.column > 0) err << ":" << e.column;
    }
    err << ":";
    if (e.messages.empty()) err << " the statement failed\n";
    for (size_t i = 0; i < e.messages.size(); ++i) err << (i == 0 ? " " : "  ") << e.messages[i] << "\n";
}

}  // namespace

bool RunScript(const std::string& dbPath, const std::string& scriptFile, bool checkOnly, const Credentials& login,
               std::ostream& err) {
    const db::StatementList lines = db::StatementList::fromText(readScript(scriptFile));

    startup::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    Connect(m.DefaultDatabase, dbPath, login);  // the script connection takes its parameters from it

    if (checkOnly) {
        // The syntax check: every failing statement is reported and skipped, and nothing is kept.
        int failures = 0;
        m.ShowErrors = true;
        m.ErrorDisplay = [&](const app::ScriptError& e) {
            printScriptError(err, scriptFile, e);
            ++failures;
        };
        const int result = m.Compile(lines, true, false, false);
        if (failures > 0) {
            err << "kestrel-admin: " << failures << (failures == 1 ? " error" : " errors") << " in " << scriptFile
                << "; nothing was changed\n";
            return false;
        }
        if (result != 0) {
            err << "kestrel-admin: " << scriptFile << ": the check could not be completed; nothing was changed\n";
            return false;
        }
        return true;
    }

    // Without ShowErrors the first failure ends the run; LastScriptError says which it was (a
    // failure of the final commit, such as a foreign key added over violating rows, has no place).
    if (m.Compile(lines, false, false, false) == 0) return true;
    if (m.LastScriptError) printScriptError(err, scriptFile, *m.LastScriptError);
    err << "kestrel-admin: " << scriptFile << " failed; its open transaction was rolled back\n";
    return false;
}

void ExtractDdl(const std::string& dbPath, const Credentials& login, std::ostream& out) {
    db::Connection connection;
    Connect(connection, dbPath, login);
    out << reverse::ExtractDdl(connection);
}

}  // namespace admin
