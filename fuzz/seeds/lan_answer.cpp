// Writes the seeds of fuzz_lan_answer: a game server's answer, answers without a name, without a
// comma and with commas in the info string, the longest accepted answer, and the probe.
#include <string>
#include <vector>

#include "net/lan_datagram.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::lan_answer {

int Main(int argc, char** argv) {
  using namespace qorvex;
  const std::vector<std::string> Seeds = {
      BuildLanAnswer("GALLERYPC", "QOR--16784--Test--"),
      BuildLanAnswer("", "QOR--16784--Gallery--"),
      WithLanCheck("QOR--16784--Gallery--"),
      BuildLanAnswer("PC", "a,b,c"),
      BuildLanAnswer("PC", std::string(kMaxLanAnswerBytes - kLanCheckBytes - 3, 'x')),
      std::string(kLanProbe),
  };
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::lan_answer
