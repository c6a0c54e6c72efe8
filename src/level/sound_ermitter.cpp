/*
 * Plays an intro, a main sound and an outro in turn through one named stream of the sound engine.
 * ResolvePlaylists must run before CreateStream, because loading the entries asks their packages
 * for the sound paths. Play, Stop and EntryFinished start phases through PlayPhase, which records
 * the phase in PlaybackState. The end of an entry reaches EntryFinished by two ways, the stream's
 * stop handler and the check in Update. A script run there may restart or destroy the emitter, so
 * code that goes on afterwards first compares a mark taken before the call.
 */
#include "level/sound_ermitter.h"

#include <algorithm>
#include <optional>

#include "core/folders.h"
#include "core/memory_stream.h"
#include "core/script_event.h"
#include "level/record_fields.h"
#include "platform/disk_path.h"

namespace qorvex {

namespace {

constexpr uint8_t kStopped = 0;
constexpr uint8_t kIntro = 1;
constexpr uint8_t kMain = 2;
constexpr uint8_t kOutro = 3;

// The own playlist's names: the main entry is listed first.
constexpr const char* kMainName = "Entry_0";
// LoadEntry builds the same names from its index (0 main, 1 intro, 2 outro), so these and the
// indexes in LoadEntries must change together.
constexpr const char* kIntroName = "Entry_1";
constexpr const char* kOutroName = "Entry_2";

constexpr float kMaxVolumeFactor = 255.0f;

void CopyEntryReference(TLevel_SoundErmitter_Entry& To, const TLevel_SoundErmitter_Entry& From) {
  To.ManagerName = From.ManagerName;
  To.Manager = From.Manager;
  To.PlayListName = From.PlayListName;
  To.EntryName = From.EntryName;
  To.Loaded = From.Loaded;
}

// A sound file named by a playlist: below the program's sounds, then the user's.
bool SoundFileExists(const std::string& Path) {
  for (const std::string* Folder : {&SoundsFolder, &UserSoundsFolder}) {
    if (!Folder->empty() && IsDiskFile(*Folder + Path)) return true;
  }
  return false;
}

}  // namespace

TLevel_SoundErmitter::TLevel_SoundErmitter() { TypeID = 5004; }

TLevel_SoundErmitter::~TLevel_SoundErmitter() {
  // Expires the marks first: if the emitter is freed by its own script, the EntryFinished or Play
  // still on the call stack then finds the token gone and touches no member.
  Alive_.reset();
  if (SoundEngine == nullptr || Stream == nullptr) return;
  // Deleting the stream may raise its stop event; a dying emitter must not answer it.
  Stream->SetStopHandler(nullptr);
  Stream->SetLoadEntryHandler(nullptr);
  SoundEngine->DeleteStream(Stream);
}

std::unique_ptr<TLevel_RootObject> TLevel_SoundErmitter::CreateLike() const {
  return std::make_unique<TLevel_SoundErmitter>();
}

void TLevel_SoundErmitter::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_PositionMarker::Assign(Source, WithParent);
  const auto* Other = dynamic_cast<const TLevel_SoundErmitter*>(Source);
  if (Other == nullptr || Other == this) return;
  // The stream, playlist and playback state stay this emitter's own. A copied Loaded flag starts
  // nothing by itself: without a stream PlayPhase refuses, and creating one runs LoadEntry, which
  // sets the flag afresh.
  CopyEntryReference(MainEntry, Other->MainEntry);
  CopyEntryReference(IntroEntry, Other->IntroEntry);
  CopyEntryReference(OutroEntry, Other->OutroEntry);
  Volume = Other->Volume;
  MinDistance = Other->MinDistance;
  MaxDistance = Other->MaxDistance;
  IsStream = Other->IsStream;
  DoLoop = Other->DoLoop;
  Use3D = Other->Use3D;
  Priority = Other->Priority;
}

// One field list serves reading and writing, with Self const when writing. Its order is the
// record's layout, so a field moved, added or removed needs a new kRecordVersion.
template <class Ermitter, class Visitor>
void TLevel_SoundErmitter::VisitFields(Ermitter& Self, Visitor& Field) {
  for (auto* Entry : {&Self.MainEntry, &Self.IntroEntry, &Self.OutroEntry}) {
    Field(Entry->ManagerName);
    Field(Entry->PlayListName);
    Field(Entry->EntryName);
  }
  Field(Self.Volume);
  Field(Self.MinDistance);
  Field(Self.MaxDistance);
  Field(Self.IsStream);
  Field(Self.DoLoop);
  Field(Self.Use3D);
  Field(Self.Priority);
  Field(Self.BeforeExecScript);
  Field(Self.AfterExecScript);
}

