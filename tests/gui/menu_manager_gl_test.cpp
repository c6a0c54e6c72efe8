// The menu manager on the EGL test context: creation, the skin, building the pages, the log
// window, skins, layout, language texts, input and drawing.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_files.h"
#include "core/language_texts.h"
#include "core/texture_pool_entry.h"
#include "gui/button.h"
#include "gui/debug_window.h"
#include "gui/form.h"
#include "gui/ingame_menu.h"
#include "gui/list_view.h"
#include "gui/lobby.h"
#include "gui/main_menu.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_input_dialog.h"
#include "gui/menu_manager_fixture.h"
#include "gui/menu_open_dialog.h"
#include "gui/menu_progress_dialog.h"
#include "gui/options_menu_video.h"
#include "gui/picture_info.h"
#include "gui/progress_bar.h"
#include "gui/single_player_menu.h"
#include "gui/text_box.h"
#include "platform/disk_path.h"
#include "platform/gl_window_font.h"
#include "sound/default_playlists.h"
#include "sound/spectrum_display.h"
#include "support/gl_pixels.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::MenuManagerTest;
using test::NearRgba;
using test::ReadFramePixel;
using test::Rgba;

// The whole log line as AddLog builds it for the colour "RED": the time in blue, then the message
// in red, each between text tags. The time matches because the fixture's SetUp fixes the local
// clock before it makes the manager. A change of the markup in AddLog has to be made here too.
constexpr char kNotFoundLine[] =
    "[/COLOR=BLUE\\][/TEXT\\][12:03:04][/TEXT\\][/COLOR=RED\\][/TEXT\\]Could not find the menu texture "
    "package![/TEXT\\]";

// The four dialog forms of the manager.
std::array<TDGL_Framework_Form*, 4> DialogForms(const TQorvexMenuManager& Manager) {
  // Reads the form pointers at the moment of the call, so call it after StartMenus, once
  // BuildPages has made the forms. The test of BuildPages checks these pointers for null; the
  // layout test uses them without a check.
  return {Manager.InputDialog->Form, Manager.ProgressDialog->Form, Manager.ConfirmDialog->Form,
          Manager.OpenDialog->Form};
}

// Looks at the manager straight from its constructor, without StartMenus, so what is checked here
// must exist before a skin is loaded or a page is built.
TEST_F(MenuManagerTest, CreateMakesTheFontsRootsAndPages) {
  const struct {
    TGLWindowFont* font;
    const char* face;
    bool bold;
  } Fonts[] = {{manager->CaptionFont.get(), "Arial", true},
               {manager->TextFont.get(), "Verdana", false},
               {manager->EditFont.get(), "MS Sans Serif", false}};
  for (const auto& Font : Fonts) {
    EXPECT_EQ(Font.font->Canvas().Font.Name, Font.face);
    EXPECT_EQ(Font.font->Canvas().Font.Size, 8);
    EXPECT_EQ(Font.font->Canvas().Font.Bold, Font.bold);
  }
  // ASSERT rather than EXPECT: the checks below lean on both roots, so the test ends here if one
  // is missing.
  ASSERT_NE(manager->MenusRoot, nullptr);
  ASSERT_NE(manager->DialogsRoot, nullptr);
  EXPECT_NE(manager->MenusRoot.get(), manager->DialogsRoot.get());
  EXPECT_EQ(manager->MenuTextFont(), manager->TextFont.get());

  const TMenuManager_MainMenu& Main = *manager->MainMenu;
  EXPECT_EQ(Main.CaptionFont, manager->CaptionFont.get());
  EXPECT_EQ(Main.TextFont, manager->TextFont.get());
  EXPECT_EQ(Main.EditFont, manager->EditFont.get());
  EXPECT_EQ(Main.SkinPool, manager->SkinPool.get());
  EXPECT_EQ(Main.Root, manager->MenusRoot.get());
  EXPECT_EQ(Main.DeviceContext, CurrentGLContext());
  EXPECT_EQ(Main.Manager, manager.get());
  const TMenuManager_Base* Dialogs[] = {manager->InputDialog.get(), manager->ProgressDialog.get(),
                                        manager->ConfirmDialog.get(), manager->OpenDialog.get()};
  // The dialogs share the main menu's fonts, skin pool and device context. Their Root is the menus
  // root as well, although BuildPages later puts their forms under the dialogs root, so Root does
  // not tell where a dialog's form hangs.
  for (const TMenuManager_Base* Dialog : Dialogs) {
    EXPECT_EQ(Dialog->CaptionFont, Main.CaptionFont);
    EXPECT_EQ(Dialog->TextFont, Main.TextFont);
    EXPECT_EQ(Dialog->EditFont, Main.EditFont);
    EXPECT_EQ(Dialog->SkinPool, Main.SkinPool);
    EXPECT_EQ(Dialog->Root, Main.Root);
    EXPECT_EQ(Dialog->DeviceContext, Main.DeviceContext);
    EXPECT_EQ(Dialog->Manager, manager.get());
  }
  EXPECT_FALSE(manager->Spectrum->Active);
  EXPECT_FALSE(manager->Spectrum->Visible);
  EXPECT_EQ(manager->Spectrum->TextureWidth, 256);
  EXPECT_EQ(manager->Spectrum->TextureHeight, 128);
  EXPECT_EQ(&manager->Host(), &host);
  EXPECT_EQ(manager->Engine(), nullptr);
  EXPECT_EQ(RunningMenuManager(), manager.get());
  // The constructor opened the menu sounds.
  EXPECT_FALSE(MenuSoundsPlaylists->Playlists.empty());
  // The manager takes itself out of RunningMenuManager when it is destroyed. The reset in TearDown
  // then meets an empty pointer, which does nothing.
  manager.reset();
  EXPECT_EQ(RunningMenuManager(), nullptr);
}

// Where "GUIMenu.qtp" lies, and whether the manager finds it.
struct SkinPlace {
  // Becomes the last part of the test's name, so it may hold only letters and digits and must
  // differ from case to case.
  const char* name;
  // True writes the package to the program's textures folder, false to the user's.
  bool inProgramFolder;
  // Goes into the global UseApplicationFolder before the menus start, because LoadSkin looks for
  // the package by it.
  bool useApplicationFolder;
  const char* fileName;
  bool found;
};

// WithParamInterface adds the parameter to the existing fixture, so these cases run with the same
// folders, clock and sound package as the plain tests.
class SkinLookupTest : public MenuManagerTest, public testing::WithParamInterface<SkinPlace> {};

