// Sound emitters against a recording link: records, entry loading, the playback sequence with
// its edge cases, and scripts that stop, restart or free the emitter from AfterExecScript.
#include "level/sound_ermitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/folders.h"
#include "core/memory_stream.h"
#include "core/script_event.h"
#include "level/node_factory.h"
#include "platform/disk_path.h"
#include "polygon_records.h"
#include "support/recording_sound_link.h"
#include "support/recording_script_target.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::LoadNode;
using test::SaveNode;
using test::TRecordingSoundStream;

using TCalls = std::vector<std::string>;

// Script name SetUp puts into AfterExecScript, so the recorded runs can be compared with it.
constexpr const char* kAfter = "Room.SoundEnded";

TEST(SoundErmitterRecord, NewEmittersHaveTheirIdAndDefaults) {
  TLevel_RootObject Root;
  auto* Ermitter = dynamic_cast<TLevel_SoundErmitter*>(CreateNodeOfType(5004, Root));
  ASSERT_NE(Ermitter, nullptr);
  EXPECT_EQ(Ermitter->TypeID, 5004);
  EXPECT_EQ(Ermitter->Volume, 1.0f);
  EXPECT_EQ(Ermitter->MinDistance, 1.0f);
  EXPECT_EQ(Ermitter->MaxDistance, 1000.0f);
  EXPECT_EQ(Ermitter->Use3D, 1);
  EXPECT_EQ(Ermitter->IsStream, 0);
  EXPECT_EQ(Ermitter->DoLoop, 0);
  EXPECT_EQ(Ermitter->Priority, 0);
  EXPECT_EQ(Ermitter->PlaybackState, 0);
  EXPECT_EQ(Ermitter->PlayList.VolumeGroup, 4);
  // CreateLike without a parent hands over ownership in a unique_ptr, while CreateLike(Root) below
  // gives a node whose parent is Root. The pointer is dereferenced into a reference because typeid
  // names the dynamic type only for a polymorphic object; applied to Like it would name the
  // unique_ptr.
  const std::unique_ptr<TLevel_RootObject> Like = Ermitter->CreateLike();
  const TLevel_RootObject& LikeRef = *Like;
  EXPECT_EQ(typeid(LikeRef), typeid(TLevel_SoundErmitter));
  EXPECT_EQ(Ermitter->CreateLike(Root)->Parent(), &Root);
  FlushFreedNodes();
}

// Gives each setting a value other than its default, so a field that a read or copy skips shows
// up. The floats 0.25, 2.5 and 50 have exact binary forms, which lets the tests compare them with
// plain equality.
void FillEveryField(TLevel_SoundErmitter& E) {
  E.Name = "birds";
  E.SetPosition({1, 2, 3});
  int Counter = 0;
  // The order main, intro, outro numbers the entries 1, 2 and 3. The tests rely on it: the outro's
  // EntryName is "Entry3", and two entries swapped by a read would carry the wrong number.
  for (TLevel_SoundErmitter_Entry* Entry : {&E.MainEntry, &E.IntroEntry, &E.OutroEntry}) {
    const std::string N = std::to_string(++Counter);
    Entry->ManagerName = "Package" + N;
    Entry->PlayListName = "List" + N;
    Entry->EntryName = "Entry" + N;
  }
  E.Volume = 0.25f;
  E.MinDistance = 2.5f;
  E.MaxDistance = 50.0f;
  E.IsStream = 1;
  E.DoLoop = 1;
  E.Use3D = 0;
  E.Priority = -7;
  E.BeforeExecScript = "Room.Before";
  E.AfterExecScript = "Room.After";
}

