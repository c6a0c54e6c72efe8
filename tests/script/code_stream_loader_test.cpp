// Loading compiled-code streams: the three versions, list versions, unknown versions, truncation,
// oversized counts and binding by unit name under the stream's case rule.
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "code_stream_writer.h"
#include "core/memory_stream.h"
#include "core/stream.h"
#include "runtime_fixture.h"
#include "script/unit_registry.h"

namespace qorvex {
namespace {

using namespace test;
namespace T = ScriptType;
namespace O = Opcode;

// Counts the calls that reach the host routine. SetUp puts it back to 0, but a test that runs more
// than one program has to allow for its earlier runs.
int LightCalls = 0;
void LightOn(TScriptHostCall&) { ++LightCalls; }
const TScriptHostRoutine kLightRoutines[] = {{"Light_On", &LightOn}};

// Passes on the unit name being looked up together with the one served here. Whether the two match
// depends on the case rule of the loaded program.
bool RegisterLight(const TUnitRegisterTarget& Target, const std::string& UnitName, bool RunMode) {
  return RegisterUnitRoutines(Target, UnitName, RunMode, "Qor_Level_Light", kLightRoutines);
}

// Streams lose every calex address, so the snapshot routine is bound like any host routine.
const TScriptHostRoutine kProbeRoutines[] = {{"Snapshot", &SnapshotRoutine}};
bool RegisterProbe(const TUnitRegisterTarget& Target, const std::string& UnitName, bool RunMode) {
  return RegisterUnitRoutines(Target, UnitName, RunMode, "Test_Probe", kProbeRoutines);
}

// Loads streams built in memory into the fixture's RunTime. A test describes a program, turns it
// into bytes with StreamOf or CodeStreamBytes, loads them with LoadBytes and then looks at the
// runtime's lists or runs the program.
class CodeStreamTest : public RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    // Units left by other tests are removed before these two are added, so a name can bind only to
    // what is registered here.
    FreeScriptUnitManager();
    RegisterScriptUnit("Qor_Level_Light", &RegisterLight, "");
    RegisterScriptUnit("Test_Probe", &RegisterProbe, "");
    LightCalls = 0;
  }
  void TearDown() override { FreeScriptUnitManager(); }

  // The stream of Program, with an entry for each snapshot calex.
  static std::string StreamOf(TCodeStreamProgram Program) {
    // Program is a copy, so the entries added here do not pile up when a test builds bytes from
    // the same program twice.
    for (size_t I = 0; I < Program.Instructions.size(); ++I) {
      if (Program.Instructions[I] == SnapshotOp()) {
        Program.ExternalMethods.push_back({"Snapshot", "Test_Probe", static_cast<int32_t>(I)});
      }
    }
    return CodeStreamBytes(Program);
  }

  // The stream ends with this call, so whatever the runtime needs later has to be copied out while
  // loading.
  bool LoadBytes(const std::string& Bytes) {
    TMemoryStream Stream(Bytes);
    return RunTime.LoadFromStream(Stream);
  }

  // A program that calls Light_On (calex at 0, with a stale address) and then snapshots.
  static TCodeStreamProgram LightProgram(uint16_t Version, uint8_t IgnoreCase,
                                         const std::string& UnitName) {
    TCodeStreamProgram Program;
    Program.Version = Version;
    Program.IgnoreCase = IgnoreCase;
    // The 0 is the index of the calex; a test that puts instructions in front of it has to change
    // this number too.
    Program.ExternalMethods = {{"Light_On", UnitName, 0}};
    Program.Instructions = {Op(O::Calex, 0, 0x7654321, 0), SnapshotOp(), kHalt};
    return Program;
  }
};