TEST_P(SkinLookupTest, FindsThePackage) {
  const SkinPlace& Place = GetParam();
  UseApplicationFolder = Place.useApplicationFolder;
  // One texture alone has a name that starts with "background", so the random choice has a single
  // outcome: BackgroundChoice must be 0 when the package is found, and stays -1 when it is not.
  WriteSkin(Place.inProgramFolder ? folders.Textures() : folders.UserTextures(), Place.fileName,
            {{"skin1"}, {"cursor"}, {"backgroundOne", 255, 0, 0}});
  StartMenus();
  if (Place.found) {
    EXPECT_TRUE(manager->SkinPool->IsOpen);
    EXPECT_EQ(manager->SkinPool->Quality, 1.0f);
    // An open pool is not enough: this also makes sure that the textures named in the package were
    // really loaded, as a picture that fails to decode leaves the pool open.
    for (const std::string& Name : manager->SkinPool->TextureNames) {
      EXPECT_NE(manager->SkinPool->Textures.FindTexture(Name), nullptr) << Name;
    }
    EXPECT_EQ(manager->BackgroundChoice, 0);
    EXPECT_TRUE(LogLines().empty());
  } else {
    EXPECT_FALSE(manager->SkinPool->IsOpen);
    EXPECT_EQ(manager->BackgroundChoice, -1);
    EXPECT_EQ(LogLines(), std::vector<std::string>{kNotFoundLine});
  }
}

// The second case shows that upper and lower case do not matter in the file name. The third and
// fourth put the same file in the user's folder and differ only in the flag, which decides whether
// that folder is searched. The last shows that the name must match to its end: ".qtp.bak" is not
// taken.
INSTANTIATE_TEST_SUITE_P(
    Places, SkinLookupTest,
    testing::Values(SkinPlace{"Program", true, false, "GUIMenu.qtp", true},
                    SkinPlace{"ProgramOtherCase", true, false, "guimenu.QTP", true},
                    SkinPlace{"UserStorage", false, false, "GUIMenu.qtp", true},
                    SkinPlace{"UserFolderWithApplicationStorage", false, true, "GUIMenu.qtp", false},
                    SkinPlace{"OtherName", true, false, "GUIMenu.qtp.bak", false}),
    [](const testing::TestParamInfo<SkinPlace>& Info) { return std::string(Info.param.name); });

TEST_F(MenuManagerTest, CorruptSkinIsReportedLikeAMissingOne) {
  std::ofstream(folders.Textures() / "GUIMenu.qtp", std::ios::binary) << "not a package at all";
  StartMenus();
  EXPECT_FALSE(manager->SkinPool->IsOpen);
  EXPECT_EQ(manager->BackgroundChoice, -1);
  EXPECT_EQ(LogLines(), std::vector<std::string>{kNotFoundLine});
  // Controls stay untextured: the skin pool gives nothing to bind.
  EXPECT_EQ(manager->SkinPool->Textures.FindTexture("skin1"), nullptr);
}

TEST_F(MenuManagerTest, ASkinTextureThatDoesNotDecodeIsReportedAndTheOthersLoad) {
  // Built by hand because WriteSkin makes its pictures with SolidBmp and so cannot write a broken
  // one. As there, a texture takes two entries of the same name, DATA and EXTENSION.
  std::vector<test::PackedFile> Files;
  Files.push_back(test::TextureFile("skin1", "DATA", test::SolidBmp(4, 4, 200, 0, 0)));
  Files.push_back(test::TextureFile("skin1", "EXTENSION", ".bmp"));
  // The data begins with the two letters of a bitmap file, but no valid header follows, so the
  // decoding of this one texture fails and not the opening of the package.
  Files.push_back(test::TextureFile("skin2", "DATA", "BM not a bitmap"));
  Files.push_back(test::TextureFile("skin2", "EXTENSION", ".bmp"));
  std::filesystem::create_directories(folders.Textures());
  std::ofstream(folders.Textures() / "GUIMenu.qtp", std::ios::binary) << test::BuildPackage(Files);
  StartMenus();
  EXPECT_TRUE(manager->SkinPool->IsOpen);
  EXPECT_NE(manager->SkinPool->Textures.FindTexture("skin1"), nullptr);
  // Exactly one line: the good texture adds none, and the package itself counts as found. ASSERT,
  // because the next line reads element 0.
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find("skin2"), std::string::npos) << LogLines()[0];
}

TEST_F(MenuManagerTest, BackgroundNamesAndChoice) {
  // Four names contain "background" in some case, but "mybackground" does not start with it and
  // must be left out. The three others are expected in the order in which they are written here.
  WriteSkin(folders.Textures(), "GUIMenu.qtp",
            {{"Background_A"}, {"skin1"}, {"mybackground"}, {"backgroundB"}, {"BACKGROUNDc"}});
  // The seed has to be set before LoadSkin, which draws the number for the background.
  manager->BackgroundRandom.SetSeed(12345);
  manager->LoadSkin();
  EXPECT_EQ(manager->BackgroundNames, (std::vector<std::string>{"Background_A", "backgroundB", "BACKGROUNDc"}));
  // A second generator with the same seed must give the same index. This holds only while LoadSkin
  // takes the first number after the seeding and asks for a number below the count of backgrounds,
  // here 3. A draw added before it would break the test.
  TRandomGenerator Expected(12345);
  EXPECT_EQ(manager->BackgroundChoice, static_cast<int32_t>(Expected.NextBelow(3)));

  // Several seeds: always one of the three.
  for (uint32_t Seed = 0; Seed < 20; ++Seed) {
    manager->BackgroundRandom.SetSeed(Seed);
    manager->LoadSkin();
    EXPECT_GE(manager->BackgroundChoice, 0);
    EXPECT_LT(manager->BackgroundChoice, 3);
  }
}

TEST_F(MenuManagerTest, BackgroundChoiceWithNoneOrOne) {
  WriteSkin(folders.Textures(), "GUIMenu.qtp", {{"skin1"}});
  // LoadSkin is called three times on one manager, with the package rewritten in between, so names
  // and choice must be replaced by each call and not added to. BuildPages is not needed for that.
  manager->LoadSkin();
  EXPECT_TRUE(manager->BackgroundNames.empty());
  EXPECT_EQ(manager->BackgroundChoice, -1);
  WriteSkin(folders.Textures(), "GUIMenu.qtp", {{"skin1"}, {"background"}});
  manager->LoadSkin();
  EXPECT_EQ(manager->BackgroundNames, std::vector<std::string>{"background"});
  EXPECT_EQ(manager->BackgroundChoice, 0);
  // A skin that no longer opens leaves no picture of the old one.
  std::ofstream(folders.Textures() / "GUIMenu.qtp", std::ios::binary | std::ios::trunc) << "broken";
  // The failed load writes to standard error; the text is caught and dropped to keep the test
  // output short, since other tests check the message.
  testing::internal::CaptureStderr();
  manager->LoadSkin();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(manager->BackgroundNames.empty());
  EXPECT_EQ(manager->BackgroundChoice, -1);
}

