// Reading a compiled-code stream into a runtime.
//
// Layout (little-endian; a string is an int32 length and that many bytes):
//   uint16 Version (1..3), uint8 IgnoreCase (1 = names compare without regard to case),
//   [v2+] ExternalVars list, [v3] PublicVars list, ExternalMethods list,
//   int32 StringCount + strings, int32 InstructionCount + 10-byte instructions.
//   List: uint16 ListVersion; when 1: int32 Count + Count x (Name, UnitName, int32 Index);
//   another ListVersion has no further fields and leaves the list empty.
// Streams come with maps from other people, so every count is checked against the bytes left
// before anything is allocated, and a stream that ends early leaves no program behind. The
// calex operands of the writing process mean nothing here and are cleared before binding.
#include <string>

#include "core/stream.h"
#include "core/stream_reader.h"
#include "script/runtime.h"

namespace qorvex {

namespace {

// Smallest stored sizes, which bound how many elements the bytes left can hold.
constexpr int64_t kMinEntrySize = 4 + 4 + 4;
constexpr int64_t kMinStringSize = 4;

// A count that the bytes left cannot satisfy (or that exhausted them) means a malformed stream.
bool CountFits(TStreamReader& Reader, int32_t Count, int64_t ElementSize) {
  return !Reader.Overrun() && Count <= Reader.BytesLeft() / ElementSize;
}

bool ReadEntryList(TStreamReader& Reader, TQorScript_ExternalMethodList& List) {
  if (Reader.BytesLeft() < 2) return false;
  const uint16_t ListVersion = Reader.ReadUInt16();
  List.Clear();
  if (ListVersion != 1) return true;
  const int32_t Count = Reader.ReadInt32();
  if (!CountFits(Reader, Count, kMinEntrySize)) return false;
  for (int32_t I = 0; I < Count; ++I) {
    std::string Name = Reader.ReadString();
    std::string UnitName = Reader.ReadString();
    const int32_t Index = Reader.ReadInt32();
    if (Reader.Overrun()) return false;
    List.Add(std::move(Name), std::move(UnitName), Index);
  }
  return true;
}

}  // namespace

std::string ReadCodeString(TStream& Stream) {
  TStreamReader Reader(Stream);
  return Reader.ReadString();
}

bool TQorScript_RunTime::ReadProgram(TStream& Stream) {
  TStreamReader Reader(Stream);
  const uint16_t Version = Reader.ReadUInt16();
  Reset(true);
  if (Version < 1 || Version > 3) {
    LoadError_ = "Unsupported compiled-code version " + std::to_string(Version);
    return false;
  }
  LoadError_ = "Compiled code is truncated or malformed";
  const bool IgnoreCase = Reader.ReadUInt8() != 0;
  if (Version >= 2 && !ReadEntryList(Reader, ExternalVars_)) return false;
  if (Version >= 3 && !ReadEntryList(Reader, PublicVars_)) return false;
  if (!ReadEntryList(Reader, ExternalMethods_)) return false;

  const int32_t StringCount = Reader.ReadInt32();
  if (!CountFits(Reader, StringCount, kMinStringSize)) return false;
  for (int32_t I = 0; I < StringCount; ++I) {
    Strings_.push_back(Reader.ReadString());
    if (Reader.Overrun()) return false;
  }

  const int32_t InstructionCount = Reader.ReadInt32();
  if (!CountFits(Reader, InstructionCount, kStoredInstructionSize)) return false;
  for (int32_t I = 0; I < InstructionCount; ++I) {
    TQorScript_Instruction Instruction;
    Instruction.Opcode = Reader.ReadUInt8();
    Instruction.Mode = Reader.ReadUInt8();
    Instruction.A = Reader.ReadInt32();
    Instruction.B = Reader.ReadInt32();
    // An address of the writing process: nothing is bound until this process binds it.
    if (Instruction.Opcode == Opcode::Calex) Instruction.A = 0;
    Instructions_.push_back(Instruction);
  }
  if (Reader.Overrun()) return false;
  LoadError_.clear();
  Steps_ = BuildRunSteps(Instructions_, Strings_.size());
  ShareLiterals();

  const bool CaseSensitive = !IgnoreCase;
  BuildUsedUnits(CaseSensitive);
  BindDefaultFunctions(CaseSensitive);
  BindHostUnits();
  return true;
}

bool TQorScript_RunTime::LoadFromStream(TStream& Stream) {
  try {
    if (TStreamReader(Stream).BytesLeft() < 2) {
      LoadError_ = "Compiled code is too short";
      return false;
    }
    if (ReadProgram(Stream)) return true;
  } catch (const EStreamError& Failure) {
    LoadError_ = std::string("Compiled code could not be read: ") + Failure.what();
  }
  const std::string Error = LoadError_;
  Reset(true);  // a stream that failed holds no program
  LoadError_ = Error;
  return false;
}

}  // namespace qorvex
