// Fills arbitrary format texts with a fixed set of values: no crash, no read past the values,
// no huge allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text_format.h"

namespace qorvex::fuzz_target::text_format {

int TestOneInput(const uint8_t* data, size_t size) {
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  static const std::vector<qorvex::TFormatValue> values = {int64_t{-12}, std::string("text"),
                                                           3.75, int64_t{7}};
  qorvex::FormatText(format, values);
  qorvex::FormatText(format, std::span<const qorvex::TFormatValue>(values).first(1));
  return 0;
}

}  // namespace qorvex::fuzz_target::text_format
