// Script trees: named entries, each holding a script (source text, compiled code or both) and
// any number of child entries. An entry is addressed by a dotted path of entry names below the
// tree's root entry (exact case); a script unit is found by its entry name anywhere in the tree
// (without regard to case, pre-order).
//
// Ownership: an entry owns its children (TQorScript_Tree_EntryList) and its runtime, so every
// script runs on a machine of its own and a suspended one keeps its state; a root object owns
// its root entry; freeing an entry frees its subtree. Parent points back at the owning entry,
// nil for a root or detached entry. A run-time error of an entry's program goes to the engine
// error entry with code 52, the entry as sender and the message as value.
//
// Stream form (little-endian, strings are an int32 count and the bytes), one node record per
// entry with its children inside it, the root's first:
//   int32 Version (1 or 2) | Name | Source | v2: int32 CodeLength, CodeLength bytes of compiled
//   code | int32 ChildCount | ChildCount node records
// The reader never reads past the stream and keeps no unread bytes as content: a string, code
// length or child count larger than the bytes left, or nesting deeper than kMaxTreeDepth, ends
// the reading of the whole stream (that field reads as empty). An unknown node version leaves
// that node without code and children and the parent reads on.
//
// Runs and lifetime: the script manager marks every run with BeginRun/EndRun on the tree's top
// entry. Clearing, reloading or destroying a root object while a run on its tree is in progress
// gives the root object a fresh root entry and keeps the old one (with the running entries)
// alive as an orphan until its last run ends; the manager then frees it with FreeOrphan, so a
// script can unload the level it belongs to without a freed entry being touched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_stream.h"
#include "core/tobject.h"
#include "script/runtime.h"

namespace qorvex {

class TQorScript_Tree_Entry;

class TQorScript_Tree_EntryList {
 public:
  TQorScript_Tree_EntryList() = default;
  ~TQorScript_Tree_EntryList() { Clear(); }
  TQorScript_Tree_EntryList(const TQorScript_Tree_EntryList&) = delete;
  TQorScript_Tree_EntryList& operator=(const TQorScript_Tree_EntryList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(Entries_.size()); }
  // The entry at Index; nil outside 0..Count-1.
  TQorScript_Tree_Entry* Get(int32_t Index) const;
  int32_t IndexOf(const TQorScript_Tree_Entry* Entry) const;
  // First entry whose name equals Name exactly; -1 / nil when none.
  int32_t IndexOfName(std::string_view Name) const;
  TQorScript_Tree_Entry* FindByName(std::string_view Name) const;
  // First entry in pre-order over the list and the subtrees whose name equals Name without
  // regard to case; nil when none.
  TQorScript_Tree_Entry* FindRecursive(std::string_view Name) const;
  // Frees every entry in order (with its subtree), then empties the list.
  void Clear();

 private:
  friend class TQorScript_Tree_Entry;
  std::vector<std::unique_ptr<TQorScript_Tree_Entry>> Entries_;
};

class TQorScript_Tree_Entry : public TObject {
 public:
  // Deepest nesting below a root entry that the stream reader accepts.
  static constexpr int kMaxTreeDepth = 64;
  // Code and text of run-time errors in the engine error entry.
  static constexpr int32_t kRuntimeErrorCode = 52;
  static constexpr const char* kRuntimeErrorText = "Script RunTime Error";

  TQorScript_Tree_Entry();
  ~TQorScript_Tree_Entry() override;
  TQorScript_Tree_Entry(const TQorScript_Tree_Entry&) = delete;
  TQorScript_Tree_Entry& operator=(const TQorScript_Tree_Entry&) = delete;

  std::string Name;
  std::string Source;
  // A compiled-code stream; empty when the entry carries no compiled program.
  TMemoryStream Code;
  TQorScript_Tree_EntryList Children;
  // True from the start of a run until it ends without being suspended (script manager).
  bool Running = false;
  TQorScript_RunTime RunTime;

  TQorScript_Tree_Entry* Parent() const { return Parent_; }
  // The root entry of this entry's tree: the topmost ancestor, or the entry itself.
  TQorScript_Tree_Entry& TopEntry();

  // Appends Child to this entry's children (moving it to the end when it is already one) and
  // makes this entry its parent; returns it.
  TQorScript_Tree_Entry& AddChild(std::unique_ptr<TQorScript_Tree_Entry> Child);
  // Takes this entry out of its parent's children; the caller gets ownership. Nil for an entry
  // without parent (its owner holds it elsewhere).
  std::unique_ptr<TQorScript_Tree_Entry> Detach();

  // Dotted path below this entry: each part is looked up exactly among the children, the first
  // match in list order; a trailing "." is ignored. Nil when a part is not found.
  TQorScript_Tree_Entry* FindByPath(std::string_view Path);

  // Reads one node record and its subtree into this entry (see the header comment).
  void LoadFromStream(TStream& Stream);
  // Writes this entry and its subtree as node records of Version 1 (no code) or 2.
  void SaveToStream(TStream& Stream, int32_t Version) const;

  // Run bookkeeping on a top entry (see the header comment). EndRun is true when this was the
  // last run on an orphaned tree, which the caller must then free with FreeOrphan.
  void BeginRun() { ++ActiveRuns_; }
  bool EndRun() { return --ActiveRuns_ == 0 && Orphaned_; }
  bool HasActiveRuns() const { return ActiveRuns_ > 0; }
  static void FreeOrphan(TQorScript_Tree_Entry& TopEntry);

  // The runtime's error event: reports Text with code 52.
  void ReportRuntimeError(const std::string& Text);

 private:
  friend class TQorScript_Tree_Root;
  friend class TQorScript_Tree_EntryList;
  struct TReadState;
  void ReadNode(TReadState& State, int Depth);

  TQorScript_Tree_Entry* Parent_ = nullptr;  // the owner of the list that holds this entry
  int32_t ActiveRuns_ = 0;
  bool Orphaned_ = false;
};

class TQorScript_Tree_Root {
 public:
  TQorScript_Tree_Root();
  ~TQorScript_Tree_Root();
  TQorScript_Tree_Root(const TQorScript_Tree_Root&) = delete;
  TQorScript_Tree_Root& operator=(const TQorScript_Tree_Root&) = delete;

  TQorScript_Tree_Entry& RootEntry() const { return *RootEntry_; }
  // Frees the root entry's children; the root entry keeps its own name, source and code.
  void Clear();
  void LoadFromStream(TStream& Stream);
  TQorScript_Tree_Entry* FindByPath(std::string_view Path) const {
    return RootEntry_->FindByPath(Path);
  }
  TQorScript_Tree_Entry* FindRecursive(std::string_view Name) const {
    return RootEntry_->Children.FindRecursive(Name);
  }

 private:
  // During a run on this tree: hands the root entry over to the orphans and takes a fresh one.
  void OrphanBusyRootEntry();

  std::unique_ptr<TQorScript_Tree_Entry> RootEntry_;
};

}  // namespace qorvex
