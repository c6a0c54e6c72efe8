// make_language_file: writes the English language file from the built-in texts.
//   make_language_file English.lng
// Every language text under "Translation" with its English default, and the language name
// "English", so the options' language list offers it and choosing it brings back English after
// another language. The file names no LanguageID (the texts start in English anyway). Written
// afresh under a working name beside the target and renamed over it once complete, so every run
// writes the same bytes. Exit code 0 on success; 1 with a one-line message on standard error
// otherwise; 2 for wrong arguments.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/language_files.h"
#include "platform/disk_path.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fputs("usage: make_language_file English.lng\n", stderr);
    return 2;
  }
  const fs::path target = argv[1];
  const fs::path working = target.string() + "~new";
  std::error_code error;
  fs::remove(working, error);  // a working file left by a failed run would be kept and extended
  qorvex::LanguageInfoName = "English";
  qorvex::SaveLanguageFile(qorvex::SystemPath(working));
  if (!fs::is_regular_file(working, error) || (fs::rename(working, target, error), error)) {
    std::fprintf(stderr, "make_language_file: cannot write %s\n", target.string().c_str());
    return 1;
  }
  return 0;
}
