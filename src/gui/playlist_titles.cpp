/*
 * Finds a readable title for a sound file, trying the two tag formats first and falling back to
 * cleaning up the file name. Both functions keep no state, and the name clean-up depends on the
 * order of its steps.
 */
#include "gui/playlist_titles.h"

#include "core/text_replace.h"
#include "core/text_trim.h"
#include "gui/id3_tags.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The text before the first NUL, trimmed.
std::string CleanTagText(std::string_view Text) { return Trim(Text.substr(0, Text.find('\0'))); }

// "Artist - Title" when the tag gives either; "" otherwise.
std::string TagTitle(const TID3Tags& Tags) {
  const std::string Artist = CleanTagText(Tags.Artist);
  const std::string Title = CleanTagText(Tags.Title);
  if (Artist.empty() && Title.empty()) return "";
  return Artist + " - " + Title;
}

// Returns how many characters to cut, the blank included: "7 Song" gives 2, "07 Song" 3, "107
// Song" 4 and "1234 Song" 0. The size tests keep the indexes in range and leave very short names
// such as "7 A" whole.
size_t LeadingTrackNumber(std::string_view Text) {
  if (Text.size() <= 3 || !IsDigit(Text[0])) return 0;
  if (Text[1] == ' ') return 2;
  if (IsDigit(Text[1]) && Text[2] == ' ') return 3;
  if (Text.size() > 4 && IsDigit(Text[1]) && IsDigit(Text[2]) && Text[3] == ' ') return 4;
  return 0;
}

}  // namespace

std::string TitleOf(const std::string& FileName) {
  if (!IsDiskFile(FileName)) return "";
  TID3Tags Tags;
  std::string Title;
  if (ReadID3v2Tags(FileName, Tags)) Title = TagTitle(Tags);
  // Also reached when an ID3v2 tag was read but held neither artist nor title.
  if (Title.empty() && ReadID3v1Tags(FileName, Tags)) Title = TagTitle(Tags);
  return Title.empty() ? TitleFromFileName(FileName) : Title;
}

std::string TitleFromFileName(std::string_view FileName) {
  std::string_view Name = FileName.substr(FileName.find_last_of("\\/") + 1);
  // Only the last extension goes: "a.b.mp3" gives "a.b". Without a dot rfind gives npos and the
  // name stays whole.
  Name = Name.substr(0, Name.rfind('.'));
  std::string Text = ReplaceAll(Name, "_", " ");
  Text = ReplaceAll(Text, "%20", " ");
  // Closing up spaced dashes first keeps the next step from doubling their blanks: "A - B" and
  // "A-B" both end as "A - B".
  Text = ReplaceAll(Text, " - ", "-");
  Text = ReplaceAll(Text, "-", " - ");
  for (size_t Index = 1; Index < Text.size(); ++Index) {
    if (Text[Index - 1] == ' ') Text[Index] = UpperAscii(Text[Index]);
  }
  Text.erase(0, LeadingTrackNumber(Text));
  // When only blanks are left, the search gives npos and erase empties the text. The three erases
  // turn "- Some Band" into "Some Band".
  Text.erase(0, Text.find_first_not_of(' '));
  Text.erase(0, Text.find_first_not_of('-'));
  Text.erase(0, Text.find_first_not_of(' '));
  if (!Text.empty()) Text[0] = UpperAscii(Text[0]);
  return Text;
}

}  // namespace qorvex
