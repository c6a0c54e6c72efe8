/*
 * Plays one playlist entry at a time through a voice held in StreamHandle or SampleHandle.
 * OpenEntry makes the voice, Start sets volume, distances and position and plays it, and Stop
 * keeps it for another Start while Close drops it. When a voice with an end report runs out, the
 * audio thread posts ids to the main queue, and StreamEnded then replays, moves on or stops. Event
 * handlers may remove the stream in the middle of a method, so methods that fire events hold a
 * TKeepAlive and test for removal before going on.
 */
#include "sound/stream_entry.h"

#include <atomic>
#include <filesystem>
#include <optional>

#include "core/folders.h"
#include "core/text_trim.h"
#include "platform/disk_path.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "sound/volume_groups.h"

namespace qorvex {

namespace {

std::atomic<uint64_t> lastStreamId{0};

// The engine whose device plays, while sound is available.
TQorSound_SoundEngine* PlayingEngine() {
  // Also null when sound is available but no engine exists, so one test covers both.
  return SoundLibraryAvailable() ? ProcessSoundEngine() : nullptr;
}

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  // The overload with an error code gives false for an unreadable path instead of throwing.
  return std::filesystem::is_regular_file(path, error);
}

// Program folder + name first, then the name itself (relative to the working folder).
std::optional<std::filesystem::path> FindSoundFile(const std::string& fileName) {
  const std::string program = ProgramFolder.empty() ? GetProgramFolder() : ProgramFolder;
  // The two are joined as plain text; no separator is put between them.
  const std::filesystem::path inProgram = DiskPath(program + fileName);
  if (IsFile(inProgram)) return inProgram;
  const std::filesystem::path asGiven = DiskPath(fileName);
  if (IsFile(asGiven)) return asGiven;
  return std::nullopt;
}

}  // namespace

TQorSound_StreamEntry::TKeepAlive::TKeepAlive(TQorSound_StreamEntry& stream) : stream_(stream) {
  ++stream_.busy_;
}

TQorSound_StreamEntry::TKeepAlive::~TKeepAlive() {
  // Guards nest, so the count reaches 0 at the outermost one, which frees a stream removed
  // meanwhile. Nothing may touch the stream after that.
  if (--stream_.busy_ == 0 && stream_.removed_) delete &stream_;
}

TQorSound_StreamEntry::TQorSound_StreamEntry()
    : Playlist(std::make_unique<TQorSound_PlayList>()), id_(++lastStreamId) {}

// Freeing fires no event: a handler would run inside the owner's destruction.
TQorSound_StreamEntry::~TQorSound_StreamEntry() { CloseVoice(); }

void TQorSound_StreamEntry::Dispose(std::unique_ptr<TQorSound_StreamEntry> stream) {
  if (!stream) return;
  // A method of this stream is still running further up the call stack. The mark tells it to stop,
  // and the voice goes silent now although the object lives on.
  if (stream->busy_ > 0) {
    stream->removed_ = true;
    stream->CloseVoice();
    stream.release();  // freed by the outermost TKeepAlive
  }
}

// Returns false once a handler has removed the stream. The event is taken by value, so a handler
// may replace itself in the playlist while it runs. The caller must hold a TKeepAlive, as removed_
// is read after the handler.
bool TQorSound_StreamEntry::Fire(TQorSound_StreamEvent event) {
  if (event) event(*this);
  return !removed_;
}

// Fires no event and leaves CurrentEntry alone, so the place in the playlist survives.
void TQorSound_StreamEntry::CloseVoice() {
  StreamHandle.reset();
  SampleHandle.reset();
  Channel = -1;
  Playing = false;
  paused_ = false;
}

