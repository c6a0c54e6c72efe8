#pragma once
// The server's tray menu and hint. The menu's items show by the window's state, evaluated each
// time the menu opens: "Restore" only while the window is hidden, "Minimize" only while shown,
// "Start server" only while not hosting, "Stop server" only while hosting.
#include <array>
#include <string>
#include <string_view>

namespace qorvex {

enum class TServerTrayCommand { Restore, Minimize, StartServer, StopServer, ShutDown, Separator };

struct TServerTrayItem {
  const char* Caption;  // "-" for a separator
  TServerTrayCommand Command;
};

inline constexpr std::array<TServerTrayItem, 7> kServerTrayItems{{
    {"Restore", TServerTrayCommand::Restore},
    {"Minimize", TServerTrayCommand::Minimize},
    {"-", TServerTrayCommand::Separator},
    {"Start server", TServerTrayCommand::StartServer},
    {"Stop server", TServerTrayCommand::StopServer},
    {"-", TServerTrayCommand::Separator},
    {"Shut down", TServerTrayCommand::ShutDown},
}};

bool TrayItemVisible(TServerTrayCommand Command, bool WindowShown, bool Hosting);

// "Qorrvex Server" (so spelled) + " [inactive]", or while hosting " [active]", " [" + the map's
// file name + "]" and " [" + players in the game + " playing]".
std::string ServerTrayHint(bool Hosting, std::string_view MapFileName, int PlayersInGame);

}  // namespace qorvex