TEST(SoundErmitterRecord, EveryFieldRoundTripsAndReadingClearsThePackages) {
  TLevel_SoundErmitter Written;
  FillEveryField(Written);
  const std::string Bytes = SaveNode(Written);

  test::TRecordingSoundLink Link;
  Link.AddEntry("Other", "L", "E", "x.wav");
  TLevel_SoundErmitter Read;
  Read.SetSoundEngine(&Link);
  // Resolving "Other" gives the main entry a live package reference before the read. The assert
  // below makes sure of that, since otherwise expired() would hold after LoadNode without the read
  // having cleared anything.
  Read.MainEntry.ManagerName = "Other";
  Read.OutroEntry.ManagerName = "Other";
  Read.ResolvePlaylists();
  ASSERT_FALSE(Read.MainEntry.Manager.expired());
  ASSERT_TRUE(LoadNode(Read, Bytes));
  int Counter = 0;
  for (const TLevel_SoundErmitter_Entry* Entry : {&Read.MainEntry, &Read.IntroEntry, &Read.OutroEntry}) {
    const std::string N = std::to_string(++Counter);
    EXPECT_EQ(Entry->ManagerName, "Package" + N);
    EXPECT_EQ(Entry->PlayListName, "List" + N);
    EXPECT_EQ(Entry->EntryName, "Entry" + N);
    EXPECT_TRUE(Entry->Manager.expired());
  }
  EXPECT_EQ(Read.Position.y, 2);
  EXPECT_EQ(Read.Volume, 0.25f);
  EXPECT_EQ(Read.MinDistance, 2.5f);
  EXPECT_EQ(Read.MaxDistance, 50.0f);
  EXPECT_EQ(Read.IsStream, 1);
  EXPECT_EQ(Read.DoLoop, 1);
  EXPECT_EQ(Read.Use3D, 0);
  EXPECT_EQ(Read.Priority, -7);
  EXPECT_EQ(Read.BeforeExecScript, "Room.Before");
  EXPECT_EQ(Read.AfterExecScript, "Room.After");
  // Writing the read emitter again must give the same bytes, which also covers parts of the record
  // that no line above compares.
  EXPECT_EQ(SaveNode(Read), Bytes);

  // Through the factory under a parent.
  TLevel_RootObject Room;
  TLevel_SoundErmitter* Child = TLevel_RootObject::Create<TLevel_SoundErmitter>(Room);
  Child->Assign(&Written, false);
  // Assign leaves both scripts out, so they are set by hand to get them into the child's record as
  // well.
  Child->AfterExecScript = Written.AfterExecScript;
  Child->BeforeExecScript = Written.BeforeExecScript;
  TLevel_RootObject ReadRoom;
  ASSERT_TRUE(LoadNode(ReadRoom, SaveNode(Room)));
  ASSERT_EQ(ReadRoom.Children.Count(), 1);
  EXPECT_NE(dynamic_cast<TLevel_SoundErmitter*>(ReadRoom.Children.ItemI(0)), nullptr);
  EXPECT_EQ(SaveNode(ReadRoom), SaveNode(Room));
  FlushFreedNodes();
}

TEST(SoundErmitterRecord, AnotherVersionFailsTheRead) {
  TLevel_SoundErmitter Written;
  FillEveryField(Written);
  std::string Bytes = SaveNode(Written);
  // The class version follows the header (2 + 4 + 5 bytes of name + 4 + 1) and the marker
  // part (4 + 48 + 4).
  const size_t VersionAt = 4 + 4 + 5 + 4 + 1 + 4 + 48 + 4;
  // The sum is 18 + 56 = 74 and counts the five letters of "birds". A name of another length in
  // FillEveryField would move the version, and this check then stops the test before it alters
  // some other byte.
  ASSERT_EQ(Bytes[VersionAt], 1);
  Bytes[VersionAt] = 2;
  TLevel_SoundErmitter Read;
  EXPECT_FALSE(LoadNode(Read, Bytes));
  // Volume was written as 0.25 and the script as "Room.After", so the defaults found here show
  // that a refused version leaves the settings behind it unread.
  EXPECT_EQ(Read.Volume, 1.0f);
  EXPECT_TRUE(Read.AfterExecScript.empty());
}

TEST(SoundErmitterRecord, AssignCopiesTheEntriesAndSettingsButNotTheScripts) {
  test::TRecordingSoundLink Link;
  Link.AddEntry("Pack", "L", "E", "VFS:\\\\a.wav");
  Link.PackedSounds[{"Pack", "a.wav"}] = "sound";
  TLevel_SoundErmitter Source;
  FillEveryField(Source);
  Source.MainEntry.ManagerName = "Pack";
  Source.MainEntry.PlayListName = "L";
  Source.MainEntry.EntryName = "E";
  Source.SetSoundEngine(&Link);
  Source.ResolvePlaylists();
  // CreateStream is what loads the entries. It takes the sound from the package that
  // ResolvePlaylists found, so the link must be set first, then the packages resolved, then the
  // stream created.
  Source.CreateStream();
  ASSERT_EQ(Source.MainEntry.Loaded, 1);
  TLevel_SoundErmitter Copy;
  Copy.Assign(&Source, false);
  EXPECT_EQ(Copy.MainEntry.ManagerName, "Pack");
  EXPECT_EQ(Copy.MainEntry.Manager.lock(), Source.MainEntry.Manager.lock());
  EXPECT_EQ(Copy.MainEntry.Loaded, 1);
  // The copy shares the package and takes over the Loaded flag, but not the sound bytes. Loaded =
  // 1 therefore doesn't promise that Data holds anything.
  EXPECT_EQ(Copy.MainEntry.Data.Size(), 0);
  EXPECT_EQ(Copy.OutroEntry.EntryName, "Entry3");
  EXPECT_EQ(Copy.Volume, 0.25f);
  EXPECT_EQ(Copy.MaxDistance, 50.0f);
  EXPECT_EQ(Copy.Use3D, 0);
  EXPECT_EQ(Copy.Priority, -7);
  EXPECT_TRUE(Copy.AfterExecScript.empty());
  EXPECT_TRUE(Copy.BeforeExecScript.empty());
  // A stream belongs to one emitter. The copy gets its own only after SetSoundEngine,
  // ResolvePlaylists and CreateStream, as the twin emitter further down does.
  EXPECT_EQ(Copy.Stream, nullptr);
}

