#pragma once
// The server browser's test fixture: the menu manager with the standard skin over a main window
// that holds the settings the browser reads (the master server's address is a fixture master
// server on 127.0.0.1), the local clock under the test's hand; and the same with an engine whose
// client connects. Header only, like the menu manager's fixture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_options.h"
#include "core/local_clock.h"
#include "core/text_trim.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "gui/main_menu.h"
#include "gui/menu_manager_fixture.h"
#include "gui/menus_main_window.h"
#include "gui/server_browser.h"
#include "platform/opengl_render_window.h"
#include "support/fake_master_server.h"

namespace qorvex::test {

inline constexpr double kBrowserTestSecond = 1.0 / 86400;

// The local clock of these tests; starts at 12:03:04 of the menu-manager fixture.
inline double browserTestNow = 0;
inline double BrowserTestClock() { return browserTestNow; }

// A main window that holds the settings the browser reads (the master server's address).
class BrowserTestMainWindow : public TMenusMainWindow {
 public:
  BrowserTestMainWindow() { SetRunningMenusMainWindow(this); }
  ~BrowserTestMainWindow() override { SetRunningMenusMainWindow(nullptr); }
  BrowserTestMainWindow(const BrowserTestMainWindow&) = delete;
  BrowserTestMainWindow& operator=(const BrowserTestMainWindow&) = delete;
  // Made on demand: the browser never asks for it, and SDL's video start costs time.
  TOpenGLRenderWindow& GLRender() override {
    if (window_ == nullptr) window_ = std::make_unique<TOpenGLRenderWindow>(64, 64);
    return *window_;
  }
  TViewerSettings& Config() const override { return settings_; }
  void CenterOnWorkArea() override {}

 private:
  std::unique_ptr<TOpenGLRenderWindow> window_;
  mutable TViewerSettings settings_;
};

// Lines of a text box, each trimmed (wrapped lines end in a blank).
inline std::vector<std::string> BrowserBoxLines(const TDGL_Framework_Textbox& Box) {
  std::vector<std::string> Lines;
  for (const std::string& Line : Box.Box->Lines.Texts()) Lines.push_back(Trim(Line));
  return Lines;
}

class ServerBrowserTest : public MenuManagerTest {
 protected:
  void SetUp() override {
    MenuManagerTest::SetUp();
    browserTestNow = menu_manager_fixture::AtThreeMinutesPastNoon();
    SetLocalClock(&BrowserTestClock);
    mainWindow = std::make_unique<BrowserTestMainWindow>();
    mainWindow->Config().MasterServer = {"127.0.0.1", master.Port()};
    WriteBrowserSkin();
    StartMenus();
    manager->UpdateLayout();
  }
  void TearDown() override {
    MenuManagerTest::TearDown();
    mainWindow.reset();
  }

  virtual void WriteBrowserSkin() { WriteStandardSkin(); }

  TMenuManager_ListServers& Browser() const { return *manager->ListServers; }
  TMenuManager_ListServers_News& News() const { return *Browser().News; }
  TMenuManager_ListServers_Shout& Shout() const { return *Browser().Shout; }
  TMenuManager_ListServers_Connect& Connect() const { return *Browser().Connect; }
  void Advance(double Seconds) { browserTestNow += Seconds * kBrowserTestSecond; }
  // Requests of the fixture whose request line starts with Start.
  size_t RequestsStartingWith(const std::string& Start) const {
    size_t Count = 0;
    for (const std::string& Request : master.Requests()) Count += Request.rfind(Start, 0) == 0 ? 1 : 0;
    return Count;
  }
  // "Join Game" with the warning accepted.
  void OpenBrowser() {
    manager->DisclaimerAccepted = true;
    ClickOn(*manager->MainMenu->JoinGameButton);
  }

  TFakeMasterServer master;
  std::unique_ptr<BrowserTestMainWindow> mainWindow;
};

// The browser with an engine whose client connects.
class ServerBrowserConnectTest : public ServerBrowserTest {
 protected:
  void SetUp() override {
    ServerBrowserTest::SetUp();
    values.Save(EngineOptions, KeyAssignment, iLoadedTextureMemory);
    engine = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    manager->SetEngine(engine.get());
    // The engine made a sound engine of its own; the menus play on the newest.
    processSound = std::make_unique<LoopbackSoundEngine>();
    manager->SetPlayerName("Tester");
    manager->SetSkinName("Monkey");
    Connect().PasswordEdit->SetCaption("secret");
  }
  void TearDown() override {
    if (manager != nullptr) manager->SetEngine(nullptr);
    processSound.reset();
    engine.reset();
    ServerBrowserTest::TearDown();
  }
  bool Plays(std::string_view Entry) const {
    return MenuSoundsPlaylists->IsPlaying(processSound->get(), default_playlists::kMenuSound, Entry);
  }

  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine;
  std::unique_ptr<LoopbackSoundEngine> processSound;
};

}  // namespace qorvex::test
