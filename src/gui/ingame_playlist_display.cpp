/*
 * Shows the current song in a panel that slides open and shut. Playlist events call SongStarted
 * and SongStopped, which record the stream's id, reset the bar and title and may start a panel
 * movement; Render then advances the panel and draws panel, title, bar and times in that order.
 * The events carry no time of their own and rely on CurrentTime, which Render stores. Handlers
 * given to playlists point back to this object, so the destructor has to find and clear them.
 */
#include "gui/ingame_playlist_display.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <limits>

#include "core/integer_rounding.h"
#include "core/engine_options.h"
#include "core/local_clock.h"
#include "gui/corner_arcs.h"
#include "gui/progress_dots.h"
#include "gui/song_title.h"
#include "platform/gl_window_font.h"
#include "script/number_conversion.h"
#include "sound/default_playlists.h"
#include "sound/sound_engine.h"

namespace qorvex {
namespace {

constexpr uint32_t kMsPerHour = 3600000;
constexpr uint32_t kMsPerMinute = 60000;
constexpr uint32_t kMsPerSecond = 1000;

constexpr double kPanelMoveTime = 1;
constexpr float kPanelRadius = 16;
constexpr float kPanelWidth = TQorIngame_PlayList::kOriginFromRight;
constexpr float kPanelBottom = 40;
// The corner centres lie this far below the origin (the top one moves with the offset).
constexpr float kTopCornerY = -4;
constexpr float kBottomCornerY = 24;
constexpr TVec4f kPanelShade{0.02f, 0.02f, 0.02f, 0.9f};
constexpr TVec4f kPanelEdge{0.0196f, 0.0078f, 0.1922f, 0.5f};
// The elapsed time starts here; the length ends below the last dot's right edge.
constexpr TVec2f kElapsedAt{1, 30};
constexpr float kLengthEndX = TGLProgressBar::kDefaultElementCount * TGLProgressBar::kElementStep + 1;

// A start or stop handler of a display; recognisable in a playlist's events by its type.
struct TSongEventHandler {
  // Not owned, and copied along with the handler, so every copy must be cleared before the display
  // goes.
  TQorIngame_PlayList* Display;
  bool Started;
  void operator()(TQorSound_StreamEntry& Stream) const {
    if (Started) {
      Display->SongStarted(Stream);
    } else {
      Display->SongStopped(Stream);
    }
  }
};

std::string TwoDigits(uint32_t Value) {
  std::string Text = system_unit::IntToStr(static_cast<int32_t>(Value));
  return Value < 10 ? "0" + Text : Text;
}

// The rounded milliseconds of a bar value, held within the unsigned 32-bit range.
uint32_t Milliseconds(float Value) {
  // Works in 64 bits so that the clamp happens before narrowing: a negative value gives 0, and one
  // above 4294967295 stops there instead of wrapping.
  const int64_t Rounded = RoundToInt64(Value);
  if (Rounded == kIntegerIndefinite) return 0;
  return static_cast<uint32_t>(std::clamp<int64_t>(Rounded, 0, std::numeric_limits<uint32_t>::max()));
}

void SetColor(const TVec4f& Color) { glColor4f(Color.x, Color.y, Color.z, Color.w); }

}  // namespace

// Each remainder strips the larger units before the division. 3725000 ms gives 1 hour, 2 minutes
// and 5 seconds, so "01:02:05". The hour field depends on the hours alone, so exactly one day
// reads "1d, 00:00".
std::string FormatSongTime(uint32_t Ms) {
  const uint32_t Days = Ms / kMillisecondsPerDay;
  const uint32_t Hours = Ms % kMillisecondsPerDay / kMsPerHour;
  const uint32_t Minutes = Ms % kMsPerHour / kMsPerMinute;
  const uint32_t Seconds = Ms % kMsPerMinute / kMsPerSecond;
  std::string Text;
  if (Days > 0) Text += system_unit::IntToStr(static_cast<int32_t>(Days)) + "d, ";
  if (Hours > 0) Text += TwoDigits(Hours) + ":";
  return Text + TwoDigits(Minutes) + ":" + TwoDigits(Seconds);
}

TQorIngame_PlayList::TQorIngame_PlayList()
    : ProgressBar(std::make_unique<TGLProgressBar>()), SongTitle(std::make_unique<TGLSongTitle>()) {}

TQorIngame_PlayList::~TQorIngame_PlayList() {
  for (const TQorSound_PlaylistManagerRef& Reference : hooked_) {
    // A manager that no longer exists yields nil here and is skipped.
    if (TQorSound_PlaylistManager* Manager = Reference.Get()) {
      for (const auto& PlayList : Manager->Playlists) Unhook(*PlayList);
    }
  }
  // Streams made from a hooked playlist hold copies of its handlers.
  if (TQorSound_SoundEngine* Engine = ProcessSoundEngine(); Engine != nullptr && Engine->Streams) {
    for (int32_t Index = 0; Index < Engine->Streams->Count(); ++Index) Unhook(*Engine->Streams->Get(Index)->Playlist);
  }
}

TVec2f TQorIngame_PlayList::PanelOrigin() {
  return {static_cast<float>(iViewPortWidth) - kOriginFromRight, static_cast<float>(iViewPortHeight) - kOriginFromBottom};
}

TQorSound_StreamEntry* TQorIngame_PlayList::ShownStream() const {
  TQorSound_SoundEngine* Engine = ProcessSoundEngine();
  if (!ShownStreamId || Engine == nullptr || !Engine->Streams) return nullptr;
  return Engine->Streams->FindById(*ShownStreamId);
}

void TQorIngame_PlayList::SetFont(TGLWindowFont* Value) {
  // The title draws with its own font pointer, so both must change together.
  Font = Value;
  SongTitle->Font = Value;
}

bool TQorIngame_PlayList::HookGameMusic(TQorSound_PlaylistManager& Manager) {
  TQorSound_PlayList* PlayList = Manager.FindByName(default_playlists::kGameMusic);
  if (PlayList == nullptr) return false;
  // Replaces whatever handlers the playlist had. Hooking the same manager again sets them anew but
  // remembers the manager just once.
  PlayList->OnStart = TSongEventHandler{this, true};
  PlayList->OnStop = TSongEventHandler{this, false};
  const bool Known = std::any_of(hooked_.begin(), hooked_.end(),
                                 [&Manager](const TQorSound_PlaylistManagerRef& Reference) { return Reference.Get() == &Manager; });
  if (!Known) hooked_.push_back(Manager.Reference());
  return true;
}

bool TQorIngame_PlayList::IsOwnHandler(const TQorSound_StreamEvent& Handler) const {
  // The target is nil unless the event holds exactly this handler type; comparing Display then
  // tells this display's handlers from another's.
  const auto* Own = Handler.target<TSongEventHandler>();
  return Own != nullptr && Own->Display == this;
}

void TQorIngame_PlayList::Unhook(TQorSound_PlayList& PlayList) const {
  // The two events are tested separately, so a handler that someone else has set on either one
  // stays.
  if (IsOwnHandler(PlayList.OnStart)) PlayList.OnStart = nullptr;
  if (IsOwnHandler(PlayList.OnStop)) PlayList.OnStop = nullptr;
}

void TQorIngame_PlayList::SongStarted(TQorSound_StreamEntry& Stream) {
  ShownStreamId = Stream.Id();
  ProgressBar->SetPosition(0);
  SongTitle->Restart(CurrentTime);
  // A stream without a current entry shows number 0 and no name.
  const TQorSound_PlayList_Entry* Entry = Stream.Playlist->GetEntry(Stream.CurrentEntry);
  // Entries count from 0 but are shown from 1, so entry 0 reads "1. " and its name.
  SongTitle->Text = Entry != nullptr ? system_unit::IntToStr(Stream.CurrentEntry + 1) + ". " + Entry->Name : "0. ";
  SongShown = true;
  // While the panel is opening or open its state stays as it is, and only the title and bar start
  // over.
  if (PanelState == Starting || PanelState == Closed) {
    PanelStateTime = CurrentTime + kPanelMoveTime;
    PanelState = Opening;
  } else if (PanelState == Closing) {
    // Opens again from where the panel is.
    PanelStateTime = CurrentTime + (kPanelMoveTime - (PanelStateTime - CurrentTime));
    PanelState = Opening;
  }
  ProgressBar->SetLength(static_cast<float>(Stream.GetLength()));
}

void TQorIngame_PlayList::SongStopped(TQorSound_StreamEntry& Stream) {
  ShownStreamId = Stream.Id();
  ProgressBar->SetPosition(0);
  // This is what closes the panel: UpdatePanelState starts closing on a finished title once the
  // panel is open. A panel still opening first completes its movement.
  SongTitle->State = TGLSongTitle::Done;
  SongShown = false;
}

// Makes at most one state change per frame. PanelStateTime is the moment the current movement
// ends, not when it began.
void TQorIngame_PlayList::UpdatePanelState() {
  const double T = CurrentTime;
  switch (PanelState) {
    case Starting:
      if (T > PanelStateTime) {
        PanelStateTime = T + kPanelMoveTime;
        PanelState = Opening;
      }
      break;
    case Opening:
      // The offset shrinks with the time left: 0.5 s gives 10. The clamp catches a late frame, so
      // the panel is exactly at 0 when the state turns to Open.
      PanelOffset = std::clamp(static_cast<float>((PanelStateTime - T) * kClosedOffset), 0.0f, kClosedOffset);
      if (T > PanelStateTime) PanelState = Open;
      break;
    case Open:
      if (SongTitle->State == TGLSongTitle::Done) {
        PanelStateTime = T + kPanelMoveTime;
        PanelState = Closing;
      }
      break;
    case Closing:
      // The reverse of opening: with 0.25 s left the offset is 0.75 * 20 = 15.
      PanelOffset = std::clamp(static_cast<float>((1 - (PanelStateTime - T)) * kClosedOffset), 0.0f, kClosedOffset);
      if (T > PanelStateTime) PanelState = Closed;
      break;
    default:
      break;
  }
}

void TQorIngame_PlayList::Render(double Time) {
  // Stored even when the display is disabled, so that song events still get the time of the latest
  // frame.
  CurrentTime = Time;
  if (!Enabled) return;
  UpdatePanelState();
  const TVec2f Origin = PanelOrigin();
  SongTitle->PanelOrigin = Origin;
  ProgressBar->SetPanelOrigin(Origin);
  DrawPanel(Origin);
  // Looked up once per frame. After a stop it is nil, so the bar keeps the position 0 set there
  // and no times are drawn.
  TQorSound_StreamEntry* Stream = SongShown ? ShownStream() : nullptr;
  if (Stream != nullptr) ProgressBar->SetPosition(static_cast<float>(Stream->GetTime()));
  SongTitle->Render(Time);
  ProgressBar->Render();
  if (Font != nullptr && Stream != nullptr) DrawTimes(Origin);
}

void TQorIngame_PlayList::DrawPanel(const TVec2f& Origin) const {
  // The points run around the outline, down the left side by its two corner arcs and then up the
  // right edge, as a polygon needs. The colour changes before the right edge, so the shade can
  // blend across the panel.
  glBegin(GL_POLYGON);
  SetColor(kPanelShade);
  int Vertices = CornerArcVertices({Origin.x, Origin.y + PanelOffset + kTopCornerY}, kPanelRadius, 0);
  Vertices += CornerArcVertices({Origin.x, Origin.y + kBottomCornerY}, kPanelRadius, kCornerArcPoints);
  SetColor(kPanelEdge);
  glVertex2f(Origin.x + kPanelWidth, Origin.y + kPanelBottom);
  // Lies at the origin's height when closed and 20 above it when open; the bottom edge does not
  // move.
  glVertex2f(Origin.x + kPanelWidth, Origin.y + PanelOffset - kClosedOffset);
  glEnd();
  RenderedVertexCount += Vertices + 2;
}

void TQorIngame_PlayList::DrawTimes(const TVec2f& Origin) const {
  Font->Color = {1, 1, 1, 1};
  Font->TextOut(FormatSongTime(Milliseconds(ProgressBar->Position())), Origin.x + kElapsedAt.x, Origin.y + kElapsedAt.y);
  const std::string Length = FormatSongTime(Milliseconds(ProgressBar->Length()));
  // Subtracting the text width keeps the right end fixed, so a length with hours grows to the
  // left.
  Font->TextOut(Length, Origin.x + kLengthEndX - static_cast<float>(Font->GetTextWidth(Length)), Origin.y + kElapsedAt.y);
}

}  // namespace qorvex
