#pragma once
// TQorSound_StreamEntry: one playback stream, a voice of the sound engine's device bound to its
// own copy of a playlist. The sound engine keeps the streams by name (TQorSound_Streams); the
// level's sound emitters drive their streams directly. Everything runs on the main thread.
//
// End of a stream: the device reports it on the audio thread; the report is posted to the main
// thread queue with the engine's id, the stream's id and the voice's play generation, and the end
// step (EndAction bit 1: the same entry again, else bit 0: the next entry, else rewind, stop,
// OnStop) runs when the frame loop drains it, and only while the stream still exists and its
// voice is the one that ended, not stopped, reopened or restarted since.
//
// Events: opening fires OnPlay and never OnStop (an OnStop handler that opens the next entry
// would recurse); Stop fires OnStop always, Close too. A handler may remove its own stream: the
// stream leaves the list at once and is freed when the outermost call into it returns, and no
// operation goes on after an event once its stream is removed (see TKeepAlive).
//
// Every operation that reaches the device does nothing without sound (SoundLibraryAvailable)
// or without a sound engine.
//
// A stream is also what a level's sound emitter plays through (TLevel_SoundStream): the
// emitter hands it a plain playlist and two handlers, which land in the playlist copy.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/vector_math.h"
#include "level/sound_engine_link.h"
#include "platform/sound_voice.h"
#include "sound/playlist.h"

namespace qorvex {

class TQorSound_StreamEntry : public TLevel_SoundStream {
 public:
  // Holds a stream alive across several calls; a stream removed meanwhile is freed when the
  // last holder goes.
  class TKeepAlive {
   public:
    explicit TKeepAlive(TQorSound_StreamEntry& stream);
    ~TKeepAlive();
    TKeepAlive(const TKeepAlive&) = delete;
    TKeepAlive& operator=(const TKeepAlive&) = delete;

   private:
    TQorSound_StreamEntry& stream_;
  };

  TQorSound_StreamEntry();
  ~TQorSound_StreamEntry() override;
  TQorSound_StreamEntry(const TQorSound_StreamEntry&) = delete;
  TQorSound_StreamEntry& operator=(const TQorSound_StreamEntry&) = delete;

  // Frees stream now, or, while a call into it runs, when the outermost one returns.
  static void Dispose(std::unique_ptr<TQorSound_StreamEntry> stream);

  bool OpenEntry(int32_t Index);
  // A name opens that entry (an unknown name nothing); no name a random entry with RandomOrder,
  // else the first.
  bool OpenEntryByName(std::string_view Name) override;
  void Start() override;
  void Stop() override;
  void Pause() override;
  void Close();
  void Next(bool Open, bool StartNow);
  // Volume := round(V x group 0 / 255 x VolumeFactor), then SetVolume.
  void SetGroupVolume(int32_t V);
  void SetVolume(int32_t V);
  // Scales the group volume that Start and SetGroupVolume compute; applied at once while playing.
  void SetVolumeFactor(float Factor) override;
  void SetStreamPosition(int32_t Ms) override;
  int32_t GetTime();
  int32_t GetLength();
  void Update3DPosition() override;
  // Stores the distances in Entry; with Apply also hands them to the voice.
  void SetMinMaxDistance(TQorSound_PlayList_Entry* Entry, bool Apply, float Max, float Min);
  // The voice plays (also while paused).
  bool IsPlaying() override;

  const std::string& GetName() const { return Playlist->Name; }
  uint8_t GetEndAction() const { return Playlist->EndAction; }
  void SetEndAction(uint8_t Value) override { Playlist->EndAction = Value; }
  uint8_t Get3DMode() const { return Playlist->Mode3D; }
  void Set3DMode(uint8_t Value) { Playlist->Mode3D = Value; }
  bool GetRandomOrder() const { return Playlist->RandomOrder; }
  void SetRandomOrder(bool Value) { Playlist->RandomOrder = Value; }
  uint8_t GetKind() const { return Playlist->Kind; }
  void SetKind(uint8_t Value) { Playlist->Kind = Value; }
  void SetPlaying(bool Value) override { Playing = Value; }
  void SetLoop(bool Value) override { Loop = Value; }
  void SetPosition(const TVec3d& Value) override { Position = Value; }
  // The playlist copy takes PlayList's entries, 3D mode, kind and volume group, in order
  // (RandomOrder off); its events and load-entry callback stay.
  void AssignPlayList(const TLevel_SoundPlayList& PlayList) override;
  // The load-entry callback and OnStop of the playlist copy (nil clears them).
  void SetLoadEntryHandler(TLevel_LoadEntryHandler Handler) override;
  void SetStopHandler(TLevel_StopHandler Handler) override;

  // Unique in the process: how end reports name the stream.
  uint64_t Id() const { return id_; }
  // The end step for the voice's end report of that generation (main thread).
  void StreamEnded(uint64_t Generation);

  std::unique_ptr<TQorSound_PlayList> Playlist;
  // The open voice: StreamHandle for streams, SampleHandle for samples; nil while closed.
  std::unique_ptr<TSoundVoice> StreamHandle;
  std::unique_ptr<TSoundVoice> SampleHandle;
  // 0 while the voice is started, -1 when none.
  int32_t Channel = -1;
  int32_t Volume = 255;
  int32_t CurrentEntry = -1;
  TVec3d Position;
  bool Playing = false;
  bool Loop = false;
  float VolumeFactor = 1.0f;

 private:
  TSoundVoice* Voice() const { return StreamHandle ? StreamHandle.get() : SampleHandle.get(); }
  // Frees the voice without events.
  void CloseVoice();
  // Fires an event; false when the stream was removed meanwhile (stop at once).
  // A copy runs, so a handler may replace or clear the event it runs from.
  bool Fire(TQorSound_StreamEvent event);
  bool Gone() const { return removed_; }
  void InstallEndReport(TSoundVoice& voice);

  uint64_t id_;
  bool paused_ = false;
  int busy_ = 0;
  bool removed_ = false;
};

}  // namespace qorvex
