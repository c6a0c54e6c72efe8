// The credits page and the animated background in the menu manager on the EGL test context: the
// page's controls and pictures, centring, showing and closing (button and Escape), the skin's
// "animBack" and the background in render modes 2 and 3.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/language_texts.h"
#include "core/texture_pool_entry.h"
#include "gui/credits_page.h"
#include "gui/main_menu.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_background.h"
#include "gui/menu_manager_fixture.h"
#include "platform/gl_window_font.h"
#include "sound/default_playlists.h"
#include "support/gl_pixels.h"
#include "support/package_fixture.h"
#include "support/texture_pool_fixture.h"

namespace qorvex {
namespace {

using test::MenuManagerTest;
using test::SkinTexture;

// The title, engine and FMOD labels are expected in this colour and the other two in kWhiteTint,
// so a colour set alike on all five labels fails the table in the first test.
const TVec4f kFactoryLabelColour{1, 0.5f, 0.5f, 1};
const TVec4f kWhiteTint{1, 1, 1, 1};

// Adds a skin with the credits pictures to the menu manager fixture, and a short way to the
// credits page. Page() dereferences manager->Credits unchecked, so the tests call it only after
// StartMenus or BuildPages.
class CreditsTest : public MenuManagerTest {
 protected:
  // The standard skin with the animated background and the credits pictures, less Missing.
  void WriteCreditsSkin(const std::string& Missing = "") const {
    std::vector<SkinTexture> Textures = {{"skin1", 200, 0, 0}, {"skin2", 0, 200, 0}, {"cursor"},
                                         {"animBack", 255, 255, 255}, {"Qorvex-Logo", 10, 20, 30},
                                         {"credits_opengl", 40, 50, 60}, {"credits_fmod", 70, 80, 90}};
    // Matches by the exact name. A misspelt name would leave the skin complete, and the test that
    // counts on the gap would then find a picture in the box.
    std::erase_if(Textures, [&Missing](const SkinTexture& Texture) { return Texture.name == Missing; });
    WriteSkin(folders.Textures(), "GUIMenu.qtp", Textures);
  }
  TMenuManager_Credits& Page() const { return *manager->Credits; }
};

TEST_F(CreditsTest, BuildPageMakesTheHiddenFormWithItsControls) {
  // The skin must be on disk before StartMenus, because the boxes get their pictures while the
  // pages are built. Without it they stay empty, as WithoutASkinTheBoxesAreEmpty checks.
  WriteCreditsSkin();
  StartMenus();
  const TMenuManager_Credits& Credits = Page();
  ASSERT_NE(Credits.Form, nullptr);
  EXPECT_EQ(Credits.Form->Parent(), manager->MenusRoot.get());
  EXPECT_EQ(Credits.Form->Width, 480);
  EXPECT_EQ(Credits.Form->Height, 400);
  EXPECT_FALSE(Credits.Form->Visible);
  // The caption is an ordinary child of the form at a fixed index. The cast gives null if another
  // kind of control sits there, and the assertion then stops the test before Caption is used.
  const auto* Caption =
      dynamic_cast<TDGL_Framework_Label*>(Credits.Form->Children.GetItem(TMenuManager_Base::kFormCaptionIndex));
  ASSERT_NE(Caption, nullptr);
  EXPECT_EQ(Caption->Caption, "CREDITS");
  // Compares addresses: the label has to point at the language text itself, not hold a copy of its
  // words.
  EXPECT_EQ(Caption->LanguageText, &Qor_Text_Menu_Credits_Title);

  const struct {
    const TDGL_Framework_Label* label;
    float left, top, width, height;
    TGLWindowFont* font;
    TVec4f colour;
  } Labels[] = {
      {Credits.TitleLabel, 20, 30, 440, 20, manager->TextFont.get(), kFactoryLabelColour},
      {Credits.AboutLabel, 20, 50, 440, 60, manager->TextFont.get(), kWhiteTint},
      {Credits.EngineLabel, 130, 130, 200, 20, manager->EditFont.get(), kFactoryLabelColour},
      {Credits.OpenGLLabel, 130, 205, 200, 20, manager->EditFont.get(), kWhiteTint},
      {Credits.FMODLabel, 130, 270, 200, 20, manager->EditFont.get(), kFactoryLabelColour},
  };
  for (const auto& Expected : Labels) {
    // Has to come before the trace line, which already reads the label. ASSERT leaves the test at
    // a null pointer, where EXPECT would go on and dereference it.
    ASSERT_NE(Expected.label, nullptr);
    SCOPED_TRACE(Expected.label->Caption);
    EXPECT_EQ(Expected.label->Parent(), Credits.Form);
    EXPECT_EQ(Expected.label->Left, Expected.left);
    EXPECT_EQ(Expected.label->Top, Expected.top);
    EXPECT_EQ(Expected.label->Width, Expected.width);
    EXPECT_EQ(Expected.label->Height, Expected.height);
    EXPECT_EQ(Expected.label->Font, Expected.font);
    EXPECT_EQ(Expected.label->TextColor, Expected.colour);
    EXPECT_EQ(Expected.label->Color, (TVec4f{0, 0, 0, 0})) << "unskinned";
  }
  EXPECT_EQ(Credits.TitleLabel->Caption, "Qorvex Image Viewer");
  EXPECT_EQ(Credits.TitleLabel->TextAlign, 2);
  EXPECT_EQ(Credits.AboutLabel->TextAlign, 2);
  EXPECT_TRUE(Credits.EngineLabel->Caption.starts_with("Runs on the Qorvex 3D Engine\r\n"));
  EXPECT_TRUE(Credits.EngineLabel->Caption.ends_with("Engine Version: 1053 - ScriptEngine Version: 0.96"));
  EXPECT_TRUE(Credits.OpenGLLabel->Caption.starts_with("This program uses OpenGL (Open Graphics Library).\r\n"));
  EXPECT_NE(Credits.OpenGLLabel->Caption.find("www.opengl.org"), std::string::npos);
  EXPECT_NE(Credits.FMODLabel->Caption.find("OpenAL Soft"), std::string::npos);
  EXPECT_NE(Credits.FMODLabel->Caption.find("libsndfile"), std::string::npos);
  EXPECT_NE(Credits.FMODLabel->Caption.find("LGPL"), std::string::npos);

  // Each box shares its top with a label (130, 205 and 270), and the label column starts at 20 +
  // 100 + 10 = 130, ten units right of the boxes. The entry sizes belong to the images, not the
  // boxes: the logo's entry is 128 x 64 in a box of 100 x 65.
  const struct {
    const TDGL_Framework_ImageBox* box;
    float left, top, width, height;
    int32_t entryWidth, entryHeight;
  } Boxes[] = {{Credits.LogoBox, 20, 130, 100, 65, 128, 64},
               {Credits.OpenGLBox, 20, 205, 100, 49, 128, 128},
               {Credits.FMODBox, 20, 270, 100, 91, 128, 128}};
  for (const auto& Expected : Boxes) {
    ASSERT_NE(Expected.box, nullptr);
    EXPECT_EQ(Expected.box->Left, Expected.left);
    EXPECT_EQ(Expected.box->Top, Expected.top);
    EXPECT_EQ(Expected.box->Width, Expected.width);
    EXPECT_EQ(Expected.box->Height, Expected.height);
    EXPECT_EQ(Expected.box->Border, 0);
    EXPECT_EQ(Expected.box->Mode, 0);
    ASSERT_EQ(Expected.box->Images.Count(), 1);
    const TDGL_Framework_ImageListEntry* Entry = Expected.box->Images.GetEntry(0);
    EXPECT_TRUE(Entry->Owned);
    EXPECT_EQ(Entry->Width, Expected.entryWidth);
    EXPECT_EQ(Entry->Height, Expected.entryHeight);
    ASSERT_NE(Entry->Texture, nullptr);
    EXPECT_NE(Entry->Texture->ID(), 0u);
  }
  // Each picture is a texture object of its own, not the pool's.
  EXPECT_NE(Credits.LogoBox->Images.GetEntry(0)->Texture, manager->SkinPool->Textures.FindTexture("Qorvex-Logo"));

  ASSERT_NE(Credits.CloseButton, nullptr);
  EXPECT_EQ(Credits.CloseButton->Caption, "Close");
  EXPECT_EQ(Credits.CloseButton->LanguageText, &Qor_Text_Menu_Credits_Close);
  EXPECT_EQ(Credits.CloseButton->Left, 210);
  // The button ends at 370 + 20 = 390, ten units above the bottom of the 400 high form.
  EXPECT_EQ(Credits.CloseButton->Top, 370);
  EXPECT_EQ(Credits.CloseButton->Width, 100);
  EXPECT_EQ(Credits.CloseButton->Height, 20);
}

TEST_F(CreditsTest, AMissingPictureLeavesItsBoxEmptyAndItDrawsWithoutError) {
  WriteCreditsSkin("credits_fmod");
  StartMenus();
  EXPECT_EQ(Page().FMODBox->Images.Count(), 0);
  EXPECT_EQ(Page().OpenGLBox->Images.Count(), 1);
  manager->ShowCredits(nullptr);
  // Each glGetError call returns and clears one recorded error. Reading until none is left makes
  // the check at the end speak for the two Render calls alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  manager->Render(0.01, 1);
  manager->Render(0.01, 2);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CreditsTest, APictureThatDoesNotDecodeLeavesItsBoxEmpty) {
  // A texture is packed as a DATA and an EXTENSION entry. The logo is a valid bitmap, the OpenGL
  // picture has bytes that are no bitmap, and the FMOD picture is not packed, so one run covers
  // all three outcomes.
  std::vector<test::PackedFile> Files = {test::TextureFile("Qorvex-Logo", "DATA", test::SolidBmp(4, 4, 1, 2, 3)),
                                         test::TextureFile("Qorvex-Logo", "EXTENSION", ".bmp"),
                                         test::TextureFile("credits_opengl", "DATA", "not a picture"),
                                         test::TextureFile("credits_opengl", "EXTENSION", ".bmp")};
  const std::filesystem::path Skin = folders.Textures() / "GUIMenu.qtp";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before OpenFile reads it.
  std::ofstream(Skin, std::ios::binary) << test::BuildPackage(Files);
  // Opened only: loading every texture, as LoadSkin does, would meet the bad picture first.
  ASSERT_TRUE(manager->SkinPool->OpenFile(Skin.string()));
  // Shows that the pool knows the entry, so the empty box below comes from the failed decoding and
  // not from a missing name.
  ASSERT_TRUE(manager->SkinPool->HasTexture("credits_opengl"));
  manager->BuildPages();
  EXPECT_EQ(Page().LogoBox->Images.Count(), 1);
  EXPECT_EQ(Page().OpenGLBox->Images.Count(), 0);
  EXPECT_EQ(Page().FMODBox->Images.Count(), 0);
}

TEST_F(CreditsTest, WithoutASkinTheBoxesAreEmpty) {
  StartMenus();
  EXPECT_EQ(Page().LogoBox->Images.Count(), 0);
  EXPECT_EQ(Page().OpenGLBox->Images.Count(), 0);
  EXPECT_EQ(Page().FMODBox->Images.Count(), 0);
  EXPECT_EQ(manager->Background->Texture, 0u);
}

TEST_F(CreditsTest, CenterPageCentresTheForm) {
  StartMenus();
  manager->UpdateLayout();
  // The form is 480 x 400, so 160 and 100 are its centred position in an area of 800 x 600: (800 -
  // 480) / 2 and (600 - 400) / 2. For 1024 x 768 the same sum gives 272 and 184.
  EXPECT_EQ(Page().Form->Left, 160);
  EXPECT_EQ(Page().Form->Top, 100);
  Page().CenterPage(1024, 768);
  EXPECT_EQ(Page().Form->Left, 272);
  EXPECT_EQ(Page().Form->Top, 184);
}

TEST_F(CreditsTest, TheCreditsButtonShowsThePageAndItsCloseButtonClosesIt) {
  WriteCreditsSkin();
  StartMenus();
  manager->UpdateLayout();
  // Another sound is put on first, so that the check after the click passes only if the click
  // itself changed what is playing. The same is done again before closing.
  PlayUnrelatedMenuSound();
  ClickOn(*manager->MainMenu->CreditsButton);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefOpen));
  EXPECT_TRUE(Page().Form->Visible);
  // The main menu is disabled while the page is up, and closing the page has to enable it again or
  // the menu would stay dead.
  EXPECT_FALSE(manager->MainMenu->Form->Enabled);

