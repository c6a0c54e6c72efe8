#pragma once
// TQorIngame_PlayList: the now-playing display. A dark panel at the bottom right of the render
// area (iViewPortWidth x iViewPortHeight) slides open when a song of the game music starts; the
// song's number and name fade in and dissolve (TGLSongTitle), 30 dots light up as it plays
// (TGLProgressBar), and the elapsed time and the length show beneath them. The menu manager owns
// it, gives it its caption font and draws it in game and over the menus during a preview; the
// caller sets the drawing state (texturing off, blending with source alpha, one minus source
// alpha).
//
// Panel states: 0 about to open, 1 opening (one second), 2 open until the title is done, 3
// closing (one second), 4 closed. Everything advances only in Render, at the frame's total time;
// the song events use the time of the last drawn frame.
//
// The shown stream is held by its id and looked up in the process sound engine's streams at
// each use, since the sound engine frees streams while they are shown (a removal even hands the
// dying stream to the stop event); a stream no longer there counts as none. The start and stop
// handlers the display gives playlists (HookGameMusic) are cleared when it is freed, in the
// hooked managers' playlists and in the copies that live streams hold, since the process-wide
// playlist packages outlive it. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "sound/playlist_manager.h"

namespace qorvex {

class TGLProgressBar;
class TGLSongTitle;
class TGLWindowFont;
class TQorSound_StreamEntry;

// The display's time text of Milliseconds: "[days]d, " when there are days, "hh:" when there are
// hours, then "mm:ss", each field of two digits (days in plain decimal).
std::string FormatSongTime(uint32_t Milliseconds);

class TQorIngame_PlayList {
 public:
  enum TPanelState : int32_t { Starting = 0, Opening = 1, Open = 2, Closing = 3, Closed = 4 };
  static constexpr float kClosedOffset = 20;
  // The panel origin lies this far left of the right edge and above the bottom edge.
  static constexpr float kOriginFromRight = 280;
  static constexpr float kOriginFromBottom = 50;
  // Vertices of the panel polygon: two corners and the right edge's two points.
  static constexpr int kPanelVertexCount = 16;

  TQorIngame_PlayList();
  ~TQorIngame_PlayList();
  TQorIngame_PlayList(const TQorIngame_PlayList&) = delete;
  TQorIngame_PlayList& operator=(const TQorIngame_PlayList&) = delete;

  // Draws the display for the frame whose total time (seconds) is Time.
  void Render(double Time);
  // The game music's start and stop events.
  void SongStarted(TQorSound_StreamEntry& Stream);
  void SongStopped(TQorSound_StreamEntry& Stream);
  void SetFont(TGLWindowFont* Value);
  // When Manager holds "PlayList_Game_Music": its OnStart goes to SongStarted, its OnStop to
  // SongStopped, and Manager is remembered for the clearing at destruction; whether it held one.
  bool HookGameMusic(TQorSound_PlaylistManager& Manager);
  // Whether Handler is one of this display's start or stop handlers.
  bool IsOwnHandler(const TQorSound_StreamEvent& Handler) const;

  // The shown stream, nil when none is set or it is gone from the sound engine.
  TQorSound_StreamEntry* ShownStream() const;
  // The panel origin for the current render size.
  static TVec2f PanelOrigin();

  double CurrentTime = 0;
  // The menu manager's caption font; the time texts need it. Not owned.
  TGLWindowFont* Font = nullptr;
  std::unique_ptr<TGLProgressBar> ProgressBar;
  std::unique_ptr<TGLSongTitle> SongTitle;
  // The shown stream's id (TQorSound_StreamEntry::Id).
  std::optional<uint64_t> ShownStreamId;
  bool SongShown = false;
  bool Enabled = true;
  // From 0 (open) to kClosedOffset (closed).
  float PanelOffset = kClosedOffset;
  int32_t PanelState = Closed;
  double PanelStateTime = 0;

 private:
  void UpdatePanelState();
  void DrawPanel(const TVec2f& Origin) const;
  void DrawTimes(const TVec2f& Origin) const;
  // Clears this display's handlers in PlayList.
  void Unhook(TQorSound_PlayList& PlayList) const;

  std::vector<TQorSound_PlaylistManagerRef> hooked_;
};

}  // namespace qorvex
