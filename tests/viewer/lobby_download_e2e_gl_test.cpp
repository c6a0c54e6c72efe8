// A visit on a game server that hosts what the viewer lacks, in process on loopback: the viewer
// with its real menus connects from the Connect page, the lobby's Level page lists the server's
// map as missing, one press of "Download" fetches the map, then its texture package and
// playlist, then the gallery, and "Join level" takes the viewer into the match.
//
// Server and viewer share the process's folder variables. The server's copies therefore lie in
// the user folders under names the viewer does not look for: the map, playlist and gallery in
// upper case (the server finds a requested name without regard to case, the viewer only its
// exact name), the texture package in a sub-folder that the server's package list names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/folders.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/lobby.h"
#include "gui/menu_manager.h"
#include "gui/server_browser.h"
#include "level/level.h"
#include "level/node_walk.h"
#include "level/simple_object.h"
#include "level/sound_ermitter.h"
#include "main_form_harness.h"
#include "net/game_client.h"
#include "platform/disk_path.h"
#include "server/qorvex_server.h"
#include "sound/playlist_package_fixture.h"
#include "support/map_fixture.h"
#include "support/quartered_set.h"
#include "support/temp_dir.h"
#include "support/viewer_crowd.h"
#include "viewer/main_form.h"

namespace qorvex::viewer {
namespace {

using test::MainFormHarness;

constexpr int kLobbyVisitMaxPasses = 600;
constexpr char kLobbyVisitMap[] = "Hall.qMp";
constexpr char kLobbyVisitPackage[] = "LobbyTex";
constexpr char kLobbyVisitPlaylist[] = "Ambience";
constexpr char kLobbyVisitGallery[] = "Lobby.qtp";

// The fixture level with every surface textured from kLobbyVisitPackage and a sound emitter
// playing from kLobbyVisitPlaylist.
void WriteLobbyVisitMap(const std::string& FileName) {
  TLevel Level;
  test::BuildFixtureLevel(Level);
  for (int Room = 0; Room < Level.Room_Count(); ++Room) {
    ForEachNode(*Level.Room_Item(Room)->Root, [](TLevel_RootObject& Node) {
      if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Node)) {
        Surface->Texture1Package = kLobbyVisitPackage;
        Surface->Texture2Package.clear();
        Surface->Texture3Package.clear();
      }
    });
  }
  auto* Speaker = TLevel_RootObject::Create<TLevel_SoundErmitter>(*Level.Room_Item(0)->Positions);
  Speaker->Name = "Speaker";
  Speaker->MainEntry.ManagerName = kLobbyVisitPlaylist;
  ASSERT_TRUE(SaveMapPackage(Level, test::FixtureExtras(), FileName));
}

class LobbyDownloadVisit : public testing::Test {
 protected:
  void SetUp() override {
    InstallMenuManagerFactory();
    Harness.SetParameters({"-skipintro"});
  }
  bool FramesUntil(const std::function<bool()>& Condition) {
    return Harness.NetworkFramesUntil(Condition, kLobbyVisitMaxPasses);
  }
  static std::filesystem::path UserPath(const std::string& Folder, const std::string& Name) {
    return DiskPath(Folder + Name);
  }

  MainFormHarness Harness;
  test::TempDir serverFolder;
};

