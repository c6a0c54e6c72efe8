// The Player page of the options window in the menu manager, with the build's skin, fonts and
// "Monkey.qMd": the skin list of both models folders, choosing a skin by name, the name edit,
// the model preview (frame-buffer and copy paths, the state it restores) and its drawing.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "engine/q3_player.h"
#include "gui/edit_field.h"
#include "gui/gui_root_component.h"
#include "gui/list_view.h"
#include "gui/options_pages_fixture.h"
#include "platform/disk_path.h"
#include "platform/gl_texture_support.h"
#include "support/gl_pixels.h"
#include "support/package_fixture.h"
#include "support/scoped_capabilities.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

using TOptions = TMenuManager_OptionsMenu;
using TPlayer = TMenuManager_OptionsMenu_Player;
using test::Rgba;

// Side of the square preview texture in pixels, 256.
constexpr int32_t kSize = TPlayer::kPreviewSize;

// Reads the whole file unchanged, which needs binary mode. If the file can't be opened the result
// is an empty string, and no error is raised here.
std::string MonkeyBytes() {
  std::ifstream In(test::ShippedPath("Data/Models/Monkey.qMd"), std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The demo model with a second skin "extra" (the default skin's files once more).
std::string MonkeyWithExtraSkin() {
  // Declared before the package that reads from it, so it is also destroyed after it.
  TMemoryStream Bytes(MonkeyBytes());
  TFileEngine Package;
  EXPECT_TRUE(Package.OpenPackageStream(&Bytes, true));
  std::vector<test::PackedFile> Files;
  for (const auto& [Path, Content] : test::ExtractAll(Package)) {
    // Paths in the package use backslashes. A path such as "a\b.skin" is split into folder "a" and
    // name "b.skin"; a path without a backslash gets an empty folder and is its own name.
    const size_t Slash = Path.rfind('\\');
    const std::string Folder = Slash == std::string::npos ? std::string() : Path.substr(0, Slash);
    const std::string Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
    Files.push_back({Folder, Name, Content, 0});
    const size_t Default = Name.find("_default.skin");
    // The original entry has already been added, so the copy comes on top of it: "x_default.skin"
    // also yields "x_extra.skin" in the same folder, with the same content.
    if (Default != std::string::npos) Files.push_back({Folder, Name.substr(0, Default) + "_extra.skin", Content, 0});
  }
  return test::BuildPackage(Files);
}

// Every GL and engine value the preview touches.
struct RenderState {
  int32_t viewPortWidth, viewPortHeight, engineWidth;
  double fieldOfView;
  std::array<GLint, 4> viewport;
  std::array<GLdouble, 16> projection, modelView;
  std::array<GLboolean, 8> switches;
  GLint frameBuffer;
  bool operator==(const RenderState&) const = default;
};

// Works on the program's and the user's models folders of the fixture. Tests write their model
// files before the list is filled, because the list doesn't notice files added later.
class PlayerPageTest : public test::OptionsPagesTest {
 protected:
  void WriteModel(const std::filesystem::path& File, const std::string& Bytes) const {
    // Opening a file for writing doesn't create its folder, so the folder is made first. The
    // temporary stream closes at the end of its statement, which puts the bytes on disk before the
    // page reads them.
    std::filesystem::create_directories(File.parent_path());
    std::ofstream(File, std::ios::binary) << Bytes;
  }
  // "Monkey.qMd" in the program's models folder.
  void ShipMonkey() const { WriteModel(folders.Models() / "Monkey.qMd", MonkeyBytes()); }
  TDGL_Framework_ListView& list() const { return *player().SkinList; }
  std::vector<std::string> Rows() const {
    std::vector<std::string> Captions;
    for (int32_t Row = 0; Row < list().GetItemCount(); ++Row) Captions.push_back(list().GetItem(Row)->Caption);
    return Captions;
  }
  void ChooseRow(int32_t Row) {
    // The handler reads the row from the list, so the index has to be set before it is called.
    list().ItemIndex = Row;
    player().SkinSelected(&list());
  }
  RenderState State() {
    // Starts from zeros so that a value a GL query fails to write can't make two states differ at
    // random.
    RenderState S{};
    S.viewPortWidth = iViewPortWidth;
    S.viewPortHeight = iViewPortHeight;
    S.engineWidth = engine->RenderWidth();
    S.fieldOfView = host.GetFieldOfView();
    glGetIntegerv(GL_VIEWPORT, S.viewport.data());
    glGetDoublev(GL_PROJECTION_MATRIX, S.projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, S.modelView.data());
    const std::array<GLenum, 8> Switches = {GL_LIGHTING, GL_LIGHT0,     GL_RESCALE_NORMAL, GL_COLOR_MATERIAL,
                                            GL_BLEND,    GL_CULL_FACE,  GL_DEPTH_TEST,     GL_TEXTURE_2D};
    // The order of the switches decides which element holds which state. Both arrays have eight
    // elements, and a switch added to one needs room in the other.
    for (size_t i = 0; i < Switches.size(); ++i) S.switches[i] = glIsEnabled(Switches[i]);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &S.frameBuffer);
    return S;
  }
  // A frame state unlike the preview's: a window of 64 x 64, an ortho projection, a moved
  // model-view matrix, blending and culling on, lighting off.
  static void UnusualState() {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped on purpose: y runs downwards from 0 at the top edge, as in the
    // coordinates of the menus.
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 4, 0);
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
  }
  // Fills the preview texture with grey.
  void FillTexture(uint8_t Value) const {
    // Three bytes per pixel make rows of 768 bytes. That is a multiple of 4, so GL's default
    // unpack alignment expects no padding between them.
    const std::vector<uint8_t> Bytes(static_cast<size_t>(kSize * kSize * 3), Value);
    glBindTexture(GL_TEXTURE_2D, player().PreviewTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, Bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // Looks for one pixel brighter than the black background in a square. The sum of the channels
  // must exceed 30, so (10, 10, 10) still counts as dark. The right and top edges are exclusive.
  static bool AnyLit(const test::TextureImage& Image, int Left, int Bottom, int Side) {
    for (int y = Bottom; y < Bottom + Side; ++y) {
      for (int x = Left; x < Left + Side; ++x) {
        const Rgba C = Image.At(x, y);
        if (C.r + C.g + C.b > 30) return true;
      }
    }
    return false;
  }
};

TEST_F(PlayerPageTest, PageAsBuilt) {
  ShowTab(TOptions::kPlayerTab);
  const TDGL_Framework_GUIObject* Page = options().PageRoots[TOptions::kPlayerTab];
  EXPECT_EQ(player().NameEdit->Parent(), Page);
  EXPECT_EQ(player().NameEdit->Caption, "QvxGamer");
  EXPECT_EQ(list().Parent(), Page);
  ASSERT_EQ(list().GetColumnCount(), 1);
  EXPECT_EQ(list().GetColumn(0)->Caption, "Skin name");
  const TDGL_Framework_GUIObject& Area = *player().PreviewArea;
  EXPECT_EQ(Area.Parent(), Page);
  EXPECT_EQ(Area.Left, 280);
  EXPECT_EQ(Area.Top, 65);
  // The area is 4:3, about 341.33 wide, although the texture is square, so the picture is
  // stretched sideways when drawn. The width has no exact float value, hence the tolerant
  // comparison.
  EXPECT_FLOAT_EQ(Area.Width, 256.0f * 4 / 3);
  EXPECT_EQ(Area.Height, 256);
  // The area is hidden as a control and only lends its rectangle and colour to DrawPreview, which
  // draws the texture there all the same.
  EXPECT_FALSE(Area.Visible);
  EXPECT_EQ(Area.Color, (TVec4f{1, 1, 1, 1}));
}

TEST_F(PlayerPageTest, SkinListListsBothFoldersAndLoadsTheProgramsFile) {
  WriteModel(folders.Models() / "A.qMd", MonkeyBytes());
  // The extension counts in any case. The folder "c.qMd" and the file "d.txt" must both stay out
  // of the list, the latter although its content is a model.
  WriteModel(folders.Models() / "b.QMD", MonkeyBytes());
  std::filesystem::create_directories(folders.Models() / "c.qMd");
  WriteModel(folders.Models() / "d.txt", MonkeyBytes());
  // Has the same name as a model in the program's folder but one skin more, which later shows
  // which of the two files was loaded.
  WriteModel(folders.UserModels() / "A.qMd", MonkeyWithExtraSkin());
  WriteModel(folders.UserModels() / "e.qMd", MonkeyWithExtraSkin());
  ShowTab(TOptions::kPlayerTab);
  // The program's folder comes first, then the user's, with the extensions cut off. The name "A"
  // is in both and is listed twice.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "b", "A", "e"}));
  EXPECT_EQ(list().ItemIndex, -1);
  // With no row selected the name falls back to "Monkey", even though neither folder holds such a
  // model here.
  EXPECT_EQ(player().GetSkinName(), "Monkey");
  for (const int32_t Row : {0, 2}) {
    SCOPED_TRACE(Row);
    ChooseRow(Row);
    ASSERT_NE(player().PreviewModel, nullptr);
    // The user's "A" would also have "extra". Seeing just "default" for rows 0 and 2 proves that
    // both load the program's file.
    EXPECT_EQ(player().PreviewModel->Skins, (std::vector<std::string>{"default"}));
    EXPECT_EQ(player().PreviewModel->LegsAnimation, kAnimLegsIdle);
    EXPECT_EQ(player().GetSkinName(), "A");
  }
  ChooseRow(1);
  EXPECT_NE(player().PreviewModel, nullptr);
  ChooseRow(3);
  ASSERT_NE(player().PreviewModel, nullptr);
  // "e" exists only in the user's folder, so that one is loaded, and its second skin comes along.
  EXPECT_EQ(player().PreviewModel->Skins, (std::vector<std::string>{"default", "extra"}));
  // A row whose file went away shows nothing.
  std::filesystem::remove(folders.Models() / "b.QMD");
  // The list was filled while the file existed, so the row is still there. Choosing it must drop
  // the model of row 3 instead of leaving it on show, while the name still follows the caption.
  ChooseRow(1);
  EXPECT_EQ(player().PreviewModel, nullptr);
  EXPECT_EQ(player().GetSkinName(), "b");
}

TEST_F(PlayerPageTest, SetSkinNameChoosesTheFirstMatchElseTheLastMonkey) {
  WriteModel(folders.Models() / "A.qMd", MonkeyBytes());
  WriteModel(folders.UserModels() / "A.qMd", MonkeyBytes());
  ShowTab(TOptions::kPlayerTab);
  // The case of the name doesn't matter, and of the rows 0 and 2, both "A", the first one is
  // taken.
  player().SetSkinName("a");
  EXPECT_EQ(list().ItemIndex, 0);
  EXPECT_NE(player().PreviewModel, nullptr);
  // No "Monkey" row: nothing changes.
  player().SetSkinName("Gone");
  EXPECT_EQ(list().ItemIndex, 0);
  ShipMonkey();
  WriteModel(folders.UserModels() / "monkey.qMd", MonkeyBytes());
  // The two new files don't appear in the list until it is filled again.
  player().FillSkinList();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"A", "Monkey", "A", "monkey"}));
  player().SetSkinName("Gone");
  // The fallback takes the last row named "Monkey" in any case, here 3 and not 1. Asking for the
  // name itself, as below, takes the first match, row 1.
  EXPECT_EQ(list().ItemIndex, 3);
  EXPECT_EQ(manager->GetSkinName(), "monkey");
  manager->SetSkinName("MONKEY");
  EXPECT_EQ(list().ItemIndex, 1);
}