bool TQorSound_StreamEntry::OpenEntry(int32_t Index) {
  TQorSound_SoundEngine* engine = PlayingEngine();
  if (!engine || Gone()) return false;
  const TKeepAlive keep(*this);
  TSoundVoice* current = Voice();
  if (Index == CurrentEntry && current && current->IsStream() == (Playlist->Kind != 1) &&
      current->IsPositional() == (Playlist->Mode3D != 0)) {
    // The current entry restarts from Start, without decoding the file again, unless it is to
    // play another way now; the loop flag is the one set now.
    current->Stop();
    current->SetLoop(Loop);
    // Cleared so that the next Start plays instead of returning early. This path does not fire
    // OnPlay.
    Playing = false;
    paused_ = false;
    Channel = -1;
    return true;
  }
  TQorSound_PlayList_Entry* entry = Playlist->GetEntry(Index);
  if (!entry || Trim(entry->FileName).empty()) return false;
  std::optional<std::filesystem::path> path;
  if (IsPackedSoundPath(entry->FileName)) {
    // The loader fills Buffer, so the old voice and bytes go first; if loading fails, no voice is
    // left. A plain file is looked up before closing, so a missing one leaves the old voice in
    // place.
    CloseVoice();
    Playlist->Buffer.Clear();
    if (!Playlist->OnLoadEntry || !Playlist->OnLoadEntry(*Playlist, *entry) || Gone()) return false;
    // The loader may have changed the entries.
    entry = Playlist->GetEntry(Index);
    if (!entry) return false;
  } else {
    path = FindSoundFile(entry->FileName);
    if (!path) return false;
    CloseVoice();
  }
  // Set before the voice is made: if decoding fails, CurrentEntry already names this entry and
  // Next goes on from it.
  CurrentEntry = Index;
  TSoundVoiceOptions options;
  options.Stream = Playlist->Kind != 1;
  options.Loop = Loop;
  options.Positional = Playlist->Mode3D != 0;
  std::unique_ptr<TSoundVoice> voice =
      path ? TSoundVoice::OpenFile(engine->Device(), *path, options)
           : TSoundVoice::OpenBytes(engine->Device(), Playlist->Buffer.Bytes(), options);
  if (!voice) return false;
  // EndAction works through this report, so it has no effect for the other kinds.
  if (Playlist->Kind == 0) InstallEndReport(*voice);
  (options.Stream ? StreamHandle : SampleHandle) = std::move(voice);
  if (Playlist->Kind != 0 && Playlist->Mode3D == 1) {
    // Takes the maximum first, while the voice's own SetMinMaxDistance takes the minimum first.
    SetMinMaxDistance(entry, true, entry->MaxDistance, entry->MinDistance);
  }
  // A handler may remove the stream and the result is still true, so callers test for removal
  // before using the stream again.
  Fire(Playlist->OnPlay);
  return true;
}

void TQorSound_StreamEntry::InstallEndReport(TSoundVoice& voice) {
  TQorSound_SoundEngine* engine = ProcessSoundEngine();
  // The queue is captured as a pointer, so it must outlive the voice.
  MainThreadQueue* queue = &engine->Queue();
  const uint64_t engineId = engine->Id();
  const uint64_t streamId = id_;
  // Audio thread: the report holds no pointer into the engine, only ids.
  voice.SetEndCallback([queue, engineId, streamId](uint64_t generation) {
    queue->Post([engineId, streamId, generation] {
      TQorSound_SoundEngine* current = ProcessSoundEngine();
      // A report from an engine that has since been replaced is dropped, as is one whose stream is
      // no longer found.
      if (!current || current->Id() != engineId) return;
      if (TQorSound_StreamEntry* stream = current->Streams->FindById(streamId)) {
        stream->StreamEnded(generation);
      }
    });
  });
}

bool TQorSound_StreamEntry::OpenEntryByName(std::string_view Name) {
  TQorSound_SoundEngine* engine = PlayingEngine();
  if (!engine || Gone()) return false;
  if (!Name.empty()) {
    const int32_t index = Playlist->IndexOfEntry(Name);
    // An unknown name opens nothing and leaves the current voice as it is.
    return index >= 0 && OpenEntry(index);
  }
  if (Playlist->RandomOrder) {
    return OpenEntry(
        static_cast<int32_t>(engine->Random.NextBelow(static_cast<uint32_t>(Playlist->Count()))));
  }
  return OpenEntry(0);
}

