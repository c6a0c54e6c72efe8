// The viewer's settings files: first start, round trip, numbers from the file, the names, the
// shader choice, the favourites and the lobby server, and damaged files of every kind.
#include "viewer/viewer_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "engine/key_assignment.h"
#include "platform/ini_file.h"
#include "platform/login_name.h"
#include "sound/sound_settings.h"
#include "sound/volume_groups.h"
#include "net/unique_id.h"
#include "support/scoped_environment.h"
#include "viewer_config_fixture.h"

namespace qorvex::viewer {
namespace {

using test::ScopedEnvironment;
using test::ViewerConfigFixture;

// What a first start writes, with Name the player name in force.
std::string FirstStartText(const std::string& Name) {
  // The tests compare this text with the saved file byte for byte, so key order, the CRLF line
  // ends and the blank line between sections all count. Only the name varies. The last section
  // ends without a blank line, which lets a test append a section of its own.
  return "[Player]\r\nName=" + Name +
         "\r\nSkin=Monkey\r\nSmoothWalking=1\r\n\r\n"
         "[Language]\r\nLastLanguage=\r\n\r\n"
         "[Video]\r\nHardwareShading=1\r\nReflectUpdateCount=0\r\nAnisotropicFilter=0\r\n"
         "UseCompressedTextures=0\r\nRenderGras=1\r\nReflectPlayers=1\r\nReflectSmoke=1\r\n"
         "ReflectParticles=1\r\nHighQualityReflection=1\r\nLightTexQuality=1\r\n"
         "TextureTexQuality=1\r\nPicTexQuality=1\r\nModelTexQuality=1\r\n"
         "ShowPlayBackStatus=1\r\nNumberOfBots=4\r\nShowPictureComment=1\r\n"
         "GammaCorrection=1\r\nShowBotChat=1\r\nMenuSkin=skin2\r\nFieldOfView=65\r\n"
         "PostSceneEffect=0\r\n\r\n"
         "[Sound]\r\nVolume_Default=255\r\nVolume_MenuSound=255\r\nVolume_MenuMusic=200\r\n"
         "Volume_PlayerSound=102\r\nVolume_GameSound=102\r\nVolume_GameMusic=255\r\n"
         "UseCustomPlayList=0\r\n\r\n"
         "[KeyAssignment]\r\n"
         "MoveForward_Key1=87\r\nMoveForward_Key2=38\r\nMoveBackward_Key1=83\r\n"
         "MoveBackward_Key2=40\r\nStrafeLeft_Key1=65\r\nStrafeLeft_Key2=37\r\n"
         "StrafeRight_Key1=68\r\nStrafeRight_Key2=39\r\nRun_Key1=16\r\nRun_Key2=0\r\n"
         "RunToggle_Key1=20\r\nRunToggle_Key2=0\r\nTurnLeft_Key1=81\r\nTurnLeft_Key2=46\r\n"
         "TurnRight_Key1=69\r\nTurnRight_Key2=34\r\nJump_Key1=32\r\nJump_Key2=2\r\n"
         "NextWeapon_Key1=81\r\nNextWeapon_Key2=252\r\nPrevWeapon_Key1=69\r\n"
         "PrevWeapon_Key2=251\r\nFireweapon_Key1=1\r\nFireweapon_Key2=17\r\nSay_Key1=84\r\n"
         "Say_Key2=90\r\nOpenLobby_Key1=112\r\nOpenLobby_Key2=0\r\nEscape_Key1=27\r\n"
         "Escape_Key2=0\r\nScreenShot_Key1=123\r\nScreenShot_Key2=0\r\nNextSong_Key1=78\r\n"
         "NextSong_Key2=0\r\n\r\n"
         "[WindowOptions]\r\nUseFullScreen=0\r\nWindowWidth=800\r\nWindowHeight=600\r\nBPP=32\r\n"
         "RefreshRate=60\r\n";
}

// Gives the name a load should end up with: the stored default is exchanged for the login name
// when the system knows one, and any other name stays. "Bob" stays "Bob", while "QvxGamer" stays
// only where the login name is empty.
std::string PlayerName(const std::string& Stored) {
  const std::string Login = LoginUserName();
  return Stored == "QvxGamer" && !Login.empty() ? Login : Stored;
}

TEST(ViewerConfigTest, FirstStartUsesEveryDefaultAndWritesTheWholeFile) {
  ViewerConfigFixture F;
  // These four settings are set to something other than their defaults, so the checks below fail
  // if a load without a file merely leaves the old values alone.
  VolumeGroups.fill(7);
  KeyAssignment[0] = {1, 1};
  F.Engine.SmoothWalking = false;
  F.Engine.SetPostFilter(3);

  F.Config.LoadSaveConfig(false);
  EXPECT_TRUE(F.Config.ConfigMissing);
  EXPECT_TRUE(F.Engine.SmoothWalking);
  EXPECT_EQ(F.Engine.PostFilterType(), 0);
  EXPECT_EQ(EngineOptions.dFieldOfView, 65.0);
  EXPECT_EQ(EngineOptions.iNumberOfBots, 4);
  EXPECT_EQ(EngineOptions.sLightTextureScale, 1.0f);
  EXPECT_TRUE(EngineOptions.bRenderGras);
  EXPECT_EQ(GameSoundVolume, 102);
  EXPECT_EQ(VolumeGroups, (std::array<int32_t, kVolumeGroupCount>{255, 255, 200, 102, 102, 255}));
  EXPECT_EQ(KeysOf(TKeyAction::MoveForward), (TKeyAssign{87, 38}));
  EXPECT_EQ(KeysOf(TKeyAction::Fireweapon), (TKeyAssign{1, 17}));
  EXPECT_EQ(F.Config.MenuSkin, "skin2");
  // Loading creates neither of the two side files; they appear with the save further down.
  EXPECT_FALSE(std::filesystem::exists(F.File("favorites.txt")));
  EXPECT_FALSE(std::filesystem::exists(F.File("lobbyserver.txt")));

  F.Config.LoadSaveConfig(true);
  EXPECT_EQ(F.Read("config.ini"), FirstStartText(PlayerName("QvxGamer")));
  // With no favourites the file is still created, with no bytes in it, whereas the lobby file gets
  // a line with an empty address and port 80.
  EXPECT_EQ(F.Read("favorites.txt"), "");
  EXPECT_EQ(F.Read("lobbyserver.txt"), "<Address></Address><Port>80</Port>\r\n");
}

TEST(ViewerConfigTest, FirstStartGeneratesTheUniqueIDAndLaterStartsKeepIt) {
  TUniqueID First;
  {
    // The first fixture lives in its own block so that its folders and environment are gone before
    // the second one sets up a fresh, empty per-user home.
    ViewerConfigFixture F;
    F.Config.LoadSaveConfig(false);
    First = F.Config.UniqueID;
    EXPECT_TRUE(IsValidUniqueID(First));
    F.Config.LoadSaveConfig(true);
    // The ID goes to one place: with a writable per-user store it is left out of config.ini, and
    // the line below finds it in that store in its stored form.
    EXPECT_EQ(F.Read("config.ini").find("Id="), std::string::npos);  // per user, not in the file
    EXPECT_EQ(test::ReadFileBytes(F.UserConfiguration() / "HexlaneSoft/Qvx/UID"),
              UniqueIDStoredForm(First));

    TQorvexEngine_Player Engine;
    // A second configuration over the same folders plays the part of a later start. It has an
    // engine of its own but shares the menus, and must read the ID back rather than generate
    // another.
    TViewerConfig Second(F.Menus, Engine, nullptr);
    Second.LoadSaveConfig(false);
    EXPECT_EQ(Second.UniqueID.Words, First.Words);
  }
  // Where the per-user store cannot be written, config.ini keeps the ID.
  ViewerConfigFixture F;
  // Declared after the fixture, so it is destroyed first and gives back the fixture's variable
  // before the fixture gives back the one from outside.
  ScopedEnvironment Environment;
  test::WriteFileBytes(F.UserConfiguration() / "file", "");
  // The configuration home now names a regular file, so no folder can be created below it and
  // storing the ID there has to fail.
  Environment.Set("XDG_CONFIG_HOME", (F.UserConfiguration() / "file").string());
  F.Config.LoadSaveConfig(false);
  const TUniqueID Generated = F.Config.UniqueID;
  // This fixture has an empty home, so a new ID is generated instead of the first one being found
  // again.
  EXPECT_FALSE(SameUniqueID(Generated, First));
  F.Config.LoadSaveConfig(true);
  // The leading line break ties the match to a key that starts its line, so a longer key that
  // merely ends in "Id" does not count.
  EXPECT_NE(F.Read("config.ini").find("\r\nId="), std::string::npos);
  TQorvexEngine_Player Engine;
  TViewerConfig Second(F.Menus, Engine, nullptr);
  Second.LoadSaveConfig(false);
  // The per-user store is still unusable at this point, so an equal ID can only have come from
  // config.ini.
  EXPECT_EQ(Second.UniqueID.Words, Generated.Words);
}

// A save is ignored until a load has run. Without that rule, leaving the program early would
// replace the player's file with values that were never read from it. The file here has one
// section only, so any write at all would change it.
TEST(ViewerConfigTest, SaveBeforeLoadWritesNothing) {
  ViewerConfigFixture F;
  F.Write("config.ini", "[Player]\r\nName=Kept\r\n");
  F.Config.LoadSaveConfig(true);
  EXPECT_EQ(F.Read("config.ini"), "[Player]\r\nName=Kept\r\n");
  EXPECT_FALSE(std::filesystem::exists(F.File("favorites.txt")));
  EXPECT_FALSE(std::filesystem::exists(F.File("lobbyserver.txt")));
}

// Starts from the text of a first start, adds what the program does not know, changes some values
// it does know, and expects a load followed by a save to give back the same bytes. Every changed
// value is therefore one that prints exactly as it was typed.
TEST(ViewerConfigTest, RoundTripKeepsEverythingItDoesNotWrite) {
  ViewerConfigFixture F;
  std::string Text = FirstStartText("Some Player  ");
  // Places lines directly behind the first match. The assertion leaves only this lambda when the
  // text is not found, so the test runs on with Text unchanged after the failure is reported.
  const auto Insert = [&Text](const std::string& After, const std::string& Lines) {
    const size_t At = Text.find(After);
    ASSERT_NE(At, std::string::npos) << After;
    Text.insert(At + After.size(), Lines);
  };
  // A comment before the first section, a section with an unknown name and a value with a trailing
  // blank are all things a rewrite from scratch would lose.
  Text = "; my settings\r\n" + Text + "\r\n[Custom]\r\nfoo=bar \r\n";
  // An Id that already stands in the file has to stay there, although a first start with a
  // writable per-user store puts none in.
  Insert("SmoothWalking=1\r\n", "Id=0123456789ABCDEF\r\n");
  Insert("MenuSkin=skin2\r\n", "Unknown=value \r\n; note\r\n");
  // These sound hardware keys are absent from the text of a first start. They are set by hand, so
  // a save has to carry them along untouched.
  Insert("UseCustomPlayList=0\r\n",
         "HW_OuputType=3\r\nHW_MixerType=2\r\nHW_SoftChannels=64\r\nHW_OutputRate=44100\r\n"
         "HW_Driver=1\r\n");
  // Changes the first match only, so the text to look for must not occur earlier as the tail of
  // another key with the same value.
  const auto Replace = [&Text](const std::string& From, const std::string& To) {
    const size_t At = Text.find(From);
    ASSERT_NE(At, std::string::npos) << From;
    Text.replace(At, From.size(), To);
  };
  // The trailing blank belongs to the name, like the two blanks behind "Some Player"; neither
  // reading nor writing may trim it.
  Replace("Skin=Monkey", "Skin=Blue ");
  Replace("FieldOfView=65", "FieldOfView=72.5");
  // This setting is held as a single, and 0.5 is exact in binary, so it is written as 0.5 again. A
  // value such as 0.1 would come back as 0.100000001490116 and break the comparison.
  Replace("LightTexQuality=1", "LightTexQuality=0.5");
  Replace("GammaCorrection=1", "GammaCorrection=1.3");
  Replace("Volume_GameSound=102", "Volume_GameSound=40");
  F.Write("config.ini", Text);

  F.Config.LoadSaveConfig(false);
  EXPECT_FALSE(F.Config.ConfigMissing);
  EXPECT_EQ(F.Config.PlayerName, "Some Player  ");
  EXPECT_EQ(F.Config.SkinName, "Blue ");
  EXPECT_EQ(GameSoundVolume, 40);
  EXPECT_EQ(F.Config.Gamma, 1.3);
  F.Config.LoadSaveConfig(true);
  EXPECT_EQ(F.Read("config.ini"), Text);
}

TEST(ViewerConfigTest, TheMenusShowWhatWasReadAndHandBackTheirChangesBeforeASave) {
  ViewerConfigFixture F;
  F.Write("config.ini", "[Player]\r\nName=Reader\r\nSkin=Blue\r\n"
                        "[Video]\r\nGammaCorrection=1.5\r\nMenuSkin=skin3\r\n");
  F.Config.LoadSaveConfig(false);
  EXPECT_EQ(F.Menus.PlayerName, "Reader");
  EXPECT_EQ(F.Menus.SkinName, "Blue");
  // The first half tells the menus to apply the gamma, which holds for 1.5; the check at the end
  // shows it false for a gamma of 1.
  EXPECT_EQ(F.Menus.Gamma, (std::pair{true, 1.5}));
  EXPECT_EQ(F.Menus.MenuSkin, "skin3");

  // The function runs from StoreSettings, which the save calls before it writes. The four values
  // must therefore win over those the load took from the file.
  F.Menus.Changes = [](TViewerSettings& Settings) {
    Settings.PlayerName = "Editor";
    Settings.SkinName = "Red";
    Settings.Gamma = 2.5;
    Settings.MenuSkin = "skin4";
  };
  F.Config.LoadSaveConfig(true);
  // The saved file is read through IniFile rather than compared as text, because here only the
  // four edited values matter.
  IniFile Saved;
  ASSERT_TRUE(Saved.Load(F.File("config.ini")));
  EXPECT_EQ(Saved.ReadString("Player", "Name", ""), "Editor");
  EXPECT_EQ(Saved.ReadString("Player", "Skin", ""), "Red");
  EXPECT_EQ(Saved.ReadString("Video", "GammaCorrection", ""), "2.5");
  EXPECT_EQ(Saved.ReadString("Video", "MenuSkin", ""), "skin4");
  // A gamma of 1 leaves the display's ramp as it is.
  F.Write("config.ini", "[Video]\r\nGammaCorrection=1\r\n");
  F.Config.LoadSaveConfig(false);
  EXPECT_EQ(F.Menus.Gamma, (std::pair{false, 1.0}));
}

TEST(ViewerConfigTest, SoundHardwareKeysAreReadOnly) {
  ViewerConfigFixture F;
  F.Write("config.ini",
          "[Sound]\r\nHW_OuputType=0\r\nHW_MixerType=3\r\nHW_SoftChannels=64\r\n"
          "HW_OutputRate=44100\r\nHW_Driver=2\r\n");
  F.Config.LoadSoundHardwareSettings();
  EXPECT_EQ(SoundHardwareSettings.OutputType, 0);
  // The mixer type passes through a conversion, so the expected value comes from that same
  // function instead of the raw 3.
  EXPECT_EQ(SoundHardwareSettings.MixerType, MixerTypeFromSetting(3));
  EXPECT_EQ(SoundHardwareSettings.SoftwareChannels, 64);
  EXPECT_EQ(SoundHardwareSettings.OutputRate, 44100);
  EXPECT_EQ(SoundHardwareSettings.Driver, 2);

  // An empty file must bring every hardware setting to its default, not keep the 64 channels and
  // 44100 of the load before. The output type defaults to what the conversion makes of -1.
  F.Write("config.ini", "");
  F.Config.LoadSoundHardwareSettings();
  EXPECT_EQ(SoundHardwareSettings.OutputType, OutputTypeFromSetting(-1));
  EXPECT_EQ(SoundHardwareSettings.SoftwareChannels, 32);
  EXPECT_EQ(SoundHardwareSettings.OutputRate, 22050);
  EXPECT_EQ(SoundHardwareSettings.Driver, -1);
}

// One stored value and what it becomes.
struct ValueCase {
  // Section, key and stored text are pasted together into a file of one section and one line, so
  // all other settings take their defaults.
  std::string Section;
  std::string Key;
  std::string Stored;
  double Expected;
};

// Finds where the load put the value of a key. Everything is widened to double so that one table
// can hold integers, floats and booleans; a boolean comes out as 0 or 1. A key without a branch
// here fails the test instead of quietly comparing 0.
double LoadedValue(const ViewerConfigFixture& F, const std::string& Key) {
  if (Key == "NumberOfBots") return EngineOptions.iNumberOfBots;
  if (Key == "FieldOfView") return EngineOptions.dFieldOfView;
  if (Key == "LightTexQuality") return EngineOptions.sLightTextureScale;
  if (Key == "GammaCorrection") return F.Config.Gamma;
  if (Key == "Volume_GameSound") return GameSoundVolume;
  if (Key == "Volume_Default") return VolumeGroups[0];
  // The cast is needed because the fixture arrives as const; the object behind it is not const, so
  // calling through the cast is well defined.
  if (Key == "PostSceneEffect") return const_cast<TQorvexEngine_Player&>(F.Engine).PostFilterType();
  if (Key == "ReflectPlayers") return EngineOptions.bReflectPlayers;
  if (Key == "HighQualityReflection") return EngineOptions.iReflectQuality;
  if (Key == "MoveForward_Key1") return KeysOf(TKeyAction::MoveForward).Key1;
  ADD_FAILURE() << "no reader for " << Key;
  return 0;
}

class ViewerConfigValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ViewerConfigValueTest, StoredTextGivesTheValueOrItsDefault) {
  ViewerConfigFixture F;
  const ValueCase& C = GetParam();
  F.Write("config.ini", "[" + C.Section + "]\r\n" + C.Key + "=" + C.Stored + "\r\n");
  F.Config.LoadSaveConfig(false);
  EXPECT_EQ(LoadedValue(F, C.Key), C.Expected);
}

// Numbers out of range are treated in two ways. Bots and volumes go to the nearest limit:
// 1000000000 bots give 16, -3 gives 0, a volume of 300 gives 255. Field of view, texture scale and
// gamma fall back to their default: 180 degrees gives 65, and 1e308, too large for a single, gives
// 1. An effect of 259 must give 0; cut down to a byte it would be 3 and pass as valid. "$A" is
// hexadecimal for 10, and a comma works as a decimal point. Key codes are not limited.
INSTANTIATE_TEST_SUITE_P(
    Values, ViewerConfigValueTest,
    ::testing::Values(
        ValueCase{"Video", "NumberOfBots", "1000000000", 16},
        ValueCase{"Video", "NumberOfBots", "-3", 0},
        ValueCase{"Video", "NumberOfBots", "abc", 4},
        ValueCase{"Video", "NumberOfBots", "$A", 10},
        ValueCase{"Video", "FieldOfView", "90,5", 90.5},
        ValueCase{"Video", "FieldOfView", " +80.25 ", 80.25},
        ValueCase{"Video", "FieldOfView", "1e308", 65},
        ValueCase{"Video", "FieldOfView", "NaN", 65},
        ValueCase{"Video", "FieldOfView", "180", 65},
        ValueCase{"Video", "FieldOfView", "0", 65},
        ValueCase{"Video", "FieldOfView", "-inf", 65},
        ValueCase{"Video", "LightTexQuality", "0,25", 0.25},
        ValueCase{"Video", "LightTexQuality", "1e308", 1},
        ValueCase{"Video", "LightTexQuality", "nan", 1},
        ValueCase{"Video", "LightTexQuality", "1.2.3", 1},
        ValueCase{"Video", "GammaCorrection", "inf", 1},
        ValueCase{"Video", "GammaCorrection", "1,5", 1.5},
        ValueCase{"Sound", "Volume_GameSound", "300", 255},
        ValueCase{"Sound", "Volume_GameSound", "-1", 0},
        ValueCase{"Sound", "Volume_Default", "x", 255},
        ValueCase{"Video", "PostSceneEffect", "3", 3},
        ValueCase{"Video", "PostSceneEffect", "259", 0},
        ValueCase{"Video", "PostSceneEffect", "-1", 0},
        ValueCase{"Video", "ReflectPlayers", "0", 0},
        ValueCase{"Video", "ReflectPlayers", "2", 1},
        ValueCase{"Video", "ReflectPlayers", "yes", 1},
        ValueCase{"Video", "HighQualityReflection", "2", 2},
        ValueCase{"KeyAssignment", "MoveForward_Key1", "99999", 99999},
        ValueCase{"KeyAssignment", "MoveForward_Key1", "-5", -5}));

TEST(ViewerConfigTest, FloatsAreWrittenWithADecimalPoint) {
  ViewerConfigFixture F;
  // Both numbers use a decimal comma, which the load accepts; the save must write a point
  // whichever of the two the file had.
  F.Write("config.ini", "[Video]\r\nFieldOfView=72,75\r\nModelTexQuality=0,1\r\n");
  F.Config.LoadSaveConfig(false);
  F.Config.LoadSaveConfig(true);
  const std::string Text = F.Read("config.ini");
  EXPECT_NE(Text.find("FieldOfView=72.75\r\n"), std::string::npos);
  // A single shows its binary value, as the system's FloatToStr prints it.
  EXPECT_NE(Text.find("ModelTexQuality=0.100000001490116\r\n"), std::string::npos);
}

TEST(ViewerConfigTest, StoredDefaultNameBecomesTheLoginName) {
  // The comparison with the default name is exact, so "qvxgamer" in small letters stays as it is,
  // and an empty name stays empty. Each name gets a new fixture, because a load should start from
  // an untouched configuration.
  for (const std::string Stored : {"QvxGamer", "Bob", "qvxgamer", ""}) {
    ViewerConfigFixture F;
    F.Write("config.ini", "[Player]\r\nName=" + Stored + "\r\n");
    F.Config.LoadSaveConfig(false);
    EXPECT_EQ(F.Config.PlayerName, PlayerName(Stored)) << Stored;
  }
}

// The stored language is accepted as a plain file name only. A relative path, an absolute path and
// ".." all become the empty name, so the setting cannot lead out of the languages folder.
// "Deutsch.lng" is kept even though the folder is empty here.
TEST(ViewerConfigTest, LanguageNameIsAFileOfTheLanguagesFolder) {
  for (const auto& [Stored, Expected] :
       {std::pair{"Deutsch.lng", "Deutsch.lng"}, std::pair{"..\\..\\secret.lng", ""},
        std::pair{"/dev/zero", ""}, std::pair{"..", ""}}) {
    ViewerConfigFixture F;
    F.Write("config.ini", std::string("[Language]\r\nLastLanguage=") + Stored + "\r\n");
    F.Config.LoadSaveConfig(false);
    EXPECT_EQ(F.Config.LanguageName, Expected) << Stored;
    // With value_or the check passes both when the menus were given an empty name and when they
    // were given none.
    EXPECT_EQ(F.Menus.Language.value_or(""), Expected) << Stored;
  }
}

struct ShadingCase {
  // A value of -1 means the check found no shader support; 0 and 1 both leave the choice to the
  // file.
  int8_t Supported;  // the OpenGL check's result
  std::string Stored;
  int8_t Loaded;
  // Compared as text with the line in the saved file.
  std::string Saved;
};

class ViewerConfigShadingTest : public ::testing::TestWithParam<ShadingCase> {};

TEST_P(ViewerConfigShadingTest, StoredChoiceCountsOnlyWithShaderSupport) {
  ViewerConfigFixture F;
  const ShadingCase& C = GetParam();
  // Has to come after the fixture is built, since its constructor resets the engine options, and
  // before the load, which reads this value to decide whether the stored choice counts.
  EngineOptions.iUseShaders = C.Supported;
  F.Write("config.ini", "[Video]\r\nHardwareShading=" + C.Stored + "\r\n");
  F.Config.LoadSaveConfig(false);
  EXPECT_EQ(EngineOptions.iUseShaders, C.Loaded);
  F.Config.LoadSaveConfig(true);
  EXPECT_NE(F.Read("config.ini").find("HardwareShading=" + C.Saved + "\r\n"), std::string::npos);
}

// Without support the result stays -1 for a stored 1 as well as a stored 0, and -1 is what is
// saved. With support a stored 0 or 1 is taken, while a stored -1 or unreadable text gives 1. A -1
// saved on one machine therefore does not switch shaders off on another.
INSTANTIATE_TEST_SUITE_P(Cases, ViewerConfigShadingTest,
                         ::testing::Values(ShadingCase{-1, "1", -1, "-1"},
                                           ShadingCase{-1, "0", -1, "-1"},
                                           ShadingCase{1, "-1", 1, "1"},
                                           ShadingCase{1, "0", 0, "0"},
                                           ShadingCase{0, "1", 1, "1"},
                                           ShadingCase{1, "x", 1, "1"}));

// The two sides are judged together: 1024 by 20000 becomes 800 by 600, not 1024 by 600. Text that
// is no number is a different case, as that side alone takes its default and the other is kept, so
// "x" by 700 gives 800 by 700.
TEST(ViewerConfigTest, WindowSidesOutsideTheLimitGiveTheDefaultSize) {
  for (const auto& [Width, Height] : {std::pair{"0", "600"}, std::pair{"1024", "20000"},
                                      std::pair{"-5", "-5"}, std::pair{"x", "700"}}) {
    ViewerConfigFixture F;
    F.Write("config.ini", std::string("[WindowOptions]\r\nWindowWidth=") + Width +
                              "\r\nWindowHeight=" + Height + "\r\nBPP=16\r\n");
    F.Config.LoadSaveWindowOptions(false, nullptr);
    const bool Kept = std::string(Width) == "x";
    EXPECT_EQ(F.Config.WindowOptions.WindowWidth, 800);
    EXPECT_EQ(F.Config.WindowOptions.WindowHeight, Kept ? 700 : 600);
    // The colour depth is not part of the size check and survives even when both sides are
    // replaced.
    EXPECT_EQ(F.Config.WindowOptions.BPP, 16);
  }
}

TEST(ViewerConfigTest, LobbyServerFile) {
  ViewerConfigFixture F;
  // Only the first line of this file counts, and its unreadable port becomes 80 without costing
  // the address.
  F.Write("lobbyserver.txt", "<Address>master.example</Address><Port>abc</Port>\r\n"
                             "<Address>other</Address><Port>1</Port>\r\n");
  F.Config.LoadSaveConfig(false);
  EXPECT_EQ(F.Config.MasterServer, (TMasterServerAddress{"master.example", 80}));
  F.Config.MasterServer.Port = 8080;
  F.Config.LoadSaveConfig(true);
  // The save writes the file anew with one line, so the second address is gone afterwards.
  EXPECT_EQ(F.Read("lobbyserver.txt"), "<Address>master.example</Address><Port>8080</Port>\r\n");
}

TEST(ViewerConfigTest, FavouritesReadEachLineAndSaveInListOrder) {
  ViewerConfigFixture F;
  // The lines cover a blank line, which gives no row, a missing address, which gives an empty one,
  // a bare line feed as line end, blanks around a name, which are trimmed, and a last line without
  // any line end.
  F.Write("favorites.txt",
          "<Name>First</Name><IP>10.0.0.1</IP><Port>7777</Port>\r\n"
          "\r\n"
          "<Name>No address</Name><Port>1</Port>\n"
          "<Name> Third </Name><IP>host.example</IP><Port>2</Port>");
  F.Config.LoadSaveConfig(false);
  // The rows are given as address, port, name, which differs from the order of the tags in the
  // file.
  EXPECT_EQ(F.Config.FavoriteServers(),
            (std::vector<TFavoriteServer>{{"10.0.0.1", "7777", "First"},
                                          {"", "1", "No address"},
                                          {"host.example", "2", "Third"}}));
  // A new server goes to the end of the list, and the save keeps that order. It also puts every
  // line into one form, with all three tags and a CRLF, so the row without an address gets an
  // empty tag.
  F.Config.AddServer("10.0.0.9", "9", "Added");
  F.Config.LoadSaveConfig(true);
  EXPECT_EQ(F.Read("favorites.txt"),
            "<Name>First</Name><IP>10.0.0.1</IP><Port>7777</Port>\r\n"
            "<Name>No address</Name><IP></IP><Port>1</Port>\r\n"
            "<Name>Third</Name><IP>host.example</IP><Port>2</Port>\r\n"
            "<Name>Added</Name><IP>10.0.0.9</IP><Port>9</Port>\r\n");
}

// A name may contain line breaks and text that looks like tags. After a save and a load it must
// still be one row with the address and port it was added with, which is why the result is checked
// through a second load and not in the list of the first.
TEST(ViewerConfigTest, AServerNameCannotAddOrRedirectAFavourite) {
  ViewerConfigFixture F;
  F.Config.LoadSaveConfig(false);
  F.Config.AddServer("10.0.0.1", "7777",
                    "Evil\r\n<Name>x</Name><IP>6.6.6.6</IP><Port>1</Port>\n<IP>6.6.6.6</IP>");
  F.Config.LoadSaveConfig(true);

  // This fixture points the process-wide folders at its own directories. It is declared last and
  // so destroyed first, which brings back the folders of F before F brings back those from
  // outside.
  ViewerConfigFixture Next;
  std::filesystem::copy_file(F.File("favorites.txt"), Next.File("favorites.txt"));
  Next.Config.LoadSaveConfig(false);
  const std::vector<TFavoriteServer> Rows = Next.Config.FavoriteServers();
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_EQ(Rows[0].Address, "10.0.0.1");
  EXPECT_EQ(Rows[0].Port, "7777");
  EXPECT_EQ(Rows[0].Name.find('\n'), std::string::npos);
}

// Damaged files: each of the three files replaced by something hostile.
enum class Damage { RandomBytes, Empty, LineBreaks, Folder, NoReadPermission, HostileValues };

// FileName is one of the three settings files, relative to the configuration folder.
struct DamageCase {
  std::string FileName;
  Damage Kind;
};

// One text serves all three files, so it mixes ini sections with a tagged favourites line and a
// tagged lobby line. The numbers sit at or beyond the edges of 32 bits, are not finite, or are
// negative where only positive ones make sense.
std::string HostileValues() {
  return "[Video]\r\nNumberOfBots=1000000000\r\nFieldOfView=NaN\r\nLightTexQuality=1e308\r\n"
         "GammaCorrection=-nan\r\nPostSceneEffect=99999\r\nHighQualityReflection=1e308\r\n"
         "[Sound]\r\nVolume_Default=99999999999\r\nVolume_GameSound=-7\r\n"
         "[KeyAssignment]\r\nJump_Key1=2147483647\r\nJump_Key2=-2147483648\r\n"
         "[WindowOptions]\r\nWindowWidth=2147483647\r\nWindowHeight=-1\r\n"
         "<Name>x</Name><IP>1.2.3.4</IP><Port>99999999999999</Port>\r\n"
         "<Address>x</Address><Port>-1</Port>\r\n";
}

void Damage_(const ViewerConfigFixture& F, const DamageCase& C) {
  const std::filesystem::path Path = F.File(C.FileName);
  switch (C.Kind) {
    case Damage::RandomBytes: {
      // The generator is seeded with the length of the file name, 10, 13 or 15, so each file gets
      // different bytes but the same ones on every run, and a failure can be repeated.
      std::mt19937 Random(static_cast<uint32_t>(C.FileName.size()));
      std::string Bytes(64 * 1024, '\0');
      for (char& Byte : Bytes) Byte = static_cast<char>(Random());
      F.Write(C.FileName, Bytes);
      break;
    }
    case Damage::Empty: F.Write(C.FileName, ""); break;
    // Two mebibytes of line feeds, about 2.1 million empty lines.
    case Damage::LineBreaks: F.Write(C.FileName, std::string(2u << 20, '\n')); break;
    // A folder under the file's name exists but cannot be read or replaced like a file.
    case Damage::Folder: std::filesystem::create_directory(Path); break;
    case Damage::NoReadPermission:
      F.Write(C.FileName, HostileValues());
      // The rights go last, because the contents could not be written after them.
      std::filesystem::permissions(Path, std::filesystem::perms::none);
      break;
    case Damage::HostileValues: F.Write(C.FileName, HostileValues()); break;
  }
}

class ViewerConfigDamageTest : public ::testing::TestWithParam<DamageCase> {};

// Loads everything with one file damaged, checks that each value lies in its range, and then
// saves. The range checks hold for every kind of damage; exact values are expected only where the
// contents are known.
TEST_P(ViewerConfigDamageTest, GivesDefaultsOrLimitedValuesAndNeverStops) {
  const DamageCase& C = GetParam();
  // File permissions do not hold back the superuser, so the case would read the file and test
  // nothing.
  if (C.Kind == Damage::NoReadPermission && ::geteuid() == 0) {
    GTEST_SKIP() << "root reads every file";
  }
  ViewerConfigFixture F;
  Damage_(F, C);
  F.Config.LoadSaveWindowOptions(false, nullptr);
  F.Config.LoadSoundHardwareSettings();
  F.Config.LoadSaveConfig(false);

  EXPECT_GE(EngineOptions.iNumberOfBots, 0);
  EXPECT_LE(EngineOptions.iNumberOfBots, 16);
  EXPECT_GT(EngineOptions.dFieldOfView, 0);
  EXPECT_LT(EngineOptions.dFieldOfView, 180);
  // Infinity and NaN must not get through, as both would pass on into the calculations that use
  // the scale.
  EXPECT_TRUE(std::isfinite(EngineOptions.sLightTextureScale));
  EXPECT_TRUE(std::isfinite(F.Config.Gamma));
  EXPECT_LE(F.Engine.PostFilterType(), TQorvexEngine_Render::kLastPostFilterType);
  for (const int32_t Volume : VolumeGroups) {
    EXPECT_GE(Volume, 0);
    EXPECT_LE(Volume, 255);
  }
  EXPECT_GE(F.Config.WindowOptions.WindowWidth, 1);
  EXPECT_LE(F.Config.WindowOptions.WindowWidth, 16384);
  EXPECT_GE(F.Config.WindowOptions.WindowHeight, 1);
  EXPECT_LE(F.Config.WindowOptions.WindowHeight, 16384);
  EXPECT_GE(F.Config.MasterServer.Port, 1);
  EXPECT_LE(F.Config.MasterServer.Port, 65535);
  // At most 65536 rows are accepted, however long the file is.
  EXPECT_LE(F.Config.FavoriteServers().size(), 64u * 1024u);
  // Out-of-range numbers from HostileValues: the bot count stops at 16 and the sound volume of -7
  // at 0, while the field of view and the texture scale return to 65 and 1. The width is 800
  // because a bad side resets both.
  if (C.Kind == Damage::HostileValues && C.FileName == "config.ini") {
    EXPECT_EQ(EngineOptions.iNumberOfBots, 16);
    EXPECT_EQ(EngineOptions.dFieldOfView, 65.0);
    EXPECT_EQ(EngineOptions.sLightTextureScale, 1.0f);
    EXPECT_EQ(VolumeGroups[0], 255);
    EXPECT_EQ(GameSoundVolume, 0);
    EXPECT_EQ(F.Config.WindowOptions.WindowWidth, 800);
  }
  // Empty lines make no rows, so millions of them must leave the list empty rather than fill it up
  // to its limit.
  if (C.FileName == "favorites.txt" && C.Kind == Damage::LineBreaks) {
    EXPECT_TRUE(F.Config.FavoriteServers().empty());
  }
  // Saving over a damaged file, a folder or a file without rights has to return normally too.
  F.Config.LoadSaveConfig(true);
  // The owner gets the rights back so that the read below can open the file.
  if (C.Kind == Damage::NoReadPermission) {
    std::filesystem::permissions(F.File(C.FileName), std::filesystem::perms::owner_all);
  }
  if (C.FileName == "config.ini" &&
      (C.Kind == Damage::NoReadPermission || C.Kind == Damage::LineBreaks)) {
    // A file that could not be read is not replaced.
    EXPECT_NE(F.Read("config.ini").find(C.Kind == Damage::LineBreaks ? "\n\n\n" : "Bots"),
              std::string::npos);
  }
}

// Pairs each of the three files with each of the six kinds of damage, which gives 18 cases.
std::vector<DamageCase> DamageCases() {
  std::vector<DamageCase> Cases;
  for (const char* Name : {"config.ini", "favorites.txt", "lobbyserver.txt"}) {
    for (const Damage Kind : {Damage::RandomBytes, Damage::Empty, Damage::LineBreaks,
                              Damage::Folder, Damage::NoReadPermission, Damage::HostileValues}) {
      Cases.push_back({Name, Kind});
    }
  }
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(Files, ViewerConfigDamageTest, ::testing::ValuesIn(DamageCases()));

}  // namespace
}  // namespace qorvex::viewer
