// Every fuzz target is linked into one program, which runs the target its name selects: the build
// makes a link fuzz_<name> to it for each fuzz/<name>.cpp. One program links and instruments the
// libraries once instead of once per target.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// The target list is included twice: here these macros turn each entry into declarations in its
// own namespace, further down into a table row, so an entry added to the list reaches both.
#define QORVEX_FUZZ_TARGET(Name) \
  namespace qorvex::fuzz_target::Name { int TestOneInput(const uint8_t*, size_t); }
#define QORVEX_FUZZ_TARGET_WITH_INIT(Name)                        \
  namespace qorvex::fuzz_target::Name {                           \
  int TestOneInput(const uint8_t*, size_t); int Initialize(int*, char***); \
  }
#include "fuzz_targets.inc"
#undef QORVEX_FUZZ_TARGET
#undef QORVEX_FUZZ_TARGET_WITH_INIT

namespace {

struct TFuzzTarget {
  std::string_view Name;
  int (*TestOneInput)(const uint8_t*, size_t);
  // Null for a target listed without an initializer.
  int (*Initialize)(int*, char***);
};

#define QORVEX_FUZZ_TARGET(Name) {#Name, &qorvex::fuzz_target::Name::TestOneInput, nullptr},
#define QORVEX_FUZZ_TARGET_WITH_INIT(Name) \
  {#Name, &qorvex::fuzz_target::Name::TestOneInput, &qorvex::fuzz_target::Name::Initialize},
constexpr TFuzzTarget kFuzzTargets[] = {
#include "fuzz_targets.inc"
};
#undef QORVEX_FUZZ_TARGET
#undef QORVEX_FUZZ_TARGET_WITH_INIT

// Points into kFuzzTargets; set before the first input runs.
const TFuzzTarget* SelectedTarget = nullptr;

// Only a whole name matches: "out/fuzz_gallery" is cut to "fuzz_gallery", then to "gallery", which
// must equal a row's Name. Without the prefix or a matching row the result is null.
const TFuzzTarget* TargetOfProgram(std::string_view Program) {
  Program.remove_prefix(Program.find_last_of('/') + 1);  // npos + 1 is 0
  constexpr std::string_view kPrefix = "fuzz_";
  if (!Program.starts_with(kPrefix)) return nullptr;
  Program.remove_prefix(kPrefix.size());
  for (const TFuzzTarget& Target : kFuzzTargets) {
    if (Target.Name == Program) return &Target;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  SelectedTarget = TargetOfProgram(*argc > 0 ? (*argv)[0] : "");
  if (SelectedTarget == nullptr) {
    std::fprintf(stderr, "%s: run this program as fuzz_<name>, one of:", *argc > 0 ? (*argv)[0] : "");
    for (const TFuzzTarget& Target : kFuzzTargets) {
      // The precision bounds the print, as a string_view need not end in NUL.
      std::fprintf(stderr, " fuzz_%.*s", static_cast<int>(Target.Name.size()), Target.Name.data());
    }
    std::fprintf(stderr, "\n");
    // Exiting here keeps a null SelectedTarget from reaching LLVMFuzzerTestOneInput, which calls
    // through it unchecked.
    std::exit(2);
  }
  return SelectedTarget->Initialize != nullptr ? SelectedTarget->Initialize(argc, argv) : 0;
}

// libFuzzer calls this once per input, after LLVMFuzzerInitialize.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return SelectedTarget->TestOneInput(Data, Size);
}
