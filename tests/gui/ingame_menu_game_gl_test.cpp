// The in-game menu list in the game layer: a map file with two menus and a surface naming the
// first is loaded by the engine, which creates the menus, skins them, makes the menu texture,
// points at the surface and frees the menus with the level. A menu whose picture cannot have
// changed keeps its texture; every kind of change draws it again.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/texture_engine.h"
#include "engine/camera.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/walk_level.h"
#include "gui/gui_fixture.h"
#include "gui/label.h"
#include "gui/ingame_menu_entry.h"
#include "gui/ingame_menu_list.h"
#include "gui/menu_page_fonts.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "level/plane.h"
#include "platform/disk_path.h"
#include "platform/gl_bitmap_2d.h"
#include "platform/gl_window_font.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_pixels.h"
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

// A colour the board never draws, put into one texel of the menu texture between passes: a pass
// that keeps the texture leaves it, one that draws copies the menu over it.
constexpr test::Rgba kMarker{255, 0, 255, 255};
constexpr int kMarkedTexel = 1;  // column and row; the frame buffer's corner holds the menu's bottom

// The GL state a menu pass leaves for what is drawn after it.
struct TPassLeftState {
  std::array<GLfloat, 4> Colour{};
  std::array<GLboolean, 5> Switches{};
  std::array<GLint, 4> BlendFactors{};
  bool operator==(const TPassLeftState&) const = default;
};

TPassLeftState PassLeftState() {
  TPassLeftState State;
  glGetFloatv(GL_CURRENT_COLOR, State.Colour.data());
  const std::array<GLenum, 5> Switches{GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_2D};
  for (size_t Index = 0; Index < Switches.size(); ++Index) State.Switches[Index] = glIsEnabled(Switches[Index]);
  const std::array<GLenum, 4> Factors{GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA};
  for (size_t Index = 0; Index < Factors.size(); ++Index) glGetIntegerv(Factors[Index], &State.BlendFactors[Index]);
  return State;
}

class IngameMenuTextureGl : public IngameMenuGameGl {
 protected:
  void SetUp() override {
    IngameMenuGameGl::SetUp();
    ASSERT_NE(button_, nullptr);
    Texture = GlobalTextures->FindTexture("MENU_7");
    ASSERT_NE(Texture, nullptr);
    Menu = menus_.list->Item(7, true);
    ASSERT_NE(Menu, nullptr);
    LookAway();
  }
  // Passes without the cursor, which is drawn in every frame.
  void LookAway() { engine_->Camera().SetRotation({0, 90, 0}); }
  void Pass() { engine_->RenderMenuObject(Board(), 7, *Texture, kFrame, Time); }
  void Mark() {
    glBindTexture(GL_TEXTURE_2D, Texture->ID());
    const std::array<uint8_t, 4> Texel{kMarker.r, kMarker.g, kMarker.b, kMarker.a};
    glTexSubImage2D(GL_TEXTURE_2D, 0, kMarkedTexel, kMarkedTexel, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, Texel.data());
  }
  test::Rgba MarkedTexel() const { return test::ReadTexture(Texture->ID()).At(kMarkedTexel, kMarkedTexel); }

  TglBitmap2D* Texture = nullptr;
  TQorvex_CustomIngameMenu* Menu = nullptr;
  double Time = 1;
};

TEST_F(IngameMenuTextureGl, AnUnchangedMenuKeepsItsTextureAndTheStateItsDrawingLeft) {
  Pass();
  const TPassLeftState Drawn = PassLeftState();
  const test::TextureImage Before = test::ReadTexture(Texture->ID());
  // The button's quad blended over the board's blue (0, 0, 0.5, 1), at the bottom of the menu.
  const TVec4f& Quad = button_->Color;
  const auto Channel = [&Quad](float Over, float Under) {
    return static_cast<uint8_t>(std::lround((Over * Quad.w + Under * (1 - Quad.w)) * 255));
  };
  const test::Rgba Blended{Channel(Quad.x, 0), Channel(Quad.y, 0), Channel(Quad.z, 0.5f), Channel(Quad.w, 1)};
  EXPECT_TRUE(test::NearRgba(Before.At(kMarkedTexel, kMarkedTexel), Blended, 2))
      << Before.At(kMarkedTexel, kMarkedTexel) << " " << Blended;

  // Whatever the state before, a kept pass leaves what the drawing left.
  glColor4f(0.25f, 0.5f, 0.75f, 1);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  Mark();
  Time += 1;
  Pass();
  EXPECT_EQ(PassLeftState(), Drawn);
  const test::TextureImage After = test::ReadTexture(Texture->ID());
  EXPECT_EQ(After.At(kMarkedTexel, kMarkedTexel), kMarker);
  for (int Y = 0; Y < After.height; ++Y) {
    for (int X = 0; X < After.width; ++X) {
      if (X == kMarkedTexel && Y == kMarkedTexel) continue;
      ASSERT_EQ(After.At(X, Y), Before.At(X, Y)) << X << ", " << Y;
    }
  }
  // The menu still gets the mouse: nothing is hovered.
  EXPECT_EQ(Menu->MenuRoot()->HoveredControl(), nullptr);
}

