// The in-game menu over a single-player visit of the real engine on the build's demo content:
// Change Map and Change Gallery copy the single-player lists and reload through the main-thread
// queue (drained after each click), a change that cannot be played keeps the visit, and
// "Exit game" ends the run through the close query.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/language_texts.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/image_list.h"
#include "gui/ingame_menu.h"
#include "gui/menu_manager.h"
#include "gui/single_player_menu.h"
#include "gui/single_player_scans.h"
#include "level/level.h"
#include "level/map_message_recorder.h"
#include "level/plane.h"
#include "main_form_harness.h"
#include "platform/disk_path.h"
#include "platform/main_thread_queue.h"
#include "platform/text_encoding.h"
#include "platform/virtual_keys.h"
#include "support/temp_dir.h"
#include "viewer/main_form.h"
#include "viewer/viewer_input.h"

namespace qorvex::viewer {
namespace {

using test::MainFormHarness;
using viewer::TMainForm;

// Upper bound on the passes of the exit test's self-posting task: pass 2001 records a failure and
// closes the window, so a run that ignores "Exit game" fails instead of hanging.
constexpr int kMaxPasses = 2000;

// Keeps the list's order and includes header rows, so comparing the result checks the number,
// order and kind of rows at once.
std::vector<std::string> Captions(const TDGL_Framework_ListView& List) {
  std::vector<std::string> Texts;
  for (const auto& Item : List.Items()) Texts.push_back(Item->Caption);
  return Texts;
}

// Both sides go through DiskPath first, so a path as the engine or a list holds it compares by the
// file it names on disk, not by its spelling.
bool SamePath(const std::string& A, const std::string& B) {
  return SameText1252(DiskPath(A).string(), DiskPath(B).string());
}

// Form and Manager are borrowed pointers, null until Start has run, so each test calls Start
// before touching them.
class IngameMenuVisit : public testing::Test {
 protected:
  void SetUp() override {
    // Has to come before Harness.Start: Start casts the form's menus to TQorvexMenuManager, which
    // this factory supplies.
    InstallMenuManagerFactory();
    Harness.SetParameters({"-skipintro"});
  }

  // The started viewer with the single-player lists scanned.
  void Start() {
    Form = &Harness.Start();
    Manager = dynamic_cast<TQorvexMenuManager*>(Form->Menus());
    ASSERT_NE(Manager, nullptr);
    Manager->ShowSinglePlayer(nullptr);
    ASSERT_TRUE(test::WaitForSinglePlayerScans(*Manager->SinglePlayer));
    // Runs what showing the menu and scanning left queued, so that a test's first ClickAndDrain
    // runs only the steps of its own click.
    MainThreadQueue::Process().Drain();
  }
  // Assigning ItemIndex is paired with an explicit call of the handler, which is what makes the
  // page react to the row; a list without a handler just gets the index.
  static void Select(TDGL_Framework_ListView& List, int32_t Index) {
    List.ItemIndex = Index;
    if (List.OnSelChanged) List.OnSelChanged(&List);
  }
  // A click on Button, then the queued steps.
  static void ClickAndDrain(TDGL_Framework_Button& Button) {
    // Calls the handler directly, with no hit test, so the button's position does not matter here;
    // GameClickOn is the way through real mouse input.
    Button.OnClick(&Button);
    MainThreadQueue::Process().Drain();
  }
  // Clicks the control's centre through the viewer's input, cut to whole pixels: edges 10 and 21
  // give 15. The control must be showing, as the hit goes by position. The press carries ssLeft
  // and the release an empty shift state, the button being up by then.
  void GameClickOn(const TDGL_Framework_GUIObject& Control) const {
    const TGuiRect Rect = Control.GetAbsoluteRect();
    const auto X = static_cast<int32_t>((Rect.Left + Rect.Right) / 2);
    const auto Y = static_cast<int32_t>((Rect.Top + Rect.Bottom) / 2);
    Form->Input()->GLRenderMouseDown(TMouseButton::mbLeft, ssLeft, X, Y);
    Form->Input()->GLRenderMouseUp(TMouseButton::mbLeft, TShiftState(), X, Y);
  }