void TLevel_SoundErmitter::ReadData(TLevelRecordReader& Reader) {
  TLevel_PositionMarker::ReadData(Reader);
  if (Reader.Failed() || !Reader.ReadVersion(kRecordVersion)) return;
  for (TLevel_SoundErmitter_Entry* Entry : {&MainEntry, &IntroEntry, &OutroEntry}) {
    Entry->Manager.reset();
  }
  TRecordFieldReader Field(Reader);
  VisitFields(*this, Field);
}

void TLevel_SoundErmitter::WriteData(TStreamWriter& Writer) const {
  TLevel_PositionMarker::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  TRecordFieldWriter Field(Writer);
  VisitFields(*this, Field);
}

void TLevel_SoundErmitter::DoRender(double DeltaTime, double TotalTime) {
  TLevel_PositionMarker::DoRender(DeltaTime, TotalTime);
  // Last, since Update can run a script that destroys this emitter; no member may be touched after
  // it.
  Update();
}

void TLevel_SoundErmitter::ResolvePlaylists() {
  if (SoundEngine == nullptr) return;
  for (TLevel_SoundErmitter_Entry* Entry : {&MainEntry, &IntroEntry, &OutroEntry}) {
    Entry->Manager = SoundEngine->FindPackage(Entry->ManagerName);
  }
}

void TLevel_SoundErmitter::CreateStream() {
  // A second stream would find the name taken and orphan the first in the engine.
  if (SoundEngine == nullptr || Stream != nullptr) return;
  Stream = SoundEngine->AddStream(kStreamPrefix + Name);
  if (Stream != nullptr) LoadEntries();
}

void TLevel_SoundErmitter::LoadEntries() {
  PlayList.Entries.clear();
  LoadEntry(MainEntry, 0);
  LoadEntry(IntroEntry, 1);
  LoadEntry(OutroEntry, 2);
}

void TLevel_SoundErmitter::LoadEntry(TLevel_SoundErmitter_Entry& Entry, int Index) {
  // Reset before the checks, so that each early return leaves the entry unloaded and without data.
  Entry.Data.Clear();
  Entry.Loaded = 0;
  if (SoundEngine == nullptr || Entry.PlayListName.empty() || Entry.EntryName.empty()) return;
  const std::optional<std::string> Path =
      SoundEngine->EntryPath(Entry.Manager, Entry.PlayListName, Entry.EntryName);
  if (!Path) return;
  if (IsPackedSoundPath(*Path)) {
    // The part after the last backslash: "VFS:\pack\a.wav" gives "a.wav". A path without a
    // backslash is taken whole, because npos + 1 wraps to 0.
    const std::string FileName = Path->substr(Path->find_last_of('\\') + 1);
    if (!SoundEngine->ExtractSound(Entry.Manager, FileName, Entry.Data) || Entry.Data.Size() == 0) {
      Entry.Data.Clear();
      return;
    }
    Entry.Data.SetPosition(0);
  } else if (!SoundFileExists(*Path)) {
    // The stream opens such a path itself (program folder + Path, then Path); the copy of the
    // file is only looked for here.
    return;
  }
  // Only found sounds are listed, so an entry's place can differ from its index: without a main
  // sound the intro comes first but is still "Entry_1". Playback therefore goes by name.
  PlayList.Entries.push_back({*Path, "Entry_" + std::to_string(Index)});
  Entry.Loaded = 1;
}

bool TLevel_SoundErmitter::PlayPhase(const TLevel_SoundErmitter_Entry& Entry, uint8_t Phase,
                                     const std::string& EntryName) {
  if (Entry.Loaded == 0 || Stream == nullptr) return false;
  Stream->SetLoop(Phase == kMain && DoLoop != 0);
  if (!Stream->OpenEntryByName(EntryName)) return false;
  PlaybackState = Phase;
  Stream->Start();
  return true;
}

void TLevel_SoundErmitter::Play() {
  if (SoundEngine == nullptr) return;
  CreateStream();
  if (Stream == nullptr) return;
  // Tells calls further up the stack about the restart. When AfterExecScript at the end of an
  // intro calls Play, the state can go from 1 to 1 again, and only the raised sequence keeps
  // EntryFinished from starting the main sound over the new intro.
  ++PlaySequence_;
  if (PlaybackState != kStopped) {
    // Set before the stream stops, so its stop event finds state 0: EntryFinished then runs the
    // script but starts no phase. The mark is taken after this line, so this change does not count
    // as the script's.
    PlaybackState = kStopped;
    const TPlayMark Before = Mark();
    Stream->Stop();
    if (!Unchanged(this, Before)) return;
  }
  ApplySettings();
  if (PlayPhase(IntroEntry, kIntro, kIntroName)) return;
  if (PlayPhase(MainEntry, kMain, kMainName)) return;
  PlayPhase(OutroEntry, kOutro, kOutroName);
}