// An emitter under a room with a recording link and script target. Entries are set up by
// name: "intro", "main", "outro" in package "Pack", playlist "Birds".
class SoundErmitterTest : public ::testing::Test {
 protected:
  // The script target is process-wide, so it is set for each test and taken away again in
  // TearDown. BeforeExecScript stays empty, which is why every recorded run belongs to
  // AfterExecScript.
  void SetUp() override {
    SetScriptEventTarget(&Scripts);
    Ermitter = TLevel_RootObject::Create<TLevel_SoundErmitter>(Room);
    Ermitter->Name = "birds";
    Ermitter->AfterExecScript = kAfter;
  }
  void TearDown() override {
    // The target goes first, so nothing that happens while the emitter is freed can reach Scripts
    // or a handler that refers to locals of a finished test.
    SetScriptEventTarget(nullptr);
    // Room is declared before Link and is therefore destroyed after it. Freeing the emitter here
    // ends it while the link it points to still exists.
    Room.Children.Clear(true);
    FlushFreedNodes();
  }

  // Names the entry and registers a sound for it: "main" becomes the file main.wav with the
  // content "bytes of main". Call it before Connect, because the entries are loaded when the
  // stream is created.
  void Packed(TLevel_SoundErmitter_Entry& Entry, const std::string& Name) {
    Link.AddPackedEntry(Entry, Name);
  }
  // Attaches the link, resolves the packages and creates the stream, then returns the recorder
  // behind it. Nothing plays yet and no settings have been passed on.
  TRecordingSoundStream* Connect() { return Link.Connect(*Ermitter); }
  // All three entries packed and streamed (their ends are reported), connected and playing.
  TRecordingSoundStream* PlayStreamedSequence() {
    Packed(Ermitter->IntroEntry, "intro");
    Packed(Ermitter->MainEntry, "main");
    Packed(Ermitter->OutroEntry, "outro");
    // With Use3D 0 and IsStream 1 the stream reports an end by callback, so Stream->End() moves
    // PlaybackState at once. With the default IsStream 0 an end is noticed only at the next
    // Update.
    Ermitter->Use3D = 0;
    Ermitter->IsStream = 1;
    TRecordingSoundStream* Stream = Connect();
    Ermitter->Play();
    return Stream;
  }
  // Counts the script runs so far. The script runs once for each entry that ends and once more
  // when playback stops.
  size_t AfterRuns() const { return Scripts.calls.size(); }

  TLevel_RootObject Room;
  TLevel_SoundErmitter* Ermitter = nullptr;
  test::TRecordingSoundLink Link;
  test::RecordingScriptTarget Scripts;
};

TEST_F(SoundErmitterTest, OnlyAMainEntryPlaysOnceAndItsEndFiresTheScriptTwice) {
  Packed(Ermitter->MainEntry, "main");
  TRecordingSoundStream* Stream = Connect();
  ASSERT_NE(Stream, nullptr);
  Ermitter->Use3D = 0;
  Ermitter->IsStream = 1;
  Ermitter->Play();
  EXPECT_EQ(Ermitter->PlaybackState, 2);
  // The streamed names are fixed by role, not by playing order: Entry_0 is the main entry, Entry_1
  // the intro and Entry_2 the outro.
  EXPECT_EQ(Stream->Calls, (TCalls{"Open Entry_0", "Start"}));
  EXPECT_FALSE(Stream->Loop);
  EXPECT_EQ(Stream->Data, "bytes of main");
  EXPECT_EQ(AfterRuns(), 0u);
  Stream->End();
  EXPECT_EQ(Ermitter->PlaybackState, 0);
  // One run is for the end of the main entry, the other for the stop that follows because there is
  // no outro to go on to.
  ASSERT_EQ(AfterRuns(), 2u);
  EXPECT_EQ(Scripts.calls[0], (test::RecordingScriptTarget::Call{Ermitter, kAfter}));
  EXPECT_EQ(Scripts.calls[1], Scripts.calls[0]);
}