TEST_F(LobbyDownloadVisit, DownloadFetchesWhatTheMapNeedsAndJoinLevelEntersTheMatch) {
  TMainForm& Form = Harness.Start();
  auto* Manager = dynamic_cast<TQorvexMenuManager*>(Form.Menus());
  ASSERT_NE(Manager, nullptr);
  TQorvexEngine_MultiPlayerGame& Engine = *Manager->Engine();

  // The server's files.
  for (const std::string* Folder : {&UserMapsFolder, &UserTexturesFolder, &UserSoundsFolder, &UserGalleriesFolder})
    std::filesystem::create_directories(DiskPath(*Folder));
  // The server loads its map from a disk path.
  const std::string ServerMap = (serverFolder.path() / kLobbyVisitMap).string();
  WriteLobbyVisitMap(ServerMap);
  std::filesystem::copy_file(ServerMap, UserPath(UserMapsFolder, "HALL.QMP"));
  std::filesystem::create_directories(UserPath(UserTexturesFolder, "srv"));
  std::ofstream(UserPath(UserTexturesFolder, "srv\\LobbyTex.qtp"), std::ios::binary)
      << test::TexturePoolPackage(kLobbyVisitPackage, {"brick"});
  test::WritePlaylistPackage(SystemPath(UserPath(UserSoundsFolder, "AMBIENCE.QPL")),
                             {{"Music", {{"VFS:\\\\tone.wav", "tone"}}}}, {{"tone.wav", test::ToneBytes(440, 0.1)}});
  test::SaveQuarteredSet(UserPath(UserGalleriesFolder, "LOBBY.QTP"), "Lobby", {{{64, 64}, ""}});

  TQorvexServer Server;
  test::SetCrowdServerSettings(Server, ServerMap, kLobbyVisitGallery, 1);
  Server.Settings.FilesDownloadable = true;
  ASSERT_TRUE(Server.Start());
  Server.Level->PackageIndex->Add(kLobbyVisitPackage, "srv\\LobbyTex.qtp");

  // The Connect page.
  Manager->ShowServerBrowser(nullptr);
  TMenuManager_ListServers_Connect& Connect = *Manager->ListServers->Connect;
  Connect.HostEdit->SetCaption("127.0.0.1");
  Connect.PortEdit->SetCaption(std::to_string(Server.BoundPort()));
  Connect.ConnectButton->OnClick(Connect.ConnectButton);
  TMenuManager_Multiplayer_Lobby_Level& Page = *Manager->Lobby->LevelPage;
  ASSERT_TRUE(FramesUntil([&] { return !Page.NeededFiles.empty(); }));
  EXPECT_EQ(Page.NeededFiles, std::vector<std::string>{"000Hall.qMp"});
  EXPECT_EQ(Page.NameValue->Caption, "[file not found]");
  EXPECT_FALSE(Page.JoinLevelButton->ButtonEnabled);

  // One press fetches everything, the files one after the other.
  Page.DownloadButton->OnClick(Page.DownloadButton);
  ASSERT_TRUE(FramesUntil([&] { return Page.Ready; }));
  EXPECT_TRUE(Page.NeededFiles.empty());
  EXPECT_TRUE(Page.JoinLevelButton->ButtonEnabled);
  EXPECT_FALSE(Page.DownloadButton->Visible);
  EXPECT_EQ(Page.NameValue->Caption, "Fixture Hall");
  // The downloads lie in the user folders only, under the names asked for.
  for (const auto& [Folder, Name] : std::vector<std::pair<const std::string*, std::string>>{
           {&UserMapsFolder, kLobbyVisitMap}, {&UserTexturesFolder, "LobbyTex.qtp"},
           {&UserSoundsFolder, "Ambience.qPl"}, {&UserGalleriesFolder, kLobbyVisitGallery}}) {
    EXPECT_TRUE(IsDiskFile(*Folder + Name)) << Name;
  }
  for (const std::string* Folder : {&MapsFolder, &TexturesFolder, &SoundsFolder, &GalleriesFolder}) {
    for (const char* Name : {kLobbyVisitMap, "LobbyTex.qtp", "Ambience.qPl", kLobbyVisitGallery})
      EXPECT_FALSE(IsDiskFile(*Folder + Name)) << *Folder << Name;
  }

  // "Join level": the match with the server's gallery hung by its seed.
  Page.JoinLevelButton->OnClick(Page.JoinLevelButton);
  ASSERT_TRUE(FramesUntil([&] { return Form.GetRenderMode() == 4 && Server.InGameCount() == 1; }));
  // The server draws the seed at its start; the viewer takes it modulo 2^31.
  EXPECT_EQ(Engine.GallerySeed, static_cast<int32_t>(Server.Settings.Seed & 0x7FFFFFFFu));
  EXPECT_EQ(Engine.GalleryFileName, kLobbyVisitGallery);
  EXPECT_EQ(Engine.Level().FileName, UserMapsFolder + kLobbyVisitMap);

  Engine.Disconnect();
  Server.Stop();
}

}  // namespace
}  // namespace qorvex::viewer
