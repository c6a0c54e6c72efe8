// The clipboard's text: SDL's clipboard converted to Windows-1252, and the replaceable source.
#include "platform/clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "support/scoped_environment.h"

namespace qorvex {
namespace {

TEST(Clipboard, SdlTextArrivesAsWindows1252) {
  test::ScopedEnvironment Environment;
  // SDL picks its driver when the video subsystem starts, so the variable has to be set before
  // that. The offscreen driver needs no display.
  Environment.Set("SDL_VIDEODRIVER", "offscreen");
  std::string Text = "unchanged";
  // Video left running by an earlier test would hide the failure checked next.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_FALSE(GetClipboardText(Text)) << "no video, no clipboard";

  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // The UTF-8 text holds an accented e, the euro sign and a Chinese character. The first two
  // become the bytes E9 and 80; the third has no place in Windows-1252 and becomes "?".
  ASSERT_EQ(SDL_SetClipboardText("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"), 0) << SDL_GetError();
  EXPECT_TRUE(GetClipboardText(Text));
  EXPECT_EQ(Text, "caf\xE9 \x80 ?");
  ASSERT_EQ(SDL_SetClipboardText(""), 0);
  EXPECT_FALSE(GetClipboardText(Text)) << "an empty clipboard holds no text";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Clipboard, AnInstalledSourceReplacesSdl) {
  SetClipboardSource([](std::string& Text) {
    Text = "from the test";
    return true;
  });
  std::string Text;
  EXPECT_TRUE(GetClipboardText(Text));
  EXPECT_EQ(Text, "from the test");
  // An installed source would outlast this test. Null brings SDL back, which has no video running
  // here and so gives no text.
  SetClipboardSource(nullptr);
  EXPECT_FALSE(GetClipboardText(Text));
}

}  // namespace
}  // namespace qorvex