TEST_F(MenuManagerTest, BuildPagesMakesTheDialogsAndTheLogWindow) {
  // No log box exists yet, so the manager keeps these two lines in PendingLog. BuildPages moves
  // them to the box in the same order and frees the list, which is why PendingLog is null further
  // down.
  manager->AddLog("early one", "RED");
  manager->AddLog("early two", "");
  WriteStandardSkin();
  StartMenus();
  for (TDGL_Framework_Form* Form : DialogForms(*manager)) {
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->Parent(), manager->DialogsRoot.get());
  }
  TDGL_Framework_GUIRootComponent& Menus = *manager->MenusRoot;
  ASSERT_NE(manager->LogForm, nullptr);
  // The log form must be the last child of the menus root. Later code and tests rely on this
  // order, for example for what is freed after the log box.
  EXPECT_EQ(Menus.Children.GetItem(Menus.Children.Count() - 1), manager->LogForm);
  EXPECT_EQ(manager->MainMenu->Form->Parent(), &Menus);
  const TDGL_Framework_Form& Log = *manager->LogForm;
  EXPECT_EQ(Log.Width, 320);
  EXPECT_EQ(Log.Height, 220);
  EXPECT_EQ(Log.Left, 0);
  EXPECT_EQ(Log.Top, 0);
  EXPECT_EQ(Log.Color, (TVec4f{0, 0, 0, 0.1f}));
  EXPECT_FALSE(Log.Visible);
  EXPECT_FALSE(manager->LogWindowVisible());
  // The cast to a reference throws if the child at this index is not a label, so a changed order
  // of a form's children fails here instead of reading a wrong object.
  const auto& Caption =
      dynamic_cast<const TDGL_Framework_Label&>(*Log.Children.GetItem(TMenuManager_Base::kFormCaptionIndex));
  EXPECT_EQ(Caption.Caption, "LOG WINDOW");
  const TDGL_Framework_Textbox& Box = *manager->LogBox;
  EXPECT_EQ(Box.Parent(), &Log);
  // TGuiRect only serves to compare four numbers at once: its last two fields hold width and
  // height here, not the right and bottom edges.
  EXPECT_EQ((TGuiRect{Box.Left, Box.Top, Box.Width, Box.Height}), (TGuiRect{10, 30, 300, 150}));
  EXPECT_EQ(Box.Name, "logwindow");
  EXPECT_TRUE(Box.Box->WordWrap);
  EXPECT_TRUE(Box.Box->FadeEdges);
  EXPECT_TRUE(Box.Box->UseMarkup);
  EXPECT_EQ(Box.Box->Color, (TVec4f{0, 0, 0, 0.3f}));
  const TDGL_Framework_Button& Close = *manager->LogCloseButton;
  EXPECT_EQ((TGuiRect{Close.Left, Close.Top, Close.Width, Close.Height}), (TGuiRect{10, 185, 300, 20}));
  EXPECT_EQ(Close.Caption, "Close");
  // The button keeps the address of the language text, not a copy, so that UpdateLanguageTexts can
  // fetch the new words later.
  EXPECT_EQ(Close.LanguageText, &Qor_Text_Menu_LogWindow_Close);

  EXPECT_EQ(manager->PendingLog, nullptr);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "[/COLOR=BLUE\\][/TEXT\\][12:03:04][/TEXT\\][/COLOR=RED\\][/TEXT\\]early one[/TEXT\\]",
                            "[/COLOR=BLUE\\][/TEXT\\][12:03:04][/TEXT\\][/TEXT\\]early two[/TEXT\\]"}));

  // The window starts hidden, so it is shown before the click. With the form still at 0, 0 the
  // button spans 10 to 310 and 185 to 205, and ClickOn presses and releases at 160, 195.
  manager->SetLogWindowVisible(true);
  ClickOn(Close);
  EXPECT_FALSE(manager->LogWindowVisible());
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefClose));
}

TEST_F(MenuManagerTest, BuildPagesRunsOnce) {
  StartMenus();
  // The count and the pointer are taken after the first build; a second build that added or
  // replaced controls would change one of them.
  const int Children = manager->MenusRoot->Children.Count();
  TDGL_Framework_Form* Log = manager->LogForm;
  manager->BuildPages();
  EXPECT_EQ(manager->MenusRoot->Children.Count(), Children);
  EXPECT_EQ(manager->LogForm, Log);
}

TEST_F(MenuManagerTest, AddLogWritesTheBoxAndStandardError) {
  StartMenus();
  // Not zero: no skin was written, so StartMenus has already logged the missing package. The new
  // lines are therefore looked for from this index on.
  const size_t Before = LogLines().size();
  testing::internal::CaptureStderr();
  manager->AddLog("Text", "RED");
  manager->AddLog("Text", "");
  // Standard error gets the time and the text without markup, and the colour makes no difference
  // there. In the box, a missing colour leaves out the colour tag of the text, while the time
  // stays blue.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[12:03:04] Text\n[12:03:04] Text\n");
  const std::vector<std::string> Lines = LogLines();
  ASSERT_EQ(Lines.size(), Before + 2);
  EXPECT_EQ(Lines[Before], "[/COLOR=BLUE\\][/TEXT\\][12:03:04][/TEXT\\][/COLOR=RED\\][/TEXT\\]Text[/TEXT\\]");
  EXPECT_EQ(Lines[Before + 1], "[/COLOR=BLUE\\][/TEXT\\][12:03:04][/TEXT\\][/TEXT\\]Text[/TEXT\\]");
}

