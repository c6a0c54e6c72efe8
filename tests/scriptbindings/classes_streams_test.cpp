// Streams of the unit "Classes" as scripts meet them, on a temporary script folder installed as
// the sandbox's root: the edge cases, typed values, short and hostile reads, the bounds,
// CopyFrom, the open modes, and the load and save routines of streams and string lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "classes_script_fixture.h"
#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "script/operators.h"
#include "script/script_error.h"
#include "script_files_fixture.h"
#include "scriptbindings/classes/script_files.h"
#include "scriptbindings/classes/script_owned_objects.h"
#include "scriptbindings/classes/script_streams.h"
#include "support/temp_dir.h"

namespace qorvex::test {
namespace {

namespace fs = std::filesystem;
using script_classes::TFileStream;
using script_classes::TMemoryStream;
using script_classes::TScriptStream;

const std::string kReadError = "Stream-Lesefehler";
const std::string kWriteError = "Stream-Schreibfehler";

// Bytes as a script expression: quoted runs joined with #nn codes.
std::string Literal(const std::string& Bytes) {
  // Without this case the loop would add nothing and the script would miss an operand.
  if (Bytes.empty()) return "''";
  std::string Out;
  bool Quoted = false;
  for (const char C : Bytes) {
    // Where char is signed, byte 255 would otherwise be written as #-1.
    const auto Byte = static_cast<unsigned char>(C);
    // A quote counts as unprintable here, so it needs no doubling: a'b becomes 'a' + #39 + 'b'.
    if (Byte >= 32 && Byte < 127 && C != '\'') {
      if (!Quoted) Out += Out.empty() ? "'" : " + '";
      Quoted = true;
      Out += C;
    } else {
      if (Quoted) Out += "'";
      Quoted = false;
      Out += (Out.empty() ? "#" : " + #") + std::to_string(Byte);
    }
  }
  if (Quoted) Out += "'";
  return Out;
}

// The two stream classes: the declaration of S and its creation.
struct StreamKind {
  const char* name;
  const char* vars;
  const char* create;
};
// Tests that walk this table run one body on both classes. The file row creates s.bin anew each
// time, so content of an earlier run does not show through.
const StreamKind kKinds[] = {
    {"Memory", "  S: TMemoryStream;", " S := S.Create;\r\n"},
    {"File", "  S: TFileStream;", " S := S.Create('s.bin', fmCreate);\r\n"},
};

class StreamScript : public ClassesScript {
 protected:
  // Both settings are global to the process, so they are put back here, where a test that ends
  // early at a failed ASSERT also passes.
  ~StreamScript() override {
    ScriptFileSandbox().ForceFallback(false);
    SetScriptStringLimit(kMaxScriptStringLength);
  }
  // Runs Body after Vars; the probe's text. Error() holds the run-time error.
  std::string Run(const std::string& Vars, const std::string& Body) {
    // An ASSERT cannot be used in a function that returns a value, so a failed compilation is
    // recorded and the text comes back empty.
    EXPECT_TRUE(RunMain(Vars, Body)) << testing::PrintToString(Harness.CompileMessages());
    return ProbeText();
  }
  std::string Error() const { return Harness.RunTimeError(); }
  std::string FileBytes(const std::string& Name) const { return ReadFileBytes(folder.R() / Name); }

  ScriptFolderFixture folder;
};

// The whole content, the position kept.
std::string ContentOf(TScriptStream& Stream) {
  // Reading moves the position, so it is kept and put back. Tests can look at the content between
  // two steps without changing what the next step sees.
  const int64_t Kept = Stream.Position();
  std::string Bytes(static_cast<size_t>(Stream.Size()), '\0');
  Stream.SetPosition(0);
  Stream.Read(Bytes.data(), Stream.Size());
  Stream.SetPosition(Kept);
  return Bytes;
}

// The text is searched for within the error, so whatever stands around it does not matter.
void ExpectError(const std::string& Error, const std::string& Text) {
  EXPECT_NE(Error.find(Text), std::string::npos) << "error: " << Error;
}

// ---- edge cases ----

TEST_F(StreamScript, SeekToTheEndGivesTheSizeAndStringsReadBack) {
  // WriteString stores a 4-byte length and 5 characters, and three bytes follow, so the size is
  // 12. The second ReadString finds only 3 bytes, too few for a length: it gives '' and moves to
  // the end. Seeking 2 beyond the end and writing 'A' makes the size 15 with two 0 bytes between,
  // and the last four bytes are 3, 0, 0, 'A'.
  for (const StreamKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string text = Run(
        kind.vars, std::string(kind.create) +
                       " S.WriteString('hello');\r\n S.WriteByte(1);\r\n S.WriteByte(2);\r\n"
                       " S.WriteByte(3);\r\n"
                       " P.SetText(IntToStr(S.Seek(0, soFromEnd)) + ',' + IntToStr(S.Size));\r\n"
                       " S.Seek(0, soFromBeginning);\r\n P.SetText(P.GetText + ',' + S.ReadString);\r\n"
                       " P.SetText(P.GetText + ',[' + S.ReadString + '],' + IntToStr(S.Position));\r\n"
                       " S.Seek(2, soFromEnd);\r\n S.WriteByte(65);\r\n S.Seek(-4, soFromCurrent);\r\n"
                       " P.SetText(P.GetText + ',' + S.ReadPureString(4) + ',' + IntToStr(S.Size));\r\n"
                       " S.Free;");
    EXPECT_EQ(Error(), "");
    // The length 25 is given because the expected text contains 0 bytes, at which a plain literal
    // would end.
    EXPECT_EQ(text, std::string("12,12,hello,[],12,\3\0\0A,15", 25));
  }
  // A missing folder makes Create answer nil without a run-time error, and the folder is not
  // created on the way.
  EXPECT_EQ(Run("  F: TFileStream;",
                " F := F.Create('nosuch\\x.bin', fmCreate);\r\n"
                " if F = nil then P.SetText('nil') else P.SetText('made');"),
            "nil");
  EXPECT_FALSE(fs::exists(folder.R() / "nosuch"));
  Harness.Manager.UnloadLevelScripts();
  EXPECT_EQ(ScriptOwnedObjects().Count(), 0u);
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), 0u);
}

