#pragma once
// The viewer's settings files in the configuration folder: "config.ini" (window, player,
// language, video, sound and key settings), "favorites.txt" (the favourite servers) and
// "lobbyserver.txt" (the master server).
//
// The main window reads the window options when it is made, the sound hardware settings before
// the sound engine starts, everything else during the start-up (LoadSaveConfig(false)), and
// writes all of it except the sound hardware keys when it closes. No file, however damaged,
// stops the viewer: a missing, unreadable or unwritable file leaves the values in memory as
// they were, and a value that is not a number gives its default. Saving writes nothing before
// the settings were loaded in this process, so an early close cannot replace the user's
// settings with defaults. Main thread only.
#include <cstdint>
#include <filesystem>
#include <string>

#include "gui/viewer_settings.h"
#include "net/master_server_address.h"
#include "net/unique_id.h"

namespace qorvex {
class IniFile;
class TOpenGLRenderWindow;
class TQorvexEngine_Player;
class TViewerMenus;
}  // namespace qorvex

namespace qorvex::viewer {

inline constexpr std::string_view kConfigFileName = "config.ini";
inline constexpr std::string_view kFavoritesFileName = "favorites.txt";

// The settings themselves (TViewerSettings) are its base; the menus show them and hand back what
// the player changed before they are written.
class TViewerConfig : public TViewerSettings {
 public:
  static constexpr int32_t kMaxNumberOfBots = 16;

  // Menus and Engine receive and give the settings; RenderWindow (may be nil) takes the window
  // options and the field of view. None is owned.
  TViewerConfig(TViewerMenus& Menus, TQorvexEngine_Player& Engine,
                TOpenGLRenderWindow* RenderWindow);
  // Only the window options until Attach gives the menus and the engine (the main window reads
  // the window options before either exists); LoadSaveConfig does nothing before.
  explicit TViewerConfig(TOpenGLRenderWindow* RenderWindow);
  void Attach(TViewerMenus& Menus, TQorvexEngine_Player& Engine);

  // Save false: reads the section WindowOptions of "config.ini" and applies it to the render
  // window. Save true: writes the five keys into Ini.
  void LoadSaveWindowOptions(bool Save, IniFile* Ini);
  // The five HW_ keys into SoundHardwareSettings (never written back).
  void LoadSoundHardwareSettings();
  // Favourites, master server and "config.ini".
  void LoadSaveConfig(bool Save);
  void LoadSaveFavorites(bool Save);
  void LoadSaveLobbyServer(bool Save);

  // The disk path of a file of the configuration folder.
  static std::filesystem::path ConfigFile(std::string_view Name);

  // "config.ini" was missing when the settings were loaded.
  bool ConfigMissing = false;
  // Read (generated on the first start) and saved with "config.ini".
  TUniqueID UniqueID;

 private:
  void ApplyWindowOptions();
  void SaveConfig(IniFile& Ini);
  void LoadConfig(const IniFile& Ini);
  void LoadLanguage(const IniFile& Ini);
  void LoadVideo(const IniFile& Ini);
  void LoadSound(const IniFile& Ini);

  // Set by the constructor or Attach.
  TViewerMenus* menus_ = nullptr;
  TQorvexEngine_Player* engine_ = nullptr;
  TOpenGLRenderWindow* renderWindow_;
  bool loaded_ = false;
};

}  // namespace qorvex::viewer
