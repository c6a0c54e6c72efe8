/*
 * Builds, searches, reads and writes trees of script entries, and keeps a tree alive while scripts
 * on it still run. Ownership goes down through the child lists, and Parent_ is set and cleared
 * together with list membership, which TopEntry and Detach rely on. Reading recurses through one
 * shared state whose stop flag ends every level at once. A root object that must let go of a busy
 * root entry moves it to a process-wide orphan list, where it stays until FreeOrphan is called for
 * it.
 */
#include "script/script_tree.h"

#include <algorithm>

#include "core/engine_error.h"
#include "core/stream_reader.h"
#include "platform/text_encoding.h"

namespace qorvex {

namespace {

// Root entries let go of by their root object while a run on their tree was in progress; each
// is freed by FreeOrphan when its last run ends.
std::vector<std::unique_ptr<TQorScript_Tree_Entry>>& Orphans() {
  static std::vector<std::unique_ptr<TQorScript_Tree_Entry>> List;
  return List;
}

// An entry is tested before its subtree, and its subtree before the next sibling, so the earliest
// match in that order wins. LoweredName must already be in lower case, as only the entry's own
// name is lowered here.
TQorScript_Tree_Entry* FindRecursiveLowered(
    const TQorScript_Tree_EntryList& List, const std::string& LoweredName) {
  for (int32_t Index = 0; Index < List.Count(); ++Index) {
    TQorScript_Tree_Entry* Entry = List.Get(Index);
    if (LowerCase1252(Entry->Name) == LoweredName) return Entry;
    if (TQorScript_Tree_Entry* Found = FindRecursiveLowered(Entry->Children, LoweredName)) {
      return Found;
    }
  }
  return nullptr;
}

}  // namespace

// ---- TQorScript_Tree_EntryList ----

TQorScript_Tree_Entry* TQorScript_Tree_EntryList::Get(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return Entries_[static_cast<size_t>(Index)].get();
}

int32_t TQorScript_Tree_EntryList::IndexOf(const TQorScript_Tree_Entry* Entry) const {
  for (size_t Index = 0; Index < Entries_.size(); ++Index) {
    if (Entries_[Index].get() == Entry) return static_cast<int32_t>(Index);
  }
  return -1;
}

int32_t TQorScript_Tree_EntryList::IndexOfName(std::string_view Name) const {
  for (size_t Index = 0; Index < Entries_.size(); ++Index) {
    if (Entries_[Index]->Name == Name) return static_cast<int32_t>(Index);
  }
  return -1;
}

TQorScript_Tree_Entry* TQorScript_Tree_EntryList::FindByName(std::string_view Name) const {
  // A miss gives -1, which Get turns into nil.
  return Get(IndexOfName(Name));
}

TQorScript_Tree_Entry* TQorScript_Tree_EntryList::FindRecursive(std::string_view Name) const {
  return FindRecursiveLowered(*this, LowerCase1252(Name));
}

void TQorScript_Tree_EntryList::Clear() {
  // Take the list first, so an entry being freed never sees a half-emptied parent list.
  std::vector<std::unique_ptr<TQorScript_Tree_Entry>> Taken;
  Taken.swap(Entries_);
  for (auto& Entry : Taken) {
    // The link is cut before the entry is freed, so its teardown cannot reach the old parent.
    Entry->Parent_ = nullptr;
    Entry.reset();
  }
}

// ---- TQorScript_Tree_Entry ----

TQorScript_Tree_Entry::TQorScript_Tree_Entry() {
  // Capturing this is sound because the entry cannot be copied or moved and owns the runtime that
  // holds the handler.
  RunTime.OnRuntimeError = [this](TQorScript_RunTime&, int32_t, const std::string& Text) {
    ReportRuntimeError(Text);
  };
}

TQorScript_Tree_Entry::~TQorScript_Tree_Entry() = default;

void TQorScript_Tree_Entry::ReportRuntimeError(const std::string& Text) {
  EngineError(this, kRuntimeErrorCode, Text, kRuntimeErrorText);
}

TQorScript_Tree_Entry& TQorScript_Tree_Entry::TopEntry() {
  TQorScript_Tree_Entry* Entry = this;
  while (Entry->Parent_ != nullptr) Entry = Entry->Parent_;
  return *Entry;
}

TQorScript_Tree_Entry& TQorScript_Tree_Entry::AddChild(
    std::unique_ptr<TQorScript_Tree_Entry> Child) {
  Child->Parent_ = this;
  Children.Entries_.push_back(std::move(Child));
  return *Children.Entries_.back();
}

std::unique_ptr<TQorScript_Tree_Entry> TQorScript_Tree_Entry::Detach() {
  if (Parent_ == nullptr) return nullptr;
  auto& Siblings = Parent_->Children.Entries_;
  // A set Parent_ means that the entry is in that parent's list, so the search finds it.
  auto It = std::find_if(Siblings.begin(), Siblings.end(),
                         [this](const auto& Sibling) { return Sibling.get() == this; });
  // Ownership is taken before the erase, which would otherwise free this entry.
  std::unique_ptr<TQorScript_Tree_Entry> Self = std::move(*It);
  Siblings.erase(It);
  Parent_ = nullptr;
  return Self;
}

// "a.b" looks up "a", drops two characters and looks up "b" among the children of "a"; "a." stops
// at "a". An empty path looks for a child with an empty name.
TQorScript_Tree_Entry* TQorScript_Tree_Entry::FindByPath(std::string_view Path) {
  TQorScript_Tree_Entry* Entry = this;
  for (;;) {
    const size_t Point = Path.find('.');
    Entry = Entry->Children.FindByName(Path.substr(0, Point));
    if (Entry == nullptr || Point == std::string_view::npos || Point + 1 == Path.size()) {
      return Entry;
    }
    Path.remove_prefix(Point + 1);
  }
}

struct TQorScript_Tree_Entry::TReadState {
  explicit TReadState(TStream& Stream) : Reader(Stream) {}

