// The tray menu's visibility over the window's and the server's states, and the hint texts.
#include "serverui/server_tray_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorvex {
namespace {

// Walks the item table in its own order and keeps the captions that TrayItemVisible lets through.
// Separators are items too, with the caption "-", so a comparison with this list covers the order
// and the separators as well as the commands.
std::vector<std::string> VisibleCaptions(bool WindowShown, bool Hosting) {
  std::vector<std::string> Captions;
  for (const TServerTrayItem& Item : kServerTrayItems) {
    if (TrayItemVisible(Item.Command, WindowShown, Hosting)) Captions.emplace_back(Item.Caption);
  }
  return Captions;
}

struct VisibilityCase {
  bool WindowShown, Hosting;
  std::vector<std::string> Expected;
};

// The window's state chooses between "Minimize" and "Restore", and hosting between "Stop server"
// and "Start server", each without regard to the other. With two flags, four cases cover every
// combination.
TEST(ServerTrayMenu, ItemsShowByWindowAndHosting) {
  const std::vector<VisibilityCase> Cases = {
      {true, false, {"Minimize", "-", "Start server", "-", "Shut down"}},
      {true, true, {"Minimize", "-", "Stop server", "-", "Shut down"}},
      {false, false, {"Restore", "-", "Start server", "-", "Shut down"}},
      {false, true, {"Restore", "-", "Stop server", "-", "Shut down"}},
  };
  for (const VisibilityCase& Case : Cases) {
    EXPECT_EQ(VisibleCaptions(Case.WindowShown, Case.Hosting), Case.Expected)
        << "shown " << Case.WindowShown << ", hosting " << Case.Hosting;
  }
}

// An inactive server's hint drops the file name and the player count even when both are passed. An
// active one keeps its brackets around an empty name, giving "[]".
TEST(ServerTrayMenu, HintTexts) {
  EXPECT_EQ(ServerTrayHint(false, "Demo.qMp", 3), "Qorrvex Server [inactive]");
  EXPECT_EQ(ServerTrayHint(true, "Demo.qMp", 3), "Qorrvex Server [active] [Demo.qMp] [3 playing]");
  EXPECT_EQ(ServerTrayHint(true, "", 0), "Qorrvex Server [active] [] [0 playing]");
}

}  // namespace
}  // namespace qorvex