TEST_F(CodeStreamTest, EveryVersionLoadsAndRuns) {
  for (uint16_t Version : {1, 2, 3}) {
    TCodeStreamProgram Program = LightProgram(Version, 1, "Qor_Level_Light");
    Program.ExternalVars = {{"Ext", "Main", 0}};
    Program.PublicVars = {{"Pub", "Main", 0}};
    Program.Strings = {"first", "second"};
    // Goes in after the calex, whose index stays 0, while the snapshot moves to 2 and is found
    // there by StreamOf. Operand 1 picks "second".
    Program.Instructions.insert(Program.Instructions.begin() + 1, Op(O::Ils, T::String, 1));
    ASSERT_TRUE(LoadBytes(StreamOf(Program))) << RunTime.LoadError();
    EXPECT_EQ(RunTime.Strings(), Program.Strings);
    // Version 2 adds the external variables and version 3 the public ones. The program has one of
    // each every time, so the counts show what the version lets through.
    EXPECT_EQ(RunTime.ExternalVars().Count(), Version >= 2 ? 1 : 0);
    EXPECT_EQ(RunTime.PublicVars().Count(), Version >= 3 ? 1 : 0);
    EXPECT_EQ(RunTime.InstructionPointer, 0);
    EXPECT_EQ(RunTime.Stack().Top, -1);
    LightCalls = 0;
    // Counter and log are cleared for each version, or the exact comparisons below would include
    // the earlier runs.
    Log = TRunLog();
    RunTime.Run();
    EXPECT_TRUE(Log.Errors.empty()) << FirstError();
    EXPECT_EQ(LightCalls, 1) << "version " << Version;
    // Slot 0 holds type code 10, a string, with the value loaded by Ils.
    EXPECT_EQ(Log.Snapshots, std::vector<std::string>{"[0:10] \"second\" - "});
    // Only version 3 carries public variables, whose values outlive the run.
    EXPECT_EQ(RunTime.KeptPublicValues().size(), Version >= 3 ? 1u : 0u);
  }
}

TEST_F(CodeStreamTest, VersionOneHasNoVariableLists) {
  // Hand-written: version, IgnoreCase, then the method list at once.
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  Writer.WriteUInt16(1);
  Writer.WriteUInt8(0);
  // Version of the method list, followed by its count and then by the counts of strings and
  // instructions.
  Writer.WriteUInt16(1);
  Writer.WriteInt32(0);
  Writer.WriteInt32(0);
  Writer.WriteInt32(1);
  // One instruction takes ten bytes, opcode first; 12 and nine zeros make kHalt.
  for (uint8_t Byte : {12, 0, 0, 0, 0, 0, 0, 0, 0, 0}) Writer.WriteUInt8(Byte);
  // Writing leaves the position at the end, and loading starts at the current position.
  Stream.SetPosition(0);
  ASSERT_TRUE(RunTime.LoadFromStream(Stream)) << RunTime.LoadError();
  EXPECT_EQ(RunTime.Instructions(), std::vector<TQorScript_Instruction>{kHalt});
}

TEST_F(CodeStreamTest, IgnoreCaseDecidesTheUsedUnitTest) {
  ASSERT_TRUE(LoadBytes(StreamOf(LightProgram(3, 1, "QOR_LEVEL_LIGHT"))));
  RunTime.Run();
  EXPECT_EQ(LightCalls, 1);
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();

  // Only IgnoreCase differs, so the capitals no longer match the registered name. The load still
  // succeeds; the missing routine shows when the calex runs, and LightCalls stays at the 1 of the
  // first run.
  ASSERT_TRUE(LoadBytes(StreamOf(LightProgram(3, 0, "QOR_LEVEL_LIGHT"))));
  RunTime.Run();
  EXPECT_EQ(LightCalls, 1);
  EXPECT_EQ(FirstError(), "Error in opr: calex External method is not assigned");
}

TEST_F(CodeStreamTest, SystemRoutinesBindByTheProgramsCaseRule) {
  // Length(s) at 3 and, written in another case, at 7.
  TCodeStreamProgram Program;
  Program.IgnoreCase = 0;
  // Index 7 lies behind the halt at 5, so that calex is never run and only its address is looked
  // at.
  Program.ExternalMethods = {{"Length", "System", 3}, {"length", "System", 7}};
  Program.Strings = {"abc"};
  Program.Instructions = {Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 0),
                          Op(O::Ils, T::String, 0), Op(O::Calex, 1, 0, 1), SnapshotOp(), kHalt,
                          Op(O::Noop), Op(O::Calex, 1, 0, 1)};
  ASSERT_TRUE(LoadBytes(StreamOf(Program)));
  // An address of 0 means unbound. The exact name at 3 was bound by the same load, as the length 3
  // in slot 0 shows below.
  EXPECT_EQ(RunTime.Instructions()[7].A, 0);
  RunTime.Run();
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  EXPECT_EQ(Log.Snapshots, std::vector<std::string>{"[0:6] 3 - [1:5] 0 - [2:10] \"abc\" - "});
  // Ignoring case, a name and unit in capitals bind too; compared exactly, they do not.
  Program.ExternalMethods = {{"LENGTH", "SYSTEM", 3}};
  ASSERT_TRUE(LoadBytes(StreamOf(Program)));
  EXPECT_EQ(RunTime.Instructions()[3].A, 0);
  Program.IgnoreCase = 1;
  ASSERT_TRUE(LoadBytes(StreamOf(Program)));
  EXPECT_NE(RunTime.Instructions()[3].A, 0);
}

