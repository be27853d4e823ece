#pragma once
// A logged-in run over a real repository and database: what the login leaves behind, for tests of
// the operations that need both.
#include <string>

namespace app { class TIbMasterDM; }

namespace testsupport {

// Creates the repository at repoPath with one model "Shop" on dbPath (user SYSDBA, administrator),
// opens its data sets as the login does, connects the database and opens every catalog data set.
void OpenModelSession(app::TIbMasterDM& master, const std::string& repoPath, const std::string& dbPath);

}  // namespace testsupport
