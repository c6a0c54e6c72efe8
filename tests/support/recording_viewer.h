// The viewer as the game layer sees it, for tests: a host and menus that record what they are
// asked. The host sets up a perspective of its field of view (FieldOfView degrees until set) over
// a context of Width x Height pixels (square: Side), with the aspect Width / Height. The menus
// record the game layer's calls in calls, the multiplayer layer's (lobby, server browser, pages'
// states, dialogs, in-game lists) in visitCalls, chat and log lines apart, and make message boxes
// that record their own calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_host.h"
#include "engine/game_hud.h"
#include "engine/message_box_overlay.h"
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

// A message box that keeps its fields and records Show, ShowFor, Hide and the number of renders.
class RecordingMessageBox : public TMessageBoxOverlay {
 public:
  void Show(double DeltaTime, double TotalTime) override {
    calls.push_back("Show");
    TMessageBoxOverlay::Show(DeltaTime, TotalTime);
  }
  void ShowFor(double DeltaTime, double TotalTime, double Duration) override {
    calls.push_back("ShowFor " + Number(Duration));
    TMessageBoxOverlay::ShowFor(DeltaTime, TotalTime, Duration);
  }
  void Hide(bool Immediately, double DeltaTime, double TotalTime) override {
    calls.push_back(Immediately ? "Hide now" : "Hide fading");
    TMessageBoxOverlay::Hide(Immediately, DeltaTime, TotalTime);
  }
  void Render(double, double) override { ++renders; }

  static std::string Number(double Value) {
    std::string Text = std::to_string(Value);
    Text.erase(Text.find_last_not_of('0') + 1);
    if (Text.back() == '.') Text.pop_back();
    return Text;
  }

  std::vector<std::string> calls;
  int renders = 0;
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

  void AddChatLine(const std::string& Text, const std::string& Sender,
                   const std::string& Colour) override {
    chatLines.push_back(Text + "|" + Sender + "|" + Colour);
  }
  void AddLog(const std::string& Text, const std::string&) override { logLines.push_back(Text); }

  bool LobbyVisible() override { return lobbyVisible; }
  void ShowLobby() override {
    lobbyVisible = true;
    visitCalls.push_back("ShowLobby");
  }
  void LobbyShowPage(int32_t Tag) override { Record("LobbyShowPage", Tag); }
  void SetLobbyOpenedForChat(bool Value) override { Record("SetLobbyOpenedForChat", Value); }
  void FocusLobbyChatEdit() override { visitCalls.push_back("FocusLobbyChatEdit"); }
  void ClearLobbyChat() override { visitCalls.push_back("ClearLobbyChat"); }
  void HideLobby() override {
    lobbyVisible = false;
    visitCalls.push_back("HideLobby");
  }
  void LobbyUpdatePlayerList(TQorvexClient&, bool ClearOnly) override {
    Record("LobbyUpdatePlayerList", ClearOnly);
  }
  void LobbyUpdateServerInfo(TQorvexClient&, bool ClearOnly) override {
    Record("LobbyUpdateServerInfo", ClearOnly);
  }
  void LobbyUpdateLevelInfo(TQorvexClient&, bool ClearOnly) override {
    Record("LobbyUpdateLevelInfo", ClearOnly);
  }
  bool LobbyLevelReady() override { return levelReady; }
  void SetLobbyJoinLevel(bool Enabled, const std::optional<std::string>& Caption) override {
    visitCalls.push_back("SetLobbyJoinLevel " + std::to_string(Enabled) +
                         (Caption ? " " + *Caption : std::string()));
  }
  void SetLobbyInGameButtons(bool Enabled) override { Record("SetLobbyInGameButtons", Enabled); }
  void HideServerBrowser() override {
    serverBrowserVisible = false;
    visitCalls.push_back("HideServerBrowser");
  }
  bool ServerBrowserVisible() override { return serverBrowserVisible; }
  void ShowConnectMessage(const std::string& Text, bool IsError) override {
    visitCalls.push_back("ShowConnectMessage " + Text + "|" + std::to_string(IsError));
  }
  void SetMainMenuEnabled(bool Enabled) override { Record("SetMainMenuEnabled", Enabled); }
  void SetSinglePlayerEnabled(bool Enabled) override { Record("SetSinglePlayerEnabled", Enabled); }
  void SetMenusRootEnabled(bool Enabled) override { Record("SetMenusRootEnabled", Enabled); }
  void ShowMessage(const std::string& Text, std::function<void()> OnClose) override {
    visitCalls.push_back("ShowMessage " + Text);
    messageClose = std::move(OnClose);
  }
  void HideIngameMenu() override { visitCalls.push_back("HideIngameMenu"); }
  void AddMap(const std::string& FileName, const std::string& Name) override {
    visitCalls.push_back("AddMap " + FileName + "|" + Name);
  }
  void AddGallery(const std::string& FileName, const std::string& Name) override {
    visitCalls.push_back("AddGallery " + FileName + "|" + Name);
  }
  void AddBanEntry(const std::string& IDText, double Date) override {
    visitCalls.push_back("AddBanEntry " + IDText + "|" + RecordingMessageBox::Number(Date));
  }
  void SetIngameGameMode(int32_t Mode) override { Record("SetIngameGameMode", Mode); }
  std::unique_ptr<TMessageBoxOverlay> CreateHudMessageBox() override {
    return std::make_unique<RecordingMessageBox>();
  }

  // visitCalls entries of Name (without what follows it), for checking the order of a few.
  std::vector<std::string> VisitCallsOf(const std::string& Name) const {
    std::vector<std::string> Found;
    for (const std::string& Call : visitCalls) {
      if (Call.rfind(Name, 0) == 0) Found.push_back(Call);
    }
    return Found;
  }

  std::vector<std::string> calls;
  std::vector<std::string> visitCalls;
  std::vector<std::string> chatLines;
  std::vector<std::string> logLines;
  std::string skinName = kDefaultSkinName;
  bool lobbyVisible = false;
  bool serverBrowserVisible = false;
  bool levelReady = false;
  // The confirm dialog's close step of the last ShowMessage.
  std::function<void()> messageClose;

 private:
  void Record(const std::string& Name, int32_t Value) {
    visitCalls.push_back(Name + " " + std::to_string(Value));
  }
};

}  // namespace qorvex::test
