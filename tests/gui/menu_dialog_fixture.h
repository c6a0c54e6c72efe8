#pragma once
// The dialogs as the menu manager holds them: a menus root that an owner page builds into, a
// dialogs root the forms move into after BuildPage, the menus' three fonts on the EGL test
// context and the fixture skin; and a menu-sound package on the loopback device whose
// "Menu_Def_Close" and "Menu_Btn_Click" tests can listen for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/texture_pool_entry.h"
#include "gui/gui_fixture.h"
#include "gui/gui_root_component.h"
#include "gui/menu_manager_base.h"
#include "gui/menu_page_fonts.h"
#include "gui/menu_skin_fixture.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/playlist_package_fixture.h"
#include "support/gl_test_context.h"
#include "support/temp_dir.h"

namespace qorvex::test {

class MenuDialogTest : public testing::Test {
 protected:
  static constexpr float kRenderWidth = 800;
  static constexpr float kRenderHeight = 600;

  void SetUp() override {
    OpenFixtureSkinPool(pool);
    fonts.Share(owner, pool, *menusRoot);
  }
  void TearDown() override {
    menusRoot.reset();
    dialogsRoot.reset();
    FlushFreedGuiObjects();
    MenuSoundsPlaylists.reset();
  }

  // A dialog made with the owner page, built, and its form moved into the dialogs root.
  template <class Dialog>
  std::unique_ptr<Dialog> Build() {
    auto Made = std::make_unique<Dialog>(&owner);
    Made->BuildPage();
    EXPECT_NE(Made->Form, nullptr);
    if (Made->Form != nullptr) Made->Form->SetParent(dialogsRoot.get());
    return Made;
  }

  // Loads a menu-sound package with the close and click sounds into MenuSoundsPlaylists.
  void LoadMenuSounds() {
    const std::string Path = SystemPath(soundDir.path() / "MenuSounds.qPl");
    WritePlaylistPackage(Path,
                         {{std::string(default_playlists::kMenuSound),
                           {{"VFS:\\\\Close.wav", std::string(default_playlists::kDefClose)},
                            {"VFS:\\\\Click.wav", std::string(default_playlists::kBtnClick)}}}},
                         {{"Close.wav", ToneBytes(660, 0.2)}, {"Click.wav", ToneBytes(440, 0.2)}});
    MenuSoundsPlaylists = std::make_unique<TQorSound_PlaylistManager>();
    ASSERT_TRUE(MenuSoundsPlaylists->LoadFromFile(Path));
  }
  // Whether Entry of the menu-sound playlist plays on the loopback engine.
  bool MenuSoundPlays(std::string_view Entry) {
    return MenuSoundsPlaylists->IsPlaying(sound.get(), default_playlists::kMenuSound, Entry);
  }

  // A left click at the centre of Control through Root's dispatch.
  static void ClickOn(TDGL_Framework_GUIRootComponent& Root, const TDGL_Framework_GUIObject& Control) {
    const TGuiRect Rect = Control.GetAbsoluteRect();
    const float X = (Rect.Left + Rect.Right) / 2;
    const float Y = (Rect.Top + Rect.Bottom) / 2;
    EXPECT_TRUE(Root.DispatchMouseDown(TMouseButton::mbLeft, ssLeft, X, Y));
    EXPECT_TRUE(Root.DispatchMouseUp(TMouseButton::mbLeft, TShiftState(), X, Y));
  }

  GlTestContext context{64, 64};
  GuiScriptScope scope;
  TempDir soundDir;
  LoopbackSoundEngine sound;
  MenuPageFonts fonts;
  TLevel_TexturePoolEntry pool;
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> menusRoot = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> dialogsRoot = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TMenuManager_Base owner{nullptr};
};

}  // namespace qorvex::test
