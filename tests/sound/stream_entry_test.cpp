/*
 * Runs playlist streams through a sound engine whose output is rendered by hand, so that playing
 * time passes only when a test calls Render. Each test builds a stream with entries E0, E1 and so
 * on from tone files in a temporary program folder, opens an entry, starts it, and checks the
 * state, the events or the rendered level. When a voice ends during Render, only a report is
 * queued; the stream acts on it when the test drains the main-thread queue. Many tests work in the
 * gap between the two. The program folder, hardware settings, group volumes and sound flag are
 * globals that the fixture sets and puts back.
 */
#include "sound/stream_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/folders.h"
#include "platform/disk_path.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "sound/volume_groups.h"
#include "support/sound_fixtures.h"
#include "support/sound_loopback.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::kLoopbackRate;

// Counts a stream's events.
struct EventLog {
  int play = 0, start = 0, next = 0, stop = 0;
  // The handlers keep a pointer to this log, so it must stay where it is while the playlist can
  // still raise events.
  void Attach(TQorSound_PlayList& playList) {
    playList.OnPlay = [this](TQorSound_StreamEntry&) { ++play; };
    playList.OnStart = [this](TQorSound_StreamEntry&) { ++start; };
    playList.OnNext = [this](TQorSound_StreamEntry&) { ++next; };
    playList.OnStop = [this](TQorSound_StreamEntry&) { ++stop; };
  }
};

class StreamEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    test::UseCleanSoundEnvironment();
    SetSoundLibraryAvailable(true);
    SoundHardwareSettings = {};
    ResetGroupVolumes();
    savedProgramFolder_ = ProgramFolder;
    // The folder ends in a backslash, since entry names are simply relative to it.
    ProgramFolder = SystemPath(program_.path()) + "\\";
    // Comes last, so that the engine starts with the settings made above.
    StartEngine();
  }
  void TearDown() override {
    engine_.reset();
    ProgramFolder = savedProgramFolder_;
    ResetGroupVolumes();
    SoundHardwareSettings = {};
    SetSoundLibraryAvailable(true);
  }

  void StartEngine() {
    // The old engine is freed before the new one is made, so two never exist at once. A test that
    // changes SoundHardwareSettings calls this again to bring the change into effect.
    engine_.reset();
    TSoundEnginePlatform platform;
    platform.Output = std::make_unique<test::ManualSoundOutput>(output_);
    platform.Queue = &queue_;
    engine_ = std::make_unique<TQorSound_SoundEngine>(std::move(platform));
    SetSoundLibraryAvailable(true);  // the engine freed above closed the sound
    engine_->Init(-1);
    ASSERT_TRUE(SoundLibraryAvailable());
    // A fixed seed makes random order the same in each run.
    engine_->Random.SetSeed(1);
  }

  // A tone file in the program folder; its name relative to it.
  std::string Tone(const std::string& name, double seconds, double frequency = 440) {
    // The file is written at the call and the name returned, so a call can stand directly in the
    // list of files given to Stream.
    test::SoundSignal signal;
    signal.seconds = seconds;
    signal.frequency = frequency;
    test::WriteSoundFile(program_.path() / name, test::SoundFileFormat::Wav, signal);
    return name;
  }

  // A stream of the engine whose playlist holds files as entries "E0", "E1"...
  TQorSound_StreamEntry* Stream(const std::string& name, const std::vector<std::string>& files) {
    // The engine's list owns the stream; the returned pointer is dead once the stream is removed
    // or the engine freed.
    TQorSound_StreamEntry* stream = engine_->Streams->Add(name);
    for (size_t i = 0; i < files.size(); ++i)
      stream->Playlist->AddEntry(files[i], "E" + std::to_string(i));
    return stream;
  }

  std::vector<float> Render(double seconds) { return test::RenderSpan(engine_->Device(), seconds); }
  double Level(double seconds) {
    const auto frames = Render(seconds);
    // Joins both channels into one level and skips the first 1/20 second, so the start of a voice
    // does not disturb it. Each call also moves playback on by the given time.
    return std::hypot(test::ChannelRms(frames, 0, kLoopbackRate / 20),
                      test::ChannelRms(frames, 1, kLoopbackRate / 20));
  }

  test::TempDir program_;
  // The value of the global before the test, put back in TearDown.
  std::string savedProgramFolder_;
  test::ManualSoundOutput::State output_;
  // Declared before the engine, which holds a pointer to it, and so destroyed after it.
  MainThreadQueue queue_;
  std::unique_ptr<TQorSound_SoundEngine> engine_;
};