  // Reads an int32 count or length; one beyond the bytes left ends the reading and gives 0.
  int32_t ReadCount() {
    if (Stopped) return 0;
    const int32_t Count = Reader.ReadInt32();
    // Each counted item takes at least one byte, so with 3 bytes left a count of 5 cannot be true.
    // Negative counts pass, and ReadNode treats them like zero.
    if (Reader.Overrun() || Count > Reader.BytesLeft()) Stopped = true;
    return Stopped ? 0 : Count;
  }
  std::string ReadString() {
    if (Stopped) return {};
    std::string Text = Reader.ReadString();
    if (Reader.Overrun()) Stopped = true;
    return Text;
  }

  TStreamReader Reader;
  bool Stopped = false;
};

void TQorScript_Tree_Entry::LoadFromStream(TStream& Stream) {
  TReadState State(Stream);
  ReadNode(State, 0);
}

void TQorScript_Tree_Entry::ReadNode(TReadState& State, int Depth) {
  if (State.Stopped) return;
  // Returning before the clears leaves the entry's old content in place when not even a version
  // can be read.
  if (State.Reader.BytesLeft() < 4) {
    State.Stopped = true;
    return;
  }
  const int32_t Version = State.Reader.ReadInt32();
  Code.Clear();
  Children.Clear();
  // Only the version has been consumed here, so a parent takes the bytes that follow as its next
  // child.
  if (Version != 1 && Version != 2) return;
  Name = State.ReadString();
  Source = State.ReadString();
  if (Version == 2) {
    const int32_t CodeLength = State.ReadCount();
    if (CodeLength > 0) Code.CopyFrom(State.Reader.Stream(), CodeLength);
    Code.SetPosition(0);
  }
  if (State.Stopped || State.Reader.BytesLeft() < 4) return;
  const int32_t ChildCount = State.ReadCount();
  // The root is at depth 0, so entries at depth 64 are accepted but may not have children.
  if (ChildCount > 0 && Depth >= kMaxTreeDepth) {
    State.Stopped = true;
    return;
  }
  for (int32_t Index = 0; Index < ChildCount && !State.Stopped; ++Index) {
    auto Child = std::make_unique<TQorScript_Tree_Entry>();
    Child->ReadNode(State, Depth + 1);
    // The child is added even when its reading stopped, so a cut stream can leave an empty or
    // partly filled last child.
    AddChild(std::move(Child));
  }
}

// The field order must match ReadNode. Version applies to the whole subtree, and 1 leaves the
// compiled code out.
void TQorScript_Tree_Entry::SaveToStream(TStream& Stream, int32_t Version) const {
  TStreamWriter Writer(Stream);
  Writer.WriteInt32(Version);
  Writer.WriteString(Name);
  Writer.WriteString(Source);
  if (Version == 2) {
    const std::string_view Bytes = Code.Bytes();
    Writer.WriteInt32(static_cast<int32_t>(Bytes.size()));
    Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  }
  Writer.WriteInt32(Children.Count());
  for (int32_t Index = 0; Index < Children.Count(); ++Index) {
    Children.Get(Index)->SaveToStream(Stream, Version);
  }
}

// Destroys the entry and its subtree, so the caller's reference dangles afterwards. Nothing
// happens when the entry is not an orphan.
void TQorScript_Tree_Entry::FreeOrphan(TQorScript_Tree_Entry& TopEntry) {
  auto& List = Orphans();
  std::erase_if(List, [&TopEntry](const auto& Orphan) { return Orphan.get() == &TopEntry; });
}

// ---- TQorScript_Tree_Root ----

TQorScript_Tree_Root::TQorScript_Tree_Root()
    : RootEntry_(std::make_unique<TQorScript_Tree_Entry>()) {}

TQorScript_Tree_Root::~TQorScript_Tree_Root() {
  if (RootEntry_->HasActiveRuns()) {
    RootEntry_->Orphaned_ = true;
    Orphans().push_back(std::move(RootEntry_));
  }
}

// The fresh entry takes over name, source and code but no children, so the root object looks just
// as it does after an ordinary Clear.
void TQorScript_Tree_Root::OrphanBusyRootEntry() {
  auto Fresh = std::make_unique<TQorScript_Tree_Entry>();
  Fresh->Name = RootEntry_->Name;
  Fresh->Source = RootEntry_->Source;
  Fresh->Code.CopyFrom(RootEntry_->Code, 0);
  Fresh->Code.SetPosition(0);
  RootEntry_->Orphaned_ = true;
  // The old entry must move to the orphans first, since assigning over RootEntry_ would free it
  // under its running scripts.
  Orphans().push_back(std::move(RootEntry_));
  RootEntry_ = std::move(Fresh);
}

void TQorScript_Tree_Root::Clear() {
  if (RootEntry_->HasActiveRuns()) {
    OrphanBusyRootEntry();
  } else {
    RootEntry_->Children.Clear();
  }
}

void TQorScript_Tree_Root::LoadFromStream(TStream& Stream) {
  // Reading clears code and children in place, which would free entries that are still running.
  if (RootEntry_->HasActiveRuns()) OrphanBusyRootEntry();
  RootEntry_->LoadFromStream(Stream);
}

}  // namespace qorvex
