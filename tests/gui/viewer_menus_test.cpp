// The menus' base: what the engine gets when the viewer has no menus of its own.
#include <gtest/gtest.h>

#include <string>

#include "core/local_clock.h"
#include "engine/ingame_menus.h"
#include "gui/viewer_menus.h"

namespace qorvex {
namespace {

// 2026-12-15 14:05:09 as a TDateTime.
double FixedNow() { return 46371.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0; }

TEST(ViewerMenusBase, ALogLineGoesToStandardErrorWithItsTime) {
  SetLocalClock(&FixedNow);
  TViewerMenus Menus;
  testing::internal::CaptureStderr();
  Menus.AddLog("Saved", "RED");
  const std::string Written = testing::internal::GetCapturedStderr();
  SetLocalClock(nullptr);
  EXPECT_EQ(Written, "[14:05:09] Saved\n");
}

TEST(ViewerMenusBase, NoFontNoMenusAndAnEmptyMenuList) {
  TViewerMenus Menus;
  EXPECT_EQ(Menus.MenuTextFont(), nullptr);
  const std::unique_ptr<TIngameMenus> List = Menus.CreateIngameMenuList();
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(List->Count(), 0);
  EXPECT_EQ(List->Item(0), nullptr);
  EXPECT_EQ(List->ItemByID(1), nullptr);
}

}  // namespace
}  // namespace qorvex