TEST_F(StreamEntryTest, OpeningTheCurrentEntryAgainRestartsItWithoutLoadingAgain) {
  TQorSound_StreamEntry* stream = Stream("S", {"VFS:\\\\tone.wav"});
  const std::string bytes = test::ReadFileBytes(program_.path() / Tone("tone.wav", 2));
  int loads = 0;
  // The loader hands over the bytes in the playlist's Buffer; its count shows how often an entry
  // is really loaded.
  stream->Playlist->OnLoadEntry = [&](TQorSound_PlayList& playList, TQorSound_PlayList_Entry&) {
    ++loads;
    playList.Buffer.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    return true;
  };
  ASSERT_TRUE(stream->OpenEntry(0));
  stream->Start();
  Render(0.5);
  EXPECT_NEAR(stream->GetTime(), 500, 10);
  // The entry is still open, so it is stopped and set back to its start without a call of the
  // loader.
  ASSERT_TRUE(stream->OpenEntry(0));
  EXPECT_FALSE(stream->Playing);
  stream->Start();
  Render(0.1);
  // 100 ms and not 600: the second start did not go on from the old position.
  EXPECT_NEAR(stream->GetTime(), 100, 10);
  EXPECT_EQ(loads, 1);
}

TEST_F(StreamEntryTest, PackageEntriesOpenOnlyThroughTheLoader) {
  // The prefix is in lower case here and in upper case in the test above; both mark a package
  // entry.
  TQorSound_StreamEntry* stream = Stream("S", {"vfs:\\\\tone.wav"});
  EXPECT_FALSE(stream->OpenEntry(0));
  EXPECT_EQ(stream->StreamHandle, nullptr);
  const std::string bytes = test::ReadFileBytes(program_.path() / Tone("tone.wav", 2));
  stream->Playlist->OnLoadEntry = [&](TQorSound_PlayList& playList, TQorSound_PlayList_Entry&) {
    playList.Buffer.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    return true;
  };
  ASSERT_TRUE(stream->OpenEntry(0));
  stream->Playlist->Buffer.Clear();  // the voice owns its copy
  stream->Start();
  EXPECT_GT(Level(0.3), 0.1);
}

TEST_F(StreamEntryTest, TheProgramFolderComesBeforeTheWorkingFolder) {
  const test::TempDir working;
  // The two files of the same name differ in length, so GetLength tells which folder was used:
  // 1000 ms for the program folder, 2000 ms for the working folder.
  Tone("same.wav", 1.0);
  test::SoundSignal longer;
  longer.seconds = 2;
  test::WriteSoundFile(working.path() / "same.wav", test::SoundFileFormat::Wav, longer);
  test::WriteSoundFile(working.path() / "only.wav", test::SoundFileFormat::Wav, longer);
  // The working folder belongs to the whole process, so it is put back before the temporary one is
  // destroyed.
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(working.path());
  TQorSound_StreamEntry* stream = Stream("S", {"same.wav", "only.wav", "missing.wav"});
  ASSERT_TRUE(stream->OpenEntry(0));
  EXPECT_NEAR(stream->GetLength(), 1000, 1);
  ASSERT_TRUE(stream->OpenEntry(1));
  EXPECT_NEAR(stream->GetLength(), 2000, 1);
  // Found in neither folder.
  EXPECT_FALSE(stream->OpenEntry(2));
  std::filesystem::current_path(saved);
}

TEST_F(StreamEntryTest, RandomNextWithoutRepeatWrapsToTheOnlyEntry) {
  TQorSound_StreamEntry* stream = Stream("S", {Tone("a.wav", 1)});
  stream->SetRandomOrder(true);
  stream->Playlist->Repeat = false;
  ASSERT_TRUE(stream->OpenEntry(0));
  // With one entry there is nothing else to choose, so the index has to stay at 0 and not run past
  // the list.
  stream->Next(true, false);
  EXPECT_EQ(stream->CurrentEntry, 0);
}