TEST_F(SoundErmitterTest, IntroThenALoopingMainAndStopWithoutOutro) {
  Packed(Ermitter->IntroEntry, "intro");
  Packed(Ermitter->MainEntry, "main");
  Ermitter->DoLoop = 1;
  TRecordingSoundStream* Stream = Connect();
  Ermitter->Play();
  EXPECT_EQ(Ermitter->PlaybackState, 1);
  // DoLoop applies to the main entry only. A looping intro would never end, and the main entry
  // would never get its turn.
  EXPECT_FALSE(Stream->Loop);
  // A sample: Update finds its end.
  Stream->End();
  // IsStream is 0, so the end isn't reported by callback and the state stays 1 until Update looks.
  EXPECT_EQ(Ermitter->PlaybackState, 1);
  Ermitter->Update();
  EXPECT_EQ(Ermitter->PlaybackState, 2);
  EXPECT_TRUE(Stream->Loop);
  EXPECT_EQ(Stream->Current, "Entry_0");
  // A main entry that ended anyway starts again from its beginning.
  Stream->End();
  Ermitter->Update();
  EXPECT_EQ(Ermitter->PlaybackState, 2);
  EXPECT_TRUE(Stream->Sounding);
  // The restart of the main entry rewinds the sound that is already open, so there is a "Rewind"
  // and no second "Open Entry_0".
  EXPECT_EQ(Stream->Calls, (TCalls{"Open Entry_1", "Start", "Open Entry_0", "Start", "Rewind", "Start"}));
  // One run for the end of the intro and one for the end of the main entry. The restart itself
  // adds none.
  EXPECT_EQ(AfterRuns(), 2u);
  // Asking for an outro when none is loaded is a plain stop: the state goes from 2 straight to 0
  // and the script runs a third time.
  Ermitter->Stop(true);
  EXPECT_EQ(Ermitter->PlaybackState, 0);
  EXPECT_EQ(Stream->Calls.back(), "Stop");
  EXPECT_EQ(AfterRuns(), 3u);
}

TEST_F(SoundErmitterTest, StopWithOutroPlaysItAndStopDuringTheOutroStopsAtOnce) {
  Packed(Ermitter->MainEntry, "main");
  Packed(Ermitter->OutroEntry, "outro");
  TRecordingSoundStream* Stream = Connect();
  Ermitter->Play();
  Ermitter->Stop(true);
  EXPECT_EQ(Ermitter->PlaybackState, 3);
  EXPECT_EQ(Stream->Current, "Entry_2");
  // Moving on to the outro is not yet a stop, so the script hasn't run. It runs once when the
  // second Stop cuts the outro off, even though that call asks for an outro too.
  EXPECT_EQ(AfterRuns(), 0u);
  Ermitter->Stop(true);
  EXPECT_EQ(Ermitter->PlaybackState, 0);
  EXPECT_FALSE(Stream->Sounding);
  EXPECT_EQ(AfterRuns(), 1u);
}

TEST_F(SoundErmitterTest, TheWholeSequenceRunsIntroMainOutroAndStops) {
  TRecordingSoundStream* Stream = PlayStreamedSequence();
  // Starts with the state right after Play, so three ends give four states: 1 intro, 2 main, 3
  // outro, 0 stopped. DoLoop is 0 here; with it set, the main entry would start again and never
  // reach 3.
  std::vector<int> States{Ermitter->PlaybackState};
  for (int End = 0; End < 3; ++End) {
    Stream->End();
    States.push_back(Ermitter->PlaybackState);
  }
  EXPECT_EQ(States, (std::vector<int>{1, 2, 3, 0}));
  // Three ends plus the final stop make four runs.
  EXPECT_EQ(AfterRuns(), 4u);
}

TEST_F(SoundErmitterTest, PlayWhilePlayingStartsAgainFromTheIntro) {
  Packed(Ermitter->IntroEntry, "intro");
  Packed(Ermitter->MainEntry, "main");
  TRecordingSoundStream* Stream = Connect();
  Ermitter->Play();
  Stream->End();
  Ermitter->Update();
  ASSERT_EQ(Ermitter->PlaybackState, 2);
  // Drops the calls of the first round, so the list below holds just what the second Play does:
  // stop the running sound, then open and start the intro.
  Stream->Calls.clear();
  Ermitter->Play();
  EXPECT_EQ(Ermitter->PlaybackState, 1);
  EXPECT_EQ(Stream->Calls, (TCalls{"Stop", "Open Entry_1", "Start"}));
  // The intro's end before the restart, and the restart's stop.
  EXPECT_EQ(AfterRuns(), 2u);
}

TEST_F(SoundErmitterTest, APackedSoundIsExtractedByItsFileName) {
  Packed(Ermitter->MainEntry, "Birds");
  Connect();
  // The path is "VFS:\\Level\\Birds.wav" with its backslashes doubled, yet the package is asked
  // for the last part alone. The play list keeps the full path.
  EXPECT_EQ(Link.Extracted, (std::vector<std::string>{"Birds.wav"}));
  EXPECT_EQ(Ermitter->MainEntry.Loaded, 1);
  // "bytes of " has 9 characters and "Birds" has 5, which makes 14.
  EXPECT_EQ(Ermitter->MainEntry.Data.Size(), 14);
  ASSERT_EQ(Ermitter->PlayList.Entries.size(), 1u);
  EXPECT_EQ(Ermitter->PlayList.Entries[0].Path, "VFS:\\\\Level\\\\Birds.wav");
  EXPECT_EQ(Ermitter->PlayList.Entries[0].Name, "Entry_0");
  // The buffer starts with other content to show that GetEntryData replaces it instead of
  // appending, and leaves the position at 0 ready for reading.
  TMemoryStream Buffer("old");
  EXPECT_TRUE(Ermitter->GetEntryData("Entry_0", Buffer));
  EXPECT_EQ(Buffer.Bytes(), "bytes of Birds");
  EXPECT_EQ(Buffer.Position(), 0);
  // Entry_1 is the intro's name, but no intro was loaded. Entry_3 lies beyond the three names in
  // use. Both must be refused.
  EXPECT_FALSE(Ermitter->GetEntryData("Entry_1", Buffer));
  EXPECT_FALSE(Ermitter->GetEntryData("Entry_3", Buffer));
}

