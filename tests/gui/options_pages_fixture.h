#pragma once
// The options window's pages in the menu manager, for tests: the build's menu skin, an engine,
// the menus started and the window shown on one tab of the 800 x 600 area, a display whose gamma
// ramp the test holds (installed before the pages are made), and helpers for the pages' rows,
// sounds and log lines. The key table, the engine options, the texture counter and the language
// texts come back after each test. Header only, as menu_manager_fixture.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_options.h"
#include "core/language_texts.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "gui/list_view.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager_fixture.h"
#include "gui/menu_skin_fixture.h"
#include "gui/options_menu.h"
#include "gui/options_menu_input.h"
#include "gui/options_menu_player.h"
#include "platform/display_gamma.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "support/engine_singletons.h"

namespace qorvex::test {

// A display's gamma ramp held by the test: reads give Ramp, writes replace it and are recorded;
// either can be made to fail.
struct FakeGammaDisplay {
  FakeGammaDisplay() {
    for (size_t I = 0; I < Ramp.Red.size(); ++I) {
      Ramp.Red[I] = static_cast<uint16_t>(I * 257);
      Ramp.Green[I] = static_cast<uint16_t>(I * 200);
      Ramp.Blue[I] = static_cast<uint16_t>(I * 100);
    }
    Found = Ramp;
  }

  TGammaRamp Ramp;
  // The ramp as the display had it before any page wrote.
  TGammaRamp Found;
  bool ReadWorks = true;
  bool WriteWorks = true;
  std::vector<TGammaRamp> Writes;
  TDisplayGammaControl Control{[this](SDL_Window*, TGammaRamp& Out) {
                                 if (ReadWorks) Out = Ramp;
                                 return ReadWorks;
                               },
                               [this](SDL_Window*, const TGammaRamp& In) {
                                 if (!WriteWorks) return false;
                                 Writes.push_back(In);
                                 Ramp = In;
                                 return true;
                               }};
};

class OptionsPagesTest : public MenuManagerTest {
 protected:
  void SetUp() override {
    OverrideDisplayGammaControl(&gamma.Control);
    MenuManagerTest::SetUp();
    values.Save(EngineOptions, KeyAssignment, iLoadedTextureMemory);
    std::filesystem::copy_file(ShippedSkinPath(), folders.Textures() / "GUIMenu.qtp");
    engine = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    manager->SetEngine(engine.get());
    // The engine made a sound engine of its own; the menus play on the newest.
    processSound = std::make_unique<LoopbackSoundEngine>();
  }
  void TearDown() override {
    manager->SetEngine(nullptr);
    processSound.reset();
    engine.reset();
    MenuManagerTest::TearDown();
    ResetLanguageTexts();
    OverrideDisplayGammaControl(nullptr);
  }

  // The menus started and laid out, the options window shown on Tab.
  void ShowTab(int32_t Tab) {
    StartMenus();
    manager->UpdateLayout();
    manager->ShowOptions(nullptr);
    ClickOn(*options().Tabs[static_cast<size_t>(Tab)]);
  }
  // A left click on row Row of List through the manager's input; the row is scrolled to the
  // top when it lies below the first four.
  void ClickRow(TDGL_Framework_ListView& List, int32_t Row) {
    const float First = Row > 3 ? static_cast<float>(Row) : 0;
    List.ScrollBar->Position = First;
    const TGuiRect Rect = List.GetAbsoluteRect();
    const auto X = static_cast<int32_t>(Rect.Left + 20);
    const auto Y = static_cast<int32_t>(Rect.Top + TDGL_Framework_ListView::kHeaderHeight +
                                        TDGL_Framework_ListView::kRowStep * (static_cast<float>(Row) - First) + 6);
    manager->MouseDown(TMouseButton::mbLeft, ssLeft, X, Y);
    manager->MouseUp(TMouseButton::mbLeft, TShiftState(), X, Y);
  }
  TMenuManager_OptionsMenu& options() const { return *manager->OptionsMenu; }
  TMenuManager_OptionsMenu_Input& input() const { return *options().InputPage; }
  TMenuManager_OptionsMenu_Player& player() const { return *options().PlayerPage; }
  // Whether Entry of the menu-sound playlist plays on the process's sound engine.
  static bool Plays(std::string_view Entry) {
    return MenuSoundsPlaylists->IsPlaying(ProcessSoundEngine(), default_playlists::kMenuSound, Entry);
  }
  // A menu sound the pages never play, so Plays tells what plays afterwards.
  static void PlayOther() { PlayMenuSound(default_playlists::kMultiNoConnect); }
  // The log-box lines after the first Count.
  std::vector<std::string> LogLinesAfter(size_t Count) const {
    std::vector<std::string> Lines = LogLines();
    Lines.erase(Lines.begin(), Lines.begin() + static_cast<std::ptrdiff_t>(std::min(Count, Lines.size())));
    return Lines;
  }
  // A log-box line of Text without a colour, logged at the fixture's 12:03:04.
  static std::string PlainLogLine(const std::string& Text) {
    return "[/COLOR=BLUE\\][/TEXT\\][12:03:04][/TEXT\\][/TEXT\\]" + Text + "[/TEXT\\]";
  }

  FakeGammaDisplay gamma;
  EngineSingletons singletons;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine;
  std::unique_ptr<LoopbackSoundEngine> processSound;
};

}  // namespace qorvex::test