// ---- typed values ----

TEST_F(StreamScript, TypedValuesRoundTripOnBothClasses) {
  // Little-endian values without padding, in the order of the writes: widths 1, 1, 2, 2, 4, 4, 4,
  // 1 and 1 add up to 20 bytes. The integer -123456789 is EB 32 A4 F8, and the single 1.5 is 00 00
  // C0 3F.
  const std::string written =
      std::string("\xC8\xFF\xFF\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xEB\x32\xA4\xF8\x00\x00\xC0\x3F\x01\x00", 20);
  for (const StreamKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    // The cardinal is tested by comparison: $FFFFFFFF exceeds 2147483647 only if it was read back
    // as unsigned, since as a signed value it would be -1.
    const std::string text = Run(
        std::string(kind.vars) + "  C: Cardinal;",
        std::string(kind.create) +
            " C := $FFFFFFFF;\r\n"
            " S.WriteByte(200);\r\n S.WriteShortInt(-1);\r\n S.WriteWord(65535);\r\n"
            " S.WriteSmallint(-2);\r\n S.WriteCardinal(C);\r\n S.WriteInteger(-123456789);\r\n"
            " S.WriteSingle(1.5);\r\n S.WriteBoolean(True);\r\n S.WriteBoolean(False);\r\n"
            " S.Seek(0, soFromBeginning);\r\n P.SetText(S.ReadPureString(S.Size));\r\n"
            " S.Seek(0, soFromBeginning);\r\n"
            " P.SetText(P.GetText + '|' + IntToStr(S.ReadByte) + ',' + IntToStr(S.ReadShortInt) + ','"
            " + IntToStr(S.ReadWord) + ',' + IntToStr(S.ReadSmallint) + ',');\r\n"
            " C := S.ReadCardinal;\r\n if C > 2147483647 then P.SetText(P.GetText + 'max,');\r\n"
            " P.SetText(P.GetText + IntToStr(S.ReadInteger));\r\n P.SetSingle(S.ReadSingle);\r\n"
            " if S.ReadBoolean then P.SetText(P.GetText + ',T');\r\n"
            " if S.ReadBoolean = False then P.SetText(P.GetText + ',F');\r\n S.Free;");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(text, written + "|200,-1,65535,-2,max,-123456789,T,F");
    ASSERT_EQ(MadeProbeCount(), 1u);
    EXPECT_EQ(static_cast<TTestProbe&>(LastMadeProbe()).Single, 1.5f);
  }
  // A file written by one stream is read by another.
  EXPECT_EQ(FileBytes("s.bin"), written);
  // The integer starts at offset 10, after fields of 1, 1, 2, 2 and 4 bytes.
  EXPECT_EQ(Run("  F: TFileStream;",
                " F := F.Create('s.bin', fmOpenRead);\r\n F.Seek(10, soFromBeginning);\r\n"
                " P.SetText(IntToStr(F.ReadInteger));\r\n F.Free;"),
            "-123456789");
}

TEST_F(StreamScript, BooleansKeepTheirByte) {
  for (const bool onFile : {false, true}) {
    SCOPED_TRACE(onFile);
    // The streams are made from C++ and driven through CallRoutine, because the boolean argument
    // of value 2 is handed over as a raw integer.
    TScriptStream& stream = onFile ? static_cast<TScriptStream&>(*TFileStream::Create(
                                         "bool.bin", script_classes::fmCreate))
                                   : ScriptOwnedObjects().Make<TMemoryStream>();
    const int64_t self = stream.ScriptHandle();
    // A boolean argument of byte 2 is not True: it is written as 0.
    EXPECT_FALSE(CallRoutine("TStream.WriteBoolean", {self, int64_t{2}}).Error);
    EXPECT_FALSE(CallRoutine("TStream.WriteByte", {self, int64_t{2}}).Error);
    stream.SetPosition(0);
    EXPECT_EQ(ContentOf(stream), std::string("\0\2", 2));
    // Reading does not normalise: the stored byte 2 comes back as 2, although writing the boolean
    // 2 stored 0.
    for (const int64_t expected : {0, 2}) {
      const TCallOutcome read = CallRoutine("TStream.ReadBoolean", {self});
      ASSERT_FALSE(read.Error);
      EXPECT_EQ(TScriptHostCell(read.Result.Get(), TScriptHostCell::kResultIndex).Integer(),
                expected);
    }
  }
}