TEST_F(MenuManagerTest, TheLogKeepsTheNewest201Lines) {
  // With a skin present StartMenus logs nothing, so the box starts empty and the counts below are
  // exact.
  WriteStandardSkin();
  StartMenus();
  testing::internal::CaptureStderr();
  for (int Line = 0; Line < 200; ++Line) manager->AddLog("line " + std::to_string(Line), "");
  EXPECT_EQ(LogLines().size(), 200u);
  manager->AddLog("line 200", "");
  EXPECT_EQ(LogLines().size(), 201u);
  EXPECT_NE(LogLines().front().find("line 0["), std::string::npos);
  manager->AddLog("line 201", "");
  testing::internal::GetCapturedStderr();
  const std::vector<std::string> Lines = LogLines();
  EXPECT_EQ(Lines.size(), 201u);
  EXPECT_NE(Lines.front().find("line 1["), std::string::npos);
  EXPECT_NE(Lines.back().find("line 201["), std::string::npos);
}

// A control that logs when it is destroyed, as a page's control may.
class LoggingControl : public TDGL_Framework_GUIObject {
 public:
  LoggingControl(TDGL_Framework_GUIObject* Parent, TQorvexMenuManager* Manager)
      : TDGL_Framework_GUIObject(Parent), manager_(Manager) {}
  // Runs while the manager is being destroyed and calls back into it, so AddLog must still work at
  // that point and must not touch a log box that is already gone.
  ~LoggingControl() override { manager_->AddLog("control gone", "RED"); }

 private:
  // Not owned. The control is a child of one of this manager's roots, so it is freed in the course
  // of the manager's own destruction.
  TQorvexMenuManager* manager_;
};

TEST_F(MenuManagerTest, LinesLoggedDuringDestructionGoToStandardErrorOnly) {
  StartMenus();
  // Behind the log window: freed after the log box.
  NewGuiChild<LoggingControl>(*manager->MenusRoot, manager.get());
  // Starts after StartMenus, whose line about the missing skin would otherwise be part of the
  // compared text.
  testing::internal::CaptureStderr();
  manager.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[12:03:04] control gone\n");
}

TEST_F(MenuManagerTest, SetSkinRenamesEveryControlOfBothRoots) {
  WriteStandardSkin();
  StartMenus();
  // A chain at the toolkit's depth limit under the menus root.
  TDGL_Framework_GUIObject* Deepest = manager->MenusRoot.get();
  // The root counts as level 0, so the loop hangs kMaxGuiDepth controls one below the other and
  // ends at the deepest level allowed. The next child would be one too deep and throws
  // std::length_error.
  for (int Level = 1; Level <= kMaxGuiDepth; ++Level) Deepest = NewGuiChild<TDGL_Framework_GUIObject>(*Deepest);
  EXPECT_THROW(NewGuiChild<TDGL_Framework_GUIObject>(*Deepest), std::length_error);

  manager->SetSkin("skin3");
  EXPECT_EQ(manager->SkinName, "skin3");
  EXPECT_EQ(manager->GetSkin(), "skin3");
  EXPECT_EQ(Deepest->TextureName, "skin3");
  int Controls = 0;
  int ListViews = 0;
  // A std::function, because the lambda has to call itself for the children and cannot do so
  // through a plain auto variable.
  std::function<void(const TDGL_Framework_GUIObject&)> Check = [&](const TDGL_Framework_GUIObject& Control) {
    ++Controls;
    EXPECT_EQ(Control.TextureName, "skin3");
    // A list view has a texture name of its own and another on its CellQuad. SetSkin has to change
    // both.
    if (const auto* ListView = dynamic_cast<const TDGL_Framework_ListView*>(&Control)) {
      ++ListViews;
      EXPECT_EQ(ListView->CellQuad->TextureName, "skin3");
    }
    for (int Index = 0; Index < Control.Children.Count(); ++Index) Check(*Control.Children.GetItem(Index));
  };
  Check(*manager->MenusRoot);
  Check(*manager->DialogsRoot);
  // The chain made above accounts for kMaxGuiDepth of the controls, so more than 100 must come
  // from the pages. Without this a walk over nearly empty roots would pass too.
  EXPECT_GT(Controls, 100 + kMaxGuiDepth);
  // The debug window's list, the open dialog's drive and entry lists, the single-player page's
  // gallery and map lists, the options window's skin, language, mode, anisotropic and post-effect
  // lists, its player skin list and key list, the playlist editor's entry list, the in-game menu's
  // four lists, the server browser's news list and the server and detail lists of its Lan,
  // Internet and Favorites pages, the lobby's server and player lists.
  EXPECT_EQ(ListViews, 26);
}

struct RenderArea {
  int32_t width, height;
};

class LayoutTest : public MenuManagerTest, public testing::WithParamInterface<RenderArea> {};

TEST_P(LayoutTest, PlacesThePages) {
  // The pages are built for the fixture's 800 x 600 and the area is changed afterwards, so the
  // positions must come from UpdateLayout reading the two globals again.
  StartMenus();
  iViewPortWidth = GetParam().width;
  iViewPortHeight = GetParam().height;
  manager->UpdateLayout();
  const auto Width = static_cast<float>(GetParam().width);
  const auto Height = static_cast<float>(GetParam().height);
  for (TDGL_Framework_Form* Form : DialogForms(*manager)) {
    EXPECT_EQ(Form->Left, Width / 2 - Form->Width / 2);
    EXPECT_EQ(Form->Top, Height / 2 - Form->Height / 2);
  }
  EXPECT_EQ(manager->MainMenu->Form->Left, 40);
  // The form stays 40 above the lower edge with a height of 200: 600 - 40 - 200 = 360, and 528 for
  // a height of 768. The log form sits on the edge itself, at 600 - 220 = 380.
  EXPECT_EQ(manager->MainMenu->Form->Top, Height - 40 - 200);
  EXPECT_EQ(manager->LogForm->Top, Height - 220);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTest, testing::Values(RenderArea{800, 600}, RenderArea{1024, 768}));

