// Compiling one script tree entry's source into a program the entry's runtime can take.
//
// Each call compiles with a parser of its own, wired to the caller's handlers: compiler
// messages and the sources of used units (OnPrepareUnit and OnBindExternals stay unset, so a
// unit that no binding unit registered gets no host routines here). Only instructions and
// strings leave this file: the runtime never sees the compiler's own lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/instruction.h"

namespace qorvex {

struct TQorScript_EntryCompileHandlers {
  // Every message the compiler raises (Kind 0 hint, 1 warning, 2 error).
  std::function<void(int Kind, const std::string& Text, const std::string& UnitName,
                     int32_t Line)>
      OnMessage;
  // The source of a used unit that is neither System nor registered with a source.
  std::function<bool(const std::string& UnitName, std::string& Source)> OnGetUnitSource;
};

// Compiles Source as a unit on its own. True when it compiled; Instructions and Strings then
// hold the program (host routines bound while compiling), otherwise they are left empty.
bool CompileEntrySource(const std::string& Source, const TQorScript_EntryCompileHandlers& Handlers,
                        std::vector<TQorScript_Instruction>& Instructions,
                        std::vector<std::string>& Strings);

}  // namespace qorvex
