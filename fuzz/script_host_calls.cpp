// Calls routines of every registered binding unit with decoded arguments against the loaded demo
// level and the viewer's menus (support/host_call_input.h, support/gl_host_call_world.h): a
// run-time error of a routine is an expected outcome; a crash, a sanitizer report, an
// allocation failure or any other exception is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/gl_host_call_world.h"

namespace qorvex::fuzz_target::script_host_calls {

// Mesa's EGL driver leaks a little; the project's own leaks are caught by the ASan test runs.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

// libFuzzer's own leak check would run every input that frees less than it allocated twice.
// llvmpipe rasterizes on the calling thread: the frames are 128 x 128, a few tiles, where its
// threads' hand-overs cost more than they save (a third of each input's time).
int Initialize(int* argc, char*** argv) {
  setenv("LP_NUM_THREADS", "0", 0);
  static std::vector<char*> Arguments(*argv, *argv + *argc);
  static char NoLeakCheck[] = "-detect_leaks=0";
  Arguments.insert(Arguments.begin() + 1, NoLeakCheck);
  Arguments.push_back(nullptr);
  *argc = static_cast<int>(Arguments.size()) - 1;
  *argv = Arguments.data();
  return 0;
}

int TestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<qorvex::test::HostCallWorld> World = std::make_unique<qorvex::test::HostCallWorld>();
  World->Run(data, size);
  return 0;
}

}  // namespace qorvex::fuzz_target::script_host_calls
