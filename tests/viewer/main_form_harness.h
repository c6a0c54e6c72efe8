// The viewer's main window in the test process: SDL on the offscreen driver (or another),
// sound on SDL's dummy output, the folder choice answered, temporary user folders, fresh
// process-wide objects, a temporary program folder whose Data and Galleries entries link to the
// build's content, and recording menus made through the menus factory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Before param_strings.h, whose global ParamStrings this header's enumerator would shadow.
#include "core/process_startup.h"

#include "core/param_strings.h"
#include "gui/viewer_menus.h"
#include "platform/gl_window_font.h"
#include "sound/playlist_manager.h"
#include "sound/spectrum_display.h"
#include "support/engine_singletons.h"
#include "support/scoped_environment.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"
#include "viewer/main_form.h"

namespace qorvex {
class TDGL_Framework_GUIObject;
class TDGL_Framework_ListView;
}  // namespace qorvex

namespace qorvex::test {

// A left click at (X, Y) of the render area through the menus' input (render mode 2); at the
// centre of Control's place; on row Row of List.
void MenusClickAt(TViewerMenus& Menus, float X, float Y);
void MenusClickOn(TViewerMenus& Menus, const TDGL_Framework_GUIObject& Control);
void MenusClickRow(TViewerMenus& Menus, const TDGL_Framework_ListView& List, int32_t Row);

// Menus that record what the main window asks and answer as the test sets.
class RecordingMainMenus : public TViewerMenus {
 public:
  void LoadSkin() override { Calls.push_back("LoadSkin"); }
  void BuildPages() override { Calls.push_back("BuildPages"); }
  void SetSkin(const std::string& Name) override {
    Calls.push_back("SetSkin " + Name);
    TViewerMenus::SetSkin(Name);
  }
  void UpdateLayout() override { Calls.push_back("UpdateLayout"); }
  void RenderMenus(double DeltaTime, double TotalTime, bool RefreshLists) override;
  void HideIngameMenu() override { Calls.push_back("HideIngameMenu"); }
  void ClearLobbyChat() override { Calls.push_back("ClearLobbyChat"); }
  bool LogWindowVisible() override { return LogWindow; }
  void SetLogWindowVisible(bool Visible) override {
    Calls.push_back(Visible ? "ShowLogWindow" : "HideLogWindow");
    LogWindow = Visible;
  }
  void ShowConnectMessage(const std::string& Text, bool IsError) override {
    Calls.push_back("ShowConnectMessage " + Text + (IsError ? " error" : ""));
  }
  void AddLog(const std::string& Text, const std::string& Colour) override {
    LogLines.push_back(Colour + " " + Text);
  }
  void AddChatLine(const std::string& Text, const std::string& Sender,
                   const std::string& Colour) override {
    ChatLines.push_back(Colour + " " + Sender + Text);
  }
  bool SetProgress(const std::string& Caption, int32_t Percent) override;
  void SetText(const std::optional<std::string>& Text) override {
    Calls.push_back(Text ? "SetText " + *Text : "SetText none");
  }
  TQorSound_Specturm* SpectrumDisplay() override { return Spectrum.get(); }
  TGLWindowFont* MenuTextFont() override { return TextFont.get(); }
  bool LobbyVisible() override { return Lobby; }
  bool IngameMenuVisible() override { return IngameMenu; }
  void BeginOverlay(double DeltaTime, double TotalTime) override;
  void EndOverlay() override;

  std::vector<std::string> Calls;
  std::vector<std::string> LogLines;
  std::vector<std::string> ChatLines;
  std::vector<std::string> Progress;
  int MenuFrames = 0;
  bool Lobby = false;
  bool IngameMenu = false;
  bool LogWindow = false;
  // The mode-2 frame raises; or reports an engine error (code 52).
  bool ThrowInMenuFrame = false;
  bool ReportErrorInMenuFrame = false;
  // The colour at the middle of the render area as the overlay ends (red, green, blue, 0..255).
  std::vector<uint8_t> CentrePixel;
  // With KeepFrame, the whole render area as the overlay ends (RGBA rows, bottom row first).
  bool KeepFrame = false;
  std::vector<uint8_t> Frame;
  // The menu font; nil unless the test builds one.
  std::unique_ptr<TGLWindowFont> TextFont;
  // BeginOverlay sets the menus' pixel projection (y down, no depth test, lighting or texture)
  // as the menu manager's does; otherwise it leaves the engine's.
  bool PixelOverlay = false;
  // Nil unless the harness asks for one (switched off, as the menus make it).
  std::unique_ptr<TQorSound_Specturm> Spectrum;

 private:
  std::optional<std::pair<std::string, int32_t>> lastProgress_;
};

class MainFormHarness {
 public:
  // VideoDriver: SDL's video driver; WithIntro: the program folder's maps include XIntro.qMp.
  explicit MainFormHarness(const std::string& VideoDriver = "offscreen", bool WithIntro = true);
  ~MainFormHarness();
  MainFormHarness(const MainFormHarness&) = delete;
  MainFormHarness& operator=(const MainFormHarness&) = delete;

  // The next menus own a spectrum display.
  bool MenusWithSpectrum = false;
  // The command-line parameters the next form sees.
  void SetParameters(const std::vector<std::string>& Parameters);
  // Makes the form (FormCreate); Start also runs the start-up.
  viewer::TMainForm& Create();
  viewer::TMainForm& Start();
  void Destroy() { form_.reset(); }
  // From now on the render window's clock is the harness's, which Frames advances.
  void UseFrameClock();
  static constexpr int kFramesPerSecond = 60;
  // Passes of the message loop, each with one frame of 1 / kFramesPerSecond s of that clock.
  void Frames(int Count);
  // Passes of Frames(1), each followed by the loop's top-level network step, which those passes
  // leave out (the client's received messages are applied there, as the viewer's Run does), until
  // Condition holds (true) or MaxPasses have run (false).
  bool NetworkFramesUntil(const std::function<bool()>& Condition, int MaxPasses);
  // The demo map alone with the demo gallery, as the single-player page starts it; whether it
  // loaded and the window renders the game (mode 4).
  bool LoadDemoMap();

  viewer::TMainForm& Form() { return *form_; }
  // The recording menus the form made; nil before the start-up made them.
  RecordingMainMenus* Menus() const { return menus_; }
  ScopedEnvironment& Environment() { return environment_; }
  const std::filesystem::path& ProgramFolder() const { return program_; }
  // The disk path of a file of the configuration folder (after Create).
  std::filesystem::path ConfigFile(const std::string& Name) const;
  // Whether the process's sound engine has a stream of that name that plays.
  bool StreamPlays(const std::string& Name) const;
  // Whether that stream ever opened an entry (stopping a playlist makes its stream too).
  bool StreamStarted(const std::string& Name) const;

 private:
  ScopedEnvironment environment_;
  ScopedValues values_;
  EngineSingletons singletons_;
  // The process-wide objects the harness replaces, put back afterwards.
  std::unique_ptr<TParamStringsContainer> savedParams_;
  std::unique_ptr<TQorSound_PlaylistManager> savedMenuSounds_;
  std::unique_ptr<TQorSound_PlaylistManager> savedGameMusic_;
  TempDir root_;
  std::filesystem::path program_;
  bool sdlStarted_ = false;
  bool soundWasAvailable_ = false;
  RecordingMainMenus* menus_ = nullptr;
  std::unique_ptr<viewer::TMainForm> form_;
  int64_t ticks_ = 1000;
};

}  // namespace qorvex::test
