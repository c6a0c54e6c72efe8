/*
 * Checks how typed values and length-prefixed strings are read from a byte buffer, and how strings
 * are written. Each read returns whether it worked and puts its value in an output argument, which
 * keeps its old content on failure. Two kinds of failure are kept apart: running out of bytes
 * fails the reader for good, while a string outside its bounds fails only that field and leaves
 * the reader usable.
 */
#include "net/net_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/memory_stream.h"
#include "net/net_string.h"
#include "support/hex_bytes.h"

namespace qorvex {
namespace {

using test::HexBytes;

TEST(NetReaderTest, ReadsLittleEndianNumbersFlagsAndIDs) {
  // The same bytes FE FF are read twice: low byte first they make 0xFFFE, which is 65534 as a u16
  // and -2 as an i16. The reads below must follow the order of this string, as each starts where
  // the last one ended.
  const std::string Bytes = HexBytes(
      "7F FEFF FEFF 78563412 FFFFFFFF 0000803F 000000000000F03F 00 05 "
      "01000000 EFCDAB00 10000000 78563412 616263");
  TNetReader Reader(Bytes);
  uint8_t U8 = 0;
  uint16_t U16 = 0;
  int16_t I16 = 0;
  uint32_t U32 = 0;
  int32_t I32 = 0;
  float F32 = 0;
  double F64 = 0;
  bool Finite = false;
  // Both flags start at the opposite of what is expected, so a read that leaves them alone is
  // noticed.
  bool Off = true;
  bool On = false;
  TUniqueID ID;
  std::string_view Raw;
  EXPECT_TRUE(Reader.ReadU8(U8));
  EXPECT_TRUE(Reader.ReadU16(U16));
  EXPECT_TRUE(Reader.ReadI16(I16));
  EXPECT_TRUE(Reader.ReadU32(U32));
  EXPECT_TRUE(Reader.ReadI32(I32));
  EXPECT_TRUE(Reader.ReadF32(F32, Finite));
  EXPECT_TRUE(Finite);
  EXPECT_TRUE(Reader.ReadF64(F64, Finite));
  EXPECT_TRUE(Reader.ReadFlag(Off));
  EXPECT_TRUE(Reader.ReadFlag(On));
  EXPECT_TRUE(Reader.ReadUniqueID(ID));
  EXPECT_TRUE(Reader.ReadBytes(3, Raw));
  EXPECT_EQ(U8, 0x7F);
  EXPECT_EQ(U16, 0xFFFE);
  EXPECT_EQ(I16, -2);
  EXPECT_EQ(U32, 0x12345678u);
  EXPECT_EQ(I32, -1);
  EXPECT_EQ(F32, 1.0f);
  EXPECT_EQ(F64, 1.0);
  EXPECT_FALSE(Off);
  EXPECT_TRUE(On);  // any non-zero byte
  EXPECT_EQ(ID.Words, (std::array<uint32_t, 4>{1, 0xABCDEF, 0x10, 0x12345678}));
  EXPECT_EQ(Raw, "abc");
  EXPECT_EQ(Reader.BytesLeft(), 0u);
  EXPECT_FALSE(Reader.Failed());
}

// A value that is not finite is still a successful read. The return value tells only whether the
// bytes were there, so callers must look at Finite as well.
TEST(NetReaderTest, FloatsTellWhetherTheyAreFinite) {
  for (const char* Hex : {"0000C07F", "0000807F", "000080FF"}) {  // NaN, +inf, -inf
    const std::string Bytes = HexBytes(Hex);
    TNetReader Reader(Bytes);
    float Value = 0;
    bool Finite = true;
    EXPECT_TRUE(Reader.ReadF32(Value, Finite)) << Hex;
    EXPECT_FALSE(Finite) << Hex;
  }
  const std::string Bytes = HexBytes("000000000000F87F 000000000000F0FF");
  TNetReader Reader(Bytes);
  double Value = 0;
  bool Finite = true;
  EXPECT_TRUE(Reader.ReadF64(Value, Finite));
  EXPECT_FALSE(Finite);
  // Set back to true, so that the second read has to clear it itself.
  Finite = true;
  EXPECT_TRUE(Reader.ReadF64(Value, Finite));
  EXPECT_FALSE(Finite);
}

TEST(NetReaderTest, AReadPastTheEndFailsAndStaysFailed) {
  const std::string Bytes = HexBytes("0102 03");
  TNetReader Reader(Bytes);
  uint32_t Long = 7;
  uint8_t Byte = 0;
  // Three bytes are held and four are needed. The failed read consumes nothing, which is why
  // Position is still 0 below.
  EXPECT_FALSE(Reader.ReadU32(Long));
  EXPECT_EQ(Long, 7u);  // untouched
  EXPECT_TRUE(Reader.Failed());
  EXPECT_FALSE(Reader.ReadU8(Byte));  // the bytes are there, but the reader has failed
  EXPECT_EQ(Reader.Position(), 0u);
  TUniqueID ID;
  ID.Words = {9, 9, 9, 9};
  // 15 bytes: three whole words and three bytes of the fourth. The ID is filled completely or not
  // at all, so the first three words must not show up in it.
  const std::string Short = HexBytes("01000000 02000000 03000000 040000");
  TNetReader IDReader(Short);
  EXPECT_FALSE(IDReader.ReadUniqueID(ID));
  EXPECT_EQ(ID.Words, (std::array<uint32_t, 4>{9, 9, 9, 9}));
}

// A string of Length letters read with the bounds Min and Max; Read is whether it should be
// accepted.
struct StringCase {
  std::size_t Length;
  std::size_t Min;
  std::size_t Max;
  bool Read;
};

class ReceiveStringTest : public ::testing::TestWithParam<StringCase> {};

// The string, then a u16 marker: after a failed string, the next field is read right after its
// bytes.
TEST_P(ReceiveStringTest, BoundsAreInclusiveAndTheBytesAreSkipped) {
  const StringCase& c = GetParam();
  TMemoryStream Stream;
  const std::string Text(c.Length, 'x');
  WriteString(Stream, Text);
  // The bytes 34 12 read back as 0x1234 only if the reader stands exactly behind the text, whether
  // or not the text was accepted.
  Stream.Write("\x34\x12", 2);
  TNetReader Reader(Stream.Bytes());
  std::string Read = "kept";
  EXPECT_EQ(ReceiveString(Reader, c.Min, c.Max, Read), c.Read);
  EXPECT_EQ(Read, c.Read ? Text : "kept");
  uint16_t Marker = 0;
  EXPECT_TRUE(Reader.ReadU16(Marker));
  EXPECT_EQ(Marker, 0x1234);
  EXPECT_FALSE(Reader.Failed());
}

// The lengths lie on both sides of each bound: 2 and 3 at the minimum, 128 and 129 at the maximum.
// An empty string passes with a minimum of 0 and fails with 1; 65535 is the most a u16 length can
// announce.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ReceiveStringTest,
    ::testing::Values(StringCase{2, 3, 128, false}, StringCase{3, 3, 128, true},
                      StringCase{128, 3, 128, true}, StringCase{129, 3, 128, false},
                      StringCase{0, 0, 1024, true}, StringCase{0, 1, 255, false},
                      StringCase{1025, 0, 1024, false}, StringCase{65535, 0, 65535, true}));

// No length at all, half a length, and a length of 5 with only two bytes behind it. The next field
// cannot be found after any of these, so the reader itself fails.
TEST(NetStringTest, ShortStringFailsTheReader) {
  for (const char* Hex : {"", "05", "0500 4142"}) {
    const std::string Bytes = HexBytes(Hex);
    TNetReader Reader(Bytes);
    std::string Text = "kept";
    EXPECT_FALSE(ReceiveString(Reader, 0, 100, Text)) << Hex;
    EXPECT_TRUE(Reader.Failed()) << Hex;
    EXPECT_EQ(Text, "kept");
  }
}

TEST(NetStringTest, WriteStringCutsAtTheLengthLimit) {
  TMemoryStream Stream;
  WriteString(Stream, "");
  WriteString(Stream, "ab");
  EXPECT_EQ(Stream.Bytes(), HexBytes("0000 0200 6162"));
  TMemoryStream Long;
  // The u16 prefix cannot hold 70000, so the text is cut to 65535 bytes and the prefix gives the
  // cut length, which keeps the two in agreement.
  WriteString(Long, std::string(70000, 'z'));
  ASSERT_EQ(Long.Bytes().size(), 2u + 65535);
  EXPECT_EQ(Long.Bytes().substr(0, 2), HexBytes("FFFF"));
}

}  // namespace
}  // namespace qorvex
