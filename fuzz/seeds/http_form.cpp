// Writes the seeds of fuzz_http_form: a field name's length and name, then form data.
#include <string>
#include <vector>

#include "seed_files.h"

namespace qorvex::fuzz_seeds::http_form {

int Main(int argc, char** argv) {
  const std::vector<std::string> Seeds = {
      "\x08usernameusername=admin+x&password=%2Bp%25w",
      "\x05MonthdynamicImage.jpg?PerMonth&Month=3&Year=2026",
      "\x04textext=a%0D%0Ab<br>c&uuml;\xFC\"<>&amp;",
  };
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::http_form
