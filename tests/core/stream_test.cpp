/*
 * Exercises the stream classes: memory and file streams, the buffered reader, the typed reader and
 * writer, zlib streams and files replaced on commit. Wrappers work on a stream handed to them, so
 * several tests also check the position or bytes of that stream. Data that ends early gives a
 * short count, a zero, an empty string or false, while refused operations raise EStreamError and
 * damaged compressed data raises EZlibError.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/atomic_file.h"
#include "core/buffered_stream.h"
#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "core/stream.h"
#include "core/stream_reader.h"
#include "core/zlib_stream.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(MemoryStream, WritePastEndGrowsWithZeroGapAndReadStopsAtEnd) {
  TMemoryStream stream;
  // A position past the end is allowed and does not change the size by itself. The write then
  // fills the gap: 3 zeros and 2 bytes give size 5.
  stream.SetPosition(3);
  EXPECT_EQ(stream.Write("ab", 2), 2);
  EXPECT_EQ(stream.Size(), 5);
  EXPECT_EQ(stream.Bytes(), std::string("\0\0\0ab", 5));
  stream.SetPosition(4);
  char buffer[8];
  EXPECT_EQ(stream.Read(buffer, 8), 1);
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  stream.SetSize(2);
  // The read left the position at 5, past the new size, so the shrink pulls it back to 2.
  EXPECT_EQ(stream.Position(), 2);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
}

// A shrink keeps the buffer: bytes it held must not come back when the stream grows again.
TEST(MemoryStream, RegrowthAfterShrinkShowsZerosNotOldBytes) {
  TMemoryStream stream(std::string_view("abcdefgh"));
  stream.SetSize(2);
  // Growing from 2 to 5 must clear bytes 2 to 4, where "cde" stood before the shrink.
  stream.SetSize(5);
  EXPECT_EQ(stream.Bytes(), std::string("ab\0\0\0", 5));
  stream.SetSize(1);
  // The same rule for a write past the end: byte 1 held "b" before the shrink to 1 and must read
  // as zero once it lies in the gap.
  stream.SetPosition(4);
  stream.WriteBuffer("z", 1);
  EXPECT_EQ(stream.Bytes(), std::string("a\0\0\0z", 5));
  stream.Reserve(1000);  // moves the content, keeps it
  EXPECT_EQ(stream.Bytes(), std::string("a\0\0\0z", 5));
}

TEST(MemoryStream, WriteFromMakesOnlyTheBytesReadContent) {
  TMemoryStream source(std::string_view("xyz"));
  TMemoryStream dest(std::string_view("0123456789"));
  // The content is now "01" and writing starts at 1, so "xyz" replaces the "1". The old digits
  // still in the buffer must not show up behind it.
  dest.SetSize(2);
  dest.SetPosition(1);
  EXPECT_EQ(dest.WriteFrom(source, 100), 3);  // room for 100, only 3 came
  EXPECT_EQ(dest.Bytes(), "0xyz");
  EXPECT_EQ(dest.Position(), 4);
  dest.SetPosition(6);
  EXPECT_EQ(dest.WriteFrom(source, 10), 0);  // source is spent: nothing, not even the gap
  EXPECT_EQ(dest.Size(), 4);
  source.SetPosition(2);
  // One byte arrives at position 6 while the size is 4, so bytes 4 and 5 become zeros and the size
  // 7.
  EXPECT_EQ(dest.WriteFrom(source, 10), 1);
  EXPECT_EQ(dest.Bytes(), std::string("0xyz\0\0z", 7));
}

TEST(MemoryStream, CopyFromZeroCopiesWholeSourceFromStart) {
  TMemoryStream source(std::string_view("hello"));
  source.SetPosition(3);
  TMemoryStream dest;
  EXPECT_EQ(dest.CopyFrom(source, 0), 5);
  EXPECT_EQ(dest.Bytes(), "hello");
  // A count other than 0 copies from the source's current position and does not rewind it.
  source.SetPosition(1);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(source, 100), 4);  // stops when the source runs out
  EXPECT_EQ(part.Bytes(), "ello");
}

TEST(MemoryStream, SaveAndLoadFile) {
  TempDir dir;
  TMemoryStream stream(std::string_view("content"));
  stream.SaveToFile(dir.file("a.bin"));
  TMemoryStream loaded;
  loaded.LoadFromFile(dir.file("a.bin"));
  EXPECT_EQ(loaded.Bytes(), "content");
  EXPECT_THROW(loaded.LoadFromFile(dir.file("missing")), EStreamError);
  // Only a.bin may be there: saving leaves no temporary file, and the failed load does not create
  // the missing one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileStream, OpeningFailuresRaise) {
  TempDir dir;
  EXPECT_THROW(TFileStream(dir.file("missing"), TFileMode::fmOpenRead), EStreamError);
  // POSIX systems let a folder be opened for reading, so success of the open call alone does not
  // prove that the path is a file.
  EXPECT_THROW(TFileStream(dir.path().string(), TFileMode::fmOpenRead), EStreamError);
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_THROW(TFileStream(dir.file("fifo"), TFileMode::fmOpenReadWrite), EStreamError);
  WriteFileBytes(dir.path() / "x", "abc");
  // fmCreateNew refuses an existing file and does not empty it: the size is still 3 below.
  EXPECT_THROW(TFileStream(dir.file("x"), TFileMode::fmCreateNew), EStreamError);
  TFileStream stream(dir.file("x"), TFileMode::fmOpenReadWrite);
  EXPECT_EQ(stream.Size(), 3);
  stream.Seek(0, TSeekOrigin::soEnd);
  stream.WriteBuffer("de", 2);
  // The file holds "abcde" with the position at 5. Cutting it to 4 drops the "e" and moves the
  // position to the new end.
  stream.SetSize(4);
  EXPECT_EQ(stream.Position(), 4);
  EXPECT_EQ(ReadFileBytes(dir.path() / "x"), "abcd");
}

TEST(BufferedReadStream, ReadsLikeItsSourceAcrossRefillsAndSeeks) {
  std::string data;
  // Because 31 is odd, the byte values repeat only after 256 steps, so a read from a slightly
  // wrong offset is noticed.
  for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 31);
  TMemoryStream source(data);
  source.SetPosition(5);
  {
    // The source is checked only after this block, when the buffered stream is gone. Until then it
    // may have been read ahead, by up to a window of 16 bytes.
    TBufferedReadStream buffered(source, 16);
    EXPECT_EQ(buffered.Position(), 5);
    EXPECT_EQ(buffered.Size(), 1000);
    std::string chunk(40, '\0');
    ASSERT_EQ(buffered.Read(chunk.data(), 40), 40);  // spans three refills
    EXPECT_EQ(chunk, data.substr(5, 40));
    buffered.SetPosition(990);
    ASSERT_EQ(buffered.Read(chunk.data(), 40), 10);  // the end
    EXPECT_EQ(chunk.substr(0, 10), data.substr(990));
    // The last read ended at 1000, so this lands on 500.
    buffered.Seek(-500, TSeekOrigin::soCurrent);     // back, outside the window
    ASSERT_EQ(buffered.Read(chunk.data(), 3), 3);
    EXPECT_EQ(chunk.substr(0, 3), data.substr(500, 3));
    EXPECT_THROW(buffered.Write("x", 1), EStreamError);
  }
  EXPECT_EQ(source.Position(), 503);  // left where reading stopped
}

TEST(StreamReader, RoundTripsEveryField) {
  TMemoryStream stream;
  // The fields carry no type marks, so they must be read back in the order and widths in which
  // they were written. The values 250, 65000 and 4000000000 do not fit the signed type of the same
  // width and show up a mix-up of signs.
  TStreamWriter writer(stream);
  writer.WriteInt8(-2);
  writer.WriteUInt8(250);
  writer.WriteInt16(-30000);
  writer.WriteUInt16(65000);
  writer.WriteInt32(-2000000000);
  writer.WriteUInt32(4000000000u);
  writer.WriteInt64(-9000000000000000000);
  writer.WriteSingle(1.5f);
  writer.WriteDouble(-2.25);
  writer.WriteDate(45000.5);
  writer.WriteString("int32");
  writer.WriteString16("uint16");
  writer.WriteString8(std::string("\xE9t\xE9", 3));
  // -2 is FE, 250 is FA, and -30000 is 8AD0 in two bytes, stored low byte first as D0 8A.
  EXPECT_EQ(stream.Bytes().substr(0, 4), std::string("\xFE\xFA\xD0\x8A", 4));  // little-endian

  stream.SetPosition(0);
  TStreamReader reader(stream);
  EXPECT_EQ(reader.ReadInt8(), -2);
  EXPECT_EQ(reader.ReadUInt8(), 250);
  EXPECT_EQ(reader.ReadInt16(), -30000);
  EXPECT_EQ(reader.ReadUInt16(), 65000);
  EXPECT_EQ(reader.ReadInt32(), -2000000000);
  EXPECT_EQ(reader.ReadUInt32(), 4000000000u);
  EXPECT_EQ(reader.ReadInt64(), -9000000000000000000);
  EXPECT_EQ(reader.ReadSingle(), 1.5f);
  EXPECT_EQ(reader.ReadDouble(), -2.25);
  EXPECT_EQ(reader.ReadDate(), 45000.5);
  EXPECT_EQ(reader.ReadString(), "int32");
  EXPECT_EQ(reader.ReadString16(), "uint16");
  EXPECT_EQ(reader.ReadString8(), std::string("\xE9t\xE9", 3));
  EXPECT_EQ(reader.BytesLeft(), 0);
  EXPECT_FALSE(reader.Overrun());
}

TEST(StreamReader, ShortIntegerGivesZeroAndSetsOverrun) {
  TMemoryStream stream(std::string_view("\x01\x02\x03", 3));
  TStreamReader reader(stream);
  // Three bytes cannot fill the integer: the result is 0, not a partial value, and the bytes that
  // were there are used up.
  EXPECT_EQ(reader.ReadInt32(), 0);
  EXPECT_TRUE(reader.Overrun());
  EXPECT_EQ(reader.BytesLeft(), 0);
}

struct StringCase {
  const char* name;
  std::string bytes;
  std::string expected;
  int64_t position;  // after the read
};

class StreamReaderStrings : public testing::TestWithParam<StringCase> {};

TEST_P(StreamReaderStrings, CountsAreCheckedAgainstBytesLeft) {
  TMemoryStream stream(GetParam().bytes);
  TStreamReader reader(stream);
  EXPECT_EQ(reader.ReadString(), GetParam().expected);
  EXPECT_EQ(stream.Position(), GetParam().position);
}

// Each input starts with a four-byte count. A negative or zero count gives an empty string and
// leaves the position at 4. "oneTooMany" asks for 3 bytes with 2 left: the result is empty and the
// position moves to the end, 6. "huge" asks for 2147483647 bytes with none left, and "shortCount"
// ends inside the count itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamReaderStrings,
    testing::Values(StringCase{"exact", std::string("\x02\0\0\0ab", 6), "ab", 6},
                    StringCase{"negative", std::string("\xFF\xFF\xFF\xFFzz", 6), "", 4},
                    StringCase{"zero", std::string("\0\0\0\0zz", 6), "", 4},
                    StringCase{"oneTooMany", std::string("\x03\0\0\0ab", 6), "", 6},
                    StringCase{"huge", std::string("\xFF\xFF\xFF\x7F", 4), "", 4},
                    StringCase{"shortCount", std::string("\x02\0", 2), "", 2}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(StreamWriter, RejectsTextTooLongForItsCount) {
  TMemoryStream stream;
  TStreamWriter writer(stream);
  // The counts take one and two bytes, so 255 and 65535 are the longest texts. The length is
  // checked before anything is written, which is why the size stays 0; the accepted text then
  // takes 1 + 255 bytes.
  EXPECT_THROW(writer.WriteString8(std::string(256, 'x')), EStreamError);
  EXPECT_THROW(writer.WriteString16(std::string(65536, 'x')), EStreamError);
  EXPECT_EQ(stream.Size(), 0);
  writer.WriteString8(std::string(255, 'x'));
  EXPECT_EQ(stream.Size(), 256);
}

TEST(ZlibStream, RoundTripsAtEveryLevel) {
  std::string data;
  for (int i = 0; i < 200000; ++i) data += static_cast<char>((i * 7) % 13 + 'a');
  // In zlib, -1 selects the default level and 0 stores without compressing.
  for (int level : {-1, 0, 1, 6, 9}) {
    const std::string packed = ZCompressBytes(data, level);
    std::string unpacked;
    ASSERT_TRUE(ZDecompressBytes(packed, unpacked, 1 << 20)) << level;
    EXPECT_EQ(unpacked, data) << level;
  }
}

TEST(ZlibStream, TruncatedIsShortAndDamagedRaises) {
  const std::string data(100000, 'q');
  const std::string packed = ZCompressBytes(data, 9);
  std::string out;
  // A zlib stream ends in a four-byte checksum. Losing three bytes cuts only into that, yet the
  // result must still count as incomplete.
  EXPECT_FALSE(ZDecompressBytes(packed.substr(0, packed.size() - 3), out, 1 << 20));
  EXPECT_FALSE(ZDecompressBytes(packed, out, 1000));  // larger than allowed

  TMemoryStream truncated(std::string_view(packed).substr(0, packed.size() / 2));
  TZDecompressionStream inflater(truncated);
  std::string buffer(data.size(), '\0');
  // Input that stops halfway raises nothing here; the caller learns of it from the short count and
  // from Finished.
  EXPECT_LT(inflater.Read(buffer.data(), static_cast<int64_t>(buffer.size())), static_cast<int64_t>(data.size()));
  EXPECT_FALSE(inflater.Finished());

  // 78 9C is a valid zlib header, so the error comes from the data after it.
  TMemoryStream damaged(std::string_view("\x78\x9C\xFF\xFF\xFF\xFF", 6));
  TZDecompressionStream bad(damaged);
  EXPECT_THROW(bad.Read(buffer.data(), 10), EZlibError);
}

TEST(ZlibStream, InputLimitKeepsInflaterInsideItsRegion) {
  const std::string packed = ZCompressBytes("region", 9);
  TMemoryStream stream(packed + "trailing bytes");
  // The limit is one byte short of the packed data. The missing byte does lie in the stream, but
  // the inflater must not fetch it, so it cannot finish and the stream stops exactly at the limit.
  TZDecompressionStream inflater(stream, static_cast<int64_t>(packed.size()) - 1);
  char buffer[16];
  EXPECT_LE(inflater.Read(buffer, 6), 6);
  EXPECT_FALSE(inflater.Finished());
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(packed.size()) - 1);
}

TEST(AtomicFile, CommitReplacesAndAbandonLeavesTargetAlone) {
  TempDir dir;
  const std::string target = dir.file("t.bin");
  WriteFileBytes(target, "old");
  // A read-only target must not block the replacement, and the new file must be writable by its
  // owner again.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read);
  {
    TAtomicFile file(target);
    file.Stream().WriteBuffer("half", 4);
  }  // no commit
  EXPECT_EQ(ReadFileBytes(target), "old");
  // The abandoned temporary file is removed as well; only the target is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  {
    TAtomicFile file(target);
    file.Stream().WriteBuffer("new", 3);
    file.Commit();
  }
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_NE(std::filesystem::status(target).permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
}

TEST(AtomicFile, BlockedTemporaryNameRaises) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "blocked");
  // This namer gives the name of an existing folder each time, so no temporary file can be created
  // and the constructor has to give up with an error.
  const TTempNamer fixed = [&](const std::string&, int) { return dir.file("blocked"); };
  EXPECT_THROW(TAtomicFile(dir.file("t.bin"), fixed), EStreamError);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "t.bin"));
}

}  // namespace
}  // namespace qorvex