TEST_F(IngameMenuTextureGl, EveryChangeOfWhatTheMenuShowsDrawsItAgain) {
  TDGL_Framework_GUIRootComponent& Root = *Menu->MenuRoot();
  ASSERT_NE(button_->Font, nullptr);
  TDGL_Framework_TextureEngine Skins;
  ASSERT_NE(Skins.AddEmptyTexture("Skin", 4, 4), nullptr);
  int Ticks = 0;
  scope_.target.actions["Board.Tick"] = [&Ticks] { ++Ticks; };
  struct TChange {
    const char* Name;
    std::function<void()> Make;
    std::function<void()> Undo;  // nil: the change stays
    bool EveryFrame = false;     // drawn in every frame while it lasts
  };
  const std::vector<TChange> Changes{
      {"caption", [&] { button_->SetCaption("Pressed"); }, nullptr},
      {"button colour", [&] { button_->FadeTo = {0.2f, 0.6f, 0.2f, 1}; }, nullptr},
      {"text colour", [&] { button_->EnabledTextColor = {1, 1, 0, 1}; }, nullptr},
      {"text position", [&] { button_->TextTop = 20; }, nullptr},
      {"alignment", [&] { button_->TextAlign = 0; }, nullptr},
      {"button off", [&] { button_->ButtonEnabled = false; }, [&] { button_->ButtonEnabled = true; }},
      {"moved", [&] { button_->Left = 8; }, nullptr},
      {"resized", [&] { button_->Width = 200; }, nullptr},
      {"root moved", [&] { Root.Top = -4; }, nullptr},
      {"clipped", [&] { button_->Clip = true; }, nullptr},
      {"rotated", [&] { button_->Rotated = true; }, nullptr},
      {"texture coordinates", [&] { button_->TexCoords.S2 = 0.5f; }, nullptr},
      {"texture list", [&] { button_->TextureEngine = &Skins; }, nullptr},
      {"skin name", [&] { button_->TextureName = "Skin"; }, nullptr},
      {"skin texture's settings", [&] { Skins.FindTexture("Skin")->SetFilter(GL_NEAREST, GL_NEAREST); }, nullptr},
      {"skin texture replaced",
       [&] {
         Skins.Clear();
         Skins.AddEmptyTexture("Skin", 4, 4);
       },
       nullptr},
      {"font rebuilt", [&] { button_->Font->BuildFont(); }, nullptr},
      {"focus", [&] { Root.SetFocusedControl(button_); }, nullptr},
      {"new control",
       [&] { Menu->CreateLabel("Label", Root, 0, 0, 64, 16, nullptr, false); },
       nullptr},
      {"hidden", [&] { button_->Visible = false; }, [&] { button_->Visible = true; }},
      {"menu texture written", [&] { Texture->CopyFromFrameBuffer(Texture->Width(), Texture->Height()); }, nullptr},
      {"fading", [&] { button_->MouseEnter(); }, [&] { button_->MouseLeave(); }, true},
      {"looked at", [&] { engine_->Camera().SetRotation({0, 0, 0}); }, [&] { LookAway(); }, true},
      {"before-render script", [&] { button_->EventBeforeRender = "Board.Tick"; },
       [&] { button_->EventBeforeRender.clear(); }, true},
      {"render script", [&] { Menu->RenderScript = "Board.Tick"; }, [&] { Menu->RenderScript.clear(); }, true},
  };
  for (const TChange& Change : Changes) {
    SCOPED_TRACE(Change.Name);
    // A second apart: a fade the last pass's mouse move started is over by the third.
    for (int Settle = 0; Settle < 3; ++Settle) {
      Time += 1;
      Pass();
    }
    Mark();
    Time += 1;
    Pass();
    ASSERT_EQ(MarkedTexel(), kMarker) << "kept before the change";
    Change.Make();
    // A hundredth of a second on: a fade started now still runs at the next pass.
    Time += 0.01;
    Pass();
    EXPECT_NE(MarkedTexel(), kMarker);
    if (Change.EveryFrame) {
      Mark();
      Time += 0.01;
      Pass();
      EXPECT_NE(MarkedTexel(), kMarker) << "drawn again in the next frame";
    }
    if (Change.Undo) Change.Undo();
  }
  // The scripts of the menu's drawing ran in every frame they were set for.
  EXPECT_EQ(Ticks, 4);
  button_->TextureEngine = nullptr;
}

}  // namespace
}  // namespace qorvex
