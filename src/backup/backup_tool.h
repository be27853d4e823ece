#pragma once
// Where the backup tool that backup and restore run is found.
#include <string>

namespace backup {

// The backup tool that backup and restore would run, or empty when none is available. Looks for
// "gbak", "gbak.exe" and "gbak32.dll" in dir, then for an executable "gbak" on PATH.
std::string FindBackupTool(const std::string& dir);

}  // namespace backup
