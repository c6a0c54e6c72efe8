// The lobby's Level page: what the server's map needs and the machine lacks (the map, its texture
// packages and playlists, the gallery), names from the server used only in safe forms, the
// download of the missing files one after the other through the client's file transfer, its
// errors, and the join request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/engine_error.h"
#include "core/folders.h"
#include "core/language_texts.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/lobby.h"
#include "gui/menu_manager_fixture.h"
#include "gui/menu_progress_dialog.h"
#include "level/cube.h"
#include "level/plane.h"
#include "level/sound_ermitter.h"
#include "net/game_client.h"
#include "platform/disk_path.h"
#include "sound/playlist_manager_pool.h"
#include "support/engine_singletons.h"
#include "support/map_fixture.h"
#include "support/wire_bytes.h"

namespace qorvex {
namespace {

using test::MenuManagerTest;

constexpr char kMapName[] = "Hall.qMp";
constexpr char kGalleryName[] = "Pictures.qGl";
constexpr char kCeilingPackage[] = "Ceilings";
// The emitters' playlist packages: "Ambience" is missing locally, "Birds" is shipped.
constexpr char kMissingPlaylist[] = "Ambience";
constexpr char kShippedPlaylist[] = "Birds";

// An engine whose LoadMap is recorded.
class LevelPageEngine : public TQorvexEngine_MultiPlayerGame {
 public:
  void LoadMap(const std::string& FileName) override { loadedMaps.push_back(FileName); }
  std::vector<std::string> loadedMaps;
};

// What EngineError was given.
struct ReportedError {
  int32_t code;
  std::string value;
  std::string text;
  bool operator==(const ReportedError&) const = default;
};

void WriteBytes(const std::filesystem::path& File, const std::string& Bytes) {
  std::filesystem::create_directories(File.parent_path());
  std::ofstream(File, std::ios::binary) << Bytes;
}

// The fixture map ("Walls" and "Floors") with a ceiling from PackageName in the gallery room
// and two sound emitters: one in the hall's positions (main entry "Ambience", a blank intro),
// one two levels down a cube's child lists (outro "Birds"). Its CRC-32.
uint32_t WriteLobbyMap(const std::filesystem::path& File, const std::string& Description,
                   const std::string& PackageName = kCeilingPackage) {
  TLevel Level;
  test::BuildFixtureLevel(Level);
  Level.Description = Description;
  auto* Ceiling = TLevel_RootObject::Create<TLevel_Plane>(*Level.Room_Item(1)->Geometry);
  Ceiling->Name = "Ceiling";
  Ceiling->Texture1Package = PackageName;
  TLevelRoom& Hall = *Level.Room_Item(0);
  auto* Speaker = TLevel_RootObject::Create<TLevel_SoundErmitter>(*Hall.Positions);
  Speaker->Name = "Speaker";
  Speaker->MainEntry.ManagerName = kMissingPlaylist;
  Speaker->IntroEntry.ManagerName = "  ";
  auto* Box = TLevel_RootObject::Create<TLevel_Cube>(*Hall.Geometry);
  Box->Name = "Box";
  auto* Inner = TLevel_RootObject::Create<TLevel_Cube>(*Box);
  Inner->Name = "Inner";
  auto* Nested = TLevel_RootObject::Create<TLevel_SoundErmitter>(*Inner);
  Nested->Name = "Nested";
  Nested->OutroEntry.ManagerName = kShippedPlaylist;
  EXPECT_TRUE(SaveMapPackage(Level, test::FixtureExtras(), File.string()));
  return TLevel::GetFileCRC(File.string());
}

class LobbyLevelTest : public MenuManagerTest {
 public:
  // The cases' preparations write into the folders.
  using MenuManagerTest::folders;

  void SetUp() override {
    MenuManagerTest::SetUp();
    saved.Save(MapsFolder, UserMapsFolder);
    MapsFolder = SystemPath(DataMaps()) + "\\";
    UserMapsFolder = SystemPath(UserMaps()) + "\\";
    std::filesystem::create_directories(DataMaps());
    std::filesystem::create_directories(UserMaps());
    WriteStandardSkin();
    StartMenus();
    manager->UpdateLayout();
    manager->SetEngine(&engine);
    SetEngineErrorEntry([this](TObject*, int32_t Code, const std::string& Value, const std::string& Text) {
      errors.push_back({Code, Value, Text});
    });
    TQorvexClient& Client = engine.Client();
    Client.SetSendSinkForTests([this](std::string_view Bytes) { sent.emplace_back(Bytes); });
    Client.Settings.CurrentMap = kMapName;
    Client.Settings.CurrentPictures = kGalleryName;
  }
  void TearDown() override {
    SetEngineErrorEntry({});
    manager->SetEngine(nullptr);
    MenuManagerTest::TearDown();
  }