  MainFormHarness Harness;
  TMainForm* Form = nullptr;
  TQorvexMenuManager* Manager = nullptr;
};

TEST_F(IngameMenuVisit, ChangeMapAndGalleryAloneReloadTheVisit) {
  // A fatal assertion inside Start only leaves Start; this wrapper ends the test too, before a
  // null Manager is used.
  ASSERT_NO_FATAL_FAILURE(Start());
  TQorvexEngine_MultiPlayerGame& Engine = *Form->Engine();
  TMenuManager_IngameMenu& Menu = *Manager->IngameMenu;
  TDGL_Framework_Form& Window = *Manager->SinglePlayer->Form;
  ASSERT_TRUE(Harness.LoadDemoMap());

  TMenuManager_IngameMenu_ChangeMap& Maps = *Menu.ChangeMap;
  Menu.ShowPage(TMenuManager_IngameMenu_ChangeMap::kTag);
  ASSERT_EQ(Captions(*Maps.ListView), std::vector<std::string>{"Demo Map"});
  EXPECT_TRUE(SamePath(SubItemText(*Maps.ListView->GetItem(0), Maps.FileColumn), MapsFolder + "DemoMap.qMp"));
  Select(*Maps.ListView, 0);
  ASSERT_GE(Maps.Preview->Images.Count(), 1);
  EXPECT_TRUE(Maps.Preview->Images.GetEntry(0)->Owned);  // the map's own picture
  ClickAndDrain(*Maps.ChangeButton);
  // The single-player window stays disabled while a visit is on; the last case below, with no
  // level left, expects it enabled again.
  EXPECT_FALSE(Window.Enabled);
  EXPECT_TRUE(Engine.LevelIsLoaded);
  EXPECT_EQ(Form->RenderMode(), 4);
  // Only the map was chosen, so the gallery of the running visit has to carry over.
  EXPECT_EQ(Engine.GalleryFileName, "DemoGallery.qtp");

  TMenuManager_IngameMenu_ChangeGallery& Galleries = *Menu.ChangeGallery;
  Menu.ShowPage(TMenuManager_IngameMenu_ChangeGallery::kTag);
  // Row 0 is the category header, so the galleries start at index 1: Select with 2 picks "Intro
  // Gallery", with 1 "Demo Gallery".
  ASSERT_EQ(Captions(*Galleries.ListView),
            (std::vector<std::string>{Qor_Text_Menu_SinglePlayer_Galleries_NoCategory, "Demo Gallery",
                                      "Intro Gallery"}));
  const TDGL_Framework_ListItem& Header = *Galleries.ListView->GetItem(0);
  EXPECT_EQ(Header.CustomAlign, 2);
  EXPECT_EQ(Header.HighlightMode, 1);
  Select(*Galleries.ListView, 2);
  EXPECT_GE(Galleries.Preview->Images.Count(), 1);
  ClickAndDrain(*Galleries.ChangeButton);
  EXPECT_TRUE(Engine.LevelIsLoaded);
  EXPECT_EQ(Form->RenderMode(), 4);
  // The file is named differently from its gallery: "test.qtp" is what the row "Intro Gallery"
  // loads, as the pool name below confirms.
  EXPECT_EQ(Engine.GalleryFileName, "test.qtp");
  EXPECT_TRUE(SamePath(Engine.Level().FileName, MapsFolder + "DemoMap.qMp"));
  EXPECT_EQ(Engine.Gallery().PoolName, "Intro Gallery");
  const std::vector<std::string>& Pictures = Engine.Gallery().TextureNames;
  // Without this the loop would pass on an empty list. Each place must show a texture of the new
  // gallery, which proves the pictures were hung again and not left from the old one.
  ASSERT_FALSE(Engine.PicturePlaces.empty());
  for (const TNodeRef<TLevel_Plane>& Place : Engine.PicturePlaces) {
    ASSERT_TRUE(Place);
    EXPECT_NE(std::find(Pictures.begin(), Pictures.end(), Place->Texture1Name), Pictures.end())
        << Place->Texture1Name;
  }

  // A change that cannot be played is refused, the box titled by what failed and saying why with
  // the file in disk form, and the visit goes on untouched: a missing map (error 13, no box), a
  // map cut short, a gallery cut short.
  test::MapMessageRecorder Messages;
  // Writes all but the last 100 bytes of Source to Copy and returns Copy: 5000 bytes become 4900.
  // Source must hold at least 100 bytes, since the unsigned subtraction would otherwise wrap and
  // substr would keep everything.
  const auto CutCopy = [](const std::string& Source, const std::string& Copy) {
    const std::string Bytes = test::ReadFileBytes(DiskPath(Source));
    test::WriteFileBytes(DiskPath(Copy), Bytes.substr(0, Bytes.size() - 100));
    return Copy;
  };
  const std::string CutMap = CutCopy(MapsFolder + "DemoMap.qMp", UserMapsFolder + "Cut.qMp");
  const std::string CutGallery = CutCopy(GalleriesFolder + "DemoGallery.qtp", UserGalleriesFolder + "Cut.qtp");
  // Taken after the last successful change and used only for its address: a refused change must
  // leave this very plane in place.
  const TLevel_Plane* const FirstPlace = Engine.PicturePlaces.front().Get();
  // An empty Caption means that no box is expected. Text is only the beginning of the message,
  // since the file's path follows it.
  struct Refusal {
    TMenuManager_IngameMenu_ChangeList* Page;
    std::string File;
    std::string Caption;
    std::string Text;
  };
  // The cases share one engine and run in order, so each also checks that the refusal before it
  // left a visit that can still refuse properly.
  for (const Refusal& Case : {Refusal{&Maps, MapsFolder + "Missing.qMp", "", ""},
                              Refusal{&Maps, CutMap, "Error loading map", "The map can not be loaded, it is damaged: "},
                              Refusal{&Galleries, CutGallery, "Error loading gallery",
                                      "The gallery can not be hung, it is damaged: "}}) {
    SCOPED_TRACE(Case.File);
    Case.Page->AddRow(Case.File, "Refused");
    Menu.ShowPage(Case.Page == &Maps ? TMenuManager_IngameMenu_ChangeMap::kTag : TMenuManager_IngameMenu_ChangeGallery::kTag);
    // The row added above is the last one, also after ShowPage, so the index is taken from the
    // count: the second map case finds its row behind that of the first.
    Select(*Case.Page->ListView, Case.Page->ListView->GetItemCount() - 1);
    ClickAndDrain(*Case.Page->ChangeButton);
    EXPECT_TRUE(Engine.LevelIsLoaded);
    EXPECT_EQ(Form->RenderMode(), 4);
    EXPECT_FALSE(Window.Enabled);
    EXPECT_TRUE(SamePath(Engine.Level().FileName, MapsFolder + "DemoMap.qMp"));
    EXPECT_EQ(Engine.GalleryFileName, "test.qtp");
    EXPECT_EQ(Engine.Gallery().PoolName, "Intro Gallery");
    ASSERT_FALSE(Engine.PicturePlaces.empty());
    EXPECT_EQ(Engine.PicturePlaces.front().Get(), FirstPlace);  // not hung afresh
    // Taken in every case, so that the count of one below covers this case's box alone.
    const std::vector<test::TMapMessage> Shown = Messages.Take();
    if (Case.Caption.empty()) {
      EXPECT_TRUE(Shown.empty());
      continue;
    }
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, Case.Caption);
    // rfind from position 0 can match only at the start, so this is a prefix test; a mismatch
    // gives npos.
    EXPECT_EQ(Shown[0].Text.rfind(Case.Text, 0), 0u) << Shown[0].Text;
    EXPECT_TRUE(Shown[0].Text.ends_with("\r\n" + DiskPath(Case.File).string())) << Shown[0].Text;
  }

