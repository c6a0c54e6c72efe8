/*
 * Checks a running CRC-32: InitCRC32 seeds the accumulator, UpdateCRC32 folds bytes into it, and
 * the caller reads it as it stands. InitCRC32Alt seeds from a start value shared by the process,
 * which SetCRC32AltStart replaces.
 */
#include "core/crc32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorvex {
namespace {

uint32_t CrcOf(const std::string& text) {
  uint32_t crc;
  InitCRC32(crc);
  UpdateCRC32(text.data(), int64_t(text.size()), crc);
  return crc;
}

TEST(CRC32Test, KnownValuesWithoutFinalInversion) {
  EXPECT_EQ(CrcOf("abc"), 0xCADBBE3Du);
  // The usual CRC-32 of "abc" is 0x352441C2; the accumulator holds its complement because the last
  // inversion is left to the caller.
  EXPECT_EQ(CrcOf("abc"), ~0x352441C2u);
  EXPECT_EQ(CrcOf("123456789"), 0x340BC6D9u);
  EXPECT_EQ(CrcOf(""), 0xFFFFFFFFu);
}

TEST(CRC32Test, FeedingInPiecesMatchesFeedingAtOnce) {
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 13);
  uint32_t whole;
  InitCRC32(whole);
  UpdateCRC32(data.data(), int64_t(data.size()), whole);
  // The splits 0 and 1000 make one of the two calls empty, which must not disturb the sum.
  for (size_t split : {size_t(0), size_t(1), size_t(333), size_t(999), size_t(1000)}) {
    uint32_t pieces;
    InitCRC32(pieces);
    UpdateCRC32(data.data(), int64_t(split), pieces);
    UpdateCRC32(data.data() + split, int64_t(data.size() - split), pieces);
    EXPECT_EQ(pieces, whole) << "split at " << split;
  }
}

TEST(CRC32Test, NonPositiveCountLeavesAccumulator) {
  uint32_t crc = 0x12345678;
  const char byte = 'x';
  UpdateCRC32(&byte, 0, crc);
  UpdateCRC32(&byte, -5, crc);
  EXPECT_EQ(crc, 0x12345678u);
}

TEST(CRC32Test, AltStartIsBuiltInKeyAndSetting) {
  uint32_t crc;
  EXPECT_NE(kDefaultCRC32AltStart, 0xFFFFFFFFu);
  InitCRC32Alt(crc);
  EXPECT_EQ(crc, kDefaultCRC32AltStart);

  SetCRC32AltStart(0x01020304);
  InitCRC32Alt(crc);
  EXPECT_EQ(crc, 0x01020304u);
  // Put the shared start value back, or later tests would seed from 0x01020304.
  SetCRC32AltStart(kDefaultCRC32AltStart);
  InitCRC32Alt(crc);
  EXPECT_EQ(crc, kDefaultCRC32AltStart);
}

}  // namespace
}  // namespace qorvex
