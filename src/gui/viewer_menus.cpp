#include "engine/viewer_menus.h"

#include <iostream>

#include "core/local_clock.h"
#include "script/date_time_text.h"
#include "script/regional_settings.h"
#include "sound/playlist_manager.h"

namespace qorvex {

namespace {

TViewerMenusFactory& InstalledFactory() {
  static TViewerMenusFactory Factory;
  return Factory;
}

}  // namespace

void WriteLogLine(const std::string& Text) {
  const std::string Time =
      system_unit::FormatDateTime("hh:nn:ss", LocalNow(), system_unit::RegionalSettings());
  std::cerr << "[" << Time << "] " << Text << '\n';
}

void SetViewerMenusFactory(TViewerMenusFactory Factory) { InstalledFactory() = std::move(Factory); }

std::unique_ptr<TViewerMenus> CreateViewerMenus(TOpenGLRenderWindow& Window, TEngineHost& Host) {
  if (InstalledFactory()) return InstalledFactory()(Window, Host);
  if (MenuSoundsPlaylists) LoadMenuSoundsPlaylists(*MenuSoundsPlaylists);
  if (GameMusicPlaylists) LoadGameMusicPlaylists(*GameMusicPlaylists);
  return std::make_unique<TViewerMenus>();
}

}  // namespace qorvex
