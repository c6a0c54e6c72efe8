#pragma once
// A server's program folder in a temporary root, as ServerHost and the server window create
// themselves in it: two maps' folders (program and user, below the same root), the program's
// gallery and texture folders, the web administration's package, and the application folder
// chosen for the configuration. The folder globals and the environment come back afterwards.
#include <filesystem>
#include <string>

#include "support/scoped_environment.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"

namespace qorvex::test {

class ServerProgramFolder {
 public:
  // Writes the fixture map as "Data/Maps/Demo.qMp" and the gallery "Galleries/Set.qtp" of two
  // 8 x 8 pictures named "Pictures".
  ServerProgramFolder();

  std::filesystem::path Program() const { return Root.path() / "Program"; }
  // The program folder in the system's path form with its trailing "\".
  std::string ProgramText() const;

  TempDir Root;

 private:
  ScopedEnvironment environment_;
  ScopedValues saved_;
};

}  // namespace qorvex::test