// ---- short and hostile reads ----

TEST(ScriptStreamReads, ShortAndHostileReads) {
  ScriptFolderFixture folder;
  // The low limit makes 1001 a count that is too long, so the refusal is reached without large
  // strings.
  SetScriptStringLimit(1000);
  TMemoryStream& stream = ScriptOwnedObjects().Make<TMemoryStream>();
  // Each typed read with 0 to width - 1 bytes left: the bytes there, high bytes 0, at the end.
  for (const int width : {1, 2, 4}) {
    for (int left = 0; left < width; ++left) {
      SCOPED_TRACE(testing::Message() << "width " << width << " left " << left);
      // Three bytes lie before the position and "left" bytes after it. For width 4 with 2 left,
      // the stream holds five bytes AB, the read gives 0xABAB and the position ends at 5.
      stream.Assign(std::string(static_cast<size_t>(left + 3), '\xAB'));
      stream.SetPosition(3);
      const uint32_t expected = left == 0 ? 0 : (left == 1 ? 0xABu : left == 2 ? 0xABABu : 0xABABABu);
      EXPECT_EQ(stream.ReadNumber(width), expected);
      EXPECT_EQ(stream.Position(), left + 3);
    }
  }
  // The first four bytes are the length. A negative one gives '' and one above the limit throws,
  // both with the position back at the start. Length 10 over 3 bytes gives those bytes and seven 0
  // bytes, and all 7 stored bytes are consumed. With fewer than four bytes there is no length, so
  // the result is '' at the end.
  struct {
    const char* name;
    std::string content;
    std::string expected;
    int64_t position;  // afterwards
    bool tooLong;
  } strings[] = {
      {"negative length", std::string("\xFF\xFF\xFF\xFFxyz", 7), "", 0, false},
      {"10 over 3 bytes", std::string("\x0A\0\0\0abc", 7), std::string("abc\0\0\0\0\0\0\0", 10), 7,
       false},
      {"2^31 - 1", std::string("\xFF\xFF\xFF\x7F" "abc", 7), "", 0, true},
      {"three bytes left", std::string("\x01\0\0", 3), "", 3, false},
  };
  for (const auto& c : strings) {
    SCOPED_TRACE(c.name);
    stream.Assign(c.content);
    stream.SetPosition(0);
    if (c.tooLong) {
      // The method is called directly here, so the error arrives as an exception and not in the
      // outcome of a CallRoutine.
      EXPECT_THROW(stream.ReadString(), EQorScriptError);
    } else {
      EXPECT_EQ(stream.ReadString(), c.expected);
    }
    EXPECT_EQ(stream.Position(), c.position);
  }
  // "Read" and "ReadPureString" with counts -1, 0 and above the limit.
  stream.Assign("abcdef");
  for (const char* routine : {"TMemoryStream.Read", "TStream.ReadPureString"}) {
    SCOPED_TRACE(routine);
    // The second letter tells the two names apart: 'M' in TMemoryStream, 'S' in TStream.
    const bool isRead = routine[1] == 'M';
    const int64_t self = stream.ScriptHandle();
    // From position 1 in "abcdef", count 3 gives "bcd" and moves to 4. Counts -1 and 0 give an
    // empty string, which also replaces the "old" passed to Read. Count 1001 is an error. In these
    // three cases the position stays at 1.
    for (const int64_t count : {-1, 0, 1001, 3}) {
      stream.SetPosition(1);
      const TCallOutcome outcome =
          isRead ? CallRoutine(routine, {self, std::string("old"), count})
                 : CallRoutine(routine, {self, count});
      // Read hands its text back through the second argument, ReadPureString as its result. After
      // an error neither is looked at.
      const std::string text =
          outcome.Error ? ""
                        : TScriptHostCell((isRead ? outcome.Args[1] : outcome.Result).Get(), 0).String();
      EXPECT_EQ(outcome.Error.has_value(), count == 1001);
      if (outcome.Error) ExpectError(*outcome.Error, "String too long");
      EXPECT_EQ(stream.Position(), count == 3 ? 4 : 1);
      EXPECT_EQ(text, count == 3 ? "bcd" : "") << count;
    }
  }
  // Read beyond the end keeps the count's length, the rest 0 bytes, and answers the count read.
  stream.SetPosition(4);
  const TCallOutcome read =
      CallRoutine("TMemoryStream.Read", {int64_t{stream.ScriptHandle()}, std::string(), int64_t{5}});
  EXPECT_EQ(TScriptHostCell(read.Args[1].Get(), 0).String(), std::string("ef\0\0\0", 5));
  EXPECT_EQ(TScriptHostCell(read.Result.Get(), TScriptHostCell::kResultIndex).Integer(), 2);
  // This test has no script fixture to clean up after it, so it frees the stream and restores the
  // limit itself.
  ScriptOwnedObjects().Free(stream);
  SetScriptStringLimit(kMaxScriptStringLength);
}

