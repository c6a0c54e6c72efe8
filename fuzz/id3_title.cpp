// Arbitrary bytes as a ".mp3" file, titled by TitleOf: the ID3v2 tag at its start and the ID3v1
// tag at its end go through TagLib from the tag's bytes. No crash, no read out of bounds, no
// unbounded allocation, and a title never longer than two tag fields and " - ".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/id3_tags.h"
#include "gui/playlist_titles.h"
#include "platform/disk_path.h"

namespace qorvex::fuzz_target::id3_title {

namespace {

// A temporary file name of the process's own; each input is written there and removed again.
const std::string& FuzzFile() {
  static const std::string Path = [] {
    std::string Template = "/tmp/fuzz_id3_title_XXXXXX.mp3";
    const int File = mkstemps(Template.data(), 4);
    if (File < 0) std::abort();
    close(File);
    return Template;
  }();
  return Path;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
  std::FILE* File = std::fopen(FuzzFile().c_str(), "wb");
  if (File == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, File);
  std::fclose(File);
  const std::string Title = qorvex::TitleOf(qorvex::SystemPath(FuzzFile()));
  std::remove(FuzzFile().c_str());
  if (Title.size() > 2 * qorvex::kMaxTagField + 3) __builtin_trap();
  return 0;
}

}  // namespace qorvex::fuzz_target::id3_title
