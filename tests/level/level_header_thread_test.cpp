// Map lists read headers on threads of their own: four threads read valid and broken map
// packages into levels of their own at once and get what the main thread gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "level/level.h"
#include "map_header_records.h"
#include "map_message_recorder.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"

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

size_t CountOf(const std::vector<test::TMapMessage>& Messages, const test::TMapMessage& Message) {
  return static_cast<size_t>(std::count(Messages.begin(), Messages.end(), Message));
}

TEST(LevelHeaderThreads, ListThreadsReadHeadersAsTheMainThreadDoes) {
  test::TempDir Folder;
  test::HeaderFields Newer;
  Newer.EngineVersion = 2000;
  const std::vector<std::pair<std::string, std::string>> Files = {
      {"valid.qMp", test::BuildPackage({{"mapinfo", "DATA", test::HeaderRecord(4), 3}})},
      {"root.qMp", test::BuildPackage({{"", "DATA", test::HeaderRecord(3), 0}})},
      {"version5.qMp", test::BuildPackage({{"mapinfo", "DATA", test::HeaderRecord(5), 0}})},
      {"newer.qMp", test::BuildPackage({{"mapinfo", "DATA", test::HeaderRecord(4, Newer), 1}})},
      {"magic.qMp",
       test::BuildPackage({{"mapinfo", "DATA", test::HeaderRecord(4, {}, "QORVEX-XX"), 0}})},
      {"nopackage.qMp", test::HeaderRecord(4)},
  };
  std::vector<std::string> FileNames;
  for (const auto& [Name, Bytes] : Files) {
    FileNames.push_back(Folder.file(Name));
    test::WriteFileBytes(FileNames.back(), Bytes);
  }

  test::MapMessageRecorder Messages;
  std::vector<HeaderResult> Expected;
  for (const std::string& FileName : FileNames) Expected.push_back(ReadHeaderOf(FileName));
  const std::vector<test::TMapMessage> MainMessages = Messages.Take();
  ASSERT_EQ(MainMessages.size(), 3u);
  ASSERT_TRUE(Expected[0].Accepted);
  ASSERT_EQ(Expected[0].FogEnd, 64.0f);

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
  for (const test::TMapMessage& Message : {test::kInvalidHeaderMessage,
                                           test::kNewerVersionMessage}) {
    EXPECT_EQ(CountOf(ThreadMessages, Message), kReads * CountOf(MainMessages, Message));
  }
}

}  // namespace
}  // namespace qorvex