// ---- bounds ----

// A stream whose bound leaves kRoom bytes beyond its end, the position there.
class StreamBounds : public testing::TestWithParam<int> {
 protected:
  // The values must match the 0, 1 and 2 with which the suite is instantiated.
  enum { kMemory, kFile, kMapFile };
  StreamBounds() {
    switch (GetParam()) {
      case kMemory: {
        auto& memory = ScriptOwnedObjects().Make<TMemoryStream>();
        memory.Assign("abcd");
        // The stream's four bytes are already charged when the filler takes the rest of the budget
        // but 8 bytes, so these 8 are what the stream can still grow by.
        filler.Hold(ScriptOwnedObjects().FreeBytes() - kRoom);
        stream = &memory;
        break;
      }
      case kFile: {
        // Grown until the folder holds 16 MiB but kRoom bytes.
        stream = TFileStream::Create("full.bin", script_classes::fmCreate);
        stream->WriteAll("abcd");
        // Room() is what the file may still gain, so growing by all of it but kRoom leaves exactly
        // 8 bytes.
        EXPECT_TRUE(stream->SetSize(stream->Size() + stream->Room() - kRoom));
        EXPECT_EQ(ScriptFileSandbox().UsedBytes(folder.Root()), kScriptFolderBytes - kRoom);
        break;
      }
      default:
        stream = TFileStream::Create(folder.MapName(), 0);
    }
    // Writes start at the end, so each byte written needs new room.
    stream->SetPosition(stream->Size());
  }
  // The body of a destructor runs before the members go, so the stream is freed while the folder
  // and the filler still exist.
  ~StreamBounds() override { ScriptOwnedObjects().Free(*stream); }
  static constexpr int64_t kRoom = 8;
  ScriptFolderFixture folder;
  TScriptBudgetHold filler;
  TScriptStream* stream = nullptr;
};

// With 8 bytes of room, "xyz" takes 3 and the 20-byte write gets in the remaining 5. After that
// the raw Write answers 0, while the typed writes raise an error. The map file takes nothing from
// the start.
TEST_P(StreamBounds, WritesStopAtTheBound) {
  const bool map = GetParam() == kMapFile;
  const int64_t size = stream->Size();
  const int64_t self = stream->ScriptHandle();
  const char* write = GetParam() == kMemory ? "TMemoryStream.Write" : "TFileStream.Write";
  const char* setSize = GetParam() == kMemory ? "TMemoryStream.SetSize" : "TFileStream.SetSize";
  // The map file is left out because even these three bytes would be refused there.
  if (!map) {
    // Count beyond the string writes the string only; the raw write then fills what fits.
    const TCallOutcome part = CallRoutine(write, {self, std::string("xyz"), int64_t{100}});
    EXPECT_EQ(TScriptHostCell(part.Result.Get(), -1).Integer(), 3);
    EXPECT_EQ(stream->Size(), size + 3);
  }
  const int64_t before = stream->Size();
  const TCallOutcome raw = CallRoutine(write, {self, std::string(20, 'z'), int64_t{20}});
  EXPECT_EQ(TScriptHostCell(raw.Result.Get(), -1).Integer(), map ? 0 : kRoom - 3);
  const int64_t full = stream->Size();
  EXPECT_EQ(full, map ? before : size + kRoom);
  EXPECT_EQ(TScriptHostCell(CallRoutine(write, {self, std::string("z"), int64_t{1}}).Result.Get(), -1)
                .Integer(),
            0);
  // With no room left, even one byte is refused, and by an error, since typed writes have no count
  // to answer with.
  for (const char* typed : {"TStream.WriteInteger", "TStream.WriteByte"}) {
    const TCallOutcome refused = CallRoutine(typed, {self, int64_t{1}});
    ASSERT_TRUE(refused.Error) << typed;
    ExpectError(*refused.Error, kWriteError);
  }
  for (const char* typed : {"TStream.WriteString", "TStream.WritePureString"}) {
    const TCallOutcome refused = CallRoutine(typed, {self, std::string("q")});
    ASSERT_TRUE(refused.Error) << typed;
    ExpectError(*refused.Error, kWriteError);
  }
  // One byte above the bound and a negative size are refused alike.
  for (const int64_t bad : {full + 1, int64_t{-1}}) {
    const TCallOutcome refused = CallRoutine(setSize, {self, bad});
    ASSERT_TRUE(refused.Error) << bad;
    ExpectError(*refused.Error, kWriteError);
  }
  // Checked once after all the refusals: none of them may have written a part or moved the
  // position.
  EXPECT_EQ(stream->Size(), full);
  EXPECT_EQ(stream->Position(), full);
  if (!map) {
    // Shrinking gives room back.
    EXPECT_FALSE(CallRoutine(setSize, {self, full - 2}).Error);
    EXPECT_FALSE(CallRoutine("TStream.WriteWord", {self, int64_t{0x4241}}).Error);
    EXPECT_EQ(ContentOf(*stream).substr(static_cast<size_t>(full - 2)), "AB");
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamBounds, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& kind) {
                           // These words become the last part of the test names.
                           return std::string(kind.param == 0   ? "Memory"
                                              : kind.param == 1 ? "File"
                                                                : "MapFile");
                         });