TEST_F(CodeStreamTest, SystemRoutineEditsVarStringAndChecksKinds) {
  // Delete(s, 2, 2) on the global s, passed by alias; then Length(123), which is no string.
  TCodeStreamProgram Program;
  Program.ExternalMethods = {{"Delete", "System", 7}, {"Length", "System", 12}};
  Program.Strings = {"hello"};
  Program.Instructions = {Op(O::Ils, T::String, 0),   Op(O::Incm, 0, 1),
                          Op(O::Moves, 1, 0, 0),      Op(O::Pushs, T::Integer, 2),
                          Op(O::Pushs, T::Integer, 2), Op(O::Noop),
                          Op(O::Noop),                Op(O::Calex, 0, 0, 3),
                          SnapshotOp(),               Op(O::Pushs, T::Integer, 0),
                          Op(O::Pushs, T::Cardinal, 0), Op(O::Pushs, T::Integer, 123),
                          Op(O::Calex, 1, 0, 1)};
  ASSERT_TRUE(LoadBytes(StreamOf(Program)));
  RunTime.Run();
  // Taking two characters from position 2 of "hello" leaves "hlo". Slots 0 and 1 both show it,
  // because slot 1 is the alias through which Delete changes the variable.
  EXPECT_EQ(Log.Snapshots,
            std::vector<std::string>{"[0:10] \"hlo\" - [1:10] \"hlo\" - [2:6] 2 - [3:6] 2 - "});
  // Length is handed the integer 123; its type code 6 is reported as an error instead of the value
  // being read as a string.
  EXPECT_EQ(FirstError(),
            "Error in opr: calex Host call: argument 0 is not a string (type code 6)");
}

TEST_F(CodeStreamTest, StoredCalexAddressIsNeverUsed) {
  TCodeStreamProgram Program = LightProgram(2, 1, "Unregistered_Unit");
  // If the loader kept this address, LightOn would run and LightCalls would be 1. No unit of the
  // wanted name is registered, so the call must fail.
  Program.Instructions[0].A = ScriptHostProcHandle(&LightOn);  // a valid-looking handle
  ASSERT_TRUE(LoadBytes(StreamOf(Program)));
  RunTime.Run();
  EXPECT_EQ(LightCalls, 0);
  EXPECT_EQ(FirstError(), "Error in opr: calex External method is not assigned");
}

TEST_F(CodeStreamTest, ZeroInstructionsLoadAsEmptyProgram) {
  TCodeStreamProgram Program;
  ASSERT_TRUE(LoadBytes(StreamOf(Program)));
  RunTime.Run();
  EXPECT_EQ(Log.AfterRuns, 0);
  EXPECT_TRUE(Log.Errors.empty());
}

TEST_F(CodeStreamTest, SecondStreamReplacesEverything) {
  TCodeStreamProgram First = LightProgram(3, 1, "Qor_Level_Light");
  First.PublicVars = {{"P", "Main", 0}};
  First.Instructions = {Op(O::Pushs, T::Integer, 5), kHalt};
  ASSERT_TRUE(LoadBytes(CodeStreamBytes(First)));
  RunTime.Run();
  // Makes sure there is a kept value to lose, or the check after the second load would prove
  // nothing.
  ASSERT_EQ(RunTime.KeptPublicValues().size(), 1u);
  TCodeStreamProgram Second;
  // Version 1 stores no variable lists, so the first program's public variable must go although
  // this stream says nothing about it.
  Second.Version = 1;
  Second.Strings = {"only"};
  Second.Instructions = {kHalt};
  ASSERT_TRUE(LoadBytes(CodeStreamBytes(Second)));
  EXPECT_TRUE(RunTime.KeptPublicValues().empty());
  EXPECT_EQ(RunTime.PublicVars().Count(), 0);
  EXPECT_EQ(RunTime.ExternalMethods().Count(), 0);
  EXPECT_TRUE(RunTime.UsedUnits().empty());
  EXPECT_EQ(RunTime.Strings(), std::vector<std::string>{"only"});
  EXPECT_EQ(RunTime.Instructions().size(), 1u);
}

