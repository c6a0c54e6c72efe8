/*
 * Runs one source text through a parser that lives only for the call and copies the resulting
 * instructions and strings into the caller's vectors.
 */
#include "script/entry_compiler.h"

#include "script/parser.h"

namespace qorvex {

bool CompileEntrySource(const std::string& Source, const TQorScript_EntryCompileHandlers& Handlers,
                        std::vector<TQorScript_Instruction>& Instructions,
                        std::vector<std::string>& Strings) {
  // Cleared before compiling, so a failed compilation does not leave an earlier program behind.
  Instructions.clear();
  Strings.clear();
  TQorScript_Parser Parser;
  if (Handlers.OnMessage) {
    // The handlers are captured by reference, which holds because the parser dies before they do.
    Parser.OnMessage = [&Handlers](TQorScript_Parser&, int Kind, const std::string& Text,
                                   const std::string& UnitName, int32_t Line, int32_t) {
      Handlers.OnMessage(Kind, Text, UnitName, Line);
    };
  }
  if (Handlers.OnGetUnitSource) {
    Parser.OnGetUnitSource = [&Handlers](TQorScript_Parser&, const std::string& Name,
                                         std::string& UnitSource) {
      return Handlers.OnGetUnitSource(Name, UnitSource);
    };
  }
  Parser.SetSource(Source);
  // Must be set before Compile: without it Emit adds no instructions.
  Parser.GenerateCode = true;
  if (!Parser.Compile()) return false;
  Instructions.reserve(static_cast<size_t>(Parser.Code.Count()));
  for (int32_t Index = 0; Index < Parser.Code.Count(); ++Index) {
    Instructions.push_back(*Parser.Code.Get(Index));
  }
  for (int32_t Index = 0; Index < Parser.Code.Strings.Count(); ++Index) {
    Strings.push_back(*Parser.Code.Strings.Get(Index));
  }
  return true;
}

}  // namespace qorvex
