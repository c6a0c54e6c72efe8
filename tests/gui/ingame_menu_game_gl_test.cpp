// The in-game menu list in the game layer: a map file with two menus and a surface naming the
// first is loaded by the engine, which creates the menus, skins them, makes the menu texture,
// points at the surface and frees the menus with the level.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/texture_engine.h"
#include "engine/camera.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/walk_level.h"
#include "gui/gui_fixture.h"
#include "gui/ingame_menu_entry.h"
#include "gui/ingame_menu_list.h"
#include "gui/menu_page_fonts.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "level/plane.h"
#include "platform/disk_path.h"
#include "platform/gl_bitmap_2d.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_test_context.h"
#include "support/recording_viewer.h"

namespace qorvex {
namespace {

constexpr double kFrame = 1.0 / 60;

// Menus made by the real list, copying a page with the menus' fonts.
class ListMenus : public test::RecordingMenus {
 public:
  explicit ListMenus(const TMenuManager_Base& Page) : page_(Page) {}
  std::unique_ptr<TIngameMenus> CreateIngameMenuList() override {
    auto List = std::make_unique<TQorvex_IngameMenuList>(&page_, nullptr);
    list = List.get();
    return List;
  }
  TQorvex_IngameMenuList* list = nullptr;

 private:
  const TMenuManager_Base& page_;
};

class IngameMenuGameGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    fonts_ = std::make_unique<test::MenuPageFonts>();
    fonts_->Share(page_, pool_, placeholder_);
    page_.SkinPool = nullptr;
    TLevel Walk;
    test::BuildWalkLevel(Walk);
    // 2 x 2 at z = -2 facing the player: vertex 0 top left, 1 below it, 3 right of it.
    TLevel_Plane* Surface = test::AddPlane(*test::WalkRoom(Walk).Root, "Board", {-1, 3, -2}, {-1, 1, -2},
                                           {1, 1, -2}, {1, 3, -2});
    Surface->TagOneI = 2;
    Surface->TagTwoI = 7;
    Surface->TagOneF = 5;
    Surface->RotationCentre = {0, 2, -2};
    TMapPackageExtras Extras;
    Extras.IngameMenus = IngameMenuEntry(
        {{2, 7, 256, 128, "Board.Create", "", "", {0, 0, 0.5f, 1}}, {1, 9, 64, 64, "Other.Create", "", "", {}}});
    const std::string Map = SystemPath(folders_.Root() / "Menus.qmp");
    ASSERT_TRUE(SaveMapPackage(Walk, Extras, DiskPath(Map).string()));
    scope_.target.actions["Board.Create"] = [this] {
      auto* Menu = dynamic_cast<TQorvex_CustomIngameMenu*>(scope_.target.eventObject);
      ASSERT_NE(Menu, nullptr);
      button_ = Menu->CreateButton("Press", *Menu->MenuRoot(), 0, 0, 256, 128, nullptr);
    };
    engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    engine_->SetHost(&host_);
    engine_->SetMenus(&menus_);
    engine_->UseServerClient = false;
    ASSERT_TRUE(engine_->LoadLevel(Map));
    engine_->Camera().SetPosition({0, 1.95, 0});
    engine_->Camera().SetRotation({0, 0, 0});
  }
  void TearDown() override {
    engine_.reset();
    test::GlTest::TearDown();
  }
  TLevel_SimpleObject& Board() {
    TLevel_ObjectList& Surfaces = test::WalkRoom(engine_->Level()).MenuElements->Children;
    return *dynamic_cast<TLevel_SimpleObject*>(Surfaces.ItemI(0));
  }

  test::EngineFolders folders_;
  test::EngineSingletons singletons_;
  test::GuiScriptScope scope_;
  std::unique_ptr<test::MenuPageFonts> fonts_;
  TLevel_TexturePoolEntry pool_;
  TDGL_Framework_GUIRootComponent placeholder_{nullptr};
  TMenuManager_Base page_{nullptr};
  test::RecordingHost host_{64, 60};
  ListMenus menus_{page_};
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine_;
  TDGL_Framework_Button* button_ = nullptr;
};

TEST_F(IngameMenuGameGl, TheMapsMenusAreCreatedSkinnedDrawnPointedAtAndFreed) {
  TQorvex_IngameMenuList& List = *menus_.list;
  ASSERT_EQ(List.Count(), 2);
  // After the level's own script, in list order.
  const std::vector<std::string> Scripts = scope_.target.Scripts();
  ASSERT_GE(Scripts.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(Scripts.end() - 2, Scripts.end()),
            (std::vector<std::string>{"Board.Create", "Other.Create"}));
  ASSERT_NE(button_, nullptr);
  EXPECT_EQ(button_->TextureName, "skin2");
  EXPECT_EQ(List.Item(9, true)->MenuRoot()->TextureName, "skin2");

  TglBitmap2D* Texture = GlobalTextures->FindTexture("MENU_7");
  ASSERT_NE(Texture, nullptr);
  EXPECT_EQ(Texture->Width(), 256);
  EXPECT_EQ(Texture->Height(), 128);

  TQorvex_CustomIngameMenu& Menu = *List.Item(7, true);
  ASSERT_EQ(Board().TagTwoI, 7);
  engine_->RenderMenuObject(Board(), 7, *Texture, kFrame, 1);
  EXPECT_EQ(engine_->LookedAtMenu, &Menu);
  EXPECT_EQ(Menu.MenuRoot()->HoveredControl(), button_);
  engine_->Camera().SetRotation({0, 90, 0});
  engine_->RenderMenuObject(Board(), 7, *Texture, kFrame, 1);
  EXPECT_EQ(Menu.MenuRoot()->HoveredControl(), nullptr);

  const uint32_t ButtonHandle = button_->ScriptHandle();
  engine_->UnloadLevel(true);
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(ResolveAnyScriptObject(ButtonHandle), nullptr);
}

}  // namespace
}  // namespace qorvex