// Every box of the menus lies wholly in the smallest window the video options list; below it a
// centred form keeps its caption (and the tabs under it) in sight.
TEST_F(MenuManagerTest, EveryBoxFitsTheSmallestListedWindow) {
  StartMenus();
  iViewPortWidth = TMenuManager_OptionsMenu_Video::kMinWidth;
  iViewPortHeight = TMenuManager_OptionsMenu_Video::kMinHeight;
  manager->UpdateLayout();
  // Touching an edge counts as inside: a form as wide as the area, from 0 to its full width, still
  // passes.
  const auto Inside = [](const TDGL_Framework_GUIObject& Box) {
    const TGuiRect Rect = Box.GetAbsoluteRect();
    return Rect.Left >= 0 && Rect.Top >= 0 && Rect.Right <= static_cast<float>(iViewPortWidth) &&
           Rect.Bottom <= static_cast<float>(iViewPortHeight);
  };
  int Forms = 0;
  // Only forms are measured, but the walk goes on below them and below other controls, since a
  // form may hang at any depth.
  const std::function<void(const TDGL_Framework_GUIObject&)> Check = [&](const TDGL_Framework_GUIObject& Control) {
    if (dynamic_cast<const TDGL_Framework_Form*>(&Control) != nullptr) {
      ++Forms;
      EXPECT_TRUE(Inside(Control)) << Control.Name << " at " << Control.GetAbsoluteLeft() << ", "
                                   << Control.GetAbsoluteTop() << ", " << Control.Width << " x " << Control.Height;
    }
    for (int Index = 0; Index < Control.Children.Count(); ++Index) Check(*Control.Children.GetItem(Index));
  };
  Check(*manager->MenusRoot);
  Check(*manager->DialogsRoot);
  // Guards the walk itself: with no forms found, the checks above would pass without having looked
  // at anything.
  EXPECT_GE(Forms, 10);
  // Each in-game page where its tab shows it, with all seven tabs of an administrator.
  manager->IngameMenu->SetGameMode(2);
  for (const TMenuManager_IngameMenu_Page* Page : manager->IngameMenu->Pages()) {
    // The page has to be shown first, as its place is checked where its tab puts it.
    manager->IngameMenu->ShowPage(Page->TabTag);
    EXPECT_TRUE(Inside(*Page->PageRoot)) << Page->TabTag << " at " << Page->PageRoot->Left << ", "
                                         << Page->PageRoot->Width << " x " << Page->PageRoot->Height;
  }
  EXPECT_TRUE(Inside(*manager->IngameMenu->Menu->Background));

  // Half of 500 less half the form's height would give a negative top for this form, and its
  // caption would leave the screen; the layout stops at 0 instead. The horizontal centring is not
  // affected: 400 is half of an 800 wide area, so a changed kMinWidth needs a change here.
  iViewPortHeight = 500;
  manager->UpdateLayout();
  const TDGL_Framework_Form& SinglePlayer = *manager->SinglePlayer->Form;
  EXPECT_EQ(SinglePlayer.Top, 0);
  EXPECT_EQ(SinglePlayer.Left, 400 - SinglePlayer.Width / 2);
}

TEST_F(MenuManagerTest, UpdateLayoutBeforeBuildPagesChangesNothing) {
  // Forms are still null at this point, so UpdateLayout has to return without using them and
  // without creating any.
  manager->UpdateLayout();
  EXPECT_EQ(manager->MainMenu->Form, nullptr);
  EXPECT_EQ(manager->LogForm, nullptr);
  EXPECT_EQ(manager->MenusRoot->Children.Count(), 0);
  EXPECT_EQ(manager->DialogsRoot->Children.Count(), 0);
}

// Language texts back to English when the test ends.
struct EnglishAgain {
  // The language texts are global and would reach the tests that follow. A destructor does the
  // reset also when an ASSERT leaves the test early.
  ~EnglishAgain() { ResetLanguageTexts(); }
};

TEST_F(MenuManagerTest, UpdateLanguageTextsRefreshesEveryKindOfControl) {
  EnglishAgain Reset;
  StartMenus();
  TMenuManager_MainMenu& Page = *manager->MainMenu;
  TDGL_Framework_Form& Form = *Page.Form;
  // The address of the global text. The controls below get this address together with the caption
  // "old", so a refresh can be told from a caption that was merely kept.
  const std::string* Ref = &Qor_Text_Menu_Credits;
  // These controls are all held as labels, so one loop can check the caption of five kinds.
  TDGL_Framework_Label* Labels[] = {
      Page.CreateLabel("old", Form, 0, 0, 10, 10, Ref, false),
      Page.CreateButton("old", Form, 0, 0, 10, 10, Ref),
      Page.CreateCheckBox("old", Form, 0, 0, 10, 10, Ref),
      Page.CreateEdit("old", Form, 0, 0, 10, 10, Ref),
      Page.CreateProgressBar(Form, Ref, 0, 0, 10, 10, 0, 100),
  };
  // In the dialogs root too.
  TDGL_Framework_Textbox* Textbox =
      Page.CreateTextbox("old", *manager->ConfirmDialog->Form, 0, 0, 10, 10, Ref);
  TDGL_Framework_ListView* List = Page.CreateListView(Form, 0, 0, 10, 10);
  TDGL_Framework_ListColumn* Column = Page.AddListColumn(*List, "old", 50, Ref, 0);
  // Two sub-items but one reference: the first follows the language, the second has no text behind
  // it and must stay "sub fixed".
  TDGL_Framework_ListItem* Item = Page.AddListItem(*List, "old", {"sub old", "sub fixed"}, {Ref}, Ref);
  TDGL_Framework_ListItem* Header = Page.AddListItem(*List, "header", {"sub old"}, {Ref}, Ref);
  // The row has the same references as Item, so its tag is the only reason that
  // UpdateLanguageTexts leaves its texts alone.
  Header->Tag = TMenuManager_OpenDialog::kHeaderRowTag;
  TDGL_Framework_ListItem* Plain = Page.AddListItem(*List, "plain", {}, {}, nullptr);

  test::TempDir Dir;
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // it is loaded. It translates one key; the Options button shows that texts missing from a file
  // keep their English words.
  std::ofstream(Dir.path() / "Test.lng") << "[Translation]\r\nQor_Text_Menu_Credits=Abspann\r\n";
  LoadLanguageFile(SystemPath(Dir.path() / "Test.lng"));
  // Loading changes the text behind Ref; this call carries it to the controls under both roots. A
  // caller that loads a language file has to call it afterwards.
  manager->UpdateLanguageTexts();

  for (TDGL_Framework_Label* Label : Labels) EXPECT_EQ(Label->Caption, "Abspann");
  EXPECT_EQ(Page.CreditsButton->Caption, "Abspann");
  EXPECT_EQ(Textbox->Box->Lines.Texts(), std::vector<std::string>{"Abspann"});
  EXPECT_EQ(Column->Caption, "Abspann");
  EXPECT_EQ(Item->Caption, "Abspann");
  EXPECT_EQ(Item->SubItems.GetText(0), "Abspann");
  EXPECT_EQ(Item->SubItems.GetText(1), "sub fixed");
  EXPECT_EQ(Header->Caption, "header");
  EXPECT_EQ(Header->SubItems.GetText(0), "sub old");
  EXPECT_EQ(Plain->Caption, "plain");
  // Untouched texts stay English.
  EXPECT_EQ(Page.OptionsButton->Caption, "Options");
}

