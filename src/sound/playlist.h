#pragma once
// A playlist: a named list of sounds and how they play (stream or sample, 2D or 3D, in order or
// at random, what happens at the end, which volume group). Sounds are addressed as (playlist
// name, entry name). Playlists are stored as records inside playlist packages; every playback
// stream plays its own copy (TQorSound_StreamEntry::Playlist).
//
// Record (little-endian; strings are an int32 length and the bytes, TStreamReader's bounds):
//   int32 version (1..6 read, 6 written), string name, int32 entry count, then per entry
//   string file name, string entry name, int32 Value1, int32 Value2, and from version 5
//   single MinDistance, single MaxDistance; then the option bytes EndAction, Mode3D,
//   RandomOrder (versions 2..6), VolumeGroup (3..6), Kind (4..6), Repeat (6).
// Reading: fewer than four bytes leave the playlist unchanged; otherwise the entries are
// cleared and Kind becomes 0; an unknown version leaves it empty; the option bytes are read only
// when the count could be read; a count that the bytes left cannot hold (an entry takes at least
// 16 bytes, 24 from version 5) reads nothing further and reserves nothing. Version 1 sets the
// options to 0; later versions keep the options they lack (a version-2 record keeps the previous
// VolumeGroup, Repeat stays as it was before version 6). Distances are stored as read.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream.h"

namespace qorvex {

class TQorSound_PlayList;
class TQorSound_StreamEntry;

struct TQorSound_PlayList_Entry {
  // "VFS:\\" + a file name of the package's "Sounds" folder, a path relative to the program
  // folder, or an absolute path (system form: Windows-1252, "\").
  std::string FileName;
  std::string Name;
  // Copied and stored, never read.
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  float MinDistance = 1.0f;
  float MaxDistance = 1e9f;
};

// An event of a stream: OnPlay (an entry was opened), OnStart, OnNext, OnStop.
using TQorSound_StreamEvent = std::function<void(TQorSound_StreamEntry& Stream)>;
// Fills the playlist's Buffer with the sound of a "VFS:\\" entry; false when it cannot.
using TQorSound_LoadEntryEvent =
    std::function<bool(TQorSound_PlayList& PlayList, TQorSound_PlayList_Entry& Entry)>;

class TQorSound_PlayList {
 public:
  static constexpr int32_t kRecordVersion = 6;

  TQorSound_PlayList() = default;
  explicit TQorSound_PlayList(std::string name) : Name(std::move(name)) {}
  TQorSound_PlayList(const TQorSound_PlayList&) = delete;
  TQorSound_PlayList& operator=(const TQorSound_PlayList&) = delete;

  // Appends an entry (values 0, distances 1.0 and 1e9); nil when an entry of that name exists
  // at any position but the first (stored playlists hold such doubles; look-ups find the first).
  TQorSound_PlayList_Entry* AddEntry(std::string_view FileName, std::string_view EntryName);
  // Copies the entries with all six values, EndAction, Mode3D, RandomOrder, VolumeGroup, Kind
  // and the four events; not Name, Repeat, Buffer or OnLoadEntry.
  void Assign(const TQorSound_PlayList& Source);
  void Clear() { Entries.clear(); }
  int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
  // Exact names; -1 and nil when absent, nil for an index out of range.
  int32_t IndexOfEntry(std::string_view EntryName) const;
  TQorSound_PlayList_Entry* FindEntry(std::string_view EntryName) const;
  TQorSound_PlayList_Entry* GetEntry(int32_t Index) const;

  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;

  std::vector<std::unique_ptr<TQorSound_PlayList_Entry>> Entries;
  std::string Name;
  // Bit 0: go on with the next entry; bit 1: play the same entry again (wins); 0: stop.
  uint8_t EndAction = 0;
  // 0 2D, 1 3D with the entries' distances, other values 3D with the voice's defaults.
  uint8_t Mode3D = 0;
  // 1 sample (decoded whole, no end step), 0 stream, other values a stream without end step.
  uint8_t Kind = 0;
  bool RandomOrder = false;
  // With RandomOrder: whether a random choice may pick the current entry again.
  bool Repeat = true;
  // 0..5 (a larger stored byte counts as group 0).
  uint8_t VolumeGroup = 0;
  TQorSound_StreamEvent OnPlay;
  TQorSound_StreamEvent OnStart;
  TQorSound_StreamEvent OnNext;
  TQorSound_StreamEvent OnStop;
  TMemoryStream Buffer;
  TQorSound_LoadEntryEvent OnLoadEntry;
};

}  // namespace qorvex
