/*
 * Looks for the gbak backup tool first in a given directory and then along PATH, either accepting
 * any existing file or requiring a program that can be started.
 */
#include "backup/backup_tool.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace backup {

namespace fs = std::filesystem;

namespace {

bool executable(const fs::path& p) {
    std::error_code ec;
    // The path must be a regular file with execute permission for this process; a filesystem error
    // counts as not found.
    return fs::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
}

// The executable "gbak" in a directory of PATH, or empty.
std::string gbakOnPath() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    // With PATH "/usr/bin::/opt/fb/bin", this checks /usr/bin/gbak and then /opt/fb/bin/gbak;
    // empty parts are skipped rather than meaning the current directory.
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        if (!part.empty()) {
            const fs::path p = fs::path(part) / "gbak";
            if (executable(p)) return p.string();
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

}  // namespace

std::string FindBackupTool(const std::string& dir) {
    std::error_code ec;
    for (const char* name : {"gbak", "gbak.exe", "gbak32.dll"}) {
        const fs::path p = fs::path(dir) / name;
        // Existence is enough here, with no permission check, unlike BackupToolProgram.
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return gbakOnPath();
}

std::string BackupToolProgram(const std::string& dir) {
    for (const char* name : {"gbak", "gbak.exe"}) {
        const fs::path p = fs::path(dir) / name;
        if (executable(p)) return p.string();
    }
    return gbakOnPath();
}

}  // namespace backup