TEST_F(StreamEntryTest, EndActionsRunWhenTheQueueIsDrained) {
  struct Case {
    uint8_t endAction;
    int32_t entryAfter;
    bool playingAfter;
    int stopsAfter;
  };
  // Action 0 stops, 1 moves on to E1, and 2 and 3 both start E0 again. A second start raises
  // OnStart again, hence two starts when playing goes on and one when it stops.
  const Case cases[] = {{0, 0, false, 1}, {1, 1, true, 0}, {2, 0, true, 0}, {3, 0, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.endAction));
    TQorSound_StreamEntry* stream =
        Stream("S" + std::to_string(c.endAction), {Tone("a.wav", 0.3), Tone("b.wav", 1)});
    stream->SetEndAction(c.endAction);
    EventLog log;
    log.Attach(*stream->Playlist);
    ASSERT_TRUE(stream->OpenEntry(0));
    stream->Start();
    // Longer than the 0.3 s of E0, so its end is reached and reported to the queue.
    Render(0.5);
    EXPECT_TRUE(stream->Playing);  // nothing before the drain
    EXPECT_EQ(log.stop, 0);
    // IsPlaying asks the voice, which has ended, while Playing is the stream's own state and
    // changes only when the report is handled.
    EXPECT_FALSE(stream->IsPlaying());
    queue_.Drain();
    EXPECT_EQ(stream->CurrentEntry, c.entryAfter);
    EXPECT_EQ(stream->Playing, c.playingAfter);
    EXPECT_EQ(stream->IsPlaying(), c.playingAfter);
    EXPECT_EQ(log.stop, c.stopsAfter);
    EXPECT_EQ(log.start, c.playingAfter ? 2 : 1);
    if (!c.playingAfter) {
      EXPECT_EQ(stream->GetTime(), 0);
    }
    // Frees the stream while the log its handlers point to still exists.
    engine_->Streams->Clear();
  }
}

TEST_F(StreamEntryTest, AnEndOvertakenBeforeTheDrainIsLeftAlone) {
  // After the end is queued, the stream is removed (0), stopped (1), switched to another entry (2)
  // or restarted (3). In each case the report is out of date when it is drained.
  for (int how = 0; how < 4; ++how) {
    SCOPED_TRACE(how);
    TQorSound_StreamEntry* stream = Stream("S", {Tone("a.wav", 0.2), Tone("b.wav", 1)});
    // With this action a report that was wrongly accepted would call Next and show up in log.next.
    stream->SetEndAction(1);
    EventLog log;
    log.Attach(*stream->Playlist);
    stream->OpenEntry(0);
    stream->Start();
    Render(0.4);
    if (how == 0) engine_->Streams->Remove("S");
    if (how == 1) stream->Stop();
    if (how == 2) stream->OpenEntry(1);
    if (how == 3) {
      stream->SetPlaying(false);
      stream->Start();  // restarted: a new generation
    }
    const int nexts = log.next;
    // The report is still in the queue and still runs, but it has to see that it no longer fits
    // the stream. After a removal it must not touch the stream at all.
    EXPECT_EQ(queue_.Drain(), 1);
    EXPECT_EQ(log.next, nexts);
    // Frees the name for the next round, and the stream before its log goes out of scope.
    if (how != 0) engine_->Streams->Remove("S");
  }
}

TEST_F(StreamEntryTest, AnUndecodableFileOpensNothingAndNextMovesPastIt) {
  test::WriteFileBytes(program_.path() / "broken.wav", "RIFF\x10\0\0\0WAVEjunkjunk");
  TQorSound_StreamEntry* stream = Stream("S", {"broken.wav", Tone("a.wav", 1)});
  EventLog log;
  log.Attach(*stream->Playlist);
  EXPECT_FALSE(stream->OpenEntry(0));
  EXPECT_EQ(log.play, 0);
  EXPECT_EQ(stream->StreamHandle, nullptr);
  // The index is set although nothing opened, which lets Next go on from the broken entry to E1.
  EXPECT_EQ(stream->CurrentEntry, 0);
  EXPECT_FALSE(stream->OpenEntry(0));  // no shortcut for an entry that is not open
  stream->Next(true, true);
  EXPECT_EQ(stream->CurrentEntry, 1);
  EXPECT_TRUE(stream->Playing);
  EXPECT_EQ(log.play, 1);
}