  // Without a level a gallery change has no map to play: refused, the window given back.
  Engine.UnloadLevel(true);
  // Still "Demo Gallery", as the refused rows were added behind it. The file name staying
  // "test.qtp" therefore shows that the choice was not taken over.
  Select(*Galleries.ListView, 1);
  ClickAndDrain(*Galleries.ChangeButton);
  EXPECT_FALSE(Engine.LevelIsLoaded);
  EXPECT_TRUE(Window.Enabled);
  EXPECT_EQ(Engine.GalleryFileName, "test.qtp");
}

TEST_F(IngameMenuVisit, ExitGameEndsTheRunThroughTheCloseQuery) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Harness.LoadDemoMap());
  TMenuManager_IngameMenu& Menu = *Manager->IngameMenu;
  int Passes = 0;
  bool Ended = false;
  // A std::function, so that the lambda can post itself again. It refers to this test's locals,
  // and must not run after they are gone.
  std::function<void()> Task = [&] {
    // Returning before the Post at the end breaks the chain, so the final Drain can empty the
    // queue.
    if (Ended) return;
    if (++Passes > kMaxPasses) {
      ADD_FAILURE() << "the run did not end";
      Form->CloseMainWindow();
      return;
    }
    if (Passes == 1) {
      Form->Input()->FormKeyDown(VK_ESCAPE, TShiftState());
      EXPECT_TRUE(Menu.Visible());
      // The tab comes first, since the exit button can be hit only once its page is up.
      GameClickOn(*Menu.Menu->Tab(TMenuManager_IngameMenu_Exit::kTag));
      GameClickOn(*Menu.Exit->Buttons[TMenuManager_IngameMenu_Exit::kExitGame]);
      EXPECT_TRUE(Menu.Visible());  // nothing freed during the click
    }
    MainThreadQueue::Process().Post(Task);
  };
  MainThreadQueue::Process().Post(Task);
  EXPECT_EQ(Form->Run(), 0);
  // Tells a real exit from the fallback above, which closes the window only after 2000 passes.
  EXPECT_LT(Passes, 10);
  // The task still queued goes before the test's frame does.
  Ended = true;
  MainThreadQueue::Process().Drain();
}

}  // namespace
}  // namespace qorvex::viewer
