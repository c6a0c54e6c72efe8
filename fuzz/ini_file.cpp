// Parses arbitrary bytes as an INI file, reads, writes and prints it back: no crash, no hang,
// and a parsed file read back from its own text gives the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ini_file.h"

namespace qorvex::fuzz_target::ini_file {

int TestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qorvex::IniFile ini;
  ini.Parse(text);
  const auto before = ini.Find("Translation", "Qor_Text_Menu_MainMenu");
  ini.WriteString("Language.About", "Version", "1.3");
  qorvex::IniFile again;
  again.Parse(ini.Text());
  if (again.Find("Translation", "Qor_Text_Menu_MainMenu") != before) std::abort();
  if (again.Find("Language.About", "Version") != std::optional<std::string>("1.3")) std::abort();
  return 0;
}

}  // namespace qorvex::fuzz_target::ini_file
