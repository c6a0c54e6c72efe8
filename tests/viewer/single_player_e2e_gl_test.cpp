// The main road in process: the viewer with its real menus on SDL's offscreen driver, the build's
// Data and Galleries folders and an empty picture-set folder. From the main menu "Single Player"
// is clicked, the demo gallery and map are chosen, the bots set to none, Start clicked; the
// visit runs in render mode 4 with the gallery on the walls, the eye walks and a screenshot is
// written. Then the in-game menu: Escape, "Change Gallery" to the intro gallery (the same map
// again), Escape, "Exit" and "Exit to menu" back to the single-player page, and Start walks
// again. The steps run as tasks of the main-thread queue, one per pass of the loop, so every
// frame between them is the loop's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/language_texts.h"
#include "core/vector_math.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "gui/ingame_menu.h"
#include "gui/main_menu.h"
#include "gui/menu_manager.h"
#include "gui/menu_progress_dialog.h"
#include "gui/single_player_menu.h"
#include "level/level.h"
#include "level/plane.h"
#include "main_form_harness.h"
#include "platform/disk_path.h"
#include "platform/gl_bitmap_2d.h"
#include "platform/main_thread_queue.h"
#include "platform/picture_reader.h"
#include "platform/text_encoding.h"
#include "platform/virtual_keys.h"
#include "support/gl_pixels.h"
#include "support/quartered_set.h"
#include "viewer/main_form.h"

namespace qorvex::viewer {
namespace {

using test::MainFormHarness;
using viewer::TMainForm;

// The ceiling on loop passes in RunSteps. A stage whose condition never comes true then fails the
// test instead of hanging it.
constexpr int kMaxPasses = 20000;
// The number of picture places the first test expects the demo map to have.
constexpr int kPicturePlaces = 8;
constexpr int kWalkPasses = 30;
// "W": move forward.
constexpr int kKeyW = 87;

// The row captions in list order, category headers included, so an index in the result is also the
// row number to click.
std::vector<std::string> Captions(const TDGL_Framework_ListView& List) {
  std::vector<std::string> Texts;
  for (const auto& Item : List.Items()) Texts.push_back(Item->Caption);
  return Texts;
}

// Both tests are written as a state machine: a step function looks at the current stage, acts or
// waits, and RunSteps calls it once per loop pass. The fixture supplies that loop driver and the
// input helpers for the in-game menu.
class SinglePlayerVisit : public testing::Test {
 protected:
  // The factory is installed before the test body calls Harness.Start, because the tests then cast
  // Form.Menus() to the menu manager type.
  void SetUp() override {
    InstallMenuManagerFactory();
    Harness.SetParameters({"-skipintro"});
  }

