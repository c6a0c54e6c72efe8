/*
 * Passes a written message through the table's FrameLength and fails the test unless the frame
 * covers the whole buffer.
 */
#include "support/net_frames.h"

#include <gtest/gtest.h>

namespace qorvex::test {

void ExpectOneFrame(const TNetFrameContext& Context, std::string_view Bytes) {
  // The failure texts below read Bytes[0], so empty input must stop here.
  ASSERT_FALSE(Bytes.empty());
  const std::optional<std::size_t> Length = FrameLength(Context, Bytes);
  ASSERT_TRUE(Length) << "message " << int(static_cast<uint8_t>(Bytes[0])) << " incomplete";
  EXPECT_EQ(*Length, Bytes.size()) << "message " << int(static_cast<uint8_t>(Bytes[0]));
}

}  // namespace qorvex::test