TEST_F(SoundErmitterTest, SettingsReachTheStreamOnlyThroughApplySettingsOrPlay) {
  Packed(Ermitter->MainEntry, "main");
  TRecordingSoundStream* Stream = Connect();
  Ermitter->Volume = 0.5f;
  Ermitter->MinDistance = 3;
  Ermitter->MaxDistance = 30;
  Ermitter->SetPosition({5, 0, 0});
  // The fields are plain values that the stream doesn't watch. Until ApplySettings or Play hands
  // them on, the recorder still shows its initial factor, an empty play list and its initial
  // EndAction.
  EXPECT_EQ(Stream->VolumeFactor, 1.0f);
  EXPECT_TRUE(Stream->PlayList.Entries.empty());
  EXPECT_EQ(Stream->EndAction, 0xFF);
  Ermitter->ApplySettings();
  EXPECT_EQ(Stream->VolumeFactor, 0.5f);
  EXPECT_EQ(Stream->EndAction, 0);
  EXPECT_EQ(Stream->Position.x, 5);
  ASSERT_EQ(Stream->PlayList.Entries.size(), 1u);
  EXPECT_EQ(Stream->PlayList.Entries[0].MinDistance, 3);
  EXPECT_EQ(Stream->PlayList.Entries[0].MaxDistance, 30);
  EXPECT_EQ(Stream->PlayList.Mode3D, 1);
  EXPECT_EQ(Stream->PlayList.Kind, 1);
  EXPECT_EQ(Stream->PlayList.VolumeGroup, 4);
  Ermitter->Volume = 0.25f;
  Ermitter->Use3D = 0;
  Ermitter->IsStream = 0;
  // Still the factor of the last ApplySettings, although Volume is already 0.25. Play passes the
  // settings on before it starts, so the new value arrives with the next call.
  EXPECT_EQ(Stream->VolumeFactor, 0.5f);
  Ermitter->Play();
  EXPECT_EQ(Stream->VolumeFactor, 0.25f);
  EXPECT_EQ(Stream->PlayList.Mode3D, 0);
  EXPECT_EQ(Stream->PlayList.Kind, 1);
  Ermitter->IsStream = 1;
  Ermitter->ApplySettings();
  // Kind follows IsStream: 1 for a sample, 0 for a streamed sound. It was 1 both with Use3D on and
  // with it off while IsStream was 0.
  EXPECT_EQ(Stream->PlayList.Kind, 0);
}

TEST_F(SoundErmitterTest, VolumeFactorsOutsideTheRangeAreHeldToIt) {
  Packed(Ermitter->MainEntry, "main");
  TRecordingSoundStream* Stream = Connect();
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const float Infinity = std::numeric_limits<float>::infinity();
  // The range is 0 to 255, so 2 passes unchanged while 1e6 and infinity end at 255. NaN needs
  // care: it compares false with both bounds, so an ordinary clamp would hand it on instead of
  // giving 0.
  const std::pair<float, float> Cases[] = {{NaN, 0}, {-1, 0}, {0, 0}, {2, 2}, {1e6f, 255}, {Infinity, 255}};
  for (const auto& [Volume, Factor] : Cases) {
    SCOPED_TRACE(Volume);
    Ermitter->Volume = Volume;
    Ermitter->ApplySettings();
    EXPECT_EQ(Stream->VolumeFactor, Factor);
  }
}

TEST_F(SoundErmitterTest, A3DStreamFollowsThePositionAtUpdate) {
  Packed(Ermitter->MainEntry, "main");
  TRecordingSoundStream* Stream = Connect();
  Ermitter->Play();
  Ermitter->SetPosition({1, 2, 3});
  // SetPosition changes only the node. The voice keeps the place it had at Play until the next
  // frame.
  EXPECT_EQ(Stream->VoicePosition.z, 0);
  // Rendering a frame carries the position over, just as a direct call of Update does.
  Ermitter->DoRender(0.01, 1);
  EXPECT_EQ(Stream->VoicePosition.z, 3);
  Ermitter->Use3D = 0;
  Ermitter->SetPosition({7, 7, 7});
  Ermitter->Update();
  // Without Use3D the voice isn't moved, so it keeps z = 3 from the last 3D update although the
  // emitter is now at 7.
  EXPECT_EQ(Stream->VoicePosition.z, 3);
}

