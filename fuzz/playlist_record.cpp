// Arbitrary bytes as a playlist record: read into a playlist, written back and read again. No
// crash, no unbounded allocation, and what was read writes a record that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/memory_stream.h"
#include "sound/playlist.h"

namespace qorvex::fuzz_target::playlist_record {

int TestOneInput(const uint8_t* data, size_t size) {
  qorvex::TMemoryStream input(data, static_cast<int64_t>(size));
  qorvex::TQorSound_PlayList playList("Before");
  playList.AddEntry("before.wav", "Before");
  playList.LoadFromStream(input);
  qorvex::TMemoryStream first;
  playList.SaveToStream(first);
  qorvex::TQorSound_PlayList again;
  first.SetPosition(0);
  again.LoadFromStream(first);
  qorvex::TMemoryStream second;
  again.SaveToStream(second);
  if (first.Bytes() != second.Bytes()) std::abort();
  return 0;
}

}  // namespace qorvex::fuzz_target::playlist_record