  PlayUnrelatedMenuSound();
  ClickOn(*Page().CloseButton);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefClose));
  EXPECT_FALSE(Page().Form->Visible);
  EXPECT_TRUE(manager->MainMenu->Form->Enabled);
}

TEST_F(CreditsTest, EscapeClosesTheCreditsInsteadOfAskingToQuit) {
  StartMenus();
  manager->ShowCredits(nullptr);
  PlayUnrelatedMenuSound();
  // The close sound, no warning sound and a confirm dialog that stays hidden together show that
  // the page used up this Escape. The second call finds no page open and so reaches the quit
  // question.
  manager->MenuEscape();
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefClose));
  EXPECT_FALSE(MenuSoundPlays(default_playlists::kDefWarning));
  EXPECT_FALSE(Page().Form->Visible);
  EXPECT_TRUE(manager->MainMenu->Form->Enabled);
  EXPECT_FALSE(manager->ConfirmDialog->Form->Visible);
  // Once closed, Escape asks the quit question again.
  manager->MenuEscape();
  EXPECT_TRUE(manager->ConfirmDialog->Form->Visible);
}

TEST_F(CreditsTest, EscapeDoesNothingWhileAConfirmDialogShows) {
  StartMenus();
  manager->ShowCredits(nullptr);
  // The dialog is opened over the credits page. Escape must not reach past it and close the page
  // underneath.
  manager->ConfirmDialog->ShowMessage("", nullptr);
  manager->MenuEscape();
  EXPECT_TRUE(Page().Form->Visible);
}