  // A click through the game view's input (render mode 4).
  static void GameClickOn(TMainForm& Form, const TDGL_Framework_GUIObject& Control) {
    // Aims at the centre of the control's absolute rectangle: edges 100 and 180 give X 140.
    const TGuiRect Rect = Control.GetAbsoluteRect();
    GameClickAt(Form, (Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2);
  }
  // Aims 40 to the right of the list's left edge and 6 below the row's top: row 2 lies at the
  // header height plus two row steps plus 6. No scroll offset is added, so the row must be in view
  // with the list at its top.
  static void GameClickRow(TMainForm& Form, const TDGL_Framework_ListView& List, int32_t Row) {
    const TGuiRect Rect = List.GetAbsoluteRect();
    GameClickAt(Form, Rect.Left + 40,
                Rect.Top + TDGL_Framework_ListView::kHeaderHeight + TDGL_Framework_ListView::kRowStep * static_cast<float>(Row) + 6);
  }
  // Plays a whole click at one point, with the coordinates cut to whole pixels. The move comes
  // first, so the pointer is already there when the button goes down; only the press carries
  // ssLeft.
  static void GameClickAt(TMainForm& Form, float X, float Y) {
    const auto IX = static_cast<int32_t>(X);
    const auto IY = static_cast<int32_t>(Y);
    Form.Input()->GLRenderMouseMove(TShiftState(), IX, IY);
    Form.Input()->GLRenderMouseDown(TMouseButton::mbLeft, ssLeft, IX, IY);
    Form.Input()->GLRenderMouseUp(TMouseButton::mbLeft, TShiftState(), IX, IY);
  }
  // Hidden tabs are left out and the rest keep their order in the menu, so a comparison checks
  // both which tabs show and their sequence.
  static std::vector<std::string> VisibleTabs(const TMenuManager_IngameMenu& Menu) {
    std::vector<std::string> Names;
    for (const TDGL_Framework_Button* Tab : Menu.Menu->Tabs) {
      if (Tab->Visible) Names.push_back(Tab->Caption);
    }
    return Names;
  }

  // Runs Step once per pass of the loop until it answers false (or the passes run out), then
  // closes the window; Run's exit code.
  int RunSteps(TMainForm& Form, const std::function<bool()>& Step) {
    // Passes and Task are locals captured by reference. That holds because Form.Run is called from
    // this same function, so they live as long as the loop does.
    int Passes = 0;
    std::function<void()> Task = [&] {
      // Passes 1 to 20000 call Step; pass 20001 reports the failure and closes the window without
      // posting again.
      if (++Passes > kMaxPasses) {
        ADD_FAILURE() << "the visit did not reach its end";
        Form.CloseMainWindow();
        return;
      }
      // Nothing is posted after a false answer, so Step is not called again and the close lets Run
      // return.
      if (!Step()) {
        Form.CloseMainWindow();
        return;
      }
      // The task posts itself again only after its step is finished, so at most one is waiting at
      // a time.
      MainThreadQueue::Process().Post(Task);
    };
    // The first step has to be queued before Run, which does not return until the window closes.
    MainThreadQueue::Process().Post(Task);
    return Form.Run();
  }

  // One harness per test: gtest builds a new fixture object for each.
  MainFormHarness Harness;
  // Set by each test after Harness.Start and never deleted here.
  TQorvexMenuManager* Manager = nullptr;
};

// The step function answers true for "call me again", both when it is still waiting and when it
// has moved to the next stage. It uses EXPECT checks because gtest's ASSERT macros need a function
// returning void; where going on would be pointless it answers false, and the final check on the
// stage reports the early end.
TEST_F(SinglePlayerVisit, FromTheMainMenuToAWalkThroughTheDemoGallery) {
  TMainForm& Form = Harness.Start();
  Manager = dynamic_cast<TQorvexMenuManager*>(Form.Menus());
  ASSERT_NE(Manager, nullptr);
  TMenuManager_SinglePlayer& Page = *Manager->SinglePlayer;
  TQorvexEngine_MultiPlayerGame& Engine = *Form.Engine();
  const std::string Shots = ScreenShotsFolder;
  // Counts the files already there, so that screenshots from earlier runs do not matter. A folder
  // that does not exist counts as 0, since directory_iterator would throw on it.
  const size_t ShotsBefore =
      std::filesystem::is_directory(DiskPath(Shots))
          ? static_cast<size_t>(std::distance(std::filesystem::directory_iterator(DiskPath(Shots)), {}))
          : 0;

  // The stage is advanced only after its actions have been done, so the value left at the end
  // tells where a broken visit stopped.
  enum class Stage { MainMenu, Lists, Chosen, Started, Walking, Screenshot, GalleryChange, Leaving, Restarted, Done };
  TMenuManager_IngameMenu& Ingame = *Manager->IngameMenu;
  Stage At = Stage::MainMenu;
  TVec3d WalkStart{};
  int Waited = 0;
  // Both names go through DiskPath so that they are compared in the same form.
  const auto OnDemoMap = [&] {
    return SameText1252(DiskPath(Engine.Level().FileName).string(), DiskPath(MapsFolder + "DemoMap.qMp").string());
  };
  // The key is held by setting its state directly, so it stays down over all following passes
  // until EndWalk clears it.
  const auto StartWalk = [&] {
    WalkStart = Engine.Actor().Position;
    KeyStates[kKeyW] = 1;
  };
  // Releases the key before checking, or the eye would walk on through the later stages. The
  // distance is the straight line from start to end, not the length of the path.
  const auto EndWalk = [&] {
    KeyStates[kKeyW] = 0;
    EXPECT_GT(Vec3dDistance(WalkStart, Engine.Actor().Position), 0.01);
  };
  const int Code = RunSteps(Form, [&] {
    switch (At) {
      case Stage::MainMenu:
        // Answering true without changing the stage means waiting: the same test is made again on
        // the next pass.
        if (Form.RenderMode() != 2 || !Manager->MainMenu->Form->Visible) return true;
        test::MenusClickOn(*Manager, *Manager->MainMenu->SinglePlayerButton);
        EXPECT_TRUE(Page.Form->Visible);
        At = Stage::Lists;
        return true;
      case Stage::Lists: {
        // The rows are compared only when both lists have taken their loading labels away; before
        // that they may be incomplete.
        if (Page.Galleries->LoadingLabel->Visible || Page.Maps->LoadingLabel->Visible) return true;
        EXPECT_EQ(Captions(*Page.Galleries->ListView),
                  (std::vector<std::string>{Qor_Text_Menu_SinglePlayer_Galleries_NoCategory, "Demo Gallery",
                                            "Intro Gallery"}));
        EXPECT_EQ(Captions(*Page.Maps->ListView), (std::vector<std::string>{"Demo Map"}));
        // A failed EXPECT does not stop the step, so this guard ends the visit before a row is
        // clicked that is not there. Two gallery rows are needed because row 0 is the category
        // header and row 1 is the gallery wanted.
        if (Page.Galleries->ListView->GetItemCount() < 2 || Page.Maps->ListView->GetItemCount() < 1) return false;
        test::MenusClickRow(*Manager, *Page.Galleries->ListView, 1);
        EXPECT_EQ(Page.Galleries->ListView->ItemIndex, 1);
        // The map list lies on its own tab, which must be opened before a click can reach its
        // rows.
        test::MenusClickOn(*Manager, *Page.Tabs[TMenuManager_SinglePlayer::kMapTab]);
        EXPECT_TRUE(Page.Roots[TMenuManager_SinglePlayer::kMapTab]->Visible);
        test::MenusClickRow(*Manager, *Page.Maps->ListView, 0);
        EXPECT_EQ(Page.Maps->ListView->ItemIndex, 0);
        EXPECT_EQ(Page.Maps->AuthorLabel->Caption, "Qorvex");
        EXPECT_GE(Page.Maps->Preview->Images.Count(), 1);
        if (const TDGL_Framework_ImageListEntry* Entry = Page.Maps->Preview->Images.GetEntry(0)) {
          EXPECT_TRUE(Entry->Owned);  // the map's own floor-plan picture, not the skin's
        }
        test::MenusClickOn(*Manager, *Page.Tabs[TMenuManager_SinglePlayer::kOptionsTab]);
        // Taking off the maximum brings the bar to 0 from whatever position it had, as long as it
        // stops at its lower end; the next check confirms that.
        Page.AdvancedOptions->BotsBar->ChangeBy(-TMenuManager_SinglePlayer_AdvancedOptions::kMaxBots);
        EXPECT_EQ(Page.AdvancedOptions->BotsBar->Position, 0);
        At = Stage::Chosen;
        return true;
      }
      case Stage::Chosen:
        test::MenusClickOn(*Manager, *Page.StartButton);
        // The page is locked once Start is clicked; the Leaving stage checks that it is usable
        // again.
        EXPECT_FALSE(Page.Form->Enabled);
        At = Stage::Started;
        return true;
      case Stage::Started:
        if (Form.RenderMode() != 4) return true;
        EXPECT_TRUE(Engine.LevelIsLoaded);
        EXPECT_EQ(Engine.GalleryFileName, "DemoGallery.qtp");
        EXPECT_TRUE(OnDemoMap()) << Engine.Level().FileName;
        {
          std::vector<std::string> Names;
          // A place without a plane adds an empty name, so the count still covers all places and
          // the gallery lookup below rejects the empty name.
          for (const TNodeRef<TLevel_Plane>& Place : Engine.PicturePlaces)
            Names.push_back(Place ? Place->Texture1Name : "");
          EXPECT_EQ(Names.size(), static_cast<size_t>(kPicturePlaces));
          // A set drops duplicates: if one of eight names came twice it would hold 7, so equal
          // sizes mean that no picture hangs twice.
          EXPECT_EQ(std::set<std::string>(Names.begin(), Names.end()).size(), Names.size());
          EXPECT_EQ(Engine.Gallery().PoolName, "Demo Gallery");
          const std::vector<std::string>& Gallery = Engine.Gallery().TextureNames;
          for (const std::string& Name : Names) {
            EXPECT_NE(std::find(Gallery.begin(), Gallery.end(), Name), Gallery.end()) << Name;
          }
        }
        EXPECT_FALSE(Manager->ProgressDialog->Form->Visible);
        StartWalk();
        At = Stage::Walking;
        return true;
      case Stage::Walking:
        // Passes 1 to 29 of the walk return here and the thirtieth ends it. Waited is then left at
        // 30.
        if (++Waited < kWalkPasses) return true;
        EndWalk();
        Form.TakeScreenshot();
        // Opening the menu waits for the next pass; the screenshot file itself is examined only
        // after the loop has ended.
        At = Stage::Screenshot;
        return true;
      case Stage::Screenshot:
        Form.Input()->FormKeyDown(VK_ESCAPE, TShiftState());
        EXPECT_TRUE(Ingame.Visible());
        EXPECT_EQ(VisibleTabs(Ingame),
                  (std::vector<std::string>{Qor_Text_Menu_Ingame_Tabs_Main, Qor_Text_Menu_Ingame_Tabs_PostFilter,
                                            Qor_Text_Menu_Ingame_Tabs_ChangeMap, Qor_Text_Menu_Ingame_Tabs_ChangeGallery,
                                            Qor_Text_Menu_Ingame_Tabs_Exit}));
        // In render mode 4 the clicks go through the form's input handlers, not through the menu
        // manager helpers used on the main menu pages.
        GameClickOn(Form, *Ingame.Menu->Tab(TMenuManager_IngameMenu_ChangeGallery::kTag));
        EXPECT_TRUE(Ingame.ChangeGallery->PageRoot->Visible);
        EXPECT_EQ(Captions(*Ingame.ChangeGallery->ListView),
                  (std::vector<std::string>{Qor_Text_Menu_SinglePlayer_Galleries_NoCategory, "Demo Gallery",
                                            "Intro Gallery"}));
        // Row 2 is "Intro Gallery", after the header in row 0 and the current gallery in row 1.
        GameClickRow(Form, *Ingame.ChangeGallery->ListView, 2);
        EXPECT_EQ(Ingame.ChangeGallery->ListView->ItemIndex, 2);
        GameClickOn(Form, *Ingame.ChangeGallery->ChangeButton);
        At = Stage::GalleryChange;
        return true;
      case Stage::GalleryChange:
        // This wait relies on the click having left render mode 4 before this pass; if the mode
        // were still 4, the checks below would see the old gallery.
        if (Form.RenderMode() != 4) return true;
        EXPECT_TRUE(Engine.LevelIsLoaded);
        // The file name and the title differ here: test.qtp is the gallery that the lists show as
        // "Intro Gallery".
        EXPECT_EQ(Engine.GalleryFileName, "test.qtp");
        EXPECT_EQ(Engine.Gallery().PoolName, "Intro Gallery");
        EXPECT_TRUE(OnDemoMap()) << Engine.Level().FileName;
        Form.Input()->FormKeyDown(VK_ESCAPE, TShiftState());
        EXPECT_TRUE(Ingame.Visible());
        // The Exit tab is opened first, since the button clicked next is on its page.
        GameClickOn(Form, *Ingame.Menu->Tab(TMenuManager_IngameMenu_Exit::kTag));
        GameClickOn(Form, *Ingame.Exit->Buttons[TMenuManager_IngameMenu_Exit::kExitToMenu]);
        At = Stage::Leaving;
        return true;
      case Stage::Leaving:
        if (Form.RenderMode() != 2) return true;
        EXPECT_FALSE(Engine.LevelIsLoaded);
        EXPECT_FALSE(Ingame.Visible());
        EXPECT_TRUE(Page.Form->Visible);
        EXPECT_TRUE(Page.Form->Enabled);
        // The page keeps its own choice, rows 1 and 0, although the gallery was changed during the
        // visit. Start can therefore be clicked at once, and the demo gallery is expected again.
        EXPECT_EQ(Page.Galleries->ListView->ItemIndex, 1);
        EXPECT_EQ(Page.Maps->ListView->ItemIndex, 0);
        test::MenusClickOn(*Manager, *Page.StartButton);
        // Without this reset Waited would still be 30: the Restarted stage would skip StartWalk
        // and end the walk on its first pass, measuring from the old start point.
        Waited = 0;
        At = Stage::Restarted;
        return true;
      case Stage::Restarted:
        if (Form.RenderMode() != 4) return true;
        // True only on the first pass in render mode 4, because the increment below follows
        // directly; the walk is started once.
        if (Waited == 0) {
          EXPECT_EQ(Engine.GalleryFileName, "DemoGallery.qtp");
          StartWalk();
        }
        if (++Waited < kWalkPasses) return true;
        EndWalk();
        At = Stage::Done;
        return false;
      // Not reached in a normal run, as RunSteps stops after the first false; it keeps the switch
      // complete.
      case Stage::Done:
        return false;
    }
    return false;
  });
  EXPECT_EQ(Code, 0);
  // The exit code alone is not enough: a step that gives up early also closes the window in the
  // ordinary way.
  EXPECT_EQ(At, Stage::Done);

  ASSERT_TRUE(std::filesystem::is_directory(DiskPath(Shots)));
  std::vector<std::filesystem::path> Files(std::filesystem::directory_iterator(DiskPath(Shots)), {});
  // The whole visit must have written exactly one file.
  ASSERT_EQ(Files.size(), ShotsBefore + 1);
  std::ifstream In(Files.back(), std::ios::binary);
  const std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  const Picture Shot = ReadPicture(Bytes);
  ASSERT_FALSE(Shot.empty());
  // Values per pixel: a 640 by 480 picture with 921600 values gives 3.
  const size_t Unit = Shot.pixels.size() / (static_cast<size_t>(Shot.width) * static_cast<size_t>(Shot.height));
  std::set<std::vector<uint8_t>> Colours;
  // Collects distinct colours and stops at the second, so an ordinary picture is settled after few
  // pixels. At most three values of a pixel are compared, so a difference in a fourth channel
  // alone does not count as another colour.
  for (size_t At2 = 0; At2 + Unit <= Shot.pixels.size() && Colours.size() < 2; At2 += Unit) {
    Colours.insert(
        std::vector<uint8_t>(Shot.pixels.begin() + static_cast<std::ptrdiff_t>(At2),
                             Shot.pixels.begin() + static_cast<std::ptrdiff_t>(At2 + std::min<size_t>(Unit, 3))));
  }
  // A picture of a single colour, such as an empty frame, fails here.
  EXPECT_GE(Colours.size(), 2u);
}

// A shorter visit with the same step scheme. The set is written before the loop starts, so it is
// on disk when the single-player page is opened, and it is followed from its list row to the
// pixels of the textures on the walls.
TEST_F(SinglePlayerVisit, ASetTheBuilderSavedInACategoryFromTheListToTheWalls) {
  TMainForm& Form = Harness.Start();
  Manager = dynamic_cast<TQorvexMenuManager*>(Form.Menus());
  ASSERT_NE(Manager, nullptr);
  TMenuManager_SinglePlayer& Page = *Manager->SinglePlayer;
  TQorvexEngine_MultiPlayerGame& Engine = *Form.Engine();
  // Saved by the builder's writer into the user's picture-set folder, in the category "Holiday":
  // two pictures without a comment, one whose comment is only blanks.
  test::SaveQuarteredSet(DiskPath(UserGalleriesFolder) / "Holiday" / "Quarters.qtp", "Quarters",
                         {{{64, 64}, ""}, {{128, 64}, "   "}, {{48, 96}, ""}});
  // The texture names expected on the walls, one for each of the three pictures saved above.
  const std::set<std::string> Pictures = {"Image1", "Image2", "Image3"};
  // Row 4 of the list: the no-category header, the two shipped galleries, the header "Holiday".
  constexpr int32_t kSetRow = 4;

  enum class Stage { MainMenu, Lists, Started, Done };
  Stage At = Stage::MainMenu;
  const int Code = RunSteps(Form, [&] {
    switch (At) {
      case Stage::MainMenu:
        if (Form.RenderMode() != 2 || !Manager->MainMenu->Form->Visible) return true;
        test::MenusClickOn(*Manager, *Manager->MainMenu->SinglePlayerButton);
        At = Stage::Lists;
        return true;
      case Stage::Lists: {
        if (Page.Galleries->LoadingLabel->Visible || Page.Maps->LoadingLabel->Visible) return true;
        const TDGL_Framework_ListView& List = *Page.Galleries->ListView;
        EXPECT_EQ(Captions(List), (std::vector<std::string>{Qor_Text_Menu_SinglePlayer_Galleries_NoCategory,
                                                            "Demo Gallery", "Intro Gallery", "Holiday", "Quarters"}));
        // Row 4 exists only if the list has at least five rows, hence the comparison with "less
        // than or equal".
        if (List.GetItemCount() <= kSetRow || Page.Maps->ListView->GetItemCount() < 1) return false;
        // The row's first sub-item shows the number of pictures in the set.
        EXPECT_EQ(SubItemText(*List.GetItem(kSetRow), 0), "3");
        test::MenusClickRow(*Manager, List, kSetRow);
        EXPECT_EQ(List.ItemIndex, kSetRow);
        EXPECT_EQ(Page.Galleries->Preview->Images.Count(), 3);
        test::MenusClickOn(*Manager, *Page.Tabs[TMenuManager_SinglePlayer::kMapTab]);
        test::MenusClickRow(*Manager, *Page.Maps->ListView, 0);
        test::MenusClickOn(*Manager, *Page.Tabs[TMenuManager_SinglePlayer::kOptionsTab]);
        Page.AdvancedOptions->BotsBar->ChangeBy(-TMenuManager_SinglePlayer_AdvancedOptions::kMaxBots);
        test::MenusClickOn(*Manager, *Page.StartButton);
        At = Stage::Started;
        return true;
      }
      case Stage::Started: {
        if (Form.RenderMode() != 4) return true;
        EXPECT_TRUE(Engine.LevelIsLoaded);
        // For a set in a category the engine's file name includes the category folder, joined by a
        // backslash; the shipped galleries have the bare file name.
        EXPECT_EQ(Engine.GalleryFileName, "Holiday\\Quarters.qtp");
        EXPECT_EQ(Engine.Gallery().PoolName, "Quarters");
        std::set<std::string> Hung;
        for (const TNodeRef<TLevel_Plane>& Place : Engine.PicturePlaces) {
          // Places without a plane are passed over here; the comparison after the loop still
          // demands that all three pictures hang somewhere.
          if (!Place) continue;
          Hung.insert(Place->Texture1Name);
          const TglBitmap2D* Texture = Engine.Gallery().Textures.FindTexture(Place->Texture1Name);
          EXPECT_NE(Texture, nullptr) << Place->Texture1Name;
          // The failed EXPECT above does not leave the loop, so this keeps the null pointer from
          // being used in the next check.
          if (Texture == nullptr) continue;
          EXPECT_TRUE(test::HoldsQuarters(test::ReadTexture(Texture->ID()), 24)) << Place->Texture1Name;
        }
        // Compared as sets, because three pictures on eight places must repeat: each has to hang
        // at least once, and nothing else may.
        EXPECT_EQ(Hung, Pictures);
        At = Stage::Done;
        return false;
      }
      case Stage::Done:
        return false;
    }
    return false;
  });
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(At, Stage::Done);
}

}  // namespace
}  // namespace qorvex::viewer