// ---- CopyFrom ----

TEST_F(StreamScript, CopyFromChecksBeforeAnythingMoves) {
  auto memory = [](const std::string& bytes, int64_t position) -> TScriptStream& {
    auto& stream = ScriptOwnedObjects().Make<TMemoryStream>();
    stream.Assign(bytes);
    stream.SetPosition(position);
    return stream;
  };
  // fmCreate gives an empty file, so the content is exactly the bytes written here.
  auto file = [](const char* name, const std::string& bytes, int64_t position) -> TScriptStream& {
    TScriptStream& stream = *TFileStream::Create(name, script_classes::fmCreate);
    stream.WriteAll(bytes);
    stream.SetPosition(position);
    return stream;
  };
  // A null error means that the copy succeeds. Count 0 takes the whole source from its start, so
  // position 3 does not matter and all six bytes arrive. Count 4 from position 3 of 6 asks for one
  // byte too many and is refused as a read error. In the full folder 3 bytes meet room for 2,
  // which is a write error, and the source has not moved.
  struct {
    const char* name;
    TScriptStream* source;
    TScriptStream* target;
    int64_t count;
    const std::string* error;
    std::string targetAfter;
    int64_t sourcePositionAfter;
    uint64_t folderRoom = kScriptFolderBytes;  // bytes the folder takes besides its files
  } cases[] = {
      {"whole source for 0", &memory("abcdef", 3), &memory("", 0), 0, nullptr, "abcdef", 6},
      {"negative count", &memory("abcdef", 3), &memory("xy", 1), -1, &kReadError, "xy", 3},
      {"beyond the source", &memory("abcdef", 3), &memory("xy", 1), 4, &kReadError, "xy", 3},
      {"into a full folder", &memory("abcdef", 0), &file("full.bin", "xy", 2), 3, &kWriteError,
       "xy", 0, 2},
      {"file to memory", &file("from.bin", "abcdef", 2), &memory("-", 1), 3, nullptr, "-cde", 5},
      {"memory to file", &memory("abcdef", 1), &file("to.bin", "-", 1), 2, nullptr, "-bc", 3},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = folder.Root();
    // The charge fills the folder up to the wanted room: limit less used bytes less 2 leaves 2.
    // Rows with the default room charge nothing.
    const uint64_t charged =
        c.folderRoom < kScriptFolderBytes
            ? kScriptFolderBytes - ScriptFileSandbox().UsedBytes(root) - c.folderRoom
            : 0;
    ASSERT_TRUE(ScriptFileSandbox().Charge(root, charged, 0));
    // Taken before the call, so the check below shows that a copy leaves the source's bytes alone.
    const std::string sourceBefore = ContentOf(*c.source);
    const int64_t targetPosition = c.target->Position();
    // The routine's name follows the class of the target; the source may be of the other class.
    const char* routine = dynamic_cast<TFileStream*>(c.target) != nullptr ? "TFileStream.CopyFrom"
                                                                          : "TMemoryStream.CopyFrom";
    const TCallOutcome outcome = CallRoutine(
        routine, {int64_t{c.target->ScriptHandle()}, int64_t{c.source->ScriptHandle()}, c.count});
    // Given back right after the call, so the next row starts with the folder's room restored.
    ScriptFileSandbox().Refund(root, charged, 0);
    EXPECT_EQ(outcome.Error.has_value(), c.error != nullptr);
    if (c.error != nullptr && outcome.Error) {
      ExpectError(*outcome.Error, *c.error);
      EXPECT_EQ(c.target->Position(), targetPosition);
    } else if (!outcome.Error) {
      // The answer is the number of bytes copied: "-cde" from position 1 gives 4 - 1 = 3.
      EXPECT_EQ(TScriptHostCell(outcome.Result.Get(), -1).Integer(),
                static_cast<int64_t>(c.targetAfter.size()) - targetPosition);
      EXPECT_EQ(c.target->Position(), static_cast<int64_t>(c.targetAfter.size()));
    }
    EXPECT_EQ(ContentOf(*c.target), c.targetAfter);
    EXPECT_EQ(ContentOf(*c.source), sourceBefore);
    EXPECT_EQ(c.source->Position(), c.sourcePositionAfter);
  }
  // From the stream itself: the bytes are read, then written where the read left the position.
  for (const StreamKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    // Count 0 reads all of "abc" and appends it, giving "abcabc" and the answer 3. From position
    // 1, count 2 reads "bc", which leaves the position at 3, and writes it there: "abcbcc" with
    // the position at 5.
    EXPECT_EQ(Run(kind.vars, std::string(kind.create) +
                                 " S.WritePureString('abc');\r\n"
                                 " P.SetText(IntToStr(S.CopyFrom(S, 0)) + ',');\r\n"
                                 " S.Seek(1, soFromBeginning);\r\n"
                                 " P.SetText(P.GetText + IntToStr(S.CopyFrom(S, 2)) + ',' +"
                                 " IntToStr(S.Position) + ',');\r\n"
                                 " S.Seek(0, soFromBeginning);\r\n"
                                 " P.SetText(P.GetText + S.ReadPureString(S.Size));\r\n S.Free;"),
              "3,2,5,abcbcc");
    EXPECT_EQ(Error(), "");
  }
}

