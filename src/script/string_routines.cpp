/*
 * Works on the byte strings of scripts by turning 1-based positions into 0-based offsets once the
 * range checks have passed. The routines share no state. Insert and DupeString, which can make a
 * string longer, have the 64-bit length of the result checked before anything is allocated.
 * Positions and counts out of range are clamped or give an empty, zero, false or unchanged result
 * instead of an error.
 */
#include "script/string_routines.h"

#include <algorithm>

#include "script/operators.h"
#include "script/script_error.h"

namespace qorvex::system_unit {

namespace {

int64_t Length(std::string_view s) { return static_cast<int64_t>(s.size()); }

// Zero and negative lengths skip the check; a negative one would turn into a huge unsigned number
// in the cast.
void CheckResultLength(int64_t length) {
  if (length > 0) RequireScriptStringLength(static_cast<uint64_t>(length));
}

}  // namespace

uint8_t Ord(std::string_view s) { return s.empty() ? 0 : static_cast<uint8_t>(s[0]); }

std::string Chr(uint8_t code) { return std::string(1, static_cast<char>(code)); }

// A start below 1 moves to 1 without shortening the count, so Copy("abcdef", -2, 3) gives "abc".
std::string Copy(std::string_view value, int64_t startPos, int64_t count) {
  startPos = std::max<int64_t>(startPos, 1);
  if (startPos > Length(value) || count <= 0) return {};
  // Cuts the count to the bytes left from startPos on: with 6 bytes and start 5, a count of 10
  // becomes 2.
  count = std::min(count, Length(value) - startPos + 1);
  return std::string(value.substr(startPos - 1, count));
}

// Unlike Copy, a start below 1 is not moved up: nothing is deleted.
void Delete(std::string& value, int64_t startPos, int64_t count) {
  if (startPos < 1 || startPos > Length(value) || count <= 0) return;
  count = std::min(count, Length(value) - startPos + 1);
  value.erase(startPos - 1, count);
}

void Insert(std::string_view source, std::string& s, int64_t index) {
  if (source.empty()) return;
  CheckResultLength(Length(s) + Length(source));
  // Length + 1 is the position that appends. For "abc", index 0 becomes 1 (the front) and index 9
  // becomes 4 (the end).
  index = std::clamp<int64_t>(index, 1, Length(s) + 1);
  s.insert(index - 1, source);
}

std::string DupeString(std::string_view text, int64_t count) {
  if (count <= 0 || text.empty()) return {};
  // Both factors are at most 2^31, so the product fits in 64 bits.
  CheckResultLength(Length(text) * count);
  std::string result;
  result.reserve(text.size() * count);
  for (int64_t i = 0; i < count; ++i) result += text;
  return result;
}

std::string ReverseString(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

bool IsDelimiter(std::string_view delimiters, std::string_view s, int64_t index) {
  if (index < 1 || index > Length(s)) return false;
  const char c = s[index - 1];
  return c == 0 || delimiters.find(c) != std::string_view::npos;
}

// Scans from the end, so the first match found is the last delimiter; 0 means none.
int32_t LastDelimiter(std::string_view delimiters, std::string_view s) {
  for (int64_t i = Length(s); i >= 1; --i) {
    const char c = s[i - 1];
    if (c != 0 && delimiters.find(c) != std::string_view::npos) return static_cast<int32_t>(i);
  }
  return 0;
}

std::string LeftStr(std::string_view text, int64_t count) {
  if (count <= 0) return {};
  return std::string(text.substr(0, std::min(count, Length(text))));
}

int32_t Pos(std::string_view substr, std::string_view s) {
  // An empty substr would be found at offset 0 and reported as position 1; this makes it 0, "not
  // found".
  if (substr.empty() || s.empty()) return 0;
  const size_t at = s.find(substr);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

}  // namespace qorvex::system_unit
