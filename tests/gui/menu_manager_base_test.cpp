// The menu page base without drawing: the skin-part table, what a page copies from its owner,
// dragging forms by their caption through a root's dispatch, list columns and items, and the
// sound a factory button makes when the mouse enters it.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/language_texts.h"
#include "core/texture_pool_entry.h"
#include "gui/gui_fixture.h"
#include "gui/gui_root_component.h"
#include "gui/menu_manager_base.h"
#include "gui/menu_skin_parts.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/playlist_package_fixture.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using MenuPageTest = test::GuiTest;

TEST(MenuSkinPartsTest, SetSkinPartGivesEachPartItsRectangleOfSkin1) {
  // Row i belongs to part i. The first twelve rows form a ring around the texture, 0.03125 (1/32)
  // thick: four straight edges, then two pieces for each corner. The top left corner, for example,
  // is a piece from (0, 0) to (0.03125, 0.09375) plus one from (0.03125, 0) to (0.09375, 0.03125),
  // which meets the top edge at 0.09375.
  const TGuiTexCoords Expected[] = {
      {0.09375f, 0, 0.90625f, 0.03125f},    {0, 0.09375f, 0.03125f, 0.90625f},
      {0.96875f, 0.09375f, 1, 0.90625f},    {0.09375f, 0.96875f, 0.90625f, 1},
      {0, 0, 0.03125f, 0.09375f},           {0.03125f, 0, 0.09375f, 0.03125f},
      {0.96875f, 0.03125f, 1, 0.09375f},    {0.90625f, 0, 1, 0.03125f},
      {0, 0.90625f, 0.03125f, 1},           {0.03125f, 0.96875f, 0.09375f, 1},
      {0.96875f, 0.90625f, 1, 0.96875f},    {0.90625f, 0.96875f, 1, 1},
      {0.14f, 0.0321875f, 0.16f, 0.055625f}, {0.58f, 0.235f, 0.7f, 0.35f},
      {0.7f, 0.235f, 0.82f, 0.35f},         {0.6929f, 0.4881f, 0.8031f, 0.5984f},
      {0.8188f, 0.4881f, 0.9291f, 0.5984f}, {0.6929f, 0.6141f, 0.8031f, 0.7244f},
      {0.8188f, 0.6141f, 0.9291f, 0.7244f},
  };
  // Ties the table to the part count, so a new part fails to compile until it has a row here, and
  // the loop below cannot index past the end.
  static_assert(std::size(Expected) == kSkinPartCount);
  // Declared before the controls, so it is destroyed after them.
  test::GuiScriptScope Scope;
  for (int Part = 0; Part < kSkinPartCount; ++Part) {
    SCOPED_TRACE(Part);
    auto Control = NewGuiObject<TDGL_Framework_GUIObject>();
    // Starts with a different name so that the check for "skin1" can only pass if SetSkinPart
    // wrote it.
    Control->TextureName = "other";
    SetSkinPart(*Control, Part);
    EXPECT_EQ(Control->TextureName, "skin1");
    EXPECT_EQ(Control->TexCoords, Expected[Part]);
    EXPECT_EQ(Control->TextureEngine, nullptr);
  }
  // The checked rectangle exists both as a constant and as a table row, and the two must agree.
  // The unchecked one has no row in the table, so it is compared with literal numbers.
  EXPECT_EQ(kCheckBoxCheckedRect, Expected[kSkinPartChecked]);
  EXPECT_EQ(kCheckBoxUncheckedRect, (TGuiTexCoords{0.582f, 0.36f, 0.702f, 0.475f}));
}

TEST(MenuSkinPartsTest, APartOutsideTheTableLeavesTheControlAlone) {
  test::GuiScriptScope Scope;
  auto Control = NewGuiObject<TDGL_Framework_GUIObject>();
  Control->TextureName = "mine";
  Control->TexCoords = {0.1f, 0.2f, 0.3f, 0.4f};
  // -1 lies just below the valid range, kSkinPartCount is the first index past its end, and 1000
  // is far outside. Each must leave both the name and the coordinates as they were.
  for (int Part : {-1, kSkinPartCount, 1000}) {
    SetSkinPart(*Control, Part);
    EXPECT_EQ(Control->TextureName, "mine");
    EXPECT_EQ(Control->TexCoords, (TGuiTexCoords{0.1f, 0.2f, 0.3f, 0.4f}));
  }
}