TEST_F(CodeStreamTest, OtherListVersionLeavesListEmptyAndReadingGoesOn) {
  TCodeStreamProgram Program = LightProgram(3, 1, "Qor_Level_Light");
  // The stream version is a known one, but these two lists carry numbers other than the list
  // version 1 written by hand in VersionOneHasNoVariableLists.
  Program.ExternalVarsVersion = 2;
  Program.PublicVarsVersion = 0;
  Program.ExternalVars = {{"Ignored", "Main", 0}};
  ASSERT_TRUE(LoadBytes(StreamOf(Program))) << RunTime.LoadError();
  EXPECT_EQ(RunTime.ExternalVars().Count(), 0);
  EXPECT_EQ(RunTime.PublicVars().Count(), 0);
  EXPECT_EQ(RunTime.ExternalMethods().Count(), 2);  // Light_On and the snapshot
  // Three instructions show that reading was still in step after the two lists that stayed empty.
  EXPECT_EQ(RunTime.Instructions().size(), 3u);

  Program.ExternalMethodsVersion = 7;  // the calex then belongs to nobody
  ASSERT_TRUE(LoadBytes(StreamOf(Program)));
  EXPECT_EQ(RunTime.ExternalMethods().Count(), 0);
  RunTime.Run();
  EXPECT_EQ(FirstError(), "Error in opr: calex External method is not assigned");
}

TEST_F(CodeStreamTest, UnknownVersionResetsAndHoldsNoProgram) {
  for (uint16_t Version : {0, 4, 0xFFFF}) {
    // A valid program is loaded first, so that the empty lists below prove it was removed.
    ASSERT_TRUE(LoadBytes(StreamOf(LightProgram(3, 1, "Qor_Level_Light"))));
    TCodeStreamProgram Program = LightProgram(Version, 1, "Qor_Level_Light");
    std::string Bytes = StreamOf(LightProgram(3, 1, "Qor_Level_Light"));
    // The version is the first two bytes, low byte first: 4 becomes 04 00. The rest of the stream
    // stays valid, so only the number can cause the refusal.
    Bytes[0] = static_cast<char>(Version & 0xFF);
    Bytes[1] = static_cast<char>(Version >> 8);
    EXPECT_FALSE(LoadBytes(Bytes));
    EXPECT_EQ(RunTime.LoadError(), "Unsupported compiled-code version " + std::to_string(Version));
    EXPECT_TRUE(RunTime.Instructions().empty());
    EXPECT_EQ(RunTime.ExternalMethods().Count(), 0);
    RunTime.Run();
    EXPECT_EQ(Log.AfterRuns, 0);
  }
}

TEST_F(CodeStreamTest, FewerThanTwoBytesLeaveTheRuntimeUnchanged) {
  ASSERT_TRUE(LoadBytes(StreamOf(LightProgram(3, 1, "Qor_Level_Light"))));
  // Both inputs are too short for the version number. Unlike an unknown version or a later
  // truncation, this keeps the former program with its three instructions and two methods.
  for (const std::string& Bytes : {std::string(), std::string("\x03", 1)}) {
    EXPECT_FALSE(LoadBytes(Bytes));
    EXPECT_EQ(RunTime.Instructions().size(), 3u);
    EXPECT_EQ(RunTime.ExternalMethods().Count(), 2);
  }
}

TEST_F(CodeStreamTest, EveryTruncationFailsAndHoldsNoProgram) {
  TCodeStreamProgram Program = LightProgram(3, 1, "Qor_Level_Light");
  Program.ExternalVars = {{"Ext", "Main", 0}};
  Program.PublicVars = {{"Pub", "Main", 1}};
  Program.Strings = {"alpha", "", "beta"};
  const std::string Bytes = StreamOf(Program);
  // Starts at 2, because shorter input keeps the old program, and ends one byte short of the full
  // stream. Cuts fall between fields as well as inside them, and each must clear the program
  // loaded just before.
  for (size_t Length = 2; Length < Bytes.size(); ++Length) {
    ASSERT_TRUE(LoadBytes(Bytes));
    EXPECT_FALSE(LoadBytes(Bytes.substr(0, Length))) << "length " << Length;
    EXPECT_EQ(RunTime.LoadError(), "Compiled code is truncated or malformed");
    EXPECT_TRUE(RunTime.Instructions().empty()) << "length " << Length;
    EXPECT_TRUE(RunTime.Strings().empty()) << "length " << Length;
    EXPECT_EQ(RunTime.ExternalMethods().Count(), 0) << "length " << Length;
  }
  EXPECT_TRUE(LoadBytes(Bytes + "trailing bytes belong to the container"));
}

