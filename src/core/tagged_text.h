#pragma once
// Tagged text lines: small settings files whose lines hold values between tags, such as
// "<Name>Gallery</Name><IP>10.0.0.1</IP><Port>7777</Port>". Tags compare with case.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

// Files of tagged lines are settings of a few lines; larger ones are not read, so a hostile
// file cannot make the reader create unbounded rows.
inline constexpr std::uintmax_t kMaxTaggedTextFileBytes = 1u << 20;

// The text between the first OpenTag and the following CloseTag (to the end of the line when
// CloseTag is missing), trimmed; empty when OpenTag does not occur.
std::string ExtractTaggedValue(std::string_view Line, std::string_view OpenTag,
                               std::string_view CloseTag);
// The same value, as the master server's replies are read: Text loses everything up to and
// including the first OpenTag (nothing when it does not occur), the value is what follows up to
// the first CloseTag (all of it when CloseTag is missing), trimmed. Text is a view, so cutting
// entry after entry from a long reply copies nothing.
std::string CutTaggedText(std::string_view& Text, std::string_view OpenTag,
                          std::string_view CloseTag);
// The value CutTaggedText gives, without changing Text: ExtractTaggedValue under the name the
// master server's reply handling uses.
inline std::string GetTaggedText(std::string_view Text, std::string_view OpenTag,
                                 std::string_view CloseTag) {
  return ExtractTaggedValue(Text, OpenTag, CloseTag);
}

// Value made safe to stand between tags on one line: CR and LF become blanks and every
// occurrence of Tags is removed (repeatedly, so removing one cannot join another); blanks at
// either end are dropped, as reading drops them, so a saved file reads and saves unchanged.
std::string TaggedTextValue(std::string_view Value, std::initializer_list<std::string_view> Tags);

// The lines of a file (LF or CR LF ends; a last line break adds no line); nothing when the
// file is missing, unreadable, not a regular file or larger than kMaxTaggedTextFileBytes.
std::optional<std::vector<std::string>> ReadTaggedTextFile(const std::filesystem::path& Path);
// Replaces the file with the lines, each ending in CR LF, through a temporary file; false on
// failure (the old file then stays as it was).
bool WriteTaggedTextFile(const std::filesystem::path& Path, const std::vector<std::string>& Lines);

}  // namespace qorvex
