/*
 * Derives the tray menu's item visibility and the hint text purely from the arguments, so callers
 * must ask again whenever the window or hosting state changes.
 */
#include "serverui/server_tray_menu.h"

namespace qorvex {

bool TrayItemVisible(TServerTrayCommand Command, bool WindowShown, bool Hosting) {
  switch (Command) {
    case TServerTrayCommand::Restore:
      return !WindowShown;
    case TServerTrayCommand::Minimize:
      return WindowShown;
    case TServerTrayCommand::StartServer:
      return !Hosting;
    case TServerTrayCommand::StopServer:
      return Hosting;
    // These depend on neither flag and leave the switch for the shared true.
    case TServerTrayCommand::ShutDown:
    case TServerTrayCommand::Separator:
      break;
  }
  return true;
}

// MapFileName and PlayersInGame are ignored while not hosting.
std::string ServerTrayHint(bool Hosting, std::string_view MapFileName, int PlayersInGame) {
  std::string Hint = "Qorrvex Server";
  if (!Hosting) return Hint + " [inactive]";
  return Hint + " [active] [" + std::string(MapFileName) + "] [" + std::to_string(PlayersInGame) +
         " playing]";
}

}  // namespace qorvex
