#pragma once
// Files of the checkout the tests read (script samples, fuzz regressions). The checkout's root is
// compiled into one file of the support library only, so that every other test file compiles to
// the same object in any checkout and a compiler cache shares it between clones.
#include <filesystem>
#include <string_view>

namespace qorvex::test {

// Relative, a path below the checkout's root ("tests/script/samples").
std::filesystem::path SourceTreePath(std::string_view Relative);

}  // namespace qorvex::test