TEST_F(SoundErmitterTest, WithoutALinkNothingHappens) {
  // The entry is fully set up and its package exists in Link, so the missing SetSoundEngine call
  // is the sole reason for the silence.
  Packed(Ermitter->MainEntry, "main");
  Ermitter->ResolvePlaylists();
  Ermitter->CreateStream();
  Ermitter->Play();
  Ermitter->Stop(false);
  Ermitter->Pause(true);
  Ermitter->ApplySettings();
  Ermitter->Update();
  EXPECT_EQ(Ermitter->Stream, nullptr);
  // Play must not move the state without a stream, or the emitter would count as playing with
  // nothing that could ever end it.
  EXPECT_EQ(Ermitter->PlaybackState, 0);
  EXPECT_TRUE(Link.Streams.empty());
  EXPECT_EQ(AfterRuns(), 0u);
}

TEST_F(SoundErmitterTest, PauseAndResume) {
  Packed(Ermitter->MainEntry, "main");
  TRecordingSoundStream* Stream = Connect();
  Ermitter->Pause(true);
  EXPECT_TRUE(Stream->Calls.empty());  // stopped: nothing
  Ermitter->Play();
  Ermitter->Pause(true);
  EXPECT_TRUE(Stream->Paused);
  // This emitter is a sample, so Update is what looks for an end. If it took the pause for one,
  // the main entry would be over and the script would run.
  Ermitter->Update();
  EXPECT_EQ(Ermitter->PlaybackState, 2);  // a paused entry still sounds
  Ermitter->Pause(false);
  EXPECT_FALSE(Stream->Paused);
  EXPECT_EQ(Stream->Calls, (TCalls{"Open Entry_0", "Start", "Pause", "Resume"}));
}

TEST_F(SoundErmitterTest, ASecondCreateStreamKeepsTheStream) {
  Packed(Ermitter->MainEntry, "main");
  TRecordingSoundStream* Stream = Connect();
  // CreateStream does nothing when a stream exists. A second stream would leave the first without
  // an owner, and the pointer callers hold would be out of date.
  Ermitter->CreateStream();
  EXPECT_EQ(Ermitter->Stream, Stream);
  EXPECT_EQ(Link.Streams.size(), 1u);
}

TEST_F(SoundErmitterTest, ATakenNameLeavesTheSecondEmitterSilent) {
  Packed(Ermitter->MainEntry, "main");
  TRecordingSoundStream* Stream = Connect();
  auto* Twin = TLevel_RootObject::Create<TLevel_SoundErmitter>(Room);
  // Assign brings the name "birds" along with the entries. The link gives out one stream per name,
  // so the twin gets none.
  Twin->Assign(Ermitter, false);
  Twin->SetSoundEngine(&Link);
  Twin->ResolvePlaylists();
  Twin->CreateStream();
  EXPECT_EQ(Twin->Stream, nullptr);
  Twin->Play();
  Twin->Stop(false);
  EXPECT_EQ(Twin->PlaybackState, 0);
  // The twin's Play and Stop must not reach the stream that already uses the name, so the first
  // emitter's recorder has seen nothing.
  EXPECT_TRUE(Stream->Calls.empty());
  EXPECT_EQ(Link.Streams.size(), 1u);
}

// Each way an intro can be missing skips its phase: the main entry plays instead. A package
// freed after it was resolved counts as missing.
TEST_F(SoundErmitterTest, AMissingPackagePlaylistEntryOrFileSkipsItsPhase) {
  using TBreak = std::function<void(TLevel_SoundErmitter_Entry&, test::TRecordingSoundLink&)>;
  struct TCase {
    TBreak Break;
    // True when the damage is done between ResolvePlaylists and CreateStream. That is how a
    // package gets lost after the entry has already found it.
    bool AfterResolving;
  };
  const TCase Cases[] = {
      {[](TLevel_SoundErmitter_Entry& E, test::TRecordingSoundLink&) { E.ManagerName = "Nope"; }, false},
      {[](TLevel_SoundErmitter_Entry& E, test::TRecordingSoundLink&) { E.PlayListName = "Nope"; }, false},
      {[](TLevel_SoundErmitter_Entry& E, test::TRecordingSoundLink&) { E.PlayListName.clear(); }, false},
      {[](TLevel_SoundErmitter_Entry& E, test::TRecordingSoundLink&) { E.EntryName = "Nope"; }, false},
      {[](TLevel_SoundErmitter_Entry& E, test::TRecordingSoundLink&) { E.EntryName.clear(); }, false},
      {[](TLevel_SoundErmitter_Entry&, test::TRecordingSoundLink& L) { L.PackedSounds.erase({"Pack", "intro.wav"}); },
       false},
      {[](TLevel_SoundErmitter_Entry&, test::TRecordingSoundLink& L) { L.RemovePackage("Pack"); }, true},
      {[](TLevel_SoundErmitter_Entry&, test::TRecordingSoundLink& L) {
         // The replaced path has no VFS prefix, so it is looked for as a file on disk, where none
         // of that name exists.
         L.Entries[{"Pack", "Birds", "intro"}] = "missing.wav";
       },
       false}};
  int Index = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Index);
    // Each case has its own link, so damage doesn't carry over. It is declared before the emitter
    // and thus destroyed after it, which keeps the emitter's pointer to it valid.
    test::TRecordingSoundLink CaseLink;
    TLevel_SoundErmitter E;
    E.Name = "case" + std::to_string(Index++);
    CaseLink.AddEntry("Pack", "Birds", "intro", "VFS:\\\\intro.wav");
    CaseLink.PackedSounds[{"Pack", "intro.wav"}] = "intro";
    CaseLink.AddEntry("Main", "Birds", "main", "VFS:\\\\main.wav");
    CaseLink.PackedSounds[{"Main", "main.wav"}] = "main";
    // Intro and main entry sit in different packages. Breaking or removing "Pack" then leaves the
    // main entry loadable.
    E.IntroEntry.ManagerName = "Pack";
    E.MainEntry.ManagerName = "Main";
    for (TLevel_SoundErmitter_Entry* Entry : {&E.IntroEntry, &E.MainEntry}) {
      Entry->PlayListName = "Birds";
      Entry->EntryName = Entry == &E.MainEntry ? "main" : "intro";
    }
    E.SetSoundEngine(&CaseLink);
    if (!Case.AfterResolving) Case.Break(E.IntroEntry, CaseLink);
    E.ResolvePlaylists();
    if (Case.AfterResolving) Case.Break(E.IntroEntry, CaseLink);
    E.CreateStream();
    EXPECT_EQ(E.IntroEntry.Loaded, 0);
    EXPECT_EQ(E.MainEntry.Loaded, 1);
    E.Play();
    // The very first state is 2: Play passes over the intro that wasn't loaded instead of waiting
    // in state 1 for an end that would never come.
    EXPECT_EQ(E.PlaybackState, 2);
  }
}

