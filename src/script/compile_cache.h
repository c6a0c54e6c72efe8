// TQorScript_CompileCache: programs compiled from script sources, kept so that a map loaded
// again (or another map with the same scripts) does not compile them again.
//
// A record holds the source of one unit, every unit its compile used with the source and the
// binding unit that unit had then, the program and the compiler's messages. It answers a later
// compile of the same source while each used unit still resolves to the same source and
// binding, so a changed unit or a level tree that shadows a global unit compiles afresh.
// Only successful compiles are kept. The records' total size is bounded: a record that would
// pass the bound empties the cache first; a record larger than the bound is not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/run_steps.h"
#include "script/unit_registry.h"

namespace qorvex {

class TQorScript_Parser;

class TQorScript_CompileCache {
 public:
  static constexpr std::size_t kMaxBytes = 64u << 20;

  explicit TQorScript_CompileCache(std::size_t MaxBytes = kMaxBytes) : maxBytes_(MaxBytes) {}

  struct TMessage {
    int Kind = 0;
    std::string Text;
    std::string UnitName;
    int32_t Line = 0;
  };
  struct TUsedUnit {
    std::string Name;
    std::string Source;
    TUnitRegisterProc Binding = nullptr;
  };
  struct TProgram {
    std::vector<TUsedUnit> Units;
    TQorScript_RunnableProgram Runnable;
    std::vector<TMessage> Messages;
  };

  // The program compiled from Source whose used units still resolve as they did through
  // Parser (its unit lookup: System, the registry, then its OnGetUnitSource); nil when none.
  const TProgram* Find(const std::string& Source, TQorScript_Parser& Parser) const;
  // Keeps Runnable, what Parser compiled from Source (after a successful Compile), with Messages.
  void Add(const std::string& Source, TQorScript_Parser& Parser,
           TQorScript_RunnableProgram Runnable, std::vector<TMessage> Messages);
  void Clear();
  std::size_t Bytes() const { return bytes_; }
  std::size_t Count() const { return count_; }

 private:
  std::size_t maxBytes_;
  std::unordered_map<std::string, std::vector<TProgram>> bySource_;
  std::size_t bytes_ = 0;
  std::size_t count_ = 0;
};

}  // namespace qorvex
