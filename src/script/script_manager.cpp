/*
 * Runs, suspends, resumes and compiles the scripts of two trees, a global one and an optional
 * level one that is searched first. Fresh starts and resumed waits both pass through RunEntry,
 * which tracks the current script, the nesting depth and the active runs of the script's tree. A
 * wait marks the current runtime as suspended and queues its entry; ProcessWaiting later clears
 * the mark and runs it on. Releasing what a tree owns is put off while the tree has active runs,
 * and RunEntry catches up when the last one ends.
 */
#include "script/script_manager.h"

#include <algorithm>
#include <chrono>

#include "core/engine_error.h"
#include "core/engine_options.h"
#include "core/text_trim.h"
#include "script/parser.h"
#include "script/runtime.h"

namespace qorvex {

std::unique_ptr<TQorScript_ScriptManager> ScriptManager;

namespace {

// Both hooks are shared by the whole process, and a null one is skipped.
TScriptOwnerRelease OwnerRelease = nullptr;
TScriptRunEnd RunEndHook = nullptr;

}  // namespace

void SetScriptOwnerRelease(TScriptOwnerRelease Release) { OwnerRelease = Release; }
void SetScriptRunEndHook(TScriptRunEnd RunEnd) { RunEndHook = RunEnd; }

void InstallScriptManagerFactory(TProcessStartup& Startup) {
  Startup.SetFactory(TProcessSingleton::ScriptManager, OwnedSingleton(ScriptManager));
}

TQorScript_ScriptManager::TQorScript_ScriptManager() { SetScriptEventTarget(this); }

TQorScript_ScriptManager::~TQorScript_ScriptManager() {
  // A manager created later may have taken over as event target, so only this one's own
  // registration is cleared.
  if (ScriptEventTarget() == this) SetScriptEventTarget(nullptr);
  if (LevelScripts != nullptr) ReleaseOwner(LevelScripts->RootEntry());
  ReleaseOwner(GlobalScripts.Tree.RootEntry());
}

// Calls the release hook at once for an idle tree. With runs active, the tree is queued instead,
// once however often this is called, and RunEntry makes the call after the last run ends.
void TQorScript_ScriptManager::ReleaseOwner(TQorScript_Tree_Entry& Top) {
  if (Top.HasActiveRuns()) {
    if (std::find(PendingRelease_.begin(), PendingRelease_.end(), &Top) == PendingRelease_.end()) {
      PendingRelease_.push_back(&Top);
    }
  } else if (OwnerRelease != nullptr) {
    OwnerRelease(Top);
  }
}

void TQorScript_ScriptManager::LoadGlobalScripts(const std::string& FileName) {
  // The waiting list holds pointers to entries, so this tree's waits are dropped before its
  // content is replaced.
  Waiting.RemoveWaiting(&GlobalScripts.Tree.RootEntry());
  ReleaseOwner(GlobalScripts.Tree.RootEntry());
  GlobalScripts.LoadFromFile(FileName);
}

// Waits and owned objects are let go while the root entry can still be reached; the tree itself
// goes last.
void TQorScript_ScriptManager::UnloadLevelScripts() {
  if (LevelScripts != nullptr) {
    Waiting.RemoveWaiting(&LevelScripts->RootEntry());
    ReleaseOwner(LevelScripts->RootEntry());
  }
  Variables.Clear();
  LevelScripts = nullptr;
}

// A level script hides a global one at the same path.
TQorScript_Tree_Entry* TQorScript_ScriptManager::FindScript(std::string_view Path) const {
  TQorScript_Tree_Entry* Entry = LevelScripts != nullptr ? LevelScripts->FindByPath(Path) : nullptr;
  return Entry != nullptr ? Entry : GlobalScripts.Tree.FindByPath(Path);
}

bool TQorScript_ScriptManager::IsScriptRunning(std::string_view Path) const {
  const TQorScript_Tree_Entry* Entry = FindScript(Path);
  return Entry != nullptr && (Entry->Running || Waiting.IndexOfEntry(Entry) >= 0);
}

// Does nothing for an unknown path, a script that is already running or suspended, or when the
// nesting limit is reached. Reset(false) keeps the program but empties the stack, so the script
// starts from its beginning.
void TQorScript_ScriptManager::RunScript(std::string_view Path) {
  TQorScript_Tree_Entry* Entry = FindScript(Path);
  if (Entry == nullptr || Entry->Running || NestedRuns_ >= kMaxNestedRuns) return;
  Entry->RunTime.Reset(false);
  Entry->Running = true;
  RunEntry(*Entry);
}

void TQorScript_ScriptManager::RunEntry(TQorScript_Tree_Entry& Entry) {
  // Taken before the run, because the script may clear or free its own tree while it runs.
  TQorScript_Tree_Entry& Top = Entry.TopEntry();
  Top.BeginRun();
  // Runs nest when a script starts another, so the caller is kept here and put back afterwards;
  // waits requested in between apply to the inner script.
  TQorScript_Tree_Entry* const Caller = CurrentScript;
  CurrentScript = &Entry;
  ++NestedRuns_;
  const auto Start = std::chrono::steady_clock::now();
  Entry.RunTime.Run();
  if (RunEndHook != nullptr) RunEndHook(Entry);
  ScriptTimeMs +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
  // A suspended script stays marked as running, which keeps RunScript from resetting it and
  // CompileEntry from replacing its program before it resumes.
  if (!Entry.RunTime.Suspended) Entry.Running = false;
  --NestedRuns_;
  CurrentScript = Caller;
  const bool Orphaned = Top.EndRun();
  if (!Top.HasActiveRuns()) {
    // The queued release is due only now that no run of the tree is left. An orphaned tree gets
    // the hook even if it was never queued, since it is freed below.
    const bool Pending = std::erase(PendingRelease_, &Top) > 0;
    if ((Pending || Orphaned) && OwnerRelease != nullptr) OwnerRelease(Top);
  }
  if (Orphaned) {
    // The tree was cleared or freed while this run was active: nothing may wait on it now.
    Waiting.RemoveWaiting(&Top);
    // Entry and Top may be gone after this call, so nothing may use them past it.
    TQorScript_Tree_Entry::FreeOrphan(Top);
  }
}

// The runtime stops after the current instruction, and ProcessWaiting continues it from there.
void TQorScript_ScriptManager::WaitForNextFrame() {
  if (CurrentScript == nullptr) return;
  CurrentScript->RunTime.Suspended = true;
  Waiting.AddWaiting(CurrentScript, 0, 0.0);
}

void TQorScript_ScriptManager::WaitTime(float Seconds, float GameSpeed) {
  if (CurrentScript == nullptr) return;
  // GameSpeed is a percentage: at 200 the divisor is 2, so a wait of 3 seconds lasts 1.5. A speed
  // of 0 counts as 100, which avoids dividing by zero.
  const float Divisor = GameSpeed == 0.0f ? 1.0f : GameSpeed / 100.0f;
  CurrentScript->RunTime.Suspended = true;
  Waiting.AddWaiting(CurrentScript, 1, dATotalTime + static_cast<double>(Seconds / Divisor));
}

void TQorScript_ScriptManager::ProcessWaiting(double TotalTime) {
  Waiting.ProcessWaiting(TotalTime, [this](TQorScript_Tree_Entry& Entry) {
    // Without a Reset here, the run goes on with its stack and instruction pointer as they were
    // left.
    Entry.RunTime.Suspended = false;
    RunEntry(Entry);
  });
}

void TQorScript_ScriptManager::CompileAll(bool LevelOnly) {
  if (!LevelOnly) CompileTree(GlobalScripts.Tree.RootEntry());
  if (LevelScripts != nullptr) CompileTree(LevelScripts->RootEntry());
}

void TQorScript_ScriptManager::CompileTree(TQorScript_Tree_Entry& Parent) {
  for (int32_t Index = 0; Index < Parent.Children.Count(); ++Index) {
    TQorScript_Tree_Entry& Entry = *Parent.Children.Get(Index);
    // Grouping entries without code or source are passed over by CompileEntry, but their children
    // are still visited.
    CompileEntry(Entry);
    CompileTree(Entry);
  }
}

// Stored compiled code takes precedence over source text; source is looked up in the cache before
// it is parsed. An entry with neither is left as it is.
void TQorScript_ScriptManager::CompileEntry(TQorScript_Tree_Entry& Entry) {
  const bool HasCode = Entry.Code.Size() > 0;
  if (!HasCode && Trim(Entry.Source).empty()) return;
  // Replacing the program of a run on the call stack, or of a suspended one, would pull the
  // instructions from under it.
  if (Entry.Running) return;
  if (HasCode) {
    // LoadFromStream reads from the current position, so a repeated load has to rewind first.
    Entry.Code.SetPosition(0);
    if (!Entry.RunTime.LoadFromStream(Entry.Code)) {
      EngineError(this, kCompileErrorCode, Entry.RunTime.LoadError(),
                  "Could not load the compiled code of " + Entry.Name);
    }
    return;
  }
  TQorScript_Parser Parser;
  AssignParserEvents(Parser);
  if (const TQorScript_CompileCache::TProgram* Cached = CompileCache.Find(Entry.Source, Parser)) {
    if (Cached->Messages.empty()) {
      Entry.RunTime.Reset(true);
      Entry.RunTime.AssignProgram(Cached->Runnable);
      return;
    }
    // Copied first: a message's report may run scripts that compile.
    const std::vector<TQorScript_CompileCache::TMessage> Messages = Cached->Messages;
    const TQorScript_RunnableProgram Runnable = Cached->Runnable;
    for (const auto& Message : Messages)
      ReportCompileMessage(Message.Kind, Message.Text, Message.UnitName, Message.Line);
    // Reset(true) also drops the entry lists, used units and kept values that belonged to the
    // previous program.
    Entry.RunTime.Reset(true);
    Entry.RunTime.AssignProgram(Runnable);
    return;
  }
  std::vector<TQorScript_CompileCache::TMessage> Messages;
  // Replaces the handler set by AssignParserEvents with one that also records each message, so
  // that a later cache hit can report the same hints and warnings again.
  Parser.OnMessage = [this, &Messages](TQorScript_Parser&, int Kind, const std::string& Text,
                                       const std::string& UnitName, int32_t Line, int32_t) {
    Messages.push_back({Kind, Text, UnitName, Line});
    ReportCompileMessage(Kind, Text, UnitName, Line);
  };
  // Message reports during the compile may run scripts, so a copy keeps the cache key equal to the
  // text that was actually compiled.
  const std::string Source = Entry.Source;
  Parser.SetSource(Source);
  Parser.GenerateCode = true;
  if (Parser.Compile()) {
    TQorScript_RunnableProgram Runnable(Parser.Code);
    Entry.RunTime.Reset(true);
    Entry.RunTime.AssignProgram(Runnable);
    // Comes last because it moves Runnable away. Failed compiles are not cached, so the next
    // attempt parses and reports again.
    CompileCache.Add(Source, Parser, std::move(Runnable), std::move(Messages));
  } else {
    // The runtime keeps the program it held before, if any.
    EngineError(this, kCompileErrorCode, "", "Could not compile " + Entry.Name);
  }
}

// OnPrepareUnit and OnBindExternals stay unset, so a unit that no binding unit registered gets
// no host routines from here.
void TQorScript_ScriptManager::AssignParserEvents(TQorScript_Parser& Parser) {
  Parser.OnMessage = [this](TQorScript_Parser&, int Kind, const std::string& Text,
                            const std::string& UnitName, int32_t Line, int32_t) {
    ReportCompileMessage(Kind, Text, UnitName, Line);
  };
  Parser.OnGetUnitSource = [this](TQorScript_Parser&, const std::string& UnitName,
                                  std::string& Source) { return FindUnitSource(UnitName, Source); };
}

// Searches by unit name at any depth, level scripts first; Source is left untouched when the
// result is false.
bool TQorScript_ScriptManager::FindUnitSource(const std::string& UnitName,
                                              std::string& Source) const {
  TQorScript_Tree_Entry* Entry =
      LevelScripts != nullptr ? LevelScripts->FindRecursive(UnitName) : nullptr;
  if (Entry == nullptr) Entry = GlobalScripts.Tree.FindRecursive(UnitName);
  if (Entry == nullptr) return false;
  Source = Entry->Source;
  return true;
}

void TQorScript_ScriptManager::ReportCompileMessage(int Kind, const std::string& Text,
                                                    const std::string& UnitName, int32_t Line) {
  const char* Lead = Kind == 0 ? "Hint in " : Kind == 1 ? "Warning in " : "Could not compile ";
  EngineError(this, kCompileErrorCode, "",
              Lead + UnitName + "\r\n" + Text + " in line " + std::to_string(Line));
}

}  // namespace qorvex
