// Map lists read headers on threads of their own: four threads read valid and broken map
// packages into levels of their own at once and get what the main thread gets. Built without
// the test helpers (see cmake/Qorvex.cmake), so the fixtures are made here through the
// program's own writers, whose layout the header tests check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/file_engine.h"
#include "core/handle_registry.h"
#include "core/script_object.h"
#include "core/memory_stream.h"
#include "level/fog.h"
#include "level/level.h"
#include "level/portal_list.h"
#include "map_message_recorder.h"

namespace qorvex {
namespace {

struct HeaderResult {
  bool Accepted = false;
  std::string Name;
  int32_t EngineVersion = 0;
  double SkyBoxWidth = 0;
  float FogEnd = 0;
  bool operator==(const HeaderResult&) const = default;
};

HeaderResult ReadHeaderOf(const std::string& FileName) {
  TLevel Level;
  HeaderResult Result;
  Result.Accepted = Level.LoadHeader(FileName);
  Result.Name = Level.Name;
  Result.EngineVersion = Level.EngineVersion;
  Result.SkyBoxWidth = Level.SkyBox->Width;
  Result.FogEnd = Level.Fog->FogEnd;
  return Result;
}

// A header record of a level named Name, made by Edit.
template <class Edit>
std::string Header(const std::string& Name, Edit&& EditLevel) {
  TLevel Level;
  Level.Name = Name;
  Level.SkyBox->SetWidth(25);
  Level.Fog->FogEnd = 64;
  EditLevel(Level);
  TMemoryStream Stream;
  Level.WriteHeader(Stream);
  return std::string(Stream.Bytes());
}

// Writes a package file holding Record as Folder\"DATA" ("" for the root).
void WritePackage(const std::string& FileName, const std::string& Folder, const std::string& Record) {
  TFileEngine Package;
  ASSERT_TRUE(Package.CreatePackage(FileName));
  TFolderListEntry* Target = Package.RootFolder.get();
  if (!Folder.empty()) {
    ASSERT_TRUE(Target->AddFolder(Folder, 1.0, Target));
  }
  TMemoryStream Content(Record);
  ASSERT_TRUE(Target->AddFileFromStream(&Content, "DATA", 1.0, 3));
  ASSERT_TRUE(Package.Compact());
}

size_t CountOf(const std::vector<test::TMapMessage>& Messages, const test::TMapMessage& Message) {
  return static_cast<size_t>(std::count(Messages.begin(), Messages.end(), Message));
}

class LevelHeaderThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Pattern = (std::filesystem::temp_directory_path() / "qorvex-headers-XXXXXX").string();
    ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
    Folder = Pattern;
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  std::filesystem::path Folder;
};

TEST_F(LevelHeaderThreads, ListThreadsReadHeadersAsTheMainThreadDoes) {
  const std::string Valid = Header("Valid", [](TLevel&) {});
  std::string Version5 = Valid;
  Version5[0] = 5;
  std::string BadMagic = Valid;
  BadMagic[10] = 'X';
  const std::string Newer = Header("Newer", [](TLevel& Level) { Level.EngineVersion = 2000; });

  std::vector<std::string> FileNames;
  auto Add = [&](const std::string& Name, const std::string& PackageFolder,
                 const std::string& Record) {
    FileNames.push_back((Folder / Name).string());
    WritePackage(FileNames.back(), PackageFolder, Record);
  };
  Add("valid.qMp", "mapinfo", Valid);
  Add("root.qMp", "", Header("Root", [](TLevel&) {}));
  Add("version5.qMp", "mapinfo", Version5);
  Add("newer.qMp", "mapinfo", Newer);
  Add("magic.qMp", "mapinfo", BadMagic);
  Add("nothing.qMp", "mapdata", Valid);
  FileNames.push_back((Folder / "missing.qMp").string());

  test::MapMessageRecorder Messages;
  std::vector<HeaderResult> Expected;
  for (const std::string& FileName : FileNames) Expected.push_back(ReadHeaderOf(FileName));
  const std::vector<test::TMapMessage> MainMessages = Messages.Take();
  ASSERT_EQ(MainMessages.size(), 4u);
  ASSERT_TRUE(Expected[0].Accepted);
  ASSERT_EQ(Expected[0].FogEnd, 64.0f);
  ASSERT_EQ(Expected[1].Name, "Root");
  ASSERT_EQ(Expected[3].SkyBoxWidth, 25);

  constexpr int kThreads = 4;
  constexpr int kRounds = 10;
  std::vector<std::vector<HeaderResult>> Results(kThreads);
  std::vector<std::thread> Threads;
  for (int t = 0; t < kThreads; ++t) {
    Threads.emplace_back([&FileNames, &Results, t] {
      for (int Round = 0; Round < kRounds; ++Round) {
        // Each thread starts at another file, so different files are read at once.
        for (size_t i = 0; i < FileNames.size(); ++i) {
          const size_t File = (i + static_cast<size_t>(t)) % FileNames.size();
          Results[static_cast<size_t>(t)].push_back(ReadHeaderOf(FileNames[File]));
        }
      }
    });
  }
  for (std::thread& Thread : Threads) Thread.join();

  for (int t = 0; t < kThreads; ++t) {
    const std::vector<HeaderResult>& Got = Results[static_cast<size_t>(t)];
    ASSERT_EQ(Got.size(), kRounds * FileNames.size());
    for (size_t i = 0; i < Got.size(); ++i) {
      const size_t File = (i + static_cast<size_t>(t)) % FileNames.size();
      EXPECT_EQ(Got[i], Expected[File]) << "thread " << t << " file " << FileNames[File];
    }
  }
  const std::vector<test::TMapMessage> ThreadMessages = Messages.Take();
  constexpr size_t kReads = kThreads * kRounds;
  EXPECT_EQ(ThreadMessages.size(), kReads * MainMessages.size());
  for (const test::TMapMessage& Message :
       {test::kInvalidHeaderMessage, test::kNewerVersionMessage}) {
    EXPECT_EQ(CountOf(ThreadMessages, Message), kReads * CountOf(MainMessages, Message));
  }
}

// Levels that list threads make, load and free never register a handle, while the main thread
// hands out the handles of a level of its own and frees nodes it gave handles to.
TEST_F(LevelHeaderThreads, LevelsOfListThreadsNeverTouchTheHandleRegistry) {
  const std::string FileName = (Folder / "valid.qMp").string();
  WritePackage(FileName, "mapinfo", Header("Valid", [](TLevel&) {}));
  test::MapMessageRecorder Messages;
  const size_t HandlesBefore = ScriptObjectHandles().Count();

  std::atomic<bool> Stop = false;
  std::vector<std::thread> Threads;
  for (int t = 0; t < 4; ++t) {
    Threads.emplace_back([&FileName, &Stop] {
      while (!Stop) EXPECT_TRUE(ReadHeaderOf(FileName).Accepted);
    });
  }
  {
    TLevel Level;
    const uint32_t LevelHandle = Level.ScriptHandle();
    const uint32_t FogHandle = Level.Fog->ScriptHandle();
    const uint32_t PortalsHandle = Level.Portals->ScriptHandle();
    for (int Round = 0; Round < 2000; ++Round) {
      TLevel_RootObject Node;
      const uint32_t NodeHandle = Node.ScriptHandle();
      EXPECT_EQ(ResolveAnyScriptObject(NodeHandle), &Node);
      EXPECT_EQ(Level.ScriptHandle(), LevelHandle);
      EXPECT_EQ(ResolveAnyScriptObject(FogHandle), Level.Fog.get());
      EXPECT_EQ(ResolveAnyScriptObject(PortalsHandle), Level.Portals.get());
    }
    Stop = true;
    for (std::thread& Thread : Threads) Thread.join();
    EXPECT_EQ(ScriptObjectHandles().Count(), HandlesBefore + 3);
  }
  EXPECT_EQ(ScriptObjectHandles().Count(), HandlesBefore);
}

}  // namespace
}  // namespace qorvex
