// Writes seed inputs for fuzz_system_unit_text into the folder given as argv[1].
#include <fstream>
#include <string>

namespace qorvex::fuzz_seeds::system_unit_text {

int Main(int argc, char** argv) {
  if (argc < 2) return 1;
  const char* seeds[] = {
      "\x00" "1.5e3",          "\x01" "1,5",          "\x00" "$1F",
      "\x00" " 31",            "\x04" "-0.00125",     "\x00" "1/2/03 4:05:06 PM",
      "\x01" "02.01.2003",     "\x00" "PM 4:05",      "\x00" "yyyy-mm-dd hh:nn:ss.zzz AM/PM",
      "\x02" "c ddddd dddddd", "\x00" "'quoted' \"h\" a/p ampm", "\x10" "1e99999",
  };
  int index = 0;
  for (const char* seed : seeds) {
    // The selector byte may be 0, so the length is the selector plus the rest.
    const std::string bytes = std::string(1, seed[0]) + std::string(seed + 1);
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << bytes;
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::system_unit_text