// The manager keeps no player name of its own that could differ: what it is given appears in the
// edit, and what is typed there is what it returns.
TEST_F(PlayerPageTest, TheSeamReadsAndWritesTheNameEdit) {
  ShowTab(TOptions::kPlayerTab);
  manager->SetPlayerName("Visitor");
  EXPECT_EQ(player().NameEdit->Caption, "Visitor");
  player().NameEdit->SetCaption("Other");
  EXPECT_EQ(manager->GetPlayerName(), "Other");
}

TEST_F(PlayerPageTest, TheSettingsTakeWhatThePagesShow) {
  ShowTab(TOptions::kPlayerTab);
  player().NameEdit->SetCaption("Other");
  manager->SetSkin("skin3");
  manager->SetGamma(false, 2.0);
  TViewerSettings Settings;
  // Preset to a name no model has, so the comparison below can't pass just because the field was
  // left alone.
  Settings.SkinName = "unset";
  manager->StoreSettings(Settings);
  EXPECT_EQ(Settings.PlayerName, "Other");
  EXPECT_EQ(Settings.SkinName, manager->GetSkinName());
  EXPECT_EQ(Settings.MenuSkin, "skin3");
  EXPECT_DOUBLE_EQ(Settings.Gamma, 2.0);
}

TEST_F(PlayerPageTest, AnUnsafeCaptionLoadsNothingAndReadsAsMonkey) {
  ShipMonkey();
  ShowTab(TOptions::kPlayerTab);
  // Changes the caption behind the page's back, so that the name of the row points out of the
  // models folder. No file may be opened for it, and the page reports "Monkey" instead.
  list().GetItem(0)->Caption = "..\\x";
  ChooseRow(0);
  EXPECT_EQ(player().PreviewModel, nullptr);
  EXPECT_EQ(player().GetSkinName(), "Monkey");
  // Without a model the preview still draws, but just its dark background.
  player().RenderPreview(1.0);
  const test::TextureImage Image = test::ReadTexture(player().PreviewTexture);
  EXPECT_FALSE(AnyLit(Image, 0, 0, kSize));
  // A name is refused if it is empty or holds a path separator, a colon or two dots in a row. As
  // "x..y" shows, the dots count in the middle of a name as well. A space is allowed.
  for (const char* Name : {"a/b", "c:", "..", "x..y", ""}) EXPECT_FALSE(IsSafeSkinName(Name)) << Name;
  EXPECT_TRUE(IsSafeSkinName("Monkey 2"));
}

