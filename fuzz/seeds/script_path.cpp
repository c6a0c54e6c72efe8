// Writes seed inputs for fuzz_script_path: the escaping-name table of the sandbox tests, each
// with and without the fallback and for reading and creating, paired with wildcard patterns.
#include <string>
#include <vector>

#include "seed_files.h"

namespace qorvex::fuzz_seeds::script_path {

namespace {

// Builds each seed as a flags byte, a length byte, the name, then the pattern, which has no length
// of its own and runs to the end. The 34 names with four flag values each give 136 seeds.
std::vector<std::string> Seeds() {
  // The name with a zero byte is built with an explicit length of 3, because a plain literal would
  // end at the zero and leave just "a".
  const std::vector<std::string> Names = {"a.txt",
                                          "A.TXT",
                                          "sub\\b.txt",
                                          "sub/b.txt",
                                          ".\\sub\\.\\b.txt",
                                          "sub\\\\b.txt",
                                          "in\\b.txt",
                                          "sub\\up\\a.txt",
                                          "..\\x",
                                          "sub\\..\\a.txt",
                                          "./../x",
                                          "\\etc\\passwd",
                                          "/etc/passwd",
                                          "\\\\server\\share\\x",
                                          "C:\\Windows\\win.ini",
                                          "C:x",
                                          "a.txt:s",
                                          "out\\secret.txt",
                                          "abs",
                                          "sub\\up2\\x",
                                          std::string("a\0b", 3),
                                          "x\ty",
                                          "d\\d\\d\\d\\d\\d\\d\\d\\d",
                                          "*.txt",
                                          "pipe",
                                          "sub",
                                          "%2e%2e\\x",
                                          "~\\x",
                                          "$HOME\\x",
                                          "CON",
                                          "NUL",
                                          "*.*",
                                          "in\\*",
                                          "sub\\up\\*.*"};
  // With the empty pattern, a seed ends right after its name.
  const std::vector<std::string> Patterns = {"*.*", "A*.TXT", "*a*a*a*b", "?.t?t", ""};
  std::vector<std::string> Result;
  // Counts on across names instead of restarting. Four flag values step against five patterns, so
  // the pairing shifts: the first name takes patterns 0, 1, 2, 3 and the second 4, 0, 1, 2. After
  // five names each flag value has met every pattern.
  size_t Next = 0;
  for (const std::string& Name : Names) {
    // Bit 0 is tried off and on, with bits 1 and 2 either both clear or both set.
    for (const char Flags : {0, 1, 6, 7}) {
      std::string Seed;
      Seed += Flags;
      // One byte holds the length, so a name must stay within 255 bytes or the split between name
      // and pattern would move; the longest here has 18.
      Seed += static_cast<char>(Name.size());
      Seed += Name;
      Seed += Patterns[Next++ % Patterns.size()];
      Result.push_back(Seed);
    }
  }
  return Result;
}

}  // namespace

int Main(int argc, char** argv) { return qorvex::fuzz::WriteSeedFiles(argc, argv, Seeds()); }

}  // namespace qorvex::fuzz_seeds::script_path