TEST(MenuManagerBaseTest, CreateCopiesTheSharedObjectsFromItsOwner) {
  test::GuiScriptScope Scope;
  auto Root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TLevel_TexturePoolEntry Pool;
  // Five ints give five distinct addresses to use as pointer values. Because they differ, a
  // constructor that mixed up two fields, such as the text font and the caption font, would fail a
  // comparison below.
  int Marks[5] = {};
  TMenuManager_Base Main(nullptr);
  // Without an owner there is nothing to copy, so every shared pointer starts out null.
  EXPECT_EQ(Main.CaptionFont, nullptr);
  EXPECT_EQ(Main.TextFont, nullptr);
  EXPECT_EQ(Main.EditFont, nullptr);
  EXPECT_EQ(Main.SkinPool, nullptr);
  EXPECT_EQ(Main.DeviceContext, nullptr);
  EXPECT_EQ(Main.Root, nullptr);
  EXPECT_EQ(Main.Manager, nullptr);
  EXPECT_FALSE(Main.Movable);
  // Only the pointers are copied: the fonts and the manager are never reached here.
  Main.CaptionFont = reinterpret_cast<TGLWindowFont*>(&Marks[0]);
  Main.TextFont = reinterpret_cast<TGLWindowFont*>(&Marks[1]);
  Main.EditFont = reinterpret_cast<TGLWindowFont*>(&Marks[2]);
  Main.SkinPool = &Pool;
  Main.DeviceContext = &Marks[3];
  Main.Root = Root.get();
  Main.Manager = reinterpret_cast<TQorvexMenuManager*>(&Marks[4]);
  Main.Movable = true;
  // Movable and DragX get values other than their defaults, otherwise the checks at the end could
  // not tell a fresh page from a copied one.
  Main.DragX = 5;
  // The copy is made by the constructor, so the owner's fields have to be filled in before this
  // line.
  const TMenuManager_Base Page(&Main);
  EXPECT_EQ(Page.CaptionFont, Main.CaptionFont);
  EXPECT_EQ(Page.TextFont, Main.TextFont);
  EXPECT_EQ(Page.EditFont, Main.EditFont);
  EXPECT_EQ(Page.SkinPool, &Pool);
  EXPECT_EQ(Page.DeviceContext, &Marks[3]);
  EXPECT_EQ(Page.Root, Root.get());
  EXPECT_EQ(Page.Manager, Main.Manager);
  // SkinTextures is derived from SkinPool: it gives the address of the pool's own Textures member,
  // not of a copy.
  EXPECT_EQ(Page.SkinTextures(), &Pool.Textures);
  // The page's own state starts afresh.
  EXPECT_FALSE(Page.Movable);
  EXPECT_EQ(Page.DragX, 0);
}

// A page made without an owner has a null Root, and CreateForm then returns null, so callers must
// set Root before building forms.
TEST(MenuManagerBaseTest, CreateFormNeedsARoot) {
  test::GuiScriptScope Scope;
  TMenuManager_Base Page(nullptr);
  EXPECT_EQ(Page.CreateForm("Lost", nullptr, 100, 100), nullptr);
}