TEST_F(CreditsTest, LoadSkinGivesTheBackgroundTheAnimBackTexture) {
  WriteCreditsSkin();
  manager->LoadSkin();
  const TglBitmap2D* AnimBack = manager->SkinPool->Textures.FindTexture("animBack");
  ASSERT_NE(AnimBack, nullptr);
  EXPECT_NE(AnimBack->ID(), 0u);
  // The background holds the GL name of the texture, not the bitmap object, so the name has to be
  // set anew with each skin.
  EXPECT_EQ(manager->Background->Texture, AnimBack->ID());

  WriteStandardSkin();
  manager->LoadSkin();
  // Loading a skin without "animBack" must reset the name to 0. Otherwise the background would
  // keep the name from the skin before.
  EXPECT_EQ(manager->Background->Texture, 0u);
}

// Drawing on the 64 x 64 context, with the pages' forms hidden and the cursor away.
class MenuBackgroundModeTest : public CreditsTest, public testing::WithParamInterface<int32_t> {};

TEST_P(MenuBackgroundModeTest, TheBackgroundIsDrawnInRenderModeTwoOnly) {
  WriteCreditsSkin();
  StartMenus();
  iViewPortWidth = kWidth;
  iViewPortHeight = kHeight;
  manager->MainMenu->Form->Visible = false;
  manager->CursorX = 1000;
  host.SetRenderMode(GetParam());
  // The frame starts out black, so a background that is not drawn leaves exactly the colour
  // expected in mode 3.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  manager->Render(0.01, 1);
  test::Rgba Centre = test::ReadFramePixel(kWidth / 2, kHeight / 2);
  // Alpha is overwritten so that only the colour channels count in the comparison with opaque
  // black.
  Centre.a = 255;
  if (GetParam() == 2) {
    EXPECT_GT(Centre.b, 100) << Centre;
    // Render was given a total time of 1, which the background keeps as 1 * 1000.
    EXPECT_EQ(manager->Background->Time, 1000);
    // The whole list is compared: the background's own field of view is set once, then 60 is set
    // after it, so later drawing does not inherit the background's value.
    EXPECT_EQ(host.fieldOfViewSets, (std::vector<double>{TMenuManager_Background::kFieldOfView, 60}));
  } else {
    EXPECT_EQ(Centre, (test::Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(host.fieldOfViewSets.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, MenuBackgroundModeTest, testing::Values(2, 3));

}  // namespace
}  // namespace qorvex
