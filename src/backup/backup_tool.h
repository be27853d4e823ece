#pragma once
// Where the backup tool that backup and restore run is found.
#include <string>

namespace backup {

// The backup tool that backup and restore would run, or empty when none is available. Looks for
// "gbak", "gbak.exe" and "gbak32.dll" in dir, then for an executable "gbak" on PATH.
std::string FindBackupTool(const std::string& dir);

// The program to start for the tool FindBackupTool finds: an executable "gbak" or "gbak.exe" in
// dir, else the executable "gbak" on PATH ("gbak32.dll" only tells that a tool is there); empty
// when there is none.
std::string BackupToolProgram(const std::string& dir);

}  // namespace backup