TEST_F(StreamEntryTest, AStartBeyondTheChannelCapIsNoStart) {
  // One channel for the whole engine: the first stream takes it.
  SoundHardwareSettings.SoftwareChannels = 1;
  StartEngine();
  const std::string file = Tone("a.wav", 1);
  TQorSound_StreamEntry* first = Stream("A", {file});
  TQorSound_StreamEntry* second = Stream("B", {file});
  EventLog log;
  log.Attach(*second->Playlist);
  first->OpenEntry(0);
  first->Start();
  // Opening needs no channel; only the start does.
  ASSERT_TRUE(second->OpenEntry(0));
  second->Start();
  EXPECT_FALSE(second->Playing);
  // No channel was given, so the stream stays stopped, raises no OnStart and leaves the first one
  // playing.
  EXPECT_EQ(second->Channel, -1);
  EXPECT_EQ(log.start, 0);
  EXPECT_EQ(engine_->GetChannelsPlaying(), 1);
}

TEST_F(StreamEntryTest, VolumesFollowTheGroupsAndTheFactor) {
  const std::string file = Tone("a.wav", 3);
  TQorSound_StreamEntry* full = Stream("Full", {file});
  full->Playlist->VolumeGroup = 1;
  full->OpenEntry(0);
  full->Start();
  // The reference level at full volume; the ratios below are measured against it.
  const double fullLevel = Level(0.3);
  // Silences this stream, as Level measures the whole mix.
  full->Stop();
  VolumeGroups[0] = 128;
  TQorSound_StreamEntry* menu = Stream("Menu", {file});
  menu->Playlist->VolumeGroup = 1;
  menu->OpenEntry(0);
  menu->Start();
  EXPECT_EQ(menu->Volume, 128);
  EXPECT_NEAR(Level(0.3) / fullLevel, 128.0 / 255, 0.01 * 128 / 255);
  menu->SetVolumeFactor(0.5f);
  // The factor multiplies the group volume and acts at once on a playing stream: 128 x 0.5 = 64.
  EXPECT_EQ(menu->Volume, 64);
  EXPECT_NEAR(Level(0.3) / fullLevel, 64.0 / 255, 0.01 * 64 / 255);
  TQorSound_StreamEntry* master = Stream("Master", {file});
  master->OpenEntry(0);
  master->Start();
  // Group 0 scales each group, itself included: 128 x 128 / 255 = 64.3, so 64. The menu stream
  // above got 255 x 128 / 255 = 128.
  EXPECT_EQ(master->Volume, 64);
  TQorSound_StreamEntry* stored9 = Stream("Nine", {file});
  // A group number out of range counts as group 0, so this stream gets the same 64 as the master
  // stream.
  stored9->Playlist->VolumeGroup = 9;
  stored9->OpenEntry(0);
  stored9->Start();
  EXPECT_EQ(stored9->Volume, 64);

  VolumeGroups[0] = 255;
  VolumeGroups[1] = 200;
  VolumeGroups[2] = 100;
  // Writing VolumeGroups changes no playing stream by itself. Applying group 2 leaves the menu
  // stream of group 1 at its old 64.
  ApplyGroupVolume(2);
  EXPECT_EQ(menu->Volume, 64);
  ApplyGroupVolume(1);
  EXPECT_EQ(menu->Volume, 100);  // 200 x 0.5
  // Group 0 is already back at 255, but its streams keep 64 until that group is applied.
  EXPECT_EQ(master->Volume, 64);
  ApplyGroupVolume(0);
  EXPECT_EQ(master->Volume, 255);
  EXPECT_EQ(stored9->Volume, 255);
  EXPECT_EQ(menu->Volume, 100);
  // Numbers outside the groups are accepted and have to do nothing.
  ApplyGroupVolume(6);
  ApplyGroupVolume(-1);
}