// A drag on a form's caption: the button and shift state of the press, the shift state of the
// move, whether the button came up before the move, and where the form ends.
struct DragCase {
  const char* Name;
  bool Movable;
  TMouseButton Button;
  // Passed with the press and also with the move, except after an early release, where the move
  // reports ssLeft.
  TShiftState Held;
  bool ReleasedFirst;
  // The form starts at (150, 100), so a case that ends there did not move.
  float FormLeft, FormTop;
  bool DraggingAfterMove;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DragCase. Failures then show the case name instead of raw bytes.
void PrintTo(const DragCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The pointer goes from (200, 115) to (210, 120), a step of (10, 5), so the one form that moves
// ends at (150 + 10, 100 + 5) = (160, 105). Dragging and moving are separate: a left press starts
// dragging even if the page is not movable or another button or key is held, but the form then
// stays put.
const DragCase kDragCases[] = {
    {"LeftMovable", true, TMouseButton::mbLeft, ssLeft, false, 160, 105, true},
    {"LeftNotMovable", false, TMouseButton::mbLeft, ssLeft, false, 150, 100, true},
    {"Right", true, TMouseButton::mbRight, ssRight, false, 150, 100, false},
    {"LeftWithShift", true, TMouseButton::mbLeft, ssLeft | ssShift, false, 150, 100, true},
    {"LeftAndRight", true, TMouseButton::mbLeft, ssLeft | ssRight, false, 150, 100, true},
    {"AfterRelease", true, TMouseButton::mbLeft, ssLeft, true, 150, 100, false},
};

class CaptionDragTest : public test::GuiTest, public testing::WithParamInterface<DragCase> {};

TEST_P(CaptionDragTest, MovesTheFormOnlyWithExactlyTheLeftButtonWhileMovable) {
  const DragCase& Case = GetParam();
  auto Root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TMenuManager_Base Page(nullptr);
  Page.Root = Root.get();
  Page.Movable = Case.Movable;
  // The press at (200, 115) falls inside the caption, which spans 160 to 340 across and 110 to 125
  // down.
  TDGL_Framework_Form* Form = Page.CreateForm("Drag me", nullptr, 200, 100);
  // The caption lies at (160, 110), 180 x 15.
  ASSERT_TRUE(Root->DispatchMouseDown(Case.Button, Case.Held, 200, 115));
  EXPECT_EQ(Page.DragX, 200);
  EXPECT_EQ(Page.DragY, 115);
  if (Case.ReleasedFirst) {
    Root->DispatchMouseUp(Case.Button, TShiftState(), 200, 115);
    EXPECT_FALSE(Page.Dragging);
  }
  // After an early release the move still claims the left button is held, so only the cleared
  // Dragging flag can keep the form in place.
  Root->DispatchMouseMove(Case.ReleasedFirst ? ssLeft : Case.Held, 210, 120);
  EXPECT_EQ(Form->Left, Case.FormLeft);
  EXPECT_EQ(Form->Top, Case.FormTop);
  // The last pointer position is updated on each move, even when no drag is under way, as in the
  // Right and AfterRelease cases.
  EXPECT_EQ(Page.DragX, 210);
  EXPECT_EQ(Page.DragY, 120);
  EXPECT_EQ(Page.Dragging, Case.DraggingAfterMove);
  Root->DispatchMouseUp(Case.Button, TShiftState(), 210, 120);
  EXPECT_FALSE(Page.Dragging);
}

// The lambda turns the case name into the test name suffix, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Drags, CaptionDragTest, testing::ValuesIn(kDragCases),
                         [](const testing::TestParamInfo<DragCase>& Info) { return Info.param.Name; });

TEST_F(MenuPageTest, ListColumnsAndItemsTakeTheirTextsAndReferences) {
  auto Root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TMenuManager_Base Page(nullptr);
  TDGL_Framework_ListView* List = Page.CreateListView(*Root, 0, 0, 200, 100);
  TDGL_Framework_ListColumn* Column = Page.AddListColumn(*List, "Map", 120, &Qor_Text_Menu_Options, 2);
  EXPECT_EQ(List->GetColumn(0), Column);
  EXPECT_EQ(Column->Caption, "Map");
  EXPECT_EQ(Column->Width, 120);
  EXPECT_EQ(Column->LanguageText, &Qor_Text_Menu_Options);
  EXPECT_EQ(Column->TextAlign, 2);

  // With an empty reference list the sub-items keep their plain texts and have null language
  // texts.
  TDGL_Framework_ListItem* Bare = Page.AddListItem(*List, "Fog", {"On", "Off"}, {}, nullptr);
  EXPECT_EQ(Bare->Caption, "Fog");
  EXPECT_EQ(Bare->LanguageText, nullptr);
  ASSERT_EQ(Bare->SubItems.Count(), 2);
  EXPECT_EQ(Bare->SubItems.GetText(0), "On");
  EXPECT_EQ(Bare->SubItems.GetLanguageText(0), nullptr);
  EXPECT_EQ(Bare->SubItems.GetLanguageText(1), nullptr);

  // References are matched to sub-items by position and may be fewer than the texts: "Yes" gets
  // the one given, "No" gets null.
  TDGL_Framework_ListItem* Referenced =
      Page.AddListItem(*List, "Sky", {"Yes", "No"}, {&Qor_Text_Menu_LogWindow_Close}, &Qor_Text_Menu_Options);
  EXPECT_EQ(Referenced->LanguageText, &Qor_Text_Menu_Options);
  EXPECT_EQ(Referenced->SubItems.GetLanguageText(0), &Qor_Text_Menu_LogWindow_Close);
  EXPECT_EQ(Referenced->SubItems.GetLanguageText(1), nullptr);
  EXPECT_EQ(List->GetItemCount(), 2);
}

TEST_F(MenuPageTest, AMouseEnteringAFactoryButtonPlaysTheMenuSound) {
  test::TempDir Dir;
  const std::string Path = SystemPath(Dir.path() / "MenuSounds.qPl");
  // One playlist with two entries, each pairing a path with an entry name. The part of the path
  // after the VFS prefix must match the name of a file packed alongside.
  test::WritePlaylistPackage(Path,
                             {{std::string(default_playlists::kMenuSound),
                               {{"VFS:\\\\Enter.wav", std::string(default_playlists::kBtnMouseEnter)},
                                {"VFS:\\\\Click.wav", std::string(default_playlists::kBtnClick)}}}},
                             {{"Enter.wav", test::ToneBytes(880, 0.2)}, {"Click.wav", test::ToneBytes(440, 0.2)}});
  test::LoopbackSoundEngine Engine;
  MenuSoundsPlaylists = std::make_unique<TQorSound_PlaylistManager>();
  ASSERT_TRUE(MenuSoundsPlaylists->LoadFromFile(Path));
  {
    // The inner block destroys the page and root before the playlists are reset.
    auto Root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
    // Page.Root stays null here: buttons and labels take their parent as an argument and, unlike
    // forms, do not need it.
    TMenuManager_Base Page(nullptr);
    Page.CreateButton("Go", *Root, 10, 10, 80, 20, nullptr);
    // A label is no button: entering it is silent.
    Page.CreateLabel("Quiet", *Root, 10, 50, 80, 20, nullptr, true);
    // (30, 60) is inside the label, which covers y 50 to 70. This has to come before the button,
    // since the button's sound opens a stream and HasStream would no longer be false.
    Root->DispatchMouseMove(TShiftState(), 30, 60);
    EXPECT_FALSE(MenuSoundsPlaylists->HasStream(Engine.get(), default_playlists::kMenuSound));
    // (30, 20) is inside the button, which covers x 10 to 90 and y 10 to 30.
    Root->DispatchMouseMove(TShiftState(), 30, 20);
    EXPECT_TRUE(MenuSoundsPlaylists->IsPlaying(Engine.get(), default_playlists::kMenuSound,
                                               default_playlists::kBtnMouseEnter));
    // Checks the rendered audio too, as IsPlaying alone would not show that anything audible comes
    // out.
    EXPECT_GT(test::ChannelRms(Engine.Render(0.1), 0), 0.01);
  }
  // The playlists are global, so they are released while the engine still exists, and the next
  // test can rely on finding them null.
  MenuSoundsPlaylists.reset();
}

TEST_F(MenuPageTest, ButtonMouseEnterIsSilentWithoutMenuSounds) {
  // States the precondition: a playlist manager left over from another test would make this test
  // meaningless.
  ASSERT_EQ(MenuSoundsPlaylists, nullptr);
  TMenuManager_Base Page(nullptr);
  // There is nothing to compare afterwards; the test passes if the call returns without reaching
  // through the null playlists or the null sender.
  Page.ButtonMouseEnter(nullptr);
}

}  // namespace
}  // namespace qorvex