TEST_F(SoundErmitterTest, AFileEntryIsLookedForInTheProgramsSoundsThenTheUsers) {
  const test::TempDir Program;
  const test::TempDir User;
  const std::string SavedSounds = SoundsFolder;
  const std::string SavedUser = UserSoundsFolder;
  SoundsFolder = SystemPath(Program.path()) + "\\";
  UserSoundsFolder = SystemPath(User.path()) + "\\";
  // The intro exists in the program's folder only, the main entry in the user's folder only, and
  // the outro in neither. This gives one entry for each outcome of the search.
  test::WriteFileBytes(Program.path() / "intro.wav", "x");
  test::WriteFileBytes(User.path() / "main.wav", "x");
  Link.AddEntry("Pack", "Birds", "intro", "intro.wav");
  Link.AddEntry("Pack", "Birds", "main", "main.wav");
  Link.AddEntry("Pack", "Birds", "outro", "outro.wav");
  for (auto [Entry, Name] : {std::pair{&Ermitter->IntroEntry, "intro"},
                             std::pair{&Ermitter->MainEntry, "main"},
                             std::pair{&Ermitter->OutroEntry, "outro"}}) {
    Entry->ManagerName = "Pack";
    Entry->PlayListName = "Birds";
    Entry->EntryName = Name;
  }
  TRecordingSoundStream* Stream = Connect();
  EXPECT_EQ(Ermitter->IntroEntry.Loaded, 1);
  EXPECT_EQ(Ermitter->MainEntry.Loaded, 1);
  EXPECT_EQ(Ermitter->OutroEntry.Loaded, 0);
  // A file on disk is only checked for existence. Its bytes aren't read into Data, because the
  // stream opens the file itself.
  EXPECT_EQ(Ermitter->IntroEntry.Data.Size(), 0);
  // Only loaded entries get into the play list. The main entry comes first and the intro second,
  // so the order in the list isn't the order of playing.
  ASSERT_EQ(Ermitter->PlayList.Entries.size(), 2u);
  EXPECT_EQ(Ermitter->PlayList.Entries[0].Name, "Entry_0");
  EXPECT_EQ(Ermitter->PlayList.Entries[0].Path, "main.wav");
  EXPECT_EQ(Ermitter->PlayList.Entries[1].Name, "Entry_1");
  // The stream resolves the path itself; when it cannot open it, the phase is skipped.
  Stream->MissingFiles = {"intro.wav"};
  Ermitter->Play();
  EXPECT_EQ(Ermitter->PlaybackState, 2);
  SoundsFolder = SavedSounds;
  UserSoundsFolder = SavedUser;
}

// AfterExecScript handlers that act on the emitter. The script manager runs no script that is
// still running, so a handler acts in its outermost run only.
struct TReentryCase {
  const char* Name;
  // 0 ends the main entry, 1 Play while playing, 2 Stop(false) while playing.
  int Trigger;
  // Room is passed along because a handler that frees the emitter has to do it through the
  // parent's list.
  std::function<void(TLevel_SoundErmitter&, TLevel_RootObject& Room)> Script;
  // The state left; -1: the emitter was freed.
  int StateAfter;
};

class SoundErmitterReentryTest : public SoundErmitterTest,
                                 public ::testing::WithParamInterface<TReentryCase> {};

