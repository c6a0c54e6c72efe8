/*
 * Answers a repeated compile by looking up the exact source text, then checking that the used
 * units still resolve to the same text and binding. Add takes that snapshot straight after a
 * successful compile, while the parser still lists the units it merged; Find repeats the lookups
 * through the parser it is given. The byte and record totals must move together with the map.
 */
#include "script/compile_cache.h"

#include <string_view>
#include <utility>

#include "script/parser.h"

namespace qorvex {

namespace {

TUnitRegisterProc BindingOf(std::string_view Name) {
  const TQorScript_UnitManager* Manager = ScriptUnitManager();
  const TUnitEntry* Unit = Manager != nullptr ? Manager->FindUnit(Name) : nullptr;
  return Unit != nullptr ? Unit->RegisterProc : nullptr;
}

// The units Parser's compile merged, without the compiled unit itself (the last name).
std::vector<std::string> UsedUnitNames(const TQorScript_Parser& Parser) {
  // Only names followed by a bar are taken: "A|B|Main|" yields A, B and Main, and the pop leaves A
  // and B.
  std::vector<std::string> Names;
  std::string_view List = Parser.CompiledUnits;
  for (std::size_t Bar = List.find('|'); Bar != std::string_view::npos; Bar = List.find('|')) {
    Names.emplace_back(List.substr(0, Bar));
    List.remove_prefix(Bar + 1);
  }
  if (!Names.empty()) Names.pop_back();
  return Names;
}

std::size_t SizeOf(const std::string& Source, const TQorScript_CompileCache::TProgram& Program) {
  const TQorScript_RunnableProgram& Runnable = Program.Runnable;
  std::size_t Size = Source.size() +
                     Runnable.Instructions().size() * sizeof(TQorScript_Instruction) +
                     Runnable.Steps().size() * sizeof(TQorScript_RunStep);
  for (const auto& Unit : Program.Units) Size += Unit.Name.size() + Unit.Source.size();
  for (const std::string& Text : Runnable.Strings()) Size += Text.size();
  for (const auto& Message : Program.Messages) Size += Message.Text.size() + Message.UnitName.size();
  return Size;
}

}  // namespace

const TQorScript_CompileCache::TProgram* TQorScript_CompileCache::Find(
    const std::string& Source, TQorScript_Parser& Parser) const {
  const auto Found = bySource_.find(Source);
  if (Found == bySource_.end()) return nullptr;
  // One source can have several records whose units resolved differently, so a mismatch moves on
  // to the next record.
  for (const TProgram& Program : Found->second) {
    bool Same = true;
    std::string Current;
    for (const TUsedUnit& Unit : Program.Units) {
      Current.clear();
      Same = Parser.GetUnitSource(Unit.Name, Current) && Current == Unit.Source &&
             BindingOf(Unit.Name) == Unit.Binding;
      if (!Same) break;
    }
    // Points into the cache: a later Add or Clear can invalidate it.
    if (Same) return &Program;
  }
  return nullptr;
}

void TQorScript_CompileCache::Add(const std::string& Source, TQorScript_Parser& Parser,
                                  TQorScript_RunnableProgram Runnable,
                                  std::vector<TMessage> Messages) {
  TProgram Program;
  for (std::string& Name : UsedUnitNames(Parser)) {
    TUsedUnit Unit{std::move(Name), {}, nullptr};
    // Without the unit's text a later Find could not check the record, so nothing is kept.
    if (!Parser.GetUnitSource(Unit.Name, Unit.Source)) return;
    Unit.Binding = BindingOf(Unit.Name);
    Program.Units.push_back(std::move(Unit));
  }
  Program.Runnable = std::move(Runnable);
  Program.Messages = std::move(Messages);
  const std::size_t Size = SizeOf(Source, Program);
  if (Size > maxBytes_) return;
  // With a bound of 100, 80 bytes held and 30 new, the cache ends up holding 30.
  if (bytes_ + Size > maxBytes_) Clear();
  bytes_ += Size;
  ++count_;
  bySource_[Source].push_back(std::move(Program));
}

void TQorScript_CompileCache::Clear() {
  bySource_.clear();
  bytes_ = 0;
  count_ = 0;
}

}  // namespace qorvex
