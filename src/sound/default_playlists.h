#pragma once
// The names that the callers play and the shipped playlist packages hold, letter for letter.
// Menu sounds are entries of PlayList_Menu_Sound; the music playlists are played from their first
// or a random entry; the step playlists are played at random, and remote walkers get a stream of
// their own named after the playlist, "_" and the player's number.
#include <array>
#include <string_view>

namespace qorvex::default_playlists {

// Package files.
inline constexpr std::string_view kMenuSoundsPackage = "MenuSounds.qPl";
inline constexpr std::string_view kGameMusicPackage = "GameMusic.qPl";
inline constexpr std::string_view kPlayerSoundsPackage = "PlayerSounds.qPl";
inline constexpr std::string_view kAmbientSoundsPackage = "AmbientSounds.qPl";
inline constexpr std::string_view kPackageExtension = ".qPl";

// Playlists.
inline constexpr std::string_view kMenuSound = "PlayList_Menu_Sound";
inline constexpr std::string_view kMenuMusic = "PlayList_Menu_Music";
inline constexpr std::string_view kIntroMusic = "PlayList_Intro_Music";
inline constexpr std::string_view kGameMusic = "PlayList_Game_Music";
inline constexpr std::string_view kAmbient = "PlayList_Ambient";

// Entries of PlayList_Menu_Sound.
inline constexpr std::string_view kBtnClick = "Menu_Btn_Click";
inline constexpr std::string_view kBtnMouseEnter = "Menu_Btn_Mouse_Enter";
inline constexpr std::string_view kDefOpen = "Menu_Def_Open";
inline constexpr std::string_view kDefClose = "Menu_Def_Close";
inline constexpr std::string_view kDefError = "Menu_Def_Error";
inline constexpr std::string_view kDefWarning = "Menu_Def_Warning";
inline constexpr std::string_view kMultiNewChatMsg = "Menu_Multi_NewChatMsg";
inline constexpr std::string_view kMultiConnecting = "Menu_Multi_Connecting";
inline constexpr std::string_view kMultiWillMapChange = "Menu_Multi_WillMapChange";
inline constexpr std::string_view kMultiNewClient = "Menu_Multi_NewClient";
inline constexpr std::string_view kMultiDisConnected = "Menu_Multi_DisConnected";
inline constexpr std::string_view kMultiClientLeft = "Menu_Multi_ClientLeft";
// Played by the multiplayer layer on a connection error.
inline constexpr std::string_view kMultiNoConnect = "Menu_Multi_NoConnect";

inline constexpr std::array<std::string_view, 13> kMenuSoundEntries = {
    kBtnClick,        kBtnMouseEnter,   kDefOpen,        kDefClose,
    kDefError,        kDefWarning,      kMultiNewChatMsg, kMultiConnecting,
    kMultiWillMapChange, kMultiNewClient, kMultiDisConnected, kMultiClientLeft,
    kMultiNoConnect};

// Step playlists by floor, played with no entry name.
inline constexpr std::string_view kStepDefault = "Game_Step_Default";
inline constexpr std::string_view kStepGras = "Game_Step_Gras";
inline constexpr std::string_view kStepMetal = "Game_Step_Metal";
inline constexpr std::string_view kStepWater = "Game_Step_Water";
inline constexpr std::string_view kStepWood = "Game_Step_Wood";
inline constexpr std::array<std::string_view, 5> kStepPlaylists = {kStepDefault, kStepGras, kStepMetal,
                                                                   kStepWater, kStepWood};

// Entries of PlayList_Ambient, for a sound emitter's intro, main and outro.
inline constexpr std::string_view kAmbientIntro = "Ambient_Intro";
inline constexpr std::string_view kAmbientLoop = "Ambient_Loop";
inline constexpr std::string_view kAmbientOutro = "Ambient_Outro";

}  // namespace qorvex::default_playlists