// ---- modes ----

std::vector<std::string> OpenDescriptors() {
  std::vector<std::string> Fds;
  // The listing's own descriptor is among the entries. It takes the lowest free number, so two
  // lists are equal when nothing was left open between them.
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) Fds.push_back(entry.path());
  return Fds;
}

TEST_F(StreamScript, OpenModes) {
  const std::string vars = "  F: TFileStream; B: string;";
  // The answer is the count read followed by the text, which keeps the full 4 bytes. A stream that
  // reads nothing therefore gives "0" and four 0 bytes.
  const auto opens = [&](const std::string& name, const std::string& mode) {
    return Run(vars, " F := F.Create(" + Literal(name) + ", " + mode +
                         ");\r\n if F = nil then P.SetText('nil') else begin\r\n"
                         "  P.SetText(IntToStr(F.Read(B, 4)) + B);\r\n  F.Free;\r\n end;");
  };
  EXPECT_EQ(opens("missing.txt", "fmOpenRead"), "nil");
  // Opening a missing file for reading must not create it.
  EXPECT_FALSE(fs::exists(folder.R() / "missing.txt"));
  EXPECT_EQ(opens("new.txt", "fmCreate"), std::string("0\0\0\0\0", 5));
  EXPECT_EQ(fs::file_size(folder.R() / "new.txt"), 0u);
  EXPECT_EQ(opens("a.txt", "fmOpenRead"), "4insi");
  // A stream opened for writing only answers a read with count 0 and raises no error.
  EXPECT_EQ(opens("a.txt", "fmOpenWrite"), std::string("0\0\0\0\0", 5));
  // The number 3 is none of the open modes and gives nil.
  EXPECT_EQ(opens("a.txt", "3"), "nil");
  EXPECT_EQ(opens("a.txt", "fmOpenRead + fmShareExclusive"), "4insi");
  EXPECT_EQ(opens("a.txt", "fmOpenReadWrite + fmShareDenyNone"), "4insi");
  // None of the opens above may have cut or changed the file, the writing modes included.
  EXPECT_EQ(FileBytes("a.txt"), "inside a");
  EXPECT_EQ(Error(), "");

  // The 257th open file gives nil, one more opens after a Free; the level's streams close
  // when it unloads.
  const std::vector<std::string> before = OpenDescriptors();
  // Files that are already open count towards the limit, so the expected number is worked out from
  // here.
  const uint32_t open = ScriptFileSandbox().OpenFiles();
  // F is overwritten on each pass, but the streams stay open because the level owns them. N counts
  // G and every F that opened; the 1000 is added only if one more opens after G.Free. With 256
  // allowed and none open before, the text is 1256.
  EXPECT_EQ(Run("  F, G: TFileStream; N: integer;",
                " G := G.Create('a.txt', fmOpenRead);\r\n N := 1;\r\n"
                " F := F.Create('a.txt', fmOpenRead);\r\n"
                " while F <> nil do begin\r\n  N := N + 1;\r\n"
                "  F := F.Create('a.txt', fmOpenRead);\r\n end;\r\n"
                " G.Free;\r\n F := F.Create('a.txt', fmOpenRead);\r\n"
                " if F <> nil then N := N + 1000;\r\n P.SetText(IntToStr(N));"),
            std::to_string(kMaxOpenScriptFiles - open + 1000));
  // The stream that opened after the Free took the place of G, so the limit is reached again.
  EXPECT_EQ(ScriptFileSandbox().OpenFiles(), kMaxOpenScriptFiles);
  Harness.Manager.UnloadLevelScripts();
  EXPECT_EQ(ScriptFileSandbox().OpenFiles(), open);
  // The counter alone could be right while a descriptor leaked, so the process's own list is
  // compared too.
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(StreamScript, PositionsAndSizesBeyondTheIntegerRangeReadAsItsLargest) {
  WriteFileBytes(folder.R() / "big.bin", "");
  // 3 GiB lie beyond both the integer range and the folder's bound, so the file is made directly
  // and not through a script stream.
  fs::resize_file(folder.R() / "big.bin", uint64_t{3} << 30);  // sparse
  // Size, Seek and Position all answer 2147483647, though the real position is the last byte. The
  // first ReadByte gets that byte, a 0 from the sparse file, and the second one finds the end and
  // gives 0 as well. Seeking to -5 answers -1.
  EXPECT_EQ(Run("  F: TFileStream;",
                " F := F.Create('big.bin', fmOpenRead);\r\n"
                " P.SetText(IntToStr(F.Size) + ',' + IntToStr(F.Seek(-1, soFromEnd)) + ',' +"
                " IntToStr(F.Position) + ',' + IntToStr(F.ReadByte) + ',' + IntToStr(F.ReadByte) +"
                " ',' + IntToStr(F.Seek(-5, soFromBeginning)));\r\n F.Free;"),
            "2147483647,2147483647,2147483647,0,0,-1");
  EXPECT_EQ(Error(), "");
}

// ---- load and save ----

TEST_F(StreamScript, LoadAndSaveRoundTrip) {
  // The file is saved under one spelling and loaded under another, so both separators and either
  // letter case must lead to it. The entry with a space comes back quoted, and the file holds each
  // line with its own line end.
  EXPECT_EQ(Run("  L, M: TStringList;",
                " L := L.Create;\r\n L.Add('one');\r\n L.Add('two ' + #233);\r\n"
                " L.SaveToFile('sub\\list.txt');\r\n"
                " M := M.Create;\r\n M.LoadFromFile('SUB/LIST.TXT');\r\n"
                " P.SetText(IntToStr(M.Count) + M.GetCommaText);"),
            "2one,\"two \xE9\"");
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(FileBytes("sub/list.txt"), "one\r\ntwo \xE9\r\n");

  // The 0 byte, the line end and the bytes above 127 would show any conversion of text on the way.
  const std::string binary("\0\1\xFF\r\n\x80z", 7);
  // The second save has to replace an existing file. T already holds one byte when it loads: its
  // content is replaced, but its position stays at 1.
  EXPECT_EQ(Run("  S, T: TMemoryStream;",
                " S := S.Create;\r\n S.WritePureString(" + Literal(binary) +
                    ");\r\n S.SaveToFile('bin.dat');\r\n S.SaveToFile('bin.dat');\r\n"
                    " T := T.Create;\r\n T.WriteByte(9);\r\n T.LoadFromFile('bin.dat');\r\n"
                    " P.SetText(IntToStr(T.Position) + ',' + IntToStr(T.Size) + ',');\r\n"
                    " T.Seek(0, soFromBeginning);\r\n P.SetText(P.GetText + T.ReadPureString(T.Size));"),
            "1,7," + binary);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(FileBytes("bin.dat"), binary);

  // "LoadFromStream" reads from the stream's position to its end; "SaveToStream" writes at it.
  EXPECT_EQ(Run("  S: TMemoryStream; L: TStringList;",
                " S := S.Create;\r\n S.WritePureString('x' + #13#10 + 'y' + #13#10 + 'z');\r\n"
                " S.Seek(3, soFromBeginning);\r\n L := L.Create;\r\n L.LoadFromStream(S);\r\n"
                " P.SetText(L.GetCommaText + ',' + IntToStr(S.Position));\r\n"
                " S.Seek(1, soFromBeginning);\r\n L.SaveToStream(S);\r\n"
                " S.Seek(0, soFromBeginning);\r\n P.SetText(P.GetText + ',' + S.ReadPureString(S.Size));"),
            "y,z,7,xy\r\nz\r\n");
  EXPECT_EQ(Error(), "");
  // A memory stream loads from and saves to itself without losing its content.
  EXPECT_EQ(Run("  S: TMemoryStream;",
                " S := S.Create;\r\n S.WritePureString('ab');\r\n S.LoadFromStream(S);\r\n"
                " S.SaveToStream(S);\r\n S.Seek(0, soFromBeginning);\r\n"
                " P.SetText(S.ReadPureString(S.Size));"),
            "abab");
  EXPECT_EQ(Error(), "");
  Harness.Manager.UnloadLevelScripts();
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), 0u);
}

