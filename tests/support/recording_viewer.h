// The viewer as the game layer sees it, for tests: a host and menus that record what they are
// asked. The host sets up a perspective of its field of view (FieldOfView degrees until set) over
// a context of Width x Height pixels (square: Side), with the aspect Width / Height.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_host.h"
#include "engine/game_hud.h"
#include "platform/gl_projection.h"

namespace qorvex::test {

class RecordingHost : public TEngineHost {
 public:
  RecordingHost(int32_t Side, double FieldOfView) : RecordingHost(Side, Side, FieldOfView) {}
  RecordingHost(int32_t Width, int32_t Height, double FieldOfView)
      : width_(Width), height_(Height), fieldOfView_(FieldOfView) {}

  void SetupProjection(int32_t, int32_t) override {
    ++projections;
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    MultiplyPerspective(fieldOfView_, static_cast<double>(width_) / height_, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
  }
  double GetFieldOfView() override { return fieldOfView_; }
  void SetFieldOfView(double Value) override {
    fieldOfView_ = Value;
    fieldOfViewSets.push_back(Value);
  }
  void ResetTimer() override { ++timerResets; }
  void RenderOneFrame() override { ++framesRendered; }
  void ProcessMessages() override { ++messageRounds; }
  void SetRenderMode(int32_t Mode) override { renderModes.push_back(Mode); }
  int32_t GetRenderMode() override { return renderModes.empty() ? 1 : renderModes.back(); }
  void CloseMainWindow() override { ++closeRequests; }
  TPoint GetCursorPos() override { return cursor; }
  void SetCursorPos(const TPoint& Position) override { cursor = Position; }

  int projections = 0;
  int timerResets = 0;
  int framesRendered = 0;
  int messageRounds = 0;
  int closeRequests = 0;
  std::vector<int32_t> renderModes;
  std::vector<double> fieldOfViewSets;
  TPoint cursor{100, 100};

 private:
  int32_t width_;
  int32_t height_;
  double fieldOfView_;
};

// The recording host without the projection step, which needs a render context.
class CursorHost : public RecordingHost {
 public:
  CursorHost() : RecordingHost(64, 60) {}
  void SetupProjection(int32_t, int32_t) override {}
};

class RecordingMenus : public TGameHud {
 public:
  bool SetProgress(const std::string& Caption, int32_t Percent) override {
    calls.push_back("SetProgress " + Caption + " " + std::to_string(Percent));
    return true;
  }
  void SetProgressCaption(const std::string& Caption) override {
    calls.push_back("SetProgressCaption " + Caption);
  }
  void HideProgress() override { calls.push_back("HideProgress"); }
  // The skin name as the player options page would give it.
  std::string GetSkinName() override { return skinName; }
  void SetSkinName(const std::string& Name) { skinName = Name; }
  void SetText(const std::optional<std::string>& Text) override {
    calls.push_back(Text ? "SetText " + *Text : "SetText none");
  }

  std::vector<std::string> calls;
  std::string skinName = kDefaultSkinName;
};

}  // namespace qorvex::test
