// Reads arbitrary bytes as a player model's "animation.cfg" and as a skin file: no crash, no
// overflow in the frame arithmetic, and only lines that name a texture.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/model_text.h"
#include "platform/text_encoding.h"

namespace qorvex::fuzz_target::model_text {

int TestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvex;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TQ3AnimationTable table{};
  ReadAnimationConfig(text, table);
  for (const TQ3Animation& entry : table) {
    if (AnimationLastFrame(entry) < entry.FirstFrame && entry.NumFrames >= 0) __builtin_trap();
  }
  for (const TSkinLine& line : ParseSkinFile(text)) {
    const std::string upper = UpperCaseAscii(line.TextureFile);
    if (upper.find(".JPG") == std::string::npos && upper.find(".TGA") == std::string::npos) __builtin_trap();
    if (line.TextureFile.find_first_of("/\\") != std::string::npos) __builtin_trap();
  }
  return 0;
}

}  // namespace qorvex::fuzz_target::model_text
