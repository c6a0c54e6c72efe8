// Every seed writer in one program: `fuzz_seeds NAME FOLDER` writes the seeds of fuzz_NAME into
// FOLDER.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#define QORVEX_SEED_WRITER(Name) \
  namespace qorvex::fuzz_seeds::Name { int Main(int argc, char** argv); }
#include "fuzz_seed_writers.inc"
#undef QORVEX_SEED_WRITER

namespace {

struct TSeedWriter {
  std::string_view Name;
  int (*Main)(int, char**);
};

#define QORVEX_SEED_WRITER(Name) {#Name, &qorvex::fuzz_seeds::Name::Main},
constexpr TSeedWriter kSeedWriters[] = {
#include "fuzz_seed_writers.inc"
};
#undef QORVEX_SEED_WRITER

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    for (const TSeedWriter& Writer : kSeedWriters) {
      if (Writer.Name != argv[1]) continue;
      // The writer sees "fuzz_seeds NAME" as its program and the rest as its arguments.
      std::string Program = std::string(argv[0]) + " " + argv[1];
      std::vector<char*> Arguments{Program.data()};
      Arguments.insert(Arguments.end(), argv + 2, argv + argc);
      Arguments.push_back(nullptr);
      return Writer.Main(argc - 1, Arguments.data());
    }
  }
  std::fprintf(stderr, "usage: %s NAME FOLDER, NAME one of:", argv[0]);
  for (const TSeedWriter& Writer : kSeedWriters) {
    std::fprintf(stderr, " %.*s", static_cast<int>(Writer.Name.size()), Writer.Name.data());
  }
  std::fprintf(stderr, "\n");
  return 2;
}
