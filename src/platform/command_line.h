#pragma once
// The process's command-line parameters, without the program's own path, in Windows-1252.
// Each program's main() hands over argv; until then (and in processes whose main() did not)
// they are read from /proc/self/cmdline.
#include <string>
#include <vector>

namespace qorvex {

void SetCommandLine(int argc, const char* const* argv);
std::vector<std::string> CommandLineParameters();

}  // namespace qorvex