TEST_F(CodeStreamTest, OversizedCountsAreRefusedBeforeAllocating) {
  // Version 1, IgnoreCase, list version 1, then a count claiming 2^31 - 1 entries.
  const std::string Huge = std::string("\x01\x00\x01\x01\x00\xff\xff\xff\x7f", 9) +
                           std::string(64, 'x');
  // So many entries cannot fit in the 64 bytes that follow. The length 9 given for the literal
  // keeps its zero bytes, at which it would otherwise end.
  EXPECT_FALSE(LoadBytes(Huge));
  // A string count and an instruction count of the same size.
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  Writer.WriteUInt16(1);
  Writer.WriteUInt8(1);
  Writer.WriteUInt16(1);
  // No methods, then a string count of 2147483647 with nothing behind it.
  Writer.WriteInt32(0);
  Writer.WriteInt32(std::numeric_limits<int32_t>::max());
  EXPECT_FALSE(LoadBytes(std::string(Stream.Bytes())));
  Writer.WriteInt32(0);
  // The stream has 17 bytes by now. Taking off 8 removes the string count and the zero after it
  // and leaves the 9 bytes up to the method count; a string count of 0 and the huge instruction
  // count are written next.
  Stream.SetSize(Stream.Size() - 8);
  Writer.WriteInt32(0);
  Writer.WriteInt32(std::numeric_limits<int32_t>::max());
  EXPECT_FALSE(LoadBytes(std::string(Stream.Bytes())));
  // A string length beyond the bytes left.
  TCodeStreamProgram Program;
  Program.Strings = {"abc"};
  std::string Bytes = CodeStreamBytes(Program);
  // The four-byte length stands directly in front of the characters. Changing its highest byte
  // below turns 3 into 0x70000003, or 1879048195, far more than the stream holds.
  const size_t LengthAt = Bytes.find("abc") - 4;
  Bytes[LengthAt + 3] = '\x70';
  EXPECT_FALSE(LoadBytes(Bytes));
}

TEST_F(CodeStreamTest, NegativeCountsReadNothing) {
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  Writer.WriteUInt16(1);
  Writer.WriteUInt8(1);
  Writer.WriteUInt16(1);
  // A negative count is taken as zero and is no error: the list stays empty and the next count
  // follows at once.
  Writer.WriteInt32(-5);  // methods
  Writer.WriteInt32(-1);  // strings
  Writer.WriteInt32(-9);  // instructions
  EXPECT_TRUE(LoadBytes(std::string(Stream.Bytes()))) << RunTime.LoadError();
  EXPECT_TRUE(RunTime.Instructions().empty());
}

TEST_F(CodeStreamTest, LoadsFromTheCurrentPosition) {
  TMemoryStream Stream;
  TStreamWriter(Stream).WriteString("header of the container");
  WriteCodeStream(LightProgram(3, 1, "Qor_Level_Light"), Stream);
  // WriteString puts a length of 4 bytes before the 23 characters, so the program starts at 27.
  // Loading from 0 would take that length for the version.
  Stream.SetPosition(4 + 23);
  ASSERT_TRUE(RunTime.LoadFromStream(Stream)) << RunTime.LoadError();
  EXPECT_EQ(RunTime.Instructions().size(), 3u);
}

TEST(ReadCodeStringTest, ShortLengthGivesEmptyAndReadsNothingMore) {
  TMemoryStream Short(std::string("\x02\x00\x00", 3));
  EXPECT_EQ(ReadCodeString(Short), "");
  TMemoryStream Good(std::string("\x02\x00\x00\x00hiX", 7));
  EXPECT_EQ(ReadCodeString(Good), "hi");
  // Four bytes of length and two characters are read; the X after them is left for the next
  // reader.
  EXPECT_EQ(Good.Position(), 6);
  TMemoryStream Negative(std::string("\xfe\xff\xff\xffhi", 6));
  EXPECT_EQ(ReadCodeString(Negative), "");
  // The length fe ff ff ff is -2. Only those four bytes are consumed, and the two characters stay
  // unread.
  EXPECT_EQ(Negative.Position(), 4);
}

}  // namespace
}  // namespace qorvex
