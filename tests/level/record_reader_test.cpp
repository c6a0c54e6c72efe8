// The record reader's sticky failure, counts and depth.
#include "level/record_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "level/root_object.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::RecordBytes;

// Feeds small byte strings to the record reader and checks what it returns, what it leaves
// unchanged and whether it has failed. Once a read, count or depth check fails, the reader stays
// failed and later reads are refused. Targets of a failed read keep their old values, so callers
// must look at the result and not the value.
TEST(RecordReaderTest, ShortReadLeavesTheFieldAndFailsForGood) {
  TMemoryStream Stream(RecordBytes().Int16(7).Int8(2).Bytes());
  TLevelRecordReader Reader(Stream);
  int16_t Small = 0;
  bool Flag = false;
  int32_t Wide = 42;
  EXPECT_TRUE(Reader.Read(Small));
  EXPECT_TRUE(Reader.Read(Flag));
  EXPECT_EQ(Small, 7);
  EXPECT_TRUE(Flag);  // any non-zero byte
  // The three bytes were used up by the reads above, so four more cannot be had.
  EXPECT_FALSE(Reader.Read(Wide));
  EXPECT_EQ(Wide, 42);
  EXPECT_TRUE(Reader.Failed());
}

TEST(RecordReaderTest, NothingIsReadAfterAFailure) {
  TMemoryStream Stream(RecordBytes().Int32(5).Bytes());
  TLevelRecordReader Reader(Stream);
  Reader.Fail();
  int32_t Value = 0;
  EXPECT_FALSE(Reader.Read(Value));
  EXPECT_EQ(Value, 0);
  // Four readable bytes were waiting, so position 0 shows the refusal came before the stream was
  // touched.
  EXPECT_EQ(Stream.Position(), 0);
}

TEST(RecordReaderTest, StringBeyondTheEndFails) {
  TMemoryStream Stream(RecordBytes().Int32(10).Raw("abc").Bytes());
  TLevelRecordReader Reader(Stream);
  std::string Text = "kept";
  EXPECT_FALSE(Reader.Read(Text));
  EXPECT_EQ(Text, "kept");
}

struct TCountCase {
  int32_t Count;
  int64_t ElementSize;
  int BytesAfter;
  // A failed count returns 0, just like a valid empty one; only Fails tells them apart.
  int32_t Expected;
  bool Fails;
};

class RecordReaderCountTest : public ::testing::TestWithParam<TCountCase> {};

TEST_P(RecordReaderCountTest, ChecksTheCountAgainstTheBytesLeft) {
  const TCountCase& Case = GetParam();
  TMemoryStream Stream(
      RecordBytes().Int32(Case.Count).Raw(std::string(static_cast<size_t>(Case.BytesAfter), 'z'))
          .Bytes());
  TLevelRecordReader Reader(Stream);
  EXPECT_EQ(Reader.ReadCount(Case.ElementSize), Case.Expected);
  EXPECT_EQ(Reader.Failed(), Case.Fails);
}

// Three elements of 4 bytes fit in exactly 12 and not in 11. Zero needs no bytes, a negative count
// fails, and 0x7fffffff times 8 would overflow 32 bits.
INSTANTIATE_TEST_SUITE_P(Cases, RecordReaderCountTest,
                         ::testing::Values(TCountCase{3, 4, 12, 3, false},
                                           TCountCase{3, 4, 11, 0, true},
                                           TCountCase{0, 4, 0, 0, false},
                                           TCountCase{-1, 4, 8, 0, true},
                                           TCountCase{0x7fffffff, 8, 16, 0, true},
                                           TCountCase{0x7fffffff, 1, 0, 0, true}));

TEST(RecordReaderTest, CheckCountWorksIn64Bits) {
  TMemoryStream Stream(std::string(64, 'z'));
  TLevelRecordReader Reader(Stream);
  EXPECT_TRUE(Reader.CheckCount(16, 4));
  // The product is 2^70, which would wrap to 0 even in 64 bits and seem to fit.
  EXPECT_FALSE(Reader.CheckCount(int64_t{1} << 40, int64_t{1} << 30));
  EXPECT_TRUE(Reader.Failed());
}

TEST(RecordReaderTest, ChildLevelsStopAtTheLimit) {
  TMemoryStream Stream;
  TLevelRecordReader Reader(Stream, kMaxNodeDepth - 1);
  EXPECT_TRUE(Reader.EnterChild());
  EXPECT_EQ(Reader.Depth(), kMaxNodeDepth);
  EXPECT_FALSE(Reader.EnterChild());
  EXPECT_TRUE(Reader.Failed());
  // The refused EnterChild did not raise the depth, so one LeaveChild returns to the start.
  Reader.LeaveChild();
  EXPECT_EQ(Reader.Depth(), kMaxNodeDepth - 1);
}

}  // namespace
}  // namespace qorvex