TEST_F(PlayerPageTest, ThePreviewShowsTheModelAndRestoresTheFrameState) {
  ShipMonkey();
  ShowTab(TOptions::kPlayerTab);
  player().SetSkinName("Monkey");
  ASSERT_NE(player().PreviewModel, nullptr);
  // Makes sure the frame-buffer path is the one tested; the copy path would draw into the window
  // and fail the pixel checks for another reason.
  ASSERT_TRUE(CurrentTextureCapabilities().framebufferObjects);
  UnusualState();
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  const Rgba Window = test::ReadFramePixel(10, 10);
  // Taken after the unusual state is set and right before the call, so that any value the preview
  // changes and doesn't put back shows up as a difference.
  const RenderState Before = State();
  player().RenderPreview(1.0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(State(), Before);
  EXPECT_EQ(host.GetFieldOfView(), 60);
  // The user's frame is untouched.
  EXPECT_EQ(test::ReadFramePixel(10, 10), Window);
  EXPECT_EQ(test::ReadFramePixel(60, 60), Window);
  const test::TextureImage Image = test::ReadTexture(player().PreviewTexture);
  // The square runs from 112 to 143 on both axes, around the middle of the 256 pixels, where the
  // model has to appear.
  EXPECT_TRUE(AnyLit(Image, 112, 112, 32));
  // Two pixels in from each corner, as 255 - 2 = 253. The model must not reach there, so these
  // show the plain background.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {253, 2}, {2, 253}, {253, 253}}) {
    EXPECT_EQ(Image.At(x, y), (Rgba{0, 0, 0, 255})) << x << "," << y;
  }
}

