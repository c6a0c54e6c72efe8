// TQorScript_ScriptManager: the one object through which the engine uses scripts.
//
// It owns the global script tree, borrows the level tree of the loaded map, loads or compiles
// the program of every entry, runs scripts by dotted path (the level tree shadows the global
// one), keeps the waiting scripts and the global variables, and remembers the sender of the last
// script event. It is the target of RunScriptEvent while it lives. Compile messages and load
// failures go to the engine error entry with code 51; run-time errors are reported by the
// entries themselves with code 52.
//
// Entry states: idle (Running false), running (a run on the call stack), waiting (Running true,
// suspended, one waiting record). CurrentScript names the entry whose run is innermost on the
// call stack, nil outside every run, so a wait always acts on the script that calls it. Runs
// nest; every run is marked on its tree (BeginRun/EndRun), so a script that unloads its own
// level keeps running on entries that stay alive until its outermost run on that tree returns.
// Objects that scripts own belong to the top entry of their tree: the owner-release hook frees
// them when that tree's scripts are unloaded or replaced, or at the manager's end, and when a
// run on the tree is active then, after its outermost run returns.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/process_startup.h"
#include "core/script_event.h"
#include "core/script_object.h"
#include "core/tobject.h"
#include "script/compile_cache.h"
#include "script/global_scripts.h"
#include "script/global_variables.h"
#include "script/script_tree.h"
#include "script/waiting_scripts.h"

namespace qorvex {

class TQorScript_Parser;

// Frees what the scripts of the tree whose top entry is Top own.
using TScriptOwnerRelease = void (*)(const TQorScript_Tree_Entry& Top);
// Installs the hook of every manager (nil: none).
void SetScriptOwnerRelease(TScriptOwnerRelease Release);
// Called after every run segment of an entry: ended, failed or suspended.
using TScriptRunEnd = void (*)(TQorScript_Tree_Entry& Entry);
// Installs the run-end hook of every manager (nil: none).
void SetScriptRunEndHook(TScriptRunEnd RunEnd);

class TQorScript_ScriptManager : public TObject, public TScriptEventTarget {
 public:
  // Code of compiler messages and program load failures in the engine error entry.
  static constexpr int32_t kCompileErrorCode = 51;
  // Runs that may be on the call stack at once; RunScript starts none past it.
  static constexpr int kMaxNestedRuns = 16;

  TQorScript_ScriptManager();
  ~TQorScript_ScriptManager() override;
  TQorScript_ScriptManager(const TQorScript_ScriptManager&) = delete;
  TQorScript_ScriptManager& operator=(const TQorScript_ScriptManager&) = delete;

  // Declared in reverse of the release order: variables, global scripts, waiting list.
  TQorScript_WaitingEntries Waiting;
  TQorScript_GlobalScripts GlobalScripts;
  TQorScript_GlobalVariables Variables;
  // Programs of earlier compiles, which CompileAll takes instead of compiling the same source
  // again.
  TQorScript_CompileCache CompileCache;
  // The loaded map's tree; not owned; nil when no level is attached.
  TQorScript_Tree_Root* LevelScripts = nullptr;
  // The script handle of the last script event's sender, taken while it was alive (0 none).
  uint32_t EventObject = 0;
  // The entry whose run is innermost on the call stack; nil outside every run.
  TQorScript_Tree_Entry* CurrentScript = nullptr;

  // Replaces the global tree by the one in FileName (system path form). Records of global
  // scripts that wait are dropped first.
  void LoadGlobalScripts(const std::string& FileName);
  // Wires a parser to this manager: its messages become code 51 reports and used units come
  // from the trees. CompileAll wires the parser of every compile; the parser must not outlive
  // the manager.
  void AssignParserEvents(TQorScript_Parser& Parser);
  // Loads or compiles every entry of the global tree (unless LevelOnly) and of the level tree.
  // Entries that run or wait keep the program they run. A source compiled before, whose used
  // units are unchanged, takes the kept program and reports the kept messages again.
  void CompileAll(bool LevelOnly);

  // Attaches a loaded level's tree (not owned). The caller then compiles it: CompileAll(true).
  void AttachLevelScripts(TQorScript_Tree_Root* Tree) { LevelScripts = Tree; }
  // Before the level frees its tree: drops the waiting records of level scripts, clears the
  // global variables and detaches the tree.
  void UnloadLevelScripts();

  // Runs the script at Path unless it is missing, running or waiting, or kMaxNestedRuns runs
  // are on the call stack (as for a running script: nothing).
  void RunScript(std::string_view Path) override;
  void SetEventObject(TObject* Sender) override { EventObject = ScriptHandleOf(Sender); }
  // The last event's sender while it lives; nil once it is freed or when it had no handle.
  TScriptObject* EventObjectSender() const { return ResolveAnyScriptObject(EventObject); }
  // The entry at Path: the level tree first, then the global tree; nil when none.
  TQorScript_Tree_Entry* FindScript(std::string_view Path) const;
  // True when the script at Path runs or waits.
  bool IsScriptRunning(std::string_view Path) const;
  // Runs on the call stack now.
  int NestedRuns() const { return NestedRuns_; }

  // The wait protocol, for host routines of the current script: suspend it until the next
  // resume pass, or until the pass whose time reaches dATotalTime + Seconds at GameSpeed
  // percent (0 counts as 100). Nothing when no script is current.
  void WaitForNextFrame();
  void WaitTime(float Seconds, float GameSpeed);
  // The resume pass, once per rendered frame, with the render window's total time.
  void ProcessWaiting(double TotalTime);

  // The source of a unit for the compiler: the first entry of that name without regard to case
  // in the level tree, else in the global tree.
  bool FindUnitSource(const std::string& UnitName, std::string& Source) const;
  // One compiler message (Kind 0 hint, 1 warning, 2 error) as a code 51 report.
  void ReportCompileMessage(int Kind, const std::string& Text, const std::string& UnitName,
                            int32_t Line);

 private:
  // Runs or resumes Entry's program on the call stack and settles its state afterwards.
  void RunEntry(TQorScript_Tree_Entry& Entry);
  void CompileTree(TQorScript_Tree_Entry& Parent);
  void CompileEntry(TQorScript_Tree_Entry& Entry);

  int NestedRuns_ = 0;
  // The scripts of Top's tree are gone: releases what they own now, or after the outermost
  // active run on the tree returns.
  void ReleaseOwner(TQorScript_Tree_Entry& Top);

  // Top entries whose release waits for their runs to end.
  std::vector<const TQorScript_Tree_Entry*> PendingRelease_;
};

// The process-wide script manager; nil outside TProcessStartup's lifetime of the singletons.
extern std::unique_ptr<TQorScript_ScriptManager> ScriptManager;
// Makes TProcessStartup create and free ScriptManager.
void InstallScriptManagerFactory(TProcessStartup& Startup);

}  // namespace qorvex
