/*
 * Moves the viewer's settings between the files in the configuration folder and the places that
 * use them: the engine options, the volume groups, the engine, the menus and the render window.
 * The window options and the sound hardware keys have their own loaders, which need neither menus
 * nor engine. The rest goes through LoadSaveConfig, which does nothing until both are attached. A
 * load must come before the first save, which is refused otherwise. A save collects the menu
 * pages' values, writes the favourites and the master server to their own files, then updates the
 * keys in "config.ini".
 */
#include "viewer/viewer_config.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_files.h"
#include "core/param_strings.h"
#include "core/tagged_text.h"
#include "core/text_trim.h"
#include "engine/engine_player.h"
#include "engine/key_assignment.h"
#include "gui/viewer_menus.h"
#include "net/user_name.h"
#include "platform/disk_path.h"
#include "platform/ini_file.h"
#include "platform/opengl_render_window.h"
#include "platform/user_language.h"
#include "script/ini_values.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "sound/volume_groups.h"

namespace qorvex::viewer {
namespace {

constexpr std::string_view kWindowOptions = "WindowOptions";
constexpr std::string_view kPlayer = "Player";
constexpr std::string_view kLanguage = "Language";
constexpr std::string_view kVideo = "Video";
constexpr std::string_view kSound = "Sound";
constexpr std::string_view kKeyAssignment = "KeyAssignment";

constexpr std::string_view kNameOpen = "<Name>";
constexpr std::string_view kNameClose = "</Name>";
constexpr std::string_view kIPOpen = "<IP>";
constexpr std::string_view kIPClose = "</IP>";
constexpr std::string_view kPortOpen = "<Port>";
constexpr std::string_view kPortClose = "</Port>";

// "Volume_" + the group's name, groups 0 to 5.
std::string VolumeKey(int Group) {
  // Group indexes the name table without a check, so callers stay within 0 to kVolumeGroupCount -
  // 1. The key follows the group's name: after a renaming the stored volume is no longer found and
  // the default applies.
  return "Volume_" + std::string(VolumeGroupNames[static_cast<size_t>(Group)]);
}

// Both ends are excluded: at 0 the tangent of the half angle is 0, and at 180 the half angle is 90
// degrees, where the tangent has no finite value. NaN fails both comparisons and is refused too.
bool ValidFieldOfView(double Value) { return Value > 0 && Value < 180; }

std::string FavoriteValue(std::string_view Value) {
  // All six tags are passed, not just the field's own, because the reader searches the whole line
  // for each tag: an address tag inside a server's name could be found before the real one.
  return TaggedTextValue(Value, {kNameOpen, kNameClose, kIPOpen, kIPClose, kPortOpen, kPortClose});
}

}  // namespace

// Menus and Engine are borrowed, so they must still exist at the last load or save.
TViewerConfig::TViewerConfig(TViewerMenus& Menus, TQorvexEngine_Player& Engine,
                             TOpenGLRenderWindow* RenderWindow)
    : menus_(&Menus), engine_(&Engine), renderWindow_(RenderWindow) {}

// For use before the engine and the menus exist: the window options and sound hardware settings
// can be loaded at once, while LoadSaveConfig returns without effect until Attach is called.
TViewerConfig::TViewerConfig(TOpenGLRenderWindow* RenderWindow) : renderWindow_(RenderWindow) {}

void TViewerConfig::Attach(TViewerMenus& Menus, TQorvexEngine_Player& Engine) {
  menus_ = &Menus;
  engine_ = &Engine;
}

std::filesystem::path TViewerConfig::ConfigFile(std::string_view Name) {
  // The name is appended without a separator, so ConfigFolder must already end with one.
  return DiskPath(ConfigFolder + std::string(Name));
}

// The two directions differ. Saving only puts the keys into the caller's Ini, which the caller
// writes to disk, and does nothing when Ini is nil. Loading ignores Ini, reads the file itself and
// applies the result to the window at once.
void TViewerConfig::LoadSaveWindowOptions(bool Save, IniFile* Ini) {
  if (Save) {
    if (!Ini) return;
    WriteBool(*Ini, kWindowOptions, "UseFullScreen", WindowOptions.UseFullScreen);
    WriteInteger(*Ini, kWindowOptions, "WindowWidth", WindowOptions.WindowWidth);
    WriteInteger(*Ini, kWindowOptions, "WindowHeight", WindowOptions.WindowHeight);
    WriteInteger(*Ini, kWindowOptions, "BPP", WindowOptions.BPP);
    WriteInteger(*Ini, kWindowOptions, "RefreshRate", WindowOptions.RefreshRate);
    return;
  }
  IniFile File;
  File.Load(ConfigFile(kConfigFileName));
  const TWindowOptions Defaults;
  // The command-line switch wins over the file. It changes the option itself, so unless something
  // sets it again, a later save stores windowed mode as well.
  WindowOptions.UseFullScreen = ReadBool(File, kWindowOptions, "UseFullScreen", false) &&
                                !(ParamStrings && ParamStrings->HasParam("-disablefullscreen"));
  WindowOptions.WindowWidth = ReadInteger(File, kWindowOptions, "WindowWidth", Defaults.WindowWidth);
  WindowOptions.WindowHeight =
      ReadInteger(File, kWindowOptions, "WindowHeight", Defaults.WindowHeight);
  // The driver makes a frame buffer of this size.
  if (!ValidWindowSide(WindowOptions.WindowWidth) || !ValidWindowSide(WindowOptions.WindowHeight)) {
    // One unusable side resets both, so a stored height is never combined with a default width.
    WindowOptions.WindowWidth = Defaults.WindowWidth;
    WindowOptions.WindowHeight = Defaults.WindowHeight;
  }
  WindowOptions.BPP = ReadInteger(File, kWindowOptions, "BPP", Defaults.BPP);
  WindowOptions.RefreshRate = ReadInteger(File, kWindowOptions, "RefreshRate", Defaults.RefreshRate);
  ApplyWindowOptions();
}

void TViewerConfig::ApplyWindowOptions() {
  // Cleared before the window check, so the flag is true only if this very call switched the
  // display mode.
  DisplayModeChanged = false;
  if (!renderWindow_) return;
  TOpenGLRenderWindow& Window = *renderWindow_;
  const int32_t Width = WindowOptions.WindowWidth;
  const int32_t Height = WindowOptions.WindowHeight;
  if (WindowOptions.UseFullScreen) {
    Window.SetBordered(false);
    if (Window.ChangeDisplayMode(Width, Height, WindowOptions.BPP, WindowOptions.RefreshRate)) {
      DisplayModeChanged = true;
      Window.SetPosition(0, 0);
      Window.SetClientSize(Width, Height);
      return;
    }
    // The switch failed: the option is cleared so that it tells the real state, the border removed
    // above is put back, and the code goes on to the windowed placement below.
    WindowOptions.UseFullScreen = false;
    Window.ChangeDisplayMode(0, 0, 0, 0);
    Window.SetBordered(true);
  }
  Window.SetClientSize(Width, Height);
  // Centred on the display's usable area.
  const TWindowRect Area = Window.WorkArea();
  // Half of the free space goes on each side: an area 1920 wide starting at 0 and a window 1024
  // wide give a left edge of 448. A window larger than the area gets a negative offset and
  // overhangs both sides equally.
  Window.SetPosition(Area.Left + (Area.Width - Width) / 2, Area.Top + (Area.Height - Height) / 2);
}

// SaveConfig does not write these keys. They outlast a save only because LoadSaveConfig reads the
// whole file before it changes its own keys.
void TViewerConfig::LoadSoundHardwareSettings() {
  IniFile Ini;
  Ini.Load(ConfigFile(kConfigFileName));
  TSoundHardwareSettings& Settings = SoundHardwareSettings;
  // The key text must stay exactly as written here, or choices stored in existing files are no
  // longer found.
  Settings.OutputType = OutputTypeFromSetting(ReadInteger(Ini, kSound, "HW_OuputType", -1));
  Settings.MixerType = MixerTypeFromSetting(ReadInteger(Ini, kSound, "HW_MixerType", -1));
  Settings.SoftwareChannels = UsableSoftwareChannels(ReadInteger(Ini, kSound, "HW_SoftChannels", 32));
  Settings.OutputRate = UsableOutputRate(ReadInteger(Ini, kSound, "HW_OutputRate", 22050));
  Settings.Driver = ReadInteger(Ini, kSound, "HW_Driver", -1);
}

void TViewerConfig::LoadSaveConfig(bool Save) {
  if (!menus_ || !engine_) return;
  // Saving before the settings were read would replace them with the defaults.
  if (Save && !loaded_) return;
  const std::filesystem::path Path = ConfigFile(kConfigFileName);
  std::error_code Error;
  // Taken before anything is written, so it tells whether the file existed when this call began.
  // With the error argument a failed check throws nothing and counts as missing.
  ConfigMissing = !std::filesystem::exists(Path, Error);
  // What the player changed on the pages since.
  if (Save) menus_->StoreSettings(*this);
  // These two have files of their own and come before the ini, so a save still writes them when
  // "config.ini" cannot be read and is left alone below.
  LoadSaveFavorites(Save);
  LoadSaveLobbyServer(Save);

  IniFile Ini;
  const bool Read = Ini.Load(Path);
  if (Save) {
    // A file that exists but cannot be read (no permission, too large) is left as it is: its
    // keys could not be kept.
    if (!Read && std::filesystem::exists(Path, Error)) return;
    SaveConfig(Ini);
    Ini.Save(Path);
    return;
  }
  // The read result is not checked here: with no file, the reads below fall back to their
  // defaults.
  LoadConfig(Ini);
  // Set even when the file was missing, so the save at the end of a first run can create it.
  loaded_ = true;
}

// Changes only Ini in memory; the caller writes the file. The section and key names must match
// those in LoadConfig and its helpers, since a key that differs is silently replaced by its
// default at the next load.
void TViewerConfig::SaveConfig(IniFile& Ini) {
  Ini.WriteString(kPlayer, "Name", PlayerName);
  Ini.WriteString(kPlayer, "Skin", SkinName);
  WriteBool(Ini, kPlayer, "SmoothWalking", engine_->SmoothWalking);
  Ini.WriteString(kLanguage, "LastLanguage", LanguageName);
  SaveUniqueID(Ini, kPlayer, "Id", UniqueID);

  const TEngineOptions& O = EngineOptions;
  // Without shader support this stores -1; LoadVideo turns that into 1 once support is there.
  WriteInteger(Ini, kVideo, "HardwareShading", O.iUseShaders);
  WriteInteger(Ini, kVideo, "ReflectUpdateCount", O.iReflectUpdateCount);
  WriteInteger(Ini, kVideo, "AnisotropicFilter", O.iAnisotropicFilter);
  WriteBool(Ini, kVideo, "UseCompressedTextures", O.bCompressedTextures);
  WriteBool(Ini, kVideo, "RenderGras", O.bRenderGras);
  WriteBool(Ini, kVideo, "ReflectPlayers", O.bReflectPlayers);
  WriteBool(Ini, kVideo, "ReflectSmoke", O.bReflectSmoke);
  WriteBool(Ini, kVideo, "ReflectParticles", O.bReflectParticles);
  WriteInteger(Ini, kVideo, "HighQualityReflection", O.iReflectQuality);
  WriteFloat(Ini, kVideo, "LightTexQuality", O.sLightTextureScale);
  WriteFloat(Ini, kVideo, "TextureTexQuality", O.sTextureTextureScale);
  WriteFloat(Ini, kVideo, "PicTexQuality", O.sPicTextureScale);
  WriteFloat(Ini, kVideo, "ModelTexQuality", O.sModelTextureScale);
  WriteBool(Ini, kVideo, "ShowPlayBackStatus", O.bShowPlayListStatus);
  WriteInteger(Ini, kVideo, "NumberOfBots", O.iNumberOfBots);
  WriteBool(Ini, kVideo, "ShowPictureComment", O.bShowPictureComment);
  WriteFloat(Ini, kVideo, "GammaCorrection", Gamma);
  WriteBool(Ini, kVideo, "ShowBotChat", O.bShowBotChat);
  Ini.WriteString(kVideo, "MenuSkin", MenuSkin);
  WriteFloat(Ini, kVideo, "FieldOfView", O.dFieldOfView);
  WriteInteger(Ini, kVideo, "PostSceneEffect", engine_->PostFilterType());

  for (int Group = 0; Group < kVolumeGroupCount; ++Group) {
    WriteInteger(Ini, kSound, VolumeKey(Group), VolumeGroups[static_cast<size_t>(Group)]);
  }
  WriteBool(Ini, kSound, "UseCustomPlayList", O.bUseCustomPlayList);
  SaveKeyAssignment(Ini, kKeyAssignment);
  // Hands over the same Ini, so the window options reach the disk in the caller's single write.
  LoadSaveWindowOptions(true, &Ini);
}

void TViewerConfig::LoadConfig(const IniFile& Ini) {
  PlayerName = Ini.ReadString(kPlayer, "Name", kDefaultPlayerName);
  std::string Domain;
  std::string User;
  // Only the default name is replaced by the system's user name, and it stays if the lookup fails.
  // A player who stored exactly the default name gets the user name too.
  if (PlayerName == kDefaultPlayerName && GetDomainAndUserName(Domain, User)) {
    PlayerName = std::move(User);
  }
  menus_->SetPlayerName(PlayerName);
  SkinName = Ini.ReadString(kPlayer, "Skin", TGameHud::kDefaultSkinName);
  menus_->SetSkinName(SkinName);
  LoadLanguage(Ini);
  LoadUniqueID(Ini, kPlayer, "Id", UniqueID, true);
  LoadVideo(Ini);
  LoadSound(Ini);
  LoadKeyAssignment(Ini, kKeyAssignment);
  // Comes after the language and the key assignment are loaded, so the list is filled from the new
  // state.
  menus_->FillKeyList();
}

void TViewerConfig::LoadLanguage(const IniFile& Ini) {
  LanguageName = Ini.ReadString(kLanguage, "LastLanguage", "");
  // A stored folder part could make the viewer read a file elsewhere (a device would never end).
  if (!IsLanguageFileName(LanguageName)) LanguageName.clear();
  // Read before the return below, so the setting is loaded even when no language file is found.
  engine_->SmoothWalking = ReadBool(Ini, kPlayer, "SmoothWalking", true);
  // The file found for the user's system language is kept in LanguageName, so the next save stores
  // it like a chosen one. If none fits either, the texts stay as they are.
  if (LanguageName.empty()) LanguageName = FindLanguageFile(UserDefaultLanguageId(), LanguagesFolder);
  if (LanguageName.empty()) return;
  // The texts must be loaded before the menus are told to refresh theirs.
  LoadLanguageFile(LanguagesFolder + LanguageName);
  menus_->UpdateLanguageTexts();
  menus_->SelectLanguage(LanguageName);
}

void TViewerConfig::LoadVideo(const IniFile& Ini) {
  TEngineOptions& O = EngineOptions;
  // Without shader support the stored choice is not read; -1 stays.
  if (O.iUseShaders != -1) {
    const int32_t Shading = ReadInteger(Ini, kVideo, "HardwareShading", O.iUseShaders);
    // Any value but 0 means on: a -1 saved on a machine without shader support becomes 1 on one
    // that has it.
    O.iUseShaders = Shading == 0 ? 0 : 1;
  }
  O.iReflectUpdateCount = ReadInteger(Ini, kVideo, "ReflectUpdateCount", 0);
  O.iAnisotropicFilter = ReadInteger(Ini, kVideo, "AnisotropicFilter", 0);
  O.bCompressedTextures = ReadBool(Ini, kVideo, "UseCompressedTextures", false);
  O.bReflectPlayers = ReadBool(Ini, kVideo, "ReflectPlayers", true);
  O.bReflectSmoke = ReadBool(Ini, kVideo, "ReflectSmoke", true);
  O.bReflectParticles = ReadBool(Ini, kVideo, "ReflectParticles", true);
  O.iReflectQuality = static_cast<uint8_t>(ReadInteger(Ini, kVideo, "HighQualityReflection", 1));
  O.bRenderGras = ReadBool(Ini, kVideo, "RenderGras", true);
  O.sLightTextureScale = ReadSingle(Ini, kVideo, "LightTexQuality", 1.0f);
  O.sTextureTextureScale = ReadSingle(Ini, kVideo, "TextureTexQuality", 1.0f);
  O.sPicTextureScale = ReadSingle(Ini, kVideo, "PicTexQuality", 1.0f);
  O.sModelTextureScale = ReadSingle(Ini, kVideo, "ModelTexQuality", 1.0f);
  O.bShowPlayListStatus = ReadBool(Ini, kVideo, "ShowPlayBackStatus", true);
  O.bShowPictureComment = ReadBool(Ini, kVideo, "ShowPictureComment", true);
  // The single-player menu's range: a count from the file would otherwise make that many bots.
  O.iNumberOfBots = std::clamp(ReadInteger(Ini, kVideo, "NumberOfBots", 4), 0, kMaxNumberOfBots);
  Gamma = ReadFloat(Ini, kVideo, "GammaCorrection", 1.0);
  // The first argument is false only for exactly 1.0. The exact comparison holds for a missing
  // key, because the default is that same constant.
  menus_->SetGamma(Gamma != 1.0, Gamma);
  O.bShowBotChat = ReadBool(Ini, kVideo, "ShowBotChat", true);
  // Must follow the reading of all three options, the last of which is just above.
  menus_->SetHudCheckBoxes({O.bShowPlayListStatus, O.bShowPictureComment, O.bShowBotChat});

  MenuSkin = Ini.ReadString(kVideo, "MenuSkin", "skin2");
  menus_->SetSkin(MenuSkin);
  // The projection divides by tan(FieldOfView / 2).
  const double Current = ValidFieldOfView(O.dFieldOfView) ? O.dFieldOfView : kDefaultFieldOfView;
  const double FieldOfView = ReadFloat(Ini, kVideo, "FieldOfView", Current);
  // Falls back in two steps: a bad value in the file yields to the current one, which was itself
  // replaced by the default if unusable. With 65 in use, a stored 200 leaves 65.
  O.dFieldOfView = ValidFieldOfView(FieldOfView) ? FieldOfView : Current;
  if (renderWindow_) renderWindow_->FieldOfView = O.dFieldOfView;
  const int32_t PostFilter = ReadInteger(Ini, kVideo, "PostSceneEffect", 0);
  // The range is checked on the full integer before it is narrowed to a byte; otherwise a stored
  // 257 would wrap to 1 and pass as a valid filter.
  engine_->SetPostFilter(PostFilter >= 0 && PostFilter <= TQorvexEngine_Render::kLastPostFilterType
                            ? static_cast<uint8_t>(PostFilter)
                            : 0);
}

void TViewerConfig::LoadSound(const IniFile& Ini) {
  // One default per group, in group order. If kVolumeGroupCount grows without a new entry here,
  // the added group's default is 0.
  static constexpr std::array<int32_t, kVolumeGroupCount> kDefaultVolumes{255, 255, 200,
                                                                          102, 102, 255};
  for (int Group = 0; Group < kVolumeGroupCount; ++Group) {
    const auto Index = static_cast<size_t>(Group);
    // A stored 300 becomes 255 and a stored -5 becomes 0.
    VolumeGroups[Index] =
        std::clamp(ReadInteger(Ini, kSound, VolumeKey(Group), kDefaultVolumes[Index]), 0, 255);
  }
  EngineOptions.bUseCustomPlayList = ReadBool(Ini, kSound, "UseCustomPlayList", false);
  // A separate pass, so all groups have their new level before the first one is applied.
  for (int Group = 0; Group < kVolumeGroupCount; ++Group) ApplyGroupVolume(Group);
}

// Each server is one line of tagged fields. The reader finds fields by tag, not by position, so
// their order in a line does not matter.
void TViewerConfig::LoadSaveFavorites(bool Save) {
  const std::filesystem::path Path = ConfigFile(kFavoritesFileName);
  if (Save) {
    std::vector<std::string> Lines;
    for (const TFavoriteServer& Row : FavoriteServers()) {
      Lines.push_back(std::string(kNameOpen) + FavoriteValue(Row.Name) + std::string(kNameClose) +
                      std::string(kIPOpen) + FavoriteValue(Row.Address) + std::string(kIPClose) +
                      std::string(kPortOpen) + FavoriteValue(Row.Port) + std::string(kPortClose));
    }
    WriteTaggedTextFile(Path, Lines);
    return;
  }
  const std::optional<std::vector<std::string>> Lines = ReadTaggedTextFile(Path);
  // Without a readable file the current list stays as it is.
  if (!Lines) return;
  for (const std::string& Line : *Lines) {
    // A blank line names no server.
    if (Trim(Line).empty()) continue;
    const std::string Address = ExtractTaggedValue(Line, kIPOpen, kIPClose);
    const std::string Port = ExtractTaggedValue(Line, kPortOpen, kPortClose);
    const std::string Name = ExtractTaggedValue(Line, kNameOpen, kNameClose);
    // Each row goes both to the server list and to the menus. A save takes its rows from
    // FavoriteServers, not from the menus.
    AddServer(Address, Port, Name);
    menus_->AddServer(Address, Port, Name);
  }
}

// The same MasterServer variable is the source of a save and the target of a load; "config.ini"
// holds none of it.
void TViewerConfig::LoadSaveLobbyServer(bool Save) {
  const std::filesystem::path Path = ConfigFile(kMasterServerFileName);
  if (Save) {
    WriteMasterServerFile(Path, MasterServer);
  } else {
    ReadMasterServerFile(Path, MasterServer);
  }
}

}  // namespace qorvex::viewer
