#pragma once
// The text files of a player-model package: the skin files ("upper_default.skin": one
// "surface,texture path" per line) and the animation list "animation.cfg" (Quake 3 form: 25
// lines of first frame, frame count, looping frames and frames per second, separated by tabs,
// each followed by a "//" comment).
//
// A line ends at CR LF, at a lone CR or at a lone LF, so files written on any platform read the
// same. Both readers are pure: text in, records out; every byte sequence is accepted.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

std::vector<std::string_view> SplitModelTextLines(std::string_view Text);

// One entry of a player's animation table.
struct TQ3Animation {
  int32_t FirstFrame = 0;
  int32_t NumFrames = 0;
  int32_t LoopingFrames = 0;
  int32_t Fps = 0;
  bool operator==(const TQ3Animation&) const = default;
};

// The last frame an entry plays once the table is read: first frame + frame count, clamped to
// 32-bit integers.
int32_t AnimationLastFrame(const TQ3Animation& Entry);

inline constexpr int kQ3AnimationCount = 25;
using TQ3AnimationTable = std::array<TQ3Animation, kQ3AnimationCount>;

// Fills Table from its first entry with the lines that carry numbers and lowers the frames as
// the legs share the torso's frame numbering:
// - skipped: empty lines, lines containing "sex", "headoffset" or "footsteps", and lines
//   without "//" at the sixth character or later; lines beyond the 25th entry are ignored;
// - a value that is not a whole number counts 0; the last runs to the next tab or the end;
// - then the first frames of entries 13..24 drop by (first frame of 13 - first frame of 6),
//   and each frame count above 0 drops by 1 (so first + count is the last frame).
// The arithmetic runs in 64 bits and is clamped to 32-bit integers. Entries the text does not
// reach keep their values (and take part in the adjustment).
void ReadAnimationConfig(std::string_view Text, TQ3AnimationTable& Table);

// One line of a skin file that names a texture for a surface.
struct TSkinLine {
  std::string Surface;
  std::string TextureFile;  // the path's last component ("\" and "/" both separate)
  bool operator==(const TSkinLine&) const = default;
};

// The usable lines of a skin file: at least two characters with text after the first comma;
// surfaces beginning with "tag_" and textures that name neither ".JPG" nor ".TGA" (any case)
// are left out.
std::vector<TSkinLine> ParseSkinFile(std::string_view Text);

}  // namespace qorvex