TEST_F(StreamScript, LoadAndSaveFailuresNameTheFile) {
  const std::string root = folder.Root();
  // The literals are split after \xF6 because a hex escape takes in all hex digits that follow,
  // and the next letters are "ff".
  const struct {
    const char* vars;
    const char* body;
    // A name inside the folder appears with the folder's path, without a leading ".\" and with
    // backslashes. A name that leads out appears as the script wrote it and is reported as
    // "Permission denied".
    std::string error;
  } cases[] = {
      {"  L: TStringList;", " L := L.Create;\r\n L.LoadFromFile('missing.txt');",
       "Datei " + root + "missing.txt kann nicht ge\xF6" "ffnet werden. No such file or directory"},
      {"  S: TMemoryStream;", " S := S.Create;\r\n S.LoadFromFile('.\\sub/nope.bin');",
       "Datei " + root + "sub\\nope.bin kann nicht ge\xF6" "ffnet werden. No such file or directory"},
      {"  L: TStringList;", " L := L.Create;\r\n L.LoadFromFile('..\\x');",
       "Datei ..\\x kann nicht ge\xF6" "ffnet werden. Permission denied"},
      {"  S: TMemoryStream;", " S := S.Create;\r\n S.SaveToFile('..\\x');",
       "Datei \"..\\x\" kann nicht erstellt werden. Permission denied"},
      {"  S: TMemoryStream;", " S := S.Create;\r\n S.SaveToFile('sub');",
       "Datei \"" + root + "sub\" kann nicht erstellt werden. Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Run(c.vars, c.body);
    ExpectError(Error(), c.error);
  }
  // A save that the folder's bound refuses leaves the old file as it was, and no temporary one.
  const uint64_t charged = kScriptFolderBytes - ScriptFileSandbox().UsedBytes(root) - 10;
  ASSERT_TRUE(ScriptFileSandbox().Charge(root, charged, 0));
  Run("  L: TStringList;",
      " L := L.Create;\r\n L.SetText('0123456789abc');\r\n L.SaveToFile('A.TXT');");
  ExpectError(Error(), "Datei \"" + root + "A.TXT\" kann nicht erstellt werden. Disk quota exceeded");
  EXPECT_EQ(FileBytes("a.txt"), "inside a");
  // What fits is saved, over the old file.
  Run("  L: TStringList;", " L := L.Create;\r\n L.SetText('12345678');\r\n L.SaveToFile('A.TXT');");
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(FileBytes("a.txt"), "12345678\r\n");
  ScriptFileSandbox().Refund(root, charged, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.R())) {
    names.push_back(entry.path().filename());
  }
  // A directory is listed in no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.txt", "abs", "in", "out", "pipe", "sub"}));
}

