// Test-only writer of compiled-code streams, so tests and fuzz seeds can build programs without
// the compiler. Every field of the stored layout is a member, including the list versions, so a
// test can also write streams that the loader must reject or skip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "core/stream_reader.h"
#include "script/instruction.h"
#include "script/runtime.h"

namespace qorvex::test {

struct TCodeStreamProgram {
  uint16_t Version = 3;
  uint8_t IgnoreCase = 1;
  uint16_t ExternalVarsVersion = 1;
  uint16_t PublicVarsVersion = 1;
  uint16_t ExternalMethodsVersion = 1;
  std::vector<TQorScript_ExternalMethodEntry> ExternalVars;
  std::vector<TQorScript_ExternalMethodEntry> PublicVars;
  std::vector<TQorScript_ExternalMethodEntry> ExternalMethods;
  std::vector<std::string> Strings;
  std::vector<TQorScript_Instruction> Instructions;
};

inline void WriteEntryList(TStreamWriter& Writer, uint16_t ListVersion,
                           const std::vector<TQorScript_ExternalMethodEntry>& Entries) {
  Writer.WriteUInt16(ListVersion);
  if (ListVersion != 1) return;
  Writer.WriteInt32(static_cast<int32_t>(Entries.size()));
  for (const TQorScript_ExternalMethodEntry& Entry : Entries) {
    Writer.WriteString(Entry.Name);
    Writer.WriteString(Entry.UnitName);
    Writer.WriteInt32(Entry.Index);
  }
}

// Writes Program at Stream's position in the layout of its Version (1 to 3; any other version
// writes only the version number, as such a stream holds nothing else).
inline void WriteCodeStream(const TCodeStreamProgram& Program, TStream& Stream) {
  TStreamWriter Writer(Stream);
  Writer.WriteUInt16(Program.Version);
  if (Program.Version < 1 || Program.Version > 3) return;
  Writer.WriteUInt8(Program.IgnoreCase);
  if (Program.Version >= 2) {
    WriteEntryList(Writer, Program.ExternalVarsVersion, Program.ExternalVars);
  }
  if (Program.Version >= 3) WriteEntryList(Writer, Program.PublicVarsVersion, Program.PublicVars);
  WriteEntryList(Writer, Program.ExternalMethodsVersion, Program.ExternalMethods);
  Writer.WriteInt32(static_cast<int32_t>(Program.Strings.size()));
  for (const std::string& Text : Program.Strings) Writer.WriteString(Text);
  Writer.WriteInt32(static_cast<int32_t>(Program.Instructions.size()));
  for (const TQorScript_Instruction& Instruction : Program.Instructions) {
    Writer.WriteUInt8(Instruction.Opcode);
    Writer.WriteUInt8(Instruction.Mode);
    Writer.WriteInt32(Instruction.A);
    Writer.WriteInt32(Instruction.B);
  }
}

// The stream as bytes.
inline std::string CodeStreamBytes(const TCodeStreamProgram& Program) {
  TMemoryStream Stream;
  WriteCodeStream(Program, Stream);
  return std::string(Stream.Bytes());
}

}  // namespace qorvex::test
