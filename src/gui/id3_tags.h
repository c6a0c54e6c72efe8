#pragma once
// The ID3 tags of a sound file, read with TagLib from the tag's own bytes only: an ID3v2 tag at
// the file's start (its header, the size it declares and a flagged footer, no more than the file
// holds) or an ID3v1 tag in the last 128 bytes. TagLib never sees the rest of the file, so a
// large sound file is not scanned.
//
// Texts are Windows-1252 ("?" where 1252 has no character), each cut to kMaxTagField bytes: a
// tag is outside data, and its fields end up in list rows and saved playlists. Of a frame with
// several values (ID3v2.4) the first is kept. The file name is a system path.
#include <cstddef>
#include <string>

namespace qorvex {

struct TID3Tags {
  std::string Title;
  std::string Artist;
  std::string Album;
  std::string Year;
  std::string Composer;
  std::string Track;
};

inline constexpr size_t kMaxTagField = 1024;

// Whether the file begins with an ID3v2 tag; Tags holds its fields then (emptied first).
bool ReadID3v2Tags(const std::string& FileName, TID3Tags& Tags);
// Whether the file's last 128 bytes are an ID3v1 tag; Tags holds its fields then (emptied first).
bool ReadID3v1Tags(const std::string& FileName, TID3Tags& Tags);

}  // namespace qorvex