TEST_F(StreamEntryTest, OnlyModeOneAppliesTheEntrysDistances) {
  const std::string file = Tone("a.wav", 3);
  double levels[2];
  for (uint8_t mode : {1, 2}) {
    TQorSound_StreamEntry* stream = Stream("S" + std::to_string(mode), {file});
    stream->Set3DMode(mode);
    // Both modes get the same distances and the same place, so a difference in level can only come
    // from the mode.
    stream->Playlist->GetEntry(0)->MinDistance = 4;
    stream->Playlist->GetEntry(0)->MaxDistance = 100;
    stream->Position = {0, 0, -4};
    stream->OpenEntry(0);
    stream->Start();
    levels[mode - 1] = Level(0.3);
    // Otherwise the stream of mode 1 would sound in the measurement of mode 2.
    stream->Stop();
  }
  // Mode 1: at its minimum distance, unattenuated; mode 2: the defaults, 1 / 4 at 4.
  EXPECT_NEAR(levels[1] / levels[0], 0.25, 0.02 * 0.25);
}

TEST_F(StreamEntryTest, PauseAndStartResumeAndEveryOtherWayBeginsAfresh) {
  const std::string file = Tone("a.wav", 3);
  TQorSound_StreamEntry* stream = Stream("S", {file, Tone("b.wav", 3)});
  EventLog log;
  log.Attach(*stream->Playlist);
  stream->OpenEntry(0);
  stream->Start();
  Render(0.4);
  stream->Pause();
  // A paused stream still counts as playing.
  EXPECT_TRUE(stream->IsPlaying());
  Render(0.2);
  stream->Start();
  EXPECT_EQ(log.start, 2);
  Render(0.1);
  // 400 ms before the pause and 100 after it; the 200 ms rendered during the pause do not count.
  EXPECT_NEAR(stream->GetTime(), 500, 10);
  const std::function<void()> interruptions[] = {[&] { stream->Stop(); },
                                                 [&] {
                                                   stream->Close();
                                                   stream->OpenEntry(0);
                                                 },
                                                 [&] { stream->OpenEntry(1); }};
  // In each round the stream is paused first, so a Start that still remembered the pause would go
  // on from the old position.
  for (const auto& interrupt : interruptions) {
    stream->Pause();
    interrupt();
    stream->Start();
    Render(0.1);
    EXPECT_NEAR(stream->GetTime(), 100, 10);
    // Moves on to 300 ms, so that a wrong resume in the next round would read 400 and not 100.
    Render(0.2);
  }
}

TEST_F(StreamEntryTest, PlayNextAndPlayEntryOfTheEngine) {
  TQorSound_StreamEntry* stream =
      Stream("S", {Tone("a.wav", 1), Tone("b.wav", 1), Tone("c.wav", 1)});
  // Nothing is open yet, so in list order the first call begins with entry 0.
  engine_->PlayNext("S", false);
  EXPECT_EQ(stream->CurrentEntry, 0);
  EXPECT_TRUE(stream->Playing);
  engine_->PlayNext("S", false);
  EXPECT_EQ(stream->CurrentEntry, 1);
  engine_->Random.SetSeed(7);
  // A second generator with the same seed foretells the choice: the engine takes one number below
  // 3 from its own Random.
  TRandomGenerator expected(7);
  engine_->PlayNext("S", true);
  EXPECT_EQ(stream->CurrentEntry, static_cast<int32_t>(expected.NextBelow(3)));
  // The random argument holds for this one call; the stream's own setting is unchanged, whether
  // off as here or on as below.
  EXPECT_FALSE(stream->GetRandomOrder());
  stream->SetRandomOrder(true);
  engine_->PlayNext("S", false);
  EXPECT_TRUE(stream->GetRandomOrder());

  TQorSound_StreamEntry* random = Stream("R", {"a.wav", "b.wav", "c.wav"});
  random->SetRandomOrder(true);
  engine_->Random.SetSeed(11);
  TRandomGenerator expectedFirst(11);
  // In random order even the first entry is drawn and does not have to be 0.
  engine_->PlayNext("R", false);
  EXPECT_EQ(random->CurrentEntry, static_cast<int32_t>(expectedFirst.NextBelow(3)));

  engine_->PlayEntry("S", "E2");
  EXPECT_EQ(stream->CurrentEntry, 2);
  engine_->StopStream("S");
  EXPECT_FALSE(stream->Playing);
  // An unknown entry name leaves the stopped stream stopped.
  engine_->PlayEntry("S", "Nope");
  EXPECT_FALSE(stream->Playing);
  engine_->PlayEntry("Unknown", "E0");
  engine_->PlayNext("Unknown", true);
  engine_->StopStream("Unknown");
  // Calls for unknown streams are ignored and add none: only S and R exist.
  EXPECT_EQ(engine_->Streams->Count(), 2);
}

