// The main routine of a seed writer: each seed becomes "seed<N>.bin" in the folder named by the
// first argument. Returns the process's exit code.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qorvex::fuzz {

inline int WriteSeedFiles(int argc, char** argv, const std::vector<std::string>& Seeds) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  int Number = 0;
  for (const std::string& Seed : Seeds) {
    const std::string Path = std::string(argv[1]) + "/seed" + std::to_string(Number++) + ".bin";
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr) return 1;
    std::fwrite(Seed.data(), 1, Seed.size(), File);
    std::fclose(File);
  }
  return 0;
}

}  // namespace qorvex::fuzz