// A control that records the input it gets.
class InputProbe : public TDGL_Framework_GUIObject {
 public:
  using TDGL_Framework_GUIObject::TDGL_Framework_GUIObject;
  void KeyDown(uint16_t Key, TShiftState) override { events.push_back("down " + std::to_string(Key)); }
  void KeyUp(uint16_t Key, TShiftState) override { events.push_back("up " + std::to_string(Key)); }
  void KeyPress(char Key) override { events.push_back(std::string("press ") + Key); }
  void DblClick() override { events.push_back("dblclick"); }
  void MouseDown(TMouseButton, TShiftState, float, float) override { events.push_back("mousedown"); }
  // The answer goes back through Handled, and the manager's DialogsMouseWheel returns it to its
  // caller.
  void MouseWheel(TShiftState, int32_t, float, float, bool& Handled) override {
    events.push_back("wheel");
    Handled = handlesWheel;
  }

  std::vector<std::string> events;
  // Set to false by a test that wants the wheel to be passed on as not handled.
  bool handlesWheel = true;
};

// The probe covers 20 x 20 from Left, Top, so a point such as 10, 10 hits one placed at 0, 0,
// while 60, 60 misses it.
InputProbe* Probe(TDGL_Framework_GUIObject& Parent, float Left, float Top) {
  return test::PlaceControl<InputProbe>(Parent, Left, Top, 20, 20);
}

TEST_F(MenuManagerTest, KeysAndDoubleClicksReachTheFocusedControlOfEachRoot) {
  StartMenus();
  InputProbe* Page = Probe(*manager->MenusRoot, 0, 0);
  InputProbe* Dialog = Probe(*manager->DialogsRoot, 100, 100);
  // Each root keeps a focused control of its own. Focus is set directly here, as a click would add
  // a "mousedown" to the recorded events.
  manager->MenusRoot->SetFocusedControl(Page);
  manager->DialogsRoot->SetFocusedControl(Dialog);
  manager->KeyDown(65, TShiftState());
  manager->KeyPress('a');
  manager->KeyUp(65, TShiftState());
  manager->DblClick();
  const std::vector<std::string> Expected = {"down 65", "press a", "up 65", "dblclick"};
  EXPECT_EQ(Page->events, Expected);
  EXPECT_EQ(Dialog->events, Expected);
}

TEST_F(MenuManagerTest, APressOnAnEnabledPageControlStaysInTheMenusRoot) {
  StartMenus();
  InputProbe* Page = Probe(*manager->MenusRoot, 0, 0);
  InputProbe* Dialog = Probe(*manager->DialogsRoot, 0, 0);
  // Both probes lie under this point. The menus root is asked first, and once it takes the press
  // the dialogs root does not see it, so the dialog gains no focus either.
  EXPECT_TRUE(manager->MouseDown(TMouseButton::mbLeft, ssLeft, 10, 10));
  EXPECT_EQ(Page->events, std::vector<std::string>{"mousedown"});
  EXPECT_TRUE(Dialog->events.empty());
  EXPECT_EQ(manager->DialogsRoot->FocusedControl(), nullptr);
  // Nothing under the point in either root: not taken.
  EXPECT_FALSE(manager->MouseDown(TMouseButton::mbLeft, ssLeft, 60, 60));
}

TEST_F(MenuManagerTest, APressOverADialogAboveADisabledPageFormReachesTheDialog) {
  WriteStandardSkin();
  StartMenus();
  manager->UpdateLayout();
  TMenuManager_ConfirmDialog& Confirm = *manager->ConfirmDialog;
  bool Answered = false;
  // The callback writes to a local variable by reference, which is fine because the click that
  // calls it happens within this test.
  Confirm.ShowQuestion("?", [&Answered](TObject*) { Answered = true; }, nullptr);
  // The main-menu form, disabled, right under the Ok button.
  TDGL_Framework_Form& Page = *manager->MainMenu->Form;
  // A disabled form does not take the press, so the manager goes on to the dialogs root. If it did
  // take it, a dialog shown above a locked page could not be answered.
  Page.Enabled = false;
  const TGuiRect Ok = Confirm.OkButton->GetAbsoluteRect();
  Page.Left = Ok.Left - 10;
  Page.Top = Ok.Top - 10;
  ClickOn(*Confirm.OkButton);
  EXPECT_TRUE(Answered);
  EXPECT_FALSE(Confirm.Form->Visible);
}

TEST_F(MenuManagerTest, MovesReachBothRoots) {
  StartMenus();
  InputProbe* Page = Probe(*manager->MenusRoot, 0, 0);
  InputProbe* Dialog = Probe(*manager->DialogsRoot, 0, 0);
  // Unlike a press, a move goes to both roots even if a control of the first lies under the
  // pointer, so both hover states stay current.
  manager->MouseMove(TShiftState(), 5, 5);
  EXPECT_EQ(manager->MenusRoot->HoveredControl(), Page);
  EXPECT_EQ(manager->DialogsRoot->HoveredControl(), Dialog);
}

TEST_F(MenuManagerTest, TheWheelReachesTheHoveredControlOfEachRoot) {
  StartMenus();
  InputProbe* Page = Probe(*manager->MenusRoot, 0, 0);
  InputProbe* Dialog = Probe(*manager->DialogsRoot, 0, 0);
  // The wheel goes to the hovered control, so a move has to come first to set it in both roots.
  manager->MouseMove(TShiftState(), 5, 5);
  // The two roots have separate wheel calls, and this one leaves the menus root alone. The result
  // tells the caller whether the dialogs used the wheel, so it can decide about the menus.
  EXPECT_TRUE(manager->DialogsMouseWheel(TShiftState(), 120, 5, 5));
  EXPECT_EQ(Dialog->events, std::vector<std::string>{"wheel"});
  EXPECT_TRUE(Page->events.empty());
  Dialog->handlesWheel = false;
  EXPECT_FALSE(manager->DialogsMouseWheel(TShiftState(), 120, 5, 5));
  manager->MenusMouseWheel(TShiftState(), 120, 5, 5);
  EXPECT_EQ(Page->events, std::vector<std::string>{"wheel"});
}