void TQorSound_StreamEntry::Start() {
  if (!PlayingEngine() || Gone()) return;
  TSoundVoice* voice = Voice();
  // If Kind was changed after opening so that the voice no longer fits, nothing starts until the
  // entry is opened again.
  if (!voice || (Playlist->Kind == 1) != (voice == SampleHandle.get())) return;
  const TKeepAlive keep(*this);
  // Tested before Playing, because Pause leaves Playing true and the test below would return
  // without resuming.
  if (paused_) {
    voice->Resume();
    paused_ = false;
    Fire(Playlist->OnStart);
    return;
  }
  if (Playing) return;
  // Worked out anew at each fresh start, so group changes made while stopped take effect and a
  // value from SetVolume is replaced.
  Volume = EffectiveGroupVolume(Playlist->VolumeGroup, VolumeFactor);
  voice->SetVolume(Volume);
  if (Playlist->Mode3D == 1) {
    if (TQorSound_PlayList_Entry* entry = Playlist->GetEntry(CurrentEntry)) {
      voice->SetMinMaxDistance(entry->MinDistance, entry->MaxDistance);
    }
  }
  // Placed before Play, so that the first samples already come from the right spot.
  Update3DPosition();
  // A start beyond the cap of voices playing: nothing started, nothing reported.
  if (!voice->Play()) return;
  Channel = 0;
  Playing = true;
  Fire(Playlist->OnStart);
}

void TQorSound_StreamEntry::Stop() {
  if (!PlayingEngine() || Gone()) return;
  const TKeepAlive keep(*this);
  if (TSoundVoice* voice = Voice()) voice->Stop();
  Playing = false;
  paused_ = false;
  Channel = -1;
  // Also when nothing played: the emitters' double end event relies on it.
  Fire(Playlist->OnStop);
}

void TQorSound_StreamEntry::Pause() {
  if (!PlayingEngine() || Gone() || !Playing || !Voice()) return;
  Voice()->Pause();
  // Playing stays true; Start uses paused_ to tell resuming from a fresh start.
  paused_ = true;
}

void TQorSound_StreamEntry::Close() {
  if (!PlayingEngine() || Gone()) return;
  const TKeepAlive keep(*this);
  CloseVoice();
  // With no current entry, the engine's PlayNext begins again through PlayEntry.
  CurrentEntry = -1;
  Playlist->Buffer.Clear();
  Fire(Playlist->OnStop);
}

void TQorSound_StreamEntry::Next(bool Open, bool StartNow) {
  TQorSound_SoundEngine* engine = PlayingEngine();
  if (!engine || Gone()) return;
  const TKeepAlive keep(*this);
  const int32_t count = Playlist->Count();
  int32_t n;
  if (Playlist->RandomOrder) {
    n = static_cast<int32_t>(engine->Random.NextBelow(static_cast<uint32_t>(count)));
    // A draw of the current entry moves to its neighbour: with 4 entries and current 1, draws 1
    // and 2 both give 2. Current 3 gives 4, which wraps to 0 below; a single entry comes back to
    // itself.
    if (n == CurrentEntry && !Playlist->Repeat) ++n;
  } else {
    n = CurrentEntry + 1;
  }
  if (n >= count) n = 0;
  // Fired before opening, with n already chosen. Without Open, the event is all that happens.
  if (!Fire(Playlist->OnNext)) return;
  if (!Open) return;
  OpenEntry(n);
  if (StartNow && !Gone()) Start();
}

void TQorSound_StreamEntry::SetGroupVolume(int32_t V) {
  SetVolume(MasterScaledVolume(V, VolumeFactor));
}

void TQorSound_StreamEntry::SetVolume(int32_t V) {
  Volume = V;
  // Outside playback the value is only stored, and the next fresh Start works out its own.
  if (PlayingEngine() && Playing && Voice()) Voice()->SetVolume(V);
}

void TQorSound_StreamEntry::SetVolumeFactor(float Factor) {
  VolumeFactor = Factor;
  if (Playing) SetVolume(EffectiveGroupVolume(Playlist->VolumeGroup, VolumeFactor));
}

void TQorSound_StreamEntry::SetStreamPosition(int32_t Ms) {
  // Positions and times exist for streamed voices; for a sample this does nothing, and GetTime and
  // GetLength give 0.
  if (PlayingEngine() && StreamHandle) StreamHandle->SeekMs(Ms);
}