// ---- the escaping-path table through "TFileStream.Create" ----

class StreamEscapes : public ClassesScript, public testing::WithParamInterface<bool> {
 protected:
  // The parameter is the forced fallback, so every test of this class runs once with it and once
  // without.
  StreamEscapes() { ScriptFileSandbox().ForceFallback(GetParam()); }
  ~StreamEscapes() override { ScriptFileSandbox().ForceFallback(false); }
};

TEST_P(StreamEscapes, NamesStayInsideTheScriptFolder) {
  const std::string vars = "  F, G: TFileStream;";
  for (const EscapeRow& row : EscapeRows()) {
    SCOPED_TRACE(testing::Message() << "name \"" << row.name << "\"");
    // Each row gets a new folder, because the fmCreate of the row before may have emptied a file.
    ScriptFolderFixture fixture;
    const auto outside = fixture.OutsideSnapshot();
    const std::string name = Literal(row.name);
    // Each name is tried twice, first for reading and then with fmCreate, as a refusal in one mode
    // says nothing about the other. The text joins both outcomes, such as "inside a|made" or
    // "nil|nil".
    ASSERT_TRUE(RunMain(vars, " F := F.Create(" + name + ", fmOpenRead);\r\n"
                              " if F = nil then P.SetText('nil') else begin\r\n"
                              "  P.SetText(F.ReadPureString(F.Size));\r\n  F.Free;\r\n end;\r\n"
                              " G := G.Create(" + name + ", fmCreate);\r\n"
                              " if G = nil then P.SetText(P.GetText + '|nil')\r\n"
                              " else begin\r\n  P.SetText(P.GetText + '|made');\r\n  G.Free;\r\n end;"))
        << testing::PrintToString(Harness.CompileMessages());
    EXPECT_EQ(Harness.RunTimeError(), "");
    // The forced fallback also refuses names that pass through a link within the folder, so rows
    // marked linkInside open only without it.
    const bool opens = row.outcome == EscapeOutcome::Opens && !(GetParam() && row.linkInside);
    if (opens) {
      EXPECT_EQ(ProbeText(), std::string(row.inside[0] == 'a' ? "inside a" : "inside b") + "|made");
      // Size 0 shows that fmCreate reached the very file the row names and emptied it.
      EXPECT_EQ(fs::file_size(fixture.R() / row.inside), 0u);
    } else {
      EXPECT_EQ(ProbeText(), "nil|nil");
    }
    // Checked for rows that open as well, since a create could do its damage outside and still
    // answer with a stream.
    EXPECT_EQ(fixture.OutsideSnapshot(), outside);
  }
}

TEST_P(StreamEscapes, TheMapFileOpensForReadingOnly) {
  ScriptFolderFixture fixture;
  const auto outside = fixture.OutsideSnapshot();
  for (const char* mode : {"fmOpenRead", "fmOpenWrite", "fmOpenReadWrite", "fmCreate"}) {
    SCOPED_TRACE(mode);
    // The probe gets its text before WriteByte raises the error, so one run shows both that the
    // content can be read and that a write is refused.
    ASSERT_TRUE(RunMain("  F: TFileStream;",
                        " F := F.Create(" + Literal(fixture.MapName()) + ", " + mode +
                            ");\r\n if F = nil then P.SetText('nil') else begin\r\n"
                            "  P.SetText(F.ReadPureString(F.Size));\r\n  F.WriteByte(1);\r\n end;"));
    // The other modes give nil at once and never reach the write, although fmOpenReadWrite would
    // also allow reading.
    if (std::string(mode) == "fmOpenRead") {
      EXPECT_EQ(ProbeText(), "map bytes");
      ExpectError(Harness.RunTimeError(), kWriteError);
    } else {
      EXPECT_EQ(ProbeText(), "nil");
    }
  }
  EXPECT_EQ(fixture.OutsideSnapshot(), outside);
}

INSTANTIATE_TEST_SUITE_P(OpenModes, StreamEscapes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& mode) {
                           return mode.param ? "Fallback" : "Openat2";
                         });

}  // namespace
}  // namespace qorvex::test