TEST_F(MenuManagerTest, ProgressSeamCallsMoveTheDialog) {
  StartMenus();
  TMenuManager_ProgressDialog& Progress = *manager->ProgressDialog;
  Progress.Show("Loading");
  // True means the bar moved: the first 40 changes it, the second is the same value and returns
  // false.
  EXPECT_TRUE(manager->SetProgress("", 40));
  EXPECT_EQ(Progress.ProgressBar->Progress, 40);
  EXPECT_FALSE(manager->SetProgress("", 40));
  manager->SetProgressCaption("Gallery");
  EXPECT_EQ(Progress.CaptionLabel->Caption, "Gallery");
  manager->HideProgress();
  EXPECT_FALSE(Progress.Form->Visible);
}

// Drawing on the 64 x 64 context: the render area is the context.
class MenuDrawingTest : public MenuManagerTest {
 protected:
  void SetUp() override {
    // The base must run first: it saves the old globals and sets 800 x 600, which would otherwise
    // overwrite the size of the context set below.
    MenuManagerTest::SetUp();
    iViewPortWidth = kWidth;
    iViewPortHeight = kHeight;
  }
  // The colour at (X, Y) from the top; the frame's alpha is not looked at.
  static Rgba At(int X, int Y) {
    // The frame is read with row 0 at the bottom, the tests count from the top: Y = 0 becomes row
    // 63 of 64.
    Rgba Pixel = ReadFramePixel(X, kHeight - 1 - Y);
    Pixel.a = 255;
    return Pixel;
  }
  static void ClearTo(float Red) {
    glClearColor(Red, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Draws the menus with the main-menu form hidden (its captions would show) and the cursor
  // out of the way.
  void RenderMenus() {
    manager->MainMenu->Form->Visible = false;
    // Far to the right of the 64 pixel wide frame, so the cursor's quad cannot cover a sampled
    // pixel. The form is reached through MainMenu, so StartMenus must have run.
    manager->CursorX = 1000;
    manager->Render(0.01, 1);
  }
};

TEST_F(MenuDrawingTest, TheChosenBackgroundLightsTheAreaAdditively) {
  WriteSkin(folders.Textures(), "GUIMenu.qtp", {{"skin1"}, {"cursor"}, {"background", 0, 100, 0}});
  StartMenus();
  ClearTo(0.2f);
  RenderMenus();
  for (const auto& [X, Y] : {std::pair{0, 0}, std::pair{63, 63}, std::pair{30, 40}}) {
    // Red 0.2 is 51 of 255 and the picture adds 100 of green. A background drawn over the frame
    // instead of added to it would leave red at 0. Two opposite corners and an inner point show
    // that it fills the area.
    EXPECT_TRUE(NearRgba(At(X, Y), Rgba{51, 100, 0, 255}, 2)) << X << "," << Y;
  }
}

TEST_F(MenuDrawingTest, NoBackgroundWithoutOne) {
  WriteStandardSkin();
  StartMenus();
  ClearTo(0.2f);
  RenderMenus();
  // The cleared colour comes back unchanged: with no background in the skin nothing may be added.
  EXPECT_TRUE(NearRgba(At(30, 40), Rgba{51, 0, 0, 255}, 2));
}

TEST_F(MenuDrawingTest, ADialogCoversAPageFormAtTheSamePlace) {
  StartMenus();  // no skin: every control in its plain colour
  TDGL_Framework_Form* Page = manager->MainMenu->CreateForm("page", nullptr, 64, 64);
  Page->Left = 0;
  Page->Top = 0;
  Page->Color = {1, 0, 0, 1};
  ClearTo(0);
  RenderMenus();
  // Between the frame, the caption and the text box of the confirm dialog placed there.
  EXPECT_TRUE(NearRgba(At(15, 27), Rgba{255, 0, 0, 255}, 2));
  manager->ConfirmDialog->ShowMessage("", nullptr);
  manager->ConfirmDialog->Form->Left = 0;
  manager->ConfirmDialog->Form->Top = 0;
  RenderMenus();
  // The frame is not cleared in between; the opaque page paints its red again and the dialog goes
  // over it. A red of 13 is about 5 percent of 255, so the dialog is nearly opaque black and lies
  // above the page.
  EXPECT_TRUE(NearRgba(At(15, 27), Rgba{13, 0, 0, 255}, 3));
}

TEST_F(MenuDrawingTest, TheCursorIsA16PixelQuadOfTheCursorTexture) {
  WriteStandardSkin();
  StartMenus();
  ClearTo(0);
  // Done by hand and not with RenderMenus, which would move the cursor out of the frame.
  manager->MainMenu->Form->Visible = false;
  manager->CursorX = 20;
  manager->CursorY = 30;
  manager->Render(0.01, 1);
  const Rgba White{255, 255, 255, 255};
  // From 20, 30 the quad covers columns 20 to 35 and rows 30 to 45. The first and last pixels are
  // white, and the neighbours at 19, 36 and 46 stay black, which fixes size and position to the
  // pixel.
  EXPECT_TRUE(NearRgba(At(20, 30), White, 2));
  EXPECT_TRUE(NearRgba(At(35, 45), White, 2));
  EXPECT_TRUE(NearRgba(At(19, 30), Rgba{0, 0, 0, 255}, 2));
  EXPECT_TRUE(NearRgba(At(36, 30), Rgba{0, 0, 0, 255}, 2));
  EXPECT_TRUE(NearRgba(At(20, 46), Rgba{0, 0, 0, 255}, 2));
}

TEST_F(MenuDrawingTest, EndOverlayRestoresTheStateAndTheMatrix) {
  StartMenus();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Moves the matrix away from the identity, so an overlay that merely loaded the identity at its
  // end would be noticed.
  glTranslatef(1, 2, 3);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  std::array<float, 16> Before{};
  glGetFloatv(GL_MODELVIEW_MATRIX, Before.data());
  manager->BeginOverlay(0.01, 1);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  manager->EndOverlay();
  // Culling and the depth test were off before BeginOverlay and are on now: EndOverlay sets a
  // fixed state for them. Only the matrix is compared with what it was before.
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  std::array<float, 16> After{};
  glGetFloatv(GL_MODELVIEW_MATRIX, After.data());
  EXPECT_EQ(After, Before);
  // The whole frame too.
  manager->Render(0.01, 1);
  glGetFloatv(GL_MODELVIEW_MATRIX, After.data());
  EXPECT_EQ(After, Before);
  // Also covers matrix pushes and pops that do not match, which OpenGL reports as stack errors.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MenuManagerTest, PictureInformationFollowsTheSeamAndTheLayout) {
  StartMenus();
  TQorIngame_PictureInfo& Info = *manager->PictureInfo;
  EXPECT_EQ(Info.Font, manager->CaptionFont.get());
  std::string Comment;
  // Sixty words, enough to need several lines, so that halving the width from 800 to 400 must
  // raise their number.
  for (int Word = 0; Word < 60; ++Word) Comment += "word" + std::to_string(Word) + " ";
  manager->SetText(Comment);
  EXPECT_FALSE(Info.Hiding);
  const size_t WideLines = Info.Lines.size();
  ASSERT_GT(WideLines, 0u);
  iViewPortWidth = 400;
  manager->UpdateLayout();
  EXPECT_GT(Info.Lines.size(), WideLines);
  // No value means there is no comment any more; the information starts to hide and is not removed
  // at once.
  manager->SetText(std::nullopt);
  EXPECT_TRUE(Info.Hiding);
}

TEST_F(MenuManagerTest, DebugRowsBecomeTheDebugWindowsList) {
  StartMenus();
  TMenuManager_DebugWindow& Debug = *manager->DebugWindow;
  ASSERT_NE(Debug.Form, nullptr);
  EXPECT_EQ(Debug.Form->Parent(), manager->MenusRoot.get());
  EXPECT_EQ(Debug.CaptionFont, manager->CaptionFont.get());
  // The last member is an optional colour: a row without one keeps the list's normal colour, and a
  // row with one sets UseCustomColor and CustomColor on its item.
  manager->DebugRows = {{"FPS", "60", "", std::nullopt}, {"Colour", "R:255", "", TVec4f{1, 0, 0, 1}}};
  manager->BeginOverlay(0.01, 1);
  manager->RenderDebugWindow();
  manager->EndOverlay();
  ASSERT_EQ(Debug.ListView->GetItemCount(), 2);
  EXPECT_EQ(Debug.ListView->GetItem(0)->Caption, "FPS");
  EXPECT_FALSE(Debug.ListView->GetItem(0)->UseCustomColor);
  EXPECT_TRUE(Debug.ListView->GetItem(1)->UseCustomColor);
  EXPECT_EQ(Debug.ListView->GetItem(1)->CustomColor, (TVec4f{1, 0, 0, 1}));
  // Drawing the debug window must leave visibility as the menus expect it: the form hidden, so the
  // menus do not draw it too, and the menus root visible.
  EXPECT_FALSE(Debug.Form->Visible);
  EXPECT_TRUE(manager->MenusRoot->Visible);
  // Drawn again: the list holds the rows of this frame only.
  manager->DebugRows.pop_back();
  manager->RenderDebugWindow();
  EXPECT_EQ(Debug.ListView->GetItemCount(), 1);
}

TEST_F(MenuManagerTest, ScriptsReachTheMainMenuFormTheLobbysRootAndTheMenusRoot) {
  StartMenus();
  EXPECT_EQ(manager->MenuPageObject(TScriptMenuPage::MainMenu), manager->MainMenu->Form);
  // The lobby has a root control of its own under the menus root, while the four pages in the loop
  // below give scripts the menus root itself.
  EXPECT_EQ(manager->MenuPageObject(TScriptMenuPage::MultiplayerLobby), manager->Lobby->Root);
  EXPECT_EQ(manager->Lobby->Root->Parent(), manager->MenusRoot.get());
  for (TScriptMenuPage Page : {TScriptMenuPage::SinglePlayer, TScriptMenuPage::ListServers,
                               TScriptMenuPage::OptionsMenu, TScriptMenuPage::IngameMenu}) {
    EXPECT_EQ(manager->MenuPageObject(Page), manager->MenusRoot.get());
  }
  EXPECT_EQ(manager->MainMenuPage(), manager->MainMenu.get());
  EXPECT_EQ(manager->SpectrumDisplay(), manager->Spectrum.get());
}

TEST_F(MenuDrawingTest, TheGameOverlayDrawsTheDialogsAndTheVisibleLogWindow) {
  StartMenus();  // no skin: every control in its plain colour
  manager->ConfirmDialog->ShowMessage("", nullptr);
  manager->ConfirmDialog->Form->Left = 0;
  manager->ConfirmDialog->Form->Top = 0;
  ClearTo(1);
  manager->BeginOverlay(0.01, 1);
  // Set after BeginOverlay, by the caller of RenderDialogs, so that the dialog's alpha mixes with
  // the red frame as it does in the menus.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  manager->RenderDialogs();
  manager->EndOverlay();
  EXPECT_TRUE(NearRgba(At(15, 27), Rgba{13, 0, 0, 255}, 3));

  manager->ConfirmDialog->Form->Visible = false;
  // Puts the form over the sampled point at 15, 27. That point lies above the log box, which
  // begins 30 below the form's top.
  manager->LogForm->Top = 0;
  ClearTo(1);
  manager->BeginOverlay(0.01, 1);
  manager->RenderLogWindow();
  manager->EndOverlay();
  EXPECT_TRUE(NearRgba(At(15, 27), Rgba{255, 0, 0, 255}, 2));  // hidden: nothing drawn
  manager->SetLogWindowVisible(true);
  EXPECT_TRUE(manager->LogWindowVisible());
  manager->BeginOverlay(0.01, 1);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  manager->RenderLogWindow();
  manager->EndOverlay();
  // The form is black with an alpha of 0.1, which alone takes red from 255 to about 230, well
  // outside the tolerance of 2.
  EXPECT_FALSE(NearRgba(At(15, 27), Rgba{255, 0, 0, 255}, 2));
}

TEST_F(MenuDrawingTest, ThePictureInformationGivesItsTopEdgeWhileItShows) {
  StartMenus();
  // Nothing to show before a text.
  manager->BeginOverlay(0, 10);
  EXPECT_EQ(manager->RenderPictureInfo(0.01, 10), std::nullopt);
  manager->SetText("A comment");
  // The fade starts at the next drawing and shows the text a second later.
  EXPECT_EQ(manager->RenderPictureInfo(0.01, 10.5), std::nullopt);
  // One and a half seconds after the drawing that began the fade, so the text shows and its top
  // edge is returned. The caller gets no value while there is nothing to see.
  const std::optional<float> Top = manager->RenderPictureInfo(0.01, 12);
  manager->EndOverlay();
  ASSERT_TRUE(Top.has_value());
  EXPECT_EQ(*Top, manager->PictureInfo->TextY);
  EXPECT_LT(*Top, static_cast<float>(kHeight));
}

}  // namespace
}  // namespace qorvex