void TLevel_SoundErmitter::Stop(bool PlayOutro) {
  if (SoundEngine == nullptr || Stream == nullptr) return;
  ++PlaySequence_;
  if (PlayOutro && (PlaybackState == kIntro || PlaybackState == kMain) &&
      PlayPhase(OutroEntry, kOutro, kOutroName)) {
    return;
  }
  PlaybackState = kStopped;
  Stream->Stop();
}

void TLevel_SoundErmitter::Pause(bool Paused) {
  if (SoundEngine == nullptr || Stream == nullptr || PlaybackState == kStopped) return;
  // A paused entry still counts as playing; Start resumes it.
  if (Paused) {
    Stream->Pause();
  } else {
    Stream->Start();
  }
}

float TLevel_SoundErmitter::VolumeFactor() const {
  if (!(Volume > 0)) return 0.0f;  // NaN too
  return std::min(Volume, kMaxVolumeFactor);
}

void TLevel_SoundErmitter::ApplySettings() {
  if (Stream == nullptr) return;
  // The emitter sequences its entries itself.
  Stream->SetEndAction(0);
  PlayList.Mode3D = Use3D != 0 ? 1 : 0;
  // 0 only for a stream without 3D; with Use3D set the kind is 1 even when IsStream is set.
  PlayList.Kind = Use3D == 0 && IsStream != 0 ? 0 : 1;
  for (TLevel_SoundPlayListEntry& Entry : PlayList.Entries) {
    Entry.MinDistance = MinDistance;
    Entry.MaxDistance = MaxDistance;
  }
  Stream->SetPosition(Position);
  Stream->AssignPlayList(PlayList);
  // Both handlers are taken off by the destructor.
  Stream->SetStopHandler([this] { EntryFinished(); });
  Stream->SetVolumeFactor(VolumeFactor());
  Stream->SetLoadEntryHandler([this](const std::string& EntryName, TMemoryStream& Buffer) {
    return GetEntryData(EntryName, Buffer);
  });
}

void TLevel_SoundErmitter::Update() {
  if (Stream == nullptr) return;
  if (Use3D != 0) {
    Stream->SetPosition(Position);
    Stream->Update3DPosition();
  }
  if (PlaybackState != kStopped && !Stream->IsPlaying()) EntryFinished();
}

TLevel_SoundErmitter_Entry* TLevel_SoundErmitter::EntryNamed(const std::string& EntryName) {
  if (EntryName == kMainName) return &MainEntry;
  if (EntryName == kIntroName) return &IntroEntry;
  if (EntryName == kOutroName) return &OutroEntry;
  return nullptr;
}

bool TLevel_SoundErmitter::GetEntryData(const std::string& EntryName, TMemoryStream& Buffer) {
  TLevel_SoundErmitter_Entry* Entry = EntryNamed(EntryName);
  if (Entry == nullptr || Entry->Data.Size() == 0) return false;
  Buffer.Clear();
  // Copied rather than handed over, so the same entry can be opened again on the next Play.
  Buffer.CopyFrom(Entry->Data, 0);
  Buffer.SetPosition(0);
  Entry->Data.SetPosition(0);
  return true;
}

bool TLevel_SoundErmitter::Unchanged(const TLevel_SoundErmitter* Self, const TPlayMark& Mark) {
  return !Mark.Alive.expired() && Self->PlaySequence_ == Mark.Sequence &&
         Self->PlaybackState == Mark.State;
}

void TLevel_SoundErmitter::EntryFinished() {
  if (Stream == nullptr) return;
  const TPlayMark Before = Mark();
  RunScriptEvent(this, AfterExecScript);
  if (!Unchanged(this, Before)) return;
  switch (Before.State) {
    case kIntro:
      // With neither entry playable, Stop(false) is needed to leave state 1; otherwise Update
      // would report the same end on each render.
      if (!PlayPhase(MainEntry, kMain, kMainName) && !PlayPhase(OutroEntry, kOutro, kOutroName)) {
        Stop(false);
      }
      break;
    case kMain:
      if (DoLoop != 0) {
        Stream->SetStreamPosition(0);
        Stream->SetPlaying(false);
        Stream->Start();
      } else if (!PlayPhase(OutroEntry, kOutro, kOutroName)) {
        Stop(false);
      }
      break;
    case kOutro:
      Stop(false);
      break;
    // State 0: the end comes from Stop or Play, which have already decided what follows.
    default:
      break;
  }
}

}  // namespace qorvex