  std::filesystem::path DataMaps() const { return folders.Root() / "Data" / "Maps"; }
  std::filesystem::path UserMaps() const { return folders.Root() / "User" / "Maps"; }
  TMenuManager_Multiplayer_Lobby_Level& Page() const { return *manager->Lobby->LevelPage; }
  TQorvexClient& Client() { return engine.Client(); }

  // The lobby map in Folder, which the server's settings name with its CRC.
  void WriteServerMap(const std::filesystem::path& Folder, const std::string& Description = "A hall") {
    Client().Settings.MapCRC = WriteLobbyMap(Folder / kMapName, Description);
  }
  // Everything the lobby map needs, in the data folders ("Walls" through the engine level's
  // package list in the user textures, as after a download).
  void WriteEverythingLocal() {
    WriteServerMap(DataMaps());
    WriteBytes(folders.UserTextures() / "Walls_1.qtp", "package");
    engine.Level().PackageIndex->Add(test::kWallsPackage, "Walls_1.qtp");
    WriteBytes(folders.Textures() / test::kFloorPackage, "package");
    WriteBytes(folders.Textures() / kCeilingPackage, "package");
    WriteBytes(folders.Sounds() / "Ambience.qPl", "playlist");
    WriteBytes(folders.Sounds() / "Birds.qPl", "playlist");
    WriteBytes(folders.Galleries() / kGalleryName, "gallery");
  }
  void Update() { manager->LobbyUpdateLevelInfo(Client(), false); }
  // The description's rows; a wrapped row keeps the blank it broke at, which is dropped here.
  std::vector<std::string> DescriptionLines() const {
    std::vector<std::string> Lines = Page().DescriptionBox->Box->Lines.Texts();
    for (std::string& Line : Lines) Line.erase(Line.find_last_not_of(' ') + 1);
    return Lines;
  }
  static std::string FileRequest(TNetFileType Type, const std::string& Name) {
    return test::Id(TNetMessageId::nmFileRequest) + std::string(1, static_cast<char>(Type)) + test::Str(Name);
  }

