/*
 * Stands in for the sound engine with in-memory maps and streams that log their calls. An emitter
 * finds a package, resolves entry paths through a weak reference to it, and gets a stream by name.
 * Opening a packed entry goes through the stream's load handler, which can fetch the bytes by
 * ExtractSound. Playing says whether a stream is meant to run and Sounding whether its voice is
 * heard; the two part when a sample ends.
 */
#include "support/recording_sound_link.h"

#include <algorithm>

#include "core/memory_stream.h"

namespace qorvex::test {

// The call is logged before the lookup, so failed opens show in the log too. An unknown name
// leaves the playback state alone; a known one stops playback even if loading then fails, in which
// case Current keeps the earlier entry.
bool TRecordingSoundStream::OpenEntryByName(std::string_view EntryName) {
  Calls.push_back("Open " + std::string(EntryName));
  const auto Entry = std::find_if(PlayList.Entries.begin(), PlayList.Entries.end(),
                                  [&](const TLevel_SoundPlayListEntry& E) { return E.Name == EntryName; });
  if (Entry == PlayList.Entries.end()) return false;
  const std::string Path = Entry->Path;
  Sounding = false;
  Playing = false;
  Paused = false;
  if (IsPackedSoundPath(Path)) {
    TMemoryStream Buffer;
    if (!LoadEntry || !LoadEntry(std::string(EntryName), Buffer)) return false;
    Data = std::string(Buffer.Bytes());
  } else if (std::find(MissingFiles.begin(), MissingFiles.end(), Path) != MissingFiles.end()) {
    return false;
  }
  Current = std::string(EntryName);
  return true;
}

void TRecordingSoundStream::Start() {
  // Playing stays true during a pause, so this test must come before the one that returns for a
  // playing stream.
  if (Paused) {
    Calls.push_back("Resume");
    Paused = false;
    return;
  }
  if (Playing || Current.empty()) return;
  Calls.push_back("Start");
  Playing = true;
  Sounding = true;
}

void TRecordingSoundStream::Stop() {
  Calls.push_back("Stop");
  // The state is cleared before the handler runs, so a handler that opens and starts another entry
  // is not undone afterwards.
  Playing = false;
  Sounding = false;
  Paused = false;
  if (OnStop) {
    // A copy runs: the handler may replace or clear the stream's handler.
    const TLevel_StopHandler Handler = OnStop;
    Handler();
  }
}

void TRecordingSoundStream::Pause() {
  if (!Playing) return;
  Calls.push_back("Pause");
  Paused = true;
}

void TRecordingSoundStream::SetStreamPosition(int32_t Ms) {
  // Only a return to the start is logged; other positions leave no trace.
  if (Ms == 0) Calls.push_back("Rewind");
}

void TRecordingSoundStream::End() {
  Sounding = false;
  // A sample keeps Playing set after it falls silent, so Start does nothing until the stream is
  // stopped, reopened or has Playing cleared.
  if (PlayList.Kind == 1) return;
  Playing = false;
  if (OnStop) {
    const TLevel_StopHandler Handler = OnStop;
    Handler();
  }
}

void TRecordingSoundLink::AddEntry(const std::string& Package, const std::string& PlayList,
                                   const std::string& Entry, const std::string& Path) {
  // Replacing the pointer of a listed package would expire the references already handed out, so
  // it is made only once.
  if (!Packages.contains(Package)) Packages[Package] = std::make_shared<const std::string>(Package);
  Entries[{Package, PlayList, Entry}] = Path;
}

void TRecordingSoundLink::AddPackedEntry(TLevel_SoundErmitter_Entry& Entry, const std::string& Name) {
  AddEntry("Pack", "Birds", Name, "VFS:\\\\Level\\\\" + Name + ".wav");
  // The bytes are keyed by the bare file name, without the path's prefix, so ExtractSound must be
  // asked for it in that form.
  PackedSounds[{"Pack", Name + ".wav"}] = "bytes of " + Name;
  Entry.ManagerName = "Pack";
  Entry.PlayListName = "Birds";
  Entry.EntryName = Name;
}

// The engine is set first, since the two steps after it work through this link; the stream is then
// looked up by its prefixed name.
TRecordingSoundStream* TRecordingSoundLink::Connect(TLevel_SoundErmitter& Ermitter) {
  Ermitter.SetSoundEngine(this);
  Ermitter.ResolvePlaylists();
  Ermitter.CreateStream();
  return Find(TLevel_SoundErmitter::kStreamPrefix + Ermitter.Name);
}

TLevel_SoundPackageRef TRecordingSoundLink::FindPackage(const std::string& ManagerName) {
  const auto Found = Packages.find(ManagerName);
  if (Found == Packages.end()) return {};
  return Found->second;
}

std::optional<std::string> TRecordingSoundLink::EntryPath(const TLevel_SoundPackageRef& Package,
                                                          const std::string& PlayListName,
                                                          const std::string& EntryName) {
  // The reference points at the package's own name, which serves as the key; once the package is
  // removed, the lock yields null and no path is found.
  const auto Name = std::static_pointer_cast<const std::string>(Package.lock());
  if (!Name) return std::nullopt;
  const auto Found = Entries.find({*Name, PlayListName, EntryName});
  if (Found == Entries.end()) return std::nullopt;
  return Found->second;
}

bool TRecordingSoundLink::ExtractSound(const TLevel_SoundPackageRef& Package,
                                       const std::string& FileName, TStream& Stream) {
  Extracted.push_back(FileName);
  const auto Name = std::static_pointer_cast<const std::string>(Package.lock());
  if (!Name) return false;
  const auto Found = PackedSounds.find({*Name, FileName});
  if (Found == PackedSounds.end()) return false;
  Stream.WriteBuffer(Found->second.data(), static_cast<int64_t>(Found->second.size()));
  // Back to the start, so that the reader does not begin at the end of what was just written.
  Stream.SetPosition(0);
  return true;
}

TLevel_SoundStream* TRecordingSoundLink::AddStream(const std::string& Name) {
  // Only live streams block a name, so it can be used again after DeleteStream.
  if (Find(Name) != nullptr) return nullptr;
  Streams.push_back(std::make_unique<TRecordingSoundStream>(Name));
  return Streams.back().get();
}

void TRecordingSoundLink::DeleteStream(TLevel_SoundStream* Stream) {
  for (const auto& Kept : Streams) {
    // Marking instead of erasing keeps the pointers a test holds valid; a pointer not in the list
    // is ignored.
    if (Kept.get() == Stream) Kept->Deleted = true;
  }
}

TRecordingSoundStream* TRecordingSoundLink::Find(const std::string& Name) const {
  for (const auto& Stream : Streams) {
    if (!Stream->Deleted && Stream->Name == Name) return Stream.get();
  }
  return nullptr;
}

}  // namespace qorvex::test
