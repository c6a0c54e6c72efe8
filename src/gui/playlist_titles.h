#pragma once
// The title of a playlist entry from its sound file: the ID3 tag's artist, " - " and title, or a
// title made from the file name. File names are system paths ("\" separates folders).
#include <string>
#include <string_view>

namespace qorvex {

// "" for a missing file; else "Artist - Title" from the ID3v2 tag, else from the ID3v1 tag (each
// text cut at its first NUL and trimmed of codes 0 to 32; one of the two may be empty), else
// TitleFromFileName.
std::string TitleOf(const std::string& FileName);

// The name without folder and extension, "_" and "%20" as blanks, dashes as " - ", each letter
// after a blank upper-cased (ASCII), a leading track number of 1 to 3 digits and a blank removed,
// leading blanks and dashes removed and the first letter upper-cased: "01_-_some_band_-_a_song.mp3"
// gives "Some Band - A Song".
std::string TitleFromFileName(std::string_view FileName);

}  // namespace qorvex