TEST_P(SoundErmitterReentryTest, TheStateTheScriptMadeStands) {
  const TReentryCase& Case = GetParam();
  TRecordingSoundStream* Stream = PlayStreamedSequence();
  // Ends the intro before the handler is installed, so the run of the script for that end doesn't
  // use up the handler's single action.
  Stream->End();
  ASSERT_EQ(Ermitter->PlaybackState, 2);
  bool Running = false;
  bool Ran = false;
  TLevel_SoundErmitter* Target = Ermitter;
  Scripts.onRun = [&](std::string_view) {
    // A handler's own Play or Stop can run the script again. Only the first run acts; otherwise a
    // handler that stops or restarts would keep calling itself.
    if (Running || Ran) return;
    Running = Ran = true;
    Case.Script(*Target, Room);
    // The flag lives in the test body, so this write is valid even when the handler has just freed
    // the emitter.
    Running = false;
  };
  switch (Case.Trigger) {
    case 0: Stream->End(); break;
    // Play stops the running entry first. The script therefore runs in the middle of Play, before
    // the intro is started again.
    case 1: Ermitter->Play(); break;
    default: Ermitter->Stop(false); break;
  }
  EXPECT_TRUE(Ran);
  // After a free the emitter must not be touched, so the outcome is read from Room and from the
  // recorder, which outlives its deletion. An empty OnStop means a late report can't call into the
  // freed emitter.
  if (Case.StateAfter < 0) {
    EXPECT_EQ(Room.Children.Count(), 0);
    EXPECT_TRUE(Stream->Deleted);
    EXPECT_FALSE(Stream->OnStop);
  } else {
    EXPECT_EQ(Ermitter->PlaybackState, Case.StateAfter);
    // State and sound have to agree: a state of 1 or 3 with a silent stream, or 0 with a sounding
    // one, would mean the interrupted call went on over the handler's work.
    EXPECT_EQ(Stream->Sounding, Case.StateAfter != 0);
  }
}

void StopPlain(TLevel_SoundErmitter& E, TLevel_RootObject&) { E.Stop(false); }
void StopWithOutro(TLevel_SoundErmitter& E, TLevel_RootObject&) { E.Stop(true); }
void Restart(TLevel_SoundErmitter& E, TLevel_RootObject&) { E.Play(); }
// DeleteO alone leaves the destruction to the next flush. Flushing at once destroys the emitter
// while the call that ran the script is still on the stack, so that call may not use any member
// afterwards.
void FreeAtOnce(TLevel_SoundErmitter& E, TLevel_RootObject& Room) {
  Room.Children.DeleteO(&E, true);
  FlushFreedNodes();
}

std::vector<TReentryCase> ReentryCases() {
  std::vector<TReentryCase> Cases;
  for (int Trigger : {0, 1, 2}) {
    // Stop(true) from the main entry's end: the state is still 2, so the outro plays.
    Cases.push_back({"Stop", Trigger, StopPlain, 0});
    // Inside Play or Stop the same handler leaves 0: there is no main entry left to follow with an
    // outro, and the outer Play must not start the intro after all.
    Cases.push_back({"StopWithOutro", Trigger, StopWithOutro, Trigger == 0 ? 3 : 0});
    // The handler's Play starts the intro, and that stands for all three triggers. The outer Stop
    // doesn't silence it, and the ended main entry doesn't go on to the outro.
    Cases.push_back({"Play", Trigger, Restart, 1});
    Cases.push_back({"Free", Trigger, FreeAtOnce, -1});
  }
  return Cases;
}

std::string ReentryCaseName(const ::testing::TestParamInfo<TReentryCase>& Info) {
  // Indexed by Trigger, so the order must match 0, 1, 2. {"Free", 1} becomes "FreeInPlay"; each of
  // the twelve names has to be unique and free of spaces for GoogleTest.
  static const char* const kTriggers[] = {"AtTheEnd", "InPlay", "InStop"};
  return std::string(Info.param.Name) + kTriggers[Info.param.Trigger];
}

INSTANTIATE_TEST_SUITE_P(AfterExecScript, SoundErmitterReentryTest,
                         ::testing::ValuesIn(ReentryCases()), ReentryCaseName);

TEST_F(SoundErmitterTest, DestroyingAPlayingEmitterRunsNoScript) {
  Packed(Ermitter->MainEntry, "main");
  TRecordingSoundStream* Stream = Connect();
  Ermitter->Play();
  Room.Children.Clear(true);
  FlushFreedNodes();
  EXPECT_TRUE(Stream->Deleted);
  // Both callbacks are emptied before the emitter goes. The Stop below acts on a stream without an
  // owner, and with OnStop still set it would call into freed memory.
  EXPECT_FALSE(Stream->OnStop);
  EXPECT_FALSE(Stream->LoadEntry);
  Stream->Stop();
  EXPECT_EQ(AfterRuns(), 0u);
}

}  // namespace
}  // namespace qorvex
