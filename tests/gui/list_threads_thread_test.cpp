// The single-player list threads and their scans, driven as the menu drives them: the rows and
// ends reach a recorder through the main-thread queue, drained here as the frame loop drains it.
// Built without the test helpers (see cmake/Qorvex.cmake): the fixtures are packages written by
// the program's package engine in the layouts the gallery and header readers take.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../level/map_message_recorder.h"
#include "../support/damaged_files.h"
#include "../support/log_recorder.h"
#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "gui/list_scan.h"
#include "level/level.h"
#include "platform/disk_path.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using Kind = TGalleryRowKind;

}  // namespace

void PrintTo(const TGalleryListRow& Row, std::ostream* Out) {
  *Out << "{" << static_cast<int>(Row.Kind) << ", \"" << Row.Caption << "\", \"" << Row.Count << "\", \""
       << Row.FileName << "\"}";
}
void PrintTo(const TLevelListRow& Row, std::ostream* Out) {
  *Out << "{\"" << Row.Name << "\", \"" << Row.Author << "\", \"" << Row.FrameCount << "\", \"" << Row.FileName
       << "\", \"" << Row.Description << "\"}";
}

namespace {

// Writes a package holding Files (path inside the package with "\" separators, content).
void WritePackage(const fs::path& File, const std::vector<std::pair<std::string, std::string>>& Files) {
  fs::create_directories(File.parent_path());
  TFileEngine Package;
  ASSERT_TRUE(Package.CreatePackage(File.string()));
  for (const auto& [Path, Content] : Files) {
    TFolderListEntry* Folder = Package.RootFolder.get();
    std::string Prefix;
    size_t Start = 0;
    for (size_t At = Path.find('\\'); At != std::string::npos; Start = At + 1, At = Path.find('\\', Start)) {
      Prefix = Path.substr(0, At);
      TFolderListEntry* Next = Package.FindFolderByPath(Prefix);
      if (Next == nullptr) {
        ASSERT_TRUE(Folder->AddFolder(Path.substr(Start, At - Start), 1.0, Next));
      }
      Folder = Next;
    }
    TMemoryStream Stream(Content);
    ASSERT_TRUE(Folder->AddFileFromStream(&Stream, Path.substr(Start), 1.0, ccMax));
  }
  ASSERT_TRUE(Package.Compact());
}

void WriteGallery(const fs::path& File, const std::string& Name, int Pictures) {
  std::vector<std::pair<std::string, std::string>> Files{{"ENTRYNAME", Name}};
  for (int Index = 0; Index < Pictures; ++Index) {
    Files.push_back({"textures\\P" + std::to_string(Index) + "\\DATA", "picture"});
  }
  WritePackage(File, Files);
}

struct TMapFixture {
  std::string Name;
  std::string Author;
  std::string Description;
  int32_t LevelType = 0;
  int32_t Frames = 0;
};

void WriteMap(const fs::path& File, const TMapFixture& Map) {
  TLevel Level;
  Level.Name = Map.Name;
  Level.Author = Map.Author;
  Level.Description = Map.Description;
  Level.LevelType = Map.LevelType;
  Level.LevelParams[2] = Map.Frames;
  TMemoryStream Stream;
  Level.WriteHeader(Stream);
  WritePackage(File, {{"mapinfo\\DATA", std::string(Stream.Bytes())}});
}

void WriteBytes(const fs::path& File, const std::string& Bytes) {
  fs::create_directories(File.parent_path());
  std::ofstream(File, std::ios::binary) << Bytes;
}

std::string ReadBytes(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Waits up to a minute (a slow machine under a sanitizer) for Done, draining Queue meanwhile.
template <class TDoneCheck>
void DrainUntil(MainThreadQueue& Queue, TDoneCheck&& Done) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!Done()) {
    ASSERT_LT(std::chrono::steady_clock::now(), Deadline) << "the scan did not end";
    Queue.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void WaitFor(const std::atomic<bool>& Flag) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!Flag.load()) {
    ASSERT_LT(std::chrono::steady_clock::now(), Deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Holds the thread inside the hook until it is asked to stop; Seen tells that it saw the request.
void HoldUntilStopped(const TListLoadingThread& Thread, std::atomic<bool>& Held, std::atomic<bool>& Seen) {
  Held.store(true);
  while (!Thread.Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Seen.store(true);
}

class ListThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Pattern = (fs::temp_directory_path() / "qorvex-lists-XXXXXX").string();
    ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
    Root = Pattern;
  }
  void TearDown() override { fs::remove_all(Root); }

  TListFolders Folders(const char* Program, const char* User) const {
    return {SystemPath(Root / Program) + '\\', SystemPath(Root / User) + '\\'};
  }
  std::string SystemFile(const fs::path& File) const { return SystemPath(Root / File); }
  // A log line names a file as the user reads paths: "/" as separator.
  std::string Quoted(const fs::path& File) const { return "\"" + (Root / File).string() + "\""; }

  // Scans over folders of the fixture; Hook (when set) goes to the thread of scan number Hooked.
  template <class TThread>
  std::unique_ptr<TListScan<TThread>> Scan(TListFolders ScanFolders, std::vector<typename TThread::TRow>& Rows,
                                           int& Ends, typename TThread::THook Hook = {}, int Hooked = 1) {
    auto Made = std::make_shared<int>(0);
    return std::make_unique<TListScan<TThread>>(
        Queue, [&Rows](const typename TThread::TRow& Row) { Rows.push_back(Row); }, [&Ends] { ++Ends; },
        [ScanFolders, Hook, Hooked, Made](typename TThread::THandOver HandOver, TListLoadingThread::TDone Done) {
          auto Thread = std::make_unique<TThread>(ScanFolders, std::move(HandOver), std::move(Done));
          if (++*Made == Hooked) Thread->BeforeHandOver = Hook;
          return Thread;
        });
  }

  // The rows of one whole scan over the folders Program and User.
  template <class TThread>
  std::vector<typename TThread::TRow> ScanAll(const char* Program, const char* User) {
    std::vector<typename TThread::TRow> Rows;
    int Ends = 0;
    auto Scanned = Scan<TThread>(Folders(Program, User), Rows, Ends);
    Scanned->Refresh();
    DrainUntil(Queue, [&] { return Ends == 1; });
    return Rows;
  }

  // A map scan over four maps whose first thread is held before its second row until it is asked
  // to stop; returns once it is held.
  std::unique_ptr<TLevelListScan> HeldMapScan(std::vector<TLevelListRow>& Rows, int& Ends) {
    WriteFourMaps();
    auto Maps = Scan<TLevelListLoadingThread>(Folders("maps", "usermaps"), Rows, Ends,
                                              [this, Calls = 0](const TListLoadingThread& Thread) mutable {
                                                if (++Calls == 2) HoldUntilStopped(Thread, Held, Seen);
                                              });
    Maps->Refresh();
    WaitFor(Held);
    return Maps;
  }

  void WriteFourMaps() {
    for (const char* Name : {"m1", "m2", "m3", "m4"}) WriteMap(Root / "maps" / (std::string(Name) + ".qMp"), {Name, "", "", 0, 1});
  }

  fs::path Root;
  MainThreadQueue Queue;
  std::atomic<bool> Held{false};  // HeldMapScan's thread is held
  std::atomic<bool> Seen{false};  // and saw the stop request
};

TEST_F(ListThreads, WithoutGalleriesOnlyTheMessageRowComes) {
  std::vector<TGalleryListRow> Rows;
  int Ends = 0;
  auto Galleries = Scan<TGalleryListLoadingThread>(Folders("Galleries", "Sets"), Rows, Ends);
  Galleries->Refresh();
  DrainUntil(Queue, [&] { return Ends == 1; });
  EXPECT_EQ(Rows, (std::vector<TGalleryListRow>{{Kind::NoGallery, "", "", ""}}));
  EXPECT_FALSE(Galleries->Running());
}

TEST_F(ListThreads, GalleriesComeGroupedByCategoryInNameOrder) {
  WriteGallery(Root / "Galleries" / "A.qtp", "Alpha", 2);
  WriteGallery(Root / "Galleries" / "Art" / "B.qtp", "Beta", 1);
  WriteGallery(Root / "Sets" / "art" / "C.qtp", "Gamma", 3);
  WriteGallery(Root / "Sets" / "Holiday" / "Rome" / "D.qtp", "Delta", 4);
  WriteBytes(Root / "Galleries" / "E.qtp", test::RandomFileBytes());

  std::vector<TGalleryListRow> Rows;
  int Ends = 0;
  auto Galleries = Scan<TGalleryListLoadingThread>(Folders("Galleries", "Sets"), Rows, Ends);
  Galleries->Refresh();
  DrainUntil(Queue, [&] { return Ends == 1; });
  EXPECT_EQ(Rows, (std::vector<TGalleryListRow>{
                      {Kind::CategoryHeader, "", "", ""},
                      {Kind::Gallery, "Alpha", "2", SystemFile("Galleries/A.qtp")},
                      {Kind::Gallery, "E.qtp", kDamagedGalleryCount, SystemFile("Galleries/E.qtp")},
                      {Kind::CategoryHeader, "Art", "", ""},
                      {Kind::Gallery, "Beta", "1", SystemFile("Galleries/Art/B.qtp")},
                      {Kind::Gallery, "Gamma", "3", SystemFile("Sets/art/C.qtp")},
                      {Kind::CategoryHeader, "Holiday - Rome", "", ""},
                      {Kind::Gallery, "Delta", "4", SystemFile("Sets/Holiday/Rome/D.qtp")},
                  }));
}

TEST_F(ListThreads, MapsOfType0AreListedWithTheirHeaders) {
  WriteMap(Root / "maps" / "a.qMp", {"Hall", "Ann", "Big rooms", 0, 7});
  WriteMap(Root / "maps" / "b.qMp", {"Hidden", "Ann", "", 1, 1});
  WriteMap(Root / "maps" / "c.qMp", {"Server", "Ann", "", -1, 1});
  WriteBytes(Root / "maps" / "d.qMp", test::RandomFileBytes());
  WriteMap(Root / "maps" / "sub" / "deep.qMp", {"Deep", "", "", 0, 1});
  WriteMap(Root / "usermaps" / "e.QMP", {"Mine", "Me", "", 0, 3});

  test::MapMessageRecorder Messages;
  test::LogRecorder Log;
  std::vector<TLevelListRow> Rows;
  int Ends = 0;
  auto Maps = Scan<TLevelListLoadingThread>(Folders("maps", "usermaps"), Rows, Ends);
  Maps->Refresh();
  DrainUntil(Queue, [&] { return Ends == 1; });
  EXPECT_EQ(Rows, (std::vector<TLevelListRow>{
                      {"Hall", "Ann", "7", SystemFile("maps/a.qMp"), "Big rooms"},
                      {"d.qMp", "", "0", SystemFile("maps/d.qMp"), kInvalidMapHeaderText},
                      {"Mine", "Me", "3", SystemFile("usermaps/e.QMP"), ""},
                  }));
  // The header's message waits until the map is chosen.
  EXPECT_TRUE(Messages.Take().empty());
  EXPECT_TRUE(Log.Has({Quoted("maps/b.qMp"), "passed over"}));
  EXPECT_TRUE(Log.Has({Quoted("maps/d.qMp"), "cannot be played"}));
  for (const std::string& Line : Log.Lines()) EXPECT_EQ(Line.find(SystemPath(Root)), std::string::npos) << Line;
}

// Every damaged copy of a gallery is listed under its file's name with the count "damaged"
// and logged; the sound gallery beside them lists as before. A copy whose directory is sound
// but whose picture does not inflate lists as the gallery (the hanging refuses that picture).
TEST_F(ListThreads, DamagedGalleriesAreListedByTheirFileNames) {
  WriteGallery(Root / "Galleries" / "Sound.qtp", "Sound", 3);
  const std::string SoundBytes = ReadBytes(Root / "Galleries" / "Sound.qtp");
  std::vector<std::string> Damaged;
  for (const test::DamagedCopy& Copy : test::DamagedCopies(SoundBytes, "textures\\P2\\DATA", "textures\\P1\\DATA")) {
    WriteBytes(Root / "Galleries" / (Copy.name + ".qtp"), Copy.bytes);
    if (Copy.name != "corruptCompressed") Damaged.push_back(Copy.name);
  }
  test::LogRecorder Log;
  const std::vector<TGalleryListRow> Rows = ScanAll<TGalleryListLoadingThread>("Galleries", "Sets");
  ASSERT_EQ(Rows.size(), Damaged.size() + 3);  // the header, the sound one, the corrupt picture
  for (const std::string& Name : Damaged) {
    const std::string File = SystemFile("Galleries/" + Name + ".qtp");
    EXPECT_NE(std::find(Rows.begin(), Rows.end(), TGalleryListRow{Kind::Gallery, Name + ".qtp", kDamagedGalleryCount, File}),
              Rows.end())
        << Name;
    EXPECT_TRUE(Log.Has({Quoted("Galleries/" + Name + ".qtp")})) << Name;
  }
  for (const char* Sound : {"Sound", "corruptCompressed"}) {
    const TGalleryListRow Row{Kind::Gallery, "Sound", "3", SystemFile("Galleries/" + std::string(Sound) + ".qtp")};
    EXPECT_NE(std::find(Rows.begin(), Rows.end(), Row), Rows.end()) << Sound;
  }
}

// Every damaged copy of a map is listed under its file's name with why in the description and
// logged, without a message box (that waits until the map is chosen); the sound map lists as
// before.
TEST_F(ListThreads, DamagedMapsAreListedByTheirFileNamesWithoutAMessage) {
  WriteMap(Root / "maps" / "Sound.qMp", {"Hall", "Ann", "Big rooms", 0, 7});
  const std::string SoundBytes = ReadBytes(Root / "maps" / "Sound.qMp");
  const std::vector<test::DamagedCopy> Copies = test::DamagedCopies(SoundBytes, "mapinfo\\DATA", "mapinfo\\DATA");
  for (const test::DamagedCopy& Copy : Copies) WriteBytes(Root / "maps" / (Copy.name + ".qMp"), Copy.bytes);
  test::MapMessageRecorder Messages;
  test::LogRecorder Log;
  const std::vector<TLevelListRow> Rows = ScanAll<TLevelListLoadingThread>("maps", "usermaps");
  ASSERT_EQ(Rows.size(), Copies.size() + 1);
  for (const test::DamagedCopy& Copy : Copies) {
    const std::string File = SystemFile("maps/" + Copy.name + ".qMp");
    const auto Row = std::find_if(Rows.begin(), Rows.end(), [&File](const TLevelListRow& R) { return R.FileName == File; });
    ASSERT_NE(Row, Rows.end()) << Copy.name;
    EXPECT_EQ(Row->Name, Copy.name + ".qMp");
    EXPECT_EQ(Row->Author, "");
    EXPECT_EQ(Row->FrameCount, "0");
    EXPECT_FALSE(Row->Description.empty()) << Copy.name;
    EXPECT_TRUE(Log.Has({Quoted("maps/" + Copy.name + ".qMp")})) << Copy.name;
  }
  const TLevelListRow Sound{"Hall", "Ann", "7", SystemFile("maps/Sound.qMp"), "Big rooms"};
  EXPECT_NE(std::find(Rows.begin(), Rows.end(), Sound), Rows.end());
  EXPECT_TRUE(Messages.Take().empty());
}

TEST_F(ListThreads, ARefreshDropsTheDetachedScansRows) {
  std::vector<TLevelListRow> Rows;
  int Ends = 0;
  auto Maps = HeldMapScan(Rows, Ends);
  ASSERT_EQ(Queue.Pending(), 1u);  // the first scan's first row, on its way
  Maps->Refresh();
  EXPECT_EQ(Maps->DetachedCount(), 1u);
  DrainUntil(Queue, [&] { return Ends == 1 && Maps->DetachedCount() == 0; });
  EXPECT_TRUE(Seen.load());
  ASSERT_EQ(Rows.size(), 4u);
  for (size_t Index = 0; Index < Rows.size(); ++Index) EXPECT_EQ(Rows[Index].Name, "m" + std::to_string(Index + 1));
  EXPECT_EQ(Queue.Drain(), 0);
  EXPECT_EQ(Ends, 1);
}

TEST_F(ListThreads, DestroyingTheOwnerStopsJoinsAndDropsWhatIsQueued) {
  std::vector<TLevelListRow> Rows;
  int Ends = 0;
  auto Maps = HeldMapScan(Rows, Ends);
  Maps.reset();
  EXPECT_TRUE(Seen.load());
  EXPECT_EQ(Queue.Pending(), 2u);  // the first row and the end
  EXPECT_EQ(Queue.Drain(), 2);
  EXPECT_TRUE(Rows.empty());
  EXPECT_EQ(Ends, 0);
}

TEST_F(ListThreads, AnExceptionEndsTheListingAndTheEndStillComes) {
  WriteFourMaps();
  int Calls = 0;
  std::vector<TLevelListRow> Rows;
  int Ends = 0;
  auto Maps = Scan<TLevelListLoadingThread>(Folders("maps", "usermaps"), Rows, Ends, [&](const TListLoadingThread&) {
    if (++Calls == 3) throw std::runtime_error("unreadable");
  });
  Maps->Refresh();
  DrainUntil(Queue, [&] { return Ends == 1; });
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(Rows[1].Name, "m2");
  EXPECT_FALSE(Maps->Running());
}

}  // namespace
}  // namespace qorvex
