// Writes the seeds of fuzz_script_host_calls: every row of every registered binding unit called
// at least once, and the inputs that build on the menus.
#include "seed_files.h"
#include "support/host_call_input.h"

namespace qorvex::fuzz_seeds::script_host_calls {

int Main(int argc, char** argv) { return qorvex::fuzz::WriteSeedFiles(argc, argv, qorvex::test::HostCallSeeds()); }

}  // namespace qorvex::fuzz_seeds::script_host_calls