  test::ScopedValues saved;
  // The playlist pool that a finished playlist joins.
  test::EngineSingletons singletons;
  LevelPageEngine engine;
  std::vector<std::string> sent;
  std::vector<ReportedError> errors;
};

struct LevelInfoCase {
  const char* name;
  std::function<void(LobbyLevelTest&)> prepare;
  std::vector<std::string> needed;
  bool ready;
  std::string nameValue;
  TVec4f nameColor;
  std::vector<std::string> description;
};

TEST_F(LobbyLevelTest, UpdateLevelInfoListsWhatTheServersMapNeedsAndTheMachineLacks) {
  const std::string NotIdentical = Qor_Text_Menu_Lobby_Level_NotIdentical;
  constexpr TVec4f Green = TMenuManager_Multiplayer_Lobby_Level::kValueColor;
  constexpr TVec4f Red = TMenuManager_Multiplayer_Lobby_Level::kMissingColor;
  const std::vector<LevelInfoCase> Table = {
      {"map missing", [](LobbyLevelTest&) {}, {"000Hall.qMp"}, false, "[file not found]", Red,
       {"Could not find the map"}},
      {"another CRC",
       [](LobbyLevelTest& T) {
         T.WriteEverythingLocal();
         T.Client().Settings.MapCRC ^= 1;
       },
       {"000Hall.qMp"}, false, NotIdentical, Green, {NotIdentical}},
      {"packages, a playlist and the gallery missing",
       [](LobbyLevelTest& T) {
         T.WriteServerMap(T.DataMaps());
         WriteBytes(T.folders.Textures() / test::kWallsPackage, "package");
         WriteBytes(T.folders.UserSounds() / "Birds.qPl", "playlist");
       },
       {"001Ceilings", "001Floors", "004Ambience.qPl", "003Pictures.qGl"}, false, "Fixture Hall", Green,
       // The wrapped rows of the text.
       {"A hall", "", "The gallery pictures, the server has selected, could not be found", "on your computer."}},
      {"everything present", [](LobbyLevelTest& T) { T.WriteEverythingLocal(); }, {}, true, "Fixture Hall",
       Green, {"A hall"}},
      {"the data folder's map is taken before the user's",
       [](LobbyLevelTest& T) {
         T.WriteEverythingLocal();
         WriteBytes(T.UserMaps() / kMapName, "another map");
       },
       {}, true, "Fixture Hall", Green, {"A hall"}},
      {"the user folder's map when the data folder has none",
       [](LobbyLevelTest& T) {
         T.WriteEverythingLocal();
         std::filesystem::rename(T.DataMaps() / kMapName, T.UserMaps() / kMapName);
       },
       {}, true, "Fixture Hall", Green, {"A hall"}},
      {"a blank description",
       [](LobbyLevelTest& T) {
         T.WriteEverythingLocal();
         T.WriteServerMap(T.DataMaps(), " \t ");
       },
       {}, true, "Fixture Hall", Green, {"This level does not have a description"}},
      {"a map file that is a folder",
       [](LobbyLevelTest& T) { std::filesystem::create_directories(T.DataMaps() / kMapName); },
       {"000Hall.qMp"}, false, "[file not found]", Red, {"Could not find the map"}},
  };
  for (const LevelInfoCase& Row : Table) {
    SCOPED_TRACE(Row.name);
    for (const auto& Folder : {DataMaps(), UserMaps(), folders.Textures(), folders.UserTextures(),
                               folders.Sounds(), folders.UserSounds(), folders.Galleries()}) {
      std::filesystem::remove_all(Folder);
      std::filesystem::create_directories(Folder);
    }
    engine.Level().PackageIndex->Clear();
    Row.prepare(*this);
    Update();
    EXPECT_EQ(Page().NeededFiles, Row.needed);
    EXPECT_EQ(Page().Ready, Row.ready);
    EXPECT_EQ(manager->LobbyLevelReady(), Row.ready);
    EXPECT_EQ(Page().JoinLevelButton->ButtonEnabled, Row.ready);
    EXPECT_EQ(Page().DownloadButton->Visible, !Row.ready);
    EXPECT_EQ(Page().DownloadButton->ButtonEnabled, !Row.ready);
    EXPECT_EQ(Page().NameValue->Caption, Row.nameValue);
    EXPECT_EQ(Page().NameValue->TextColor, Row.nameColor);
    EXPECT_EQ(Page().AuthorValue->Caption, Row.nameValue == "Fixture Hall" ? "Fixture" : Row.nameValue);
    EXPECT_EQ(Page().AuthorValue->TextColor, Row.nameColor);
    EXPECT_EQ(Page().DescriptionBox->Box->TextColor, (Row.nameColor == Red ? Red : TVec4f{1, 1, 1, 1}));
    EXPECT_EQ(DescriptionLines(), Row.description);
    EXPECT_TRUE(Page().NameLabel->Visible);
    EXPECT_FALSE(Page().ProgressBar->Visible);
  }

  // ClearOnly empties the page and stops.
  manager->LobbyUpdateLevelInfo(Client(), true);
  EXPECT_TRUE(Page().NeededFiles.empty());
  EXPECT_FALSE(Page().Ready);
  EXPECT_FALSE(Page().JoinLevelButton->ButtonEnabled);
  EXPECT_EQ(Page().NameValue->Caption, "");
  EXPECT_TRUE(DescriptionLines().empty());
}

// Names from the server that would lead out of the folders: nothing is probed or requested.
TEST_F(LobbyLevelTest, UnsafeNamesAddNoEntriesAndRequestNothing) {
  WriteEverythingLocal();
  // Files the unsafe names would reach.
  WriteBytes(DataMaps() / "x.qMp", "map");
  WriteBytes(DataMaps() / "sub" / "x.qMp", "map");
  WriteBytes(folders.Root() / "g.qtp", "gallery");
  struct UnsafeCase {
    const char* map;
    const char* gallery;
    bool mapFound;
  };
  const UnsafeCase Table[] = {
      {"..\\Maps\\x.qMp", kGalleryName, false},
      {"sub\\x.qMp", kGalleryName, false},
      {kMapName, "..\\g.qtp", true},
  };
  for (const UnsafeCase& Row : Table) {
    SCOPED_TRACE(std::string(Row.map) + " " + Row.gallery);
    Client().Settings.CurrentMap = Row.map;
    Client().Settings.CurrentPictures = Row.gallery;
    Update();
    EXPECT_TRUE(Page().NeededFiles.empty());
    EXPECT_FALSE(Page().Ready);
    EXPECT_FALSE(Page().JoinLevelButton->ButtonEnabled);
    EXPECT_EQ(Page().NameValue->Caption, Row.mapFound ? "Fixture Hall" : "[file not found]");
    sent.clear();
    Page().DownloadNext();
    EXPECT_TRUE(sent.empty());
  }

  // A package name of the map that leads out: left out, the rest still listed.
  Client().Settings.CurrentMap = kMapName;
  Client().Settings.CurrentPictures = kGalleryName;
  Client().Settings.MapCRC = WriteLobbyMap(DataMaps() / kMapName, "A hall", "..\\..\\secret");
  std::filesystem::remove(folders.Textures() / test::kFloorPackage);
  Update();
  EXPECT_EQ(Page().NeededFiles, std::vector<std::string>{"001Floors"});
}

TEST_F(LobbyLevelTest, DownloadsFetchTheEntriesOneAfterTheOtherAndRecomputeThePage) {
  // The map is missing: "Download" requests it.
  Update();
  ASSERT_EQ(Page().NeededFiles, std::vector<std::string>{"000Hall.qMp"});
  Page().DownloadNext();
  EXPECT_EQ(sent, std::vector<std::string>{FileRequest(nftMap, kMapName)});
  EXPECT_FALSE(Page().DownloadButton->ButtonEnabled);
  EXPECT_TRUE(Page().NeededFiles.empty());

  Page().TransferStarted(2048);
  EXPECT_TRUE(Page().ProgressBar->Visible);
  EXPECT_FALSE(Page().DescriptionBox->Visible);
  EXPECT_EQ(Page().DownloadingLabel->Caption, "Downloading Hall.qMp (file size: 2.0 KB)");
  EXPECT_EQ(Page().ProgressBar->ProgressMax, 2048);
  Page().TransferProgress(1024);
  EXPECT_EQ(Page().ProgressBar->Progress, 1024);
  EXPECT_EQ(Page().ProgressLabel->Caption, "Progress: 1.0 KB of 2.0 KB done");

  // The map arrives (written here in the user folder); the recomputation finds two packages, a
  // playlist and the gallery missing and fetches the first at once.
  Client().FileTransfer.CloseFile(false);
  Client().Settings.MapCRC = WriteLobbyMap(UserMaps() / kMapName, "A hall");
  WriteBytes(folders.Textures() / test::kWallsPackage, "package");
  WriteBytes(folders.Sounds() / "Birds.qPl", "playlist");
  sent.clear();
  Page().TransferFinished();
  EXPECT_EQ(sent, std::vector<std::string>{FileRequest(nftTexture, kCeilingPackage)});
  EXPECT_EQ(Page().NeededFiles, (std::vector<std::string>{"001Floors", "004Ambience.qPl", "003Pictures.qGl"}));

  // A finished package is added to the engine level's package list, and the next one fetched.
  Client().FileTransfer.CloseFile(false);
  sent.clear();
  Page().TransferFinished();
  const TPackageFileNameList& Index = *engine.Level().PackageIndex;
  ASSERT_EQ(Index.Count(), 1);
  EXPECT_EQ(Index.GetItem(0)->EntryName, kCeilingPackage);
  EXPECT_EQ(Index.GetItem(0)->FileName, kCeilingPackage);
  EXPECT_EQ(sent, std::vector<std::string>{FileRequest(nftTexture, test::kFloorPackage)});

  // A finished playlist is registered with the pool.
  Client().FileTransfer.CloseFile(false);
  Page().TransferFinished();
  Client().FileTransfer.CloseFile(false);
  WriteBytes(folders.UserSounds() / "Ambience.qPl", "playlist");
  sent.clear();
  Page().TransferFinished();
  ASSERT_NE(PlaylistPool, nullptr);
  const TQorSound_PlaylistManager* Added = PlaylistPool->FindByName(kMissingPlaylist);
  ASSERT_NE(Added, nullptr);
  EXPECT_EQ(Added->FileName, SystemPath(folders.UserSounds() / "Ambience.qPl"));
  EXPECT_EQ(sent, std::vector<std::string>{FileRequest(nftGallery, kGalleryName)});

  // The last one recomputes the page: the files are there now.
  Client().FileTransfer.CloseFile(false);
  WriteBytes(folders.UserTextures() / kCeilingPackage, "package");
  WriteBytes(folders.UserTextures() / test::kFloorPackage, "package");
  WriteBytes(folders.UserGalleries() / kGalleryName, "gallery");
  sent.clear();
  Page().TransferFinished();
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(Page().Ready);
  EXPECT_TRUE(Page().JoinLevelButton->ButtonEnabled);
  EXPECT_FALSE(Page().DownloadButton->Visible);
  EXPECT_FALSE(Page().ProgressBar->Visible);
  EXPECT_TRUE(Page().DescriptionBox->Visible);
}

TEST_F(LobbyLevelTest, TransferErrorsAreReportedAndTheFailedEntryIsGoneUntilTheNextUpdate) {
  const std::vector<std::pair<int, std::string>> Table = {
      {41, "You are already downloading a file from this server. Try it again later"},
      {42, "The requested file was not found on the server."},
      {43, "The server has denied your request."},
      {44, "The server was not able to open the requested file. Try again later."},
      {45, "The requested file name is invalid"},
      {46, "An unknown error has occured. This should not happen :-)"},
      {48, "The file the server offers is larger than this program accepts. It was not "
           "downloaded."},
  };
  const std::string Target = UserMapsFolder + kMapName;
  for (const auto& [Code, Text] : Table) {
    SCOPED_TRACE(Code);
    Update();
    errors.clear();
    Page().DownloadNext();
    Page().TransferStarted(2048);
    Page().TransferError(Code);
    Client().FileTransfer.CloseFile(false);
    EXPECT_EQ(errors, (std::vector<ReportedError>{{Code, DiskPath(Target).string(), Text}}));
    EXPECT_TRUE(Page().DownloadButton->ButtonEnabled);
    EXPECT_FALSE(Page().ProgressBar->Visible);
    EXPECT_TRUE(Page().DescriptionBox->Visible);
    EXPECT_TRUE(Page().NeededFiles.empty());
  }
  Update();
  EXPECT_EQ(Page().NeededFiles, std::vector<std::string>{"000Hall.qMp"});

  // After the connection ended, transfer events are ignored.
  Page().DownloadNext();
  Page().TransferStarted(2048);
  errors.clear();
  Client().Disconnect();
  Page().TransferProgress(1024);
  Page().TransferError(42);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Page().ProgressLabel->Caption, "");
}

TEST_F(LobbyLevelTest, JoinLevelShowsTheQueryAndAsksTheEngineToLoadTheServersMap) {
  WriteEverythingLocal();
  Update();
  ASSERT_TRUE(Page().JoinLevelButton->ButtonEnabled);
  manager->Lobby->SetVisible(true);
  manager->Lobby->ShowPage(TMenuManager_Multiplayer_Lobby::kLevelPage);
  ClickOn(*Page().JoinLevelButton);
  EXPECT_TRUE(manager->ProgressDialog->Form->Visible);
  EXPECT_EQ(manager->ProgressDialog->CaptionLabel->Caption, "Query join attempt");
  EXPECT_EQ(engine.loadedMaps, std::vector<std::string>{""});

  // The engine's hooks: "Join level" with a new caption, and its enabled state.
  manager->SetLobbyJoinLevel(false, std::string("Loading level"));
  EXPECT_FALSE(Page().JoinLevelButton->ButtonEnabled);
  EXPECT_EQ(Page().JoinLevelButton->Caption, "Loading level");
  manager->SetLobbyJoinLevel(true, std::nullopt);
  EXPECT_TRUE(Page().JoinLevelButton->ButtonEnabled);
  EXPECT_EQ(Page().JoinLevelButton->Caption, "Loading level");
}

}  // namespace
}  // namespace qorvex
