// Writes seed format texts for fuzz_text_format into the folder given as argv[1].
#include <fstream>
#include <iostream>
#include <string>

namespace qorvex::fuzz_seeds::text_format {

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds text_format FOLDER\n";
    return 1;
  }
  const std::string seeds[] = {"File name: \"%s\"", "%n%s%s", "%1:s %0:-8.3d %*x %.2f %n %%",
                               "%-*.*s|%u"};
  int n = 0;
  for (const std::string& seed : seeds) {
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::text_format