TEST_F(PlayerPageTest, WithoutFrameBufferObjectsTheWindowsCornerIsCopiedAndCleared) {
  ShipMonkey();
  ShowTab(TOptions::kPlayerTab);
  player().SetSkinName("Monkey");
  TextureCapabilities Capabilities = CurrentTextureCapabilities();
  Capabilities.framebufferObjects = false;
  // Reports frame-buffer objects as absent for the rest of the test, which sends the preview down
  // the copy path whatever the driver supports.
  const test::ScopedCapabilities Override(Capabilities);
  // Grey is neither the background nor a clear colour used here, so any part of the texture that
  // wasn't copied can be recognised.
  FillTexture(128);
  UnusualState();
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The window is already red when blue becomes the clear colour. Blue pixels afterwards show that
  // the preview cleared the window once more with the frame's colour; red ones would mean it
  // hadn't.
  glClearColor(0, 0, 1, 1);
  const RenderState Before = State();
  player().RenderPreview(1.0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(State(), Before);
  // Cleared in the frame's own clear colour.
  EXPECT_EQ(test::ReadFramePixel(10, 10), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(test::ReadFramePixel(60, 60), (Rgba{0, 0, 255, 255}));
  // Only the 64 x 64 the window holds were copied: the preview's background there, the grey
  // beyond.
  const test::TextureImage Image = test::ReadTexture(player().PreviewTexture);
  // Pixel 2 lies within the 64 copied columns and rows. Pixel 70 lies beyond them, once to the
  // right and once above, and keeps the 128 it was filled with.
  EXPECT_EQ(Image.At(2, 2), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(Image.At(70, 2), (Rgba{128, 128, 128, 255}));
  EXPECT_EQ(Image.At(2, 70), (Rgba{128, 128, 128, 255}));
}

TEST_F(PlayerPageTest, AHiddenPageLeavesTheTextureAlone) {
  ShipMonkey();
  // The Video tab is open, so the Player page is hidden although a model is loaded. Both the
  // direct call and a whole frame of the menus must then skip the preview.
  ShowTab(TOptions::kVideoTab);
  player().SetSkinName("Monkey");
  FillTexture(77);
  const test::TextureImage Before = test::ReadTexture(player().PreviewTexture);
  player().RenderPreview(1.0);
  manager->RenderMenus(0.01, 1.0, true);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(test::ReadTexture(player().PreviewTexture).rgba, Before.rgba);
}

// Here the preview isn't called directly: drawing a frame of the menus has to do it while the
// Player tab is open.
TEST_F(PlayerPageTest, TheMenusFrameRendersThePreviewOnThePlayerTab) {
  ShipMonkey();
  ShowTab(TOptions::kPlayerTab);
  player().SetSkinName("Monkey");
  manager->RenderMenus(0.01, 1.0, true);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(AnyLit(test::ReadTexture(player().PreviewTexture), 112, 112, 32));
}

TEST(PreviewMotionTest, TurnAndLightFollowTheTime) {
  EXPECT_DOUBLE_EQ(PreviewTurnAngle(0), -90);
  // One second turns the model by 20 degrees, from -90 to -70.
  EXPECT_DOUBLE_EQ(PreviewTurnAngle(1), -70);
  EXPECT_EQ(PreviewLightPosition(0), (TVec4f{0, 0, 0.5f, 1}));
  const TVec4f Light = PreviewLightPosition(1);
  // The light circles with radius 4 around z = -3.5, two radians a second. At time 0 that gives z
  // = 4 - 3.5 = 0.5; at time 1 x is about -3.64 and z about -5.16.
  EXPECT_FLOAT_EQ(Light.x, static_cast<float>(-4 * std::sin(2.0)));
  EXPECT_EQ(Light.y, 0);
  EXPECT_FLOAT_EQ(Light.z, static_cast<float>(4 * std::cos(2.0) - 3.5));
  EXPECT_EQ(Light.w, 1);
}

TEST_F(PlayerPageTest, DrawPreviewShowsTheTextureUpright) {
  ShowTab(TOptions::kPlayerTab);
  // Red in the upper half of the picture: GL's rows from 128 up.
  std::vector<uint8_t> Bytes(static_cast<size_t>(kSize * kSize * 3), 0);
  // Starts at byte 32768 * 3 = 98304, the first pixel of row 128, and sets the red byte of each
  // pixel from there on. GL counts rows from the bottom, so this is the upper half.
  for (size_t i = static_cast<size_t>(kSize * kSize / 2) * 3; i < Bytes.size(); i += 3) Bytes[i] = 255;
  glBindTexture(GL_TEXTURE_2D, player().PreviewTexture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, Bytes.data());
  // The area moved onto the 64 x 64 window.
  TDGL_Framework_GUIObject& Area = *player().PreviewArea;
  const TGuiRect Rect = Area.GetAbsoluteRect();
  // Left and Top are relative to the parent, so subtracting the absolute position puts the area's
  // corner at 0, 0 of the window wherever the page lies.
  Area.Left -= Rect.Left;
  Area.Top -= Rect.Top;
  Area.Width = kWidth;
  Area.Height = kHeight;
  glClear(GL_COLOR_BUFFER_BIT);
  TDGL_Framework_GUIRootComponent::SetupOrtho2D(kWidth, kHeight);
  player().DrawPreview();
  // Window rows count from the bottom: the top of the area is row 63.
  EXPECT_EQ(test::ReadFramePixel(32, 56), (Rgba{255, 0, 0, 255}));
  // The lower half of the picture is black. Were the texture drawn upside down, the two readings
  // would be swapped.
  EXPECT_EQ(test::ReadFramePixel(32, 8), (Rgba{0, 0, 0, 255}));
  // The area's colour tints it.
  Area.Color = {0.5f, 1, 1, 1};
  glClear(GL_COLOR_BUFFER_BIT);
  player().DrawPreview();
  // Half of 255 is 127.5, which a driver may round either way, hence the tolerance of 2.
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(32, 56), (Rgba{128, 0, 0, 255}), 2));
}

TEST_F(PlayerPageTest, TheTextureIsCountedWhileThePageLives) {
  // The page of the fixture may already be counted, so the test compares differences and not
  // totals.
  const int32_t Before = iLoadedTextureMemory;
  {
    // A second page in its own scope: building it creates the texture, and leaving the scope must
    // free it and take its size off the count again.
    TPlayer Page(&options());
    EXPECT_NE(Page.PreviewTexture, 0u);
    // 256 * 256 pixels of 3 bytes each make 196608.
    EXPECT_EQ(iLoadedTextureMemory, Before + 196608);
    EXPECT_EQ(test::ReadTexture(Page.PreviewTexture).width, 256);
  }
  EXPECT_EQ(iLoadedTextureMemory, Before);
}

}  // namespace
}  // namespace qorvex
