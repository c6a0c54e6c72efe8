/*
 * Reads animation lists and skin files by cutting the text into lines and picking the usable ones;
 * the others are passed over without an error. The lines are views into the caller's text, which
 * must outlive them, while the finished records hold copies. ReadAnimationConfig fills the table
 * first and adjusts it only then, because the shift needs both the torso's and the legs' first
 * frames.
 */
#include "engine/model_text.h"

#include <algorithm>
#include <limits>

#include "core/integer_text.h"
#include "core/text_trim.h"
#include "core/vector_math.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

constexpr int kLegsFirst = 13;   // first legs animation
constexpr int kTorsoFirst = 6;   // first torso animation
constexpr size_t kCommentColumn = 5;  // "//" counts from the sixth character on

bool IsAnimationLine(std::string_view line) {
  if (line.empty()) return false;
  for (std::string_view word : {"sex", "headoffset", "footsteps"}) {
    if (line.find(word) != std::string_view::npos) return false;
  }
  // In a line of five characters or fewer the search starts at or past the end and finds nothing.
  return line.find("//", kCommentColumn) != std::string_view::npos;
}

// Takes the text up to the next tab (or the line's end) off the front of line.
int32_t NextValue(std::string_view& line) {
  const size_t tab = line.find('\t');
  const std::string_view field = line.substr(0, tab);
  // After the last field the line is empty and further calls give 0, so a line with only 10 and 5
  // yields 10, 5, 0, 0.
  line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
  return StrToIntDef(Trim(field), 0);
}

TQ3Animation ParseAnimationLine(std::string_view line) {
  TQ3Animation entry;
  entry.FirstFrame = NextValue(line);
  entry.NumFrames = NextValue(line);
  entry.LoopingFrames = NextValue(line);
  entry.Fps = NextValue(line);
  return entry;
}

}  // namespace

int32_t AnimationLastFrame(const TQ3Animation& Entry) {
  return ClampToInt32(int64_t{Entry.FirstFrame} + Entry.NumFrames);
}

std::vector<std::string_view> SplitModelTextLines(std::string_view Text) {
  std::vector<std::string_view> lines;
  while (!Text.empty()) {
    const size_t end = Text.find_first_of("\r\n");
    lines.push_back(Text.substr(0, end));
    if (end == std::string_view::npos) break;
    // CR LF is taken as one break, or it would add an empty line. A break at the text's end adds
    // no line after it.
    const size_t next = Text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    Text.remove_prefix(next);
  }
  return lines;
}

void ReadAnimationConfig(std::string_view Text, TQ3AnimationTable& Table) {
  size_t filled = 0;
  for (std::string_view line : SplitModelTextLines(Text)) {
    if (filled == Table.size()) break;
    if (IsAnimationLine(line)) Table[filled++] = ParseAnimationLine(line);
  }
  // Taken once before the loop, which changes entry 13 itself. With the torso starting at 90 and
  // the legs at 150 the skip is 60, so 150 becomes 90 and 170 becomes 110.
  const int64_t legsSkip = int64_t{Table[kLegsFirst].FirstFrame} - Table[kTorsoFirst].FirstFrame;
  for (int i = kLegsFirst; i < kQ3AnimationCount; ++i) Table[i].FirstFrame = ClampToInt32(Table[i].FirstFrame - legsSkip);
  for (TQ3Animation& entry : Table) {
    if (entry.NumFrames > 0) --entry.NumFrames;
  }
}

std::vector<TSkinLine> ParseSkinFile(std::string_view Text) {
  std::vector<TSkinLine> result;
  for (std::string_view line : SplitModelTextLines(Text)) {
    if (line.size() < 2) continue;
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos || comma + 1 == line.size()) continue;
    const std::string_view surface = line.substr(0, comma);
    if (surface.starts_with("tag_")) continue;
    std::string path(line.substr(comma + 1));
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.rfind('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The upper-case copy serves only the test; the record keeps the file's own spelling, such as
    // Head.TGA.
    const std::string upper = UpperCaseAscii(file);
    if (upper.find(".JPG") == std::string::npos && upper.find(".TGA") == std::string::npos) continue;
    result.push_back({std::string(surface), std::move(file)});
  }
  return result;
}

}  // namespace qorvex