TEST_F(StreamEntryTest, HandlersMayRemoveTheirOwnStream) {
  const std::string file = Tone("a.wav", 0.2);
  const std::string next = Tone("b.wav", 1);
  for (int event = 0; event < 4; ++event) {
    SCOPED_TRACE(event);
    TQorSound_StreamEntry* stream = Stream("S", {file, next});
    TQorSound_PlayList& playList = *stream->Playlist;
    // Deletes the stream in the middle of its own event, so the code that raised the event must
    // not use the stream afterwards.
    const auto remove = [this](TQorSound_StreamEntry& self) {
      engine_->Streams->Delete(engine_->Streams->IndexOf(&self));
    };
    (event == 0   ? playList.OnPlay
     : event == 1 ? playList.OnStart
     : event == 2 ? playList.OnNext
                  : playList.OnStop) = remove;
    // OnNext needs an end action that moves on, and OnStop one that stops. Set before PlayEntry,
    // as in the first two rounds the stream is already gone when that call returns.
    stream->SetEndAction(event == 2 ? 1 : 0);
    engine_->PlayEntry("S", "");
    // OnPlay and OnStart fire during PlayEntry; the other two need the end of the 0.2 s tone and
    // the drain.
    Render(0.4);
    queue_.Drain();
    EXPECT_EQ(engine_->Streams->Count(), 0);
    engine_->PlayNext("S", false);
  }
  // Next under PlayNext, removed from OnNext: the random flag is put back on a live stream only.
  TQorSound_StreamEntry* stream = Stream("N", {file, next});
  stream->OpenEntry(0);
  stream->Playlist->OnNext = [this](TQorSound_StreamEntry&) { engine_->Streams->Remove("N"); };
  engine_->PlayNext("N", true);
  EXPECT_EQ(engine_->Streams->Count(), 0);
}

TEST_F(StreamEntryTest, DestroyingTheEngineWhileStreamsPlay) {
  const std::string file = Tone("a.wav", 0.2);
  for (int i = 0; i < 4; ++i) {
    TQorSound_StreamEntry* stream = Stream("S" + std::to_string(i), {file});
    // Mixes the 3D modes 0, 1, 2 and 0 with both kinds, so the engine is freed with different
    // sorts of voices.
    stream->Playlist->Mode3D = static_cast<uint8_t>(i % 3);
    stream->Playlist->Kind = static_cast<uint8_t>(i % 2);
    engine_->PlayEntry(stream->GetName(), "");
  }
  Render(0.3);  // ends are queued now
  engine_.reset();
  EXPECT_EQ(ProcessSoundEngine(), nullptr);
  queue_.Drain();  // reports of a gone engine reach nobody
}

TEST_F(StreamEntryTest, WithoutSoundNothingOpens) {
  TQorSound_StreamEntry* stream = Stream("S", {Tone("a.wav", 1)});
  // Switched off after the engine has started, so the stream itself has to check the flag;
  // TearDown puts it back.
  SetSoundLibraryAvailable(false);
  EXPECT_FALSE(stream->OpenEntry(0));
  // With nothing open, Start and the queries have to cope with a missing voice: no playing state
  // and time 0.
  stream->Start();
  EXPECT_FALSE(stream->Playing);
  EXPECT_FALSE(stream->IsPlaying());
  EXPECT_EQ(stream->GetTime(), 0);
}

}  // namespace
}  // namespace qorvex
