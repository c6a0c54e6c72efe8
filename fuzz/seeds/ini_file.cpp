// Writes seed INI files for fuzz_ini_file into the folder given as argv[1].
#include <fstream>
#include <iostream>
#include <string>

namespace qorvex::fuzz_seeds::ini_file {

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds ini_file FOLDER\n";
    return 1;
  }
  // The seeds mix CRLF and bare LF line ends, repeat a section with a conflicting value, and
  // include a lone \xDC byte, which is not valid UTF-8.
  const std::string seeds[] = {
      "[Language.About]\r\nLanguageID=7, $9\r\nComment=a%$#13$#10%b\r\n[Translation]\r\n"
      "Qor_Text_Menu_MainMenu=HAUPTMEN\xDC \r\n",
      "; comment\n[PathConfig]\nUsePathLocation=1\n\n[PathConfig]\nUsePathLocation=0\n",
      "key before section=1\n[ spaced ]\n  k = v = w\n[]\n=\n[unterminated\n"};
  int n = 0;
  for (const std::string& seed : seeds) {
    // Binary mode keeps Windows from turning \n into \r\n; the temporary stream closes each file,
    // seed0 to seed2, as its statement ends.
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::ini_file