int32_t TQorSound_StreamEntry::GetTime() {
  return PlayingEngine() && StreamHandle ? static_cast<int32_t>(StreamHandle->TimeMs()) : 0;
}

int32_t TQorSound_StreamEntry::GetLength() {
  return PlayingEngine() && StreamHandle ? static_cast<int32_t>(StreamHandle->LengthMs()) : 0;
}

void TQorSound_StreamEntry::Update3DPosition() {
  if (!PlayingEngine() || Playlist->Mode3D == 0 || !Voice()) return;
  Voice()->SetPosition({static_cast<float>(Position.x), static_cast<float>(Position.y),
                        static_cast<float>(Position.z)});
}

void TQorSound_StreamEntry::SetMinMaxDistance(TQorSound_PlayList_Entry* Entry, bool Apply,
                                              float Max, float Min) {
  // The entry is updated even without sound. A null Entry with Apply changes just the open voice.
  if (Entry) {
    Entry->MinDistance = Min;
    Entry->MaxDistance = Max;
  }
  if (Apply && PlayingEngine() && Voice()) Voice()->SetMinMaxDistance(Min, Max);
}

void TQorSound_StreamEntry::AssignPlayList(const TLevel_SoundPlayList& PlayList) {
  // CurrentEntry and the open voice are not reset here. OpenEntry with the same index may restart
  // that voice, so Close comes first when the new entry is to be heard.
  Playlist->Clear();
  for (const TLevel_SoundPlayListEntry& source : PlayList.Entries) {
    auto entry = std::make_unique<TQorSound_PlayList_Entry>();
    entry->FileName = source.Path;
    entry->Name = source.Name;
    entry->MinDistance = source.MinDistance;
    entry->MaxDistance = source.MaxDistance;
    Playlist->Entries.push_back(std::move(entry));
  }
  Playlist->Mode3D = PlayList.Mode3D;
  Playlist->Kind = PlayList.Kind;
  Playlist->VolumeGroup = PlayList.VolumeGroup;
  Playlist->RandomOrder = false;
}

void TQorSound_StreamEntry::SetLoadEntryHandler(TLevel_LoadEntryHandler Handler) {
  // An empty handler must not be wrapped: the wrapper would count as set and fail when OpenEntry
  // calls it.
  if (!Handler) {
    Playlist->OnLoadEntry = nullptr;
    return;
  }
  Playlist->OnLoadEntry = [handler = std::move(Handler)](TQorSound_PlayList& playList,
                                                         TQorSound_PlayList_Entry& entry) {
    // The loader gets the entry's name, not its path, and its result decides whether OpenEntry
    // goes on.
    return handler(entry.Name, playList.Buffer);
  };
}

void TQorSound_StreamEntry::SetStopHandler(TLevel_StopHandler Handler) {
  if (!Handler) {
    Playlist->OnStop = nullptr;
    return;
  }
  Playlist->OnStop = [handler = std::move(Handler)](TQorSound_StreamEntry&) { handler(); };
}

bool TQorSound_StreamEntry::IsPlaying() {
  // Asks the voice itself, not the Playing flag, which stays set until the end report is handled.
  return PlayingEngine() && Voice() && Voice()->IsPlaying();
}

void TQorSound_StreamEntry::StreamEnded(uint64_t Generation) {
  if (!PlayingEngine() || Gone() || !StreamHandle) return;
  // The report arrives later than the end itself. If the voice has been restarted or replaced
  // meanwhile, the generation differs or it has not ended, and the report is ignored.
  if (StreamHandle->Generation() != Generation || !StreamHandle->HasEnded()) return;
  const TKeepAlive keep(*this);
  // Bit 2 is tested first, so EndAction 3 replays the same entry and does not move on.
  if (Playlist->EndAction & 2) {
    // Must come before Start, which returns at once while Playing is true.
    Playing = false;
    StreamHandle->SeekMs(0);
    Start();
  } else if (Playlist->EndAction & 1) {
    Next(true, true);
  } else {
    // Rewound but kept open, so a later Start plays it from the beginning without decoding the
    // file again.
    StreamHandle->SeekMs(0);
    Playing = false;
    Channel = -1;
    Fire(Playlist->OnStop);
  }
}

}  // namespace qorvex
