/*
 * Feeds hand-built answer messages to ReadServerInfoAnswer and compares the result code and the
 * filled record with what StoredServerInfo predicts. A table covers whole answers, text lengths
 * and non-finite numbers; single tests cover the pong, unknown ids, a missing last byte and an
 * oversized name. Together they pin down that fields are stored one after another as they are
 * read, so a failed answer leaves the earlier ones in the record while Answered turns false.
 */
#include "net/server_info_answer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "net/net_reader.h"
#include "server_info_answer_bytes.h"
#include "support/allocation_tracker.h"

namespace qorvex {
namespace {

using test::ServerInfoAnswerBytes;
using test::ServerInfoAnswerWith;
using test::StoredServerInfo;
using test::TServerInfoAnswer;

// StoredFields counts in record order: 8 is the three strings, the four counts and the password;
// 12 adds two floats and two flags. For a failed case it is the number of fields ahead of the bad
// one, so a bad game speed gives 9, since ground force is already stored.
struct TAnswerCase {
  const char* Name;
  TServerInfoAnswer Answer;
  TServerInfoRead Result;
  std::size_t StoredFields;
};

class ServerInfoAnswerTest : public ::testing::TestWithParam<TAnswerCase> {};

// Reads the whole message (id split off, as the inbox hands it) into a record that held other
// values before, so a field left alone shows.
TEST_P(ServerInfoAnswerTest, StoresFieldsInOrderUntilOneFails) {
  const TAnswerCase& Case = GetParam();
  const std::string Bytes = ServerInfoAnswerBytes(Case.Answer);
  TNetReader Reader(std::string_view(Bytes).substr(1));
  TShortServerSettingsRec Info;
  // Starts true, so a failing case passes only if the reader clears it.
  Info.Answered = true;
  EXPECT_EQ(ReadServerInfoAnswer(Case.Answer.Id, Reader, Info), Case.Result);
  test::ExpectSameServerInfo(
      Info, StoredServerInfo(Case.Answer, Case.StoredFields,
                             Case.Result == TServerInfoRead::Answered));
}

constexpr float kAnswerNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Answers, ServerInfoAnswerTest,
    ::testing::Values(
        TAnswerCase{"Short", TServerInfoAnswer{}, TServerInfoRead::Answered, 8},
        TAnswerCase{"Big", test::BigServerInfoAnswer(), TServerInfoRead::Answered, 12},
        TAnswerCase{"Version11", ServerInfoAnswerWith([](auto& A) { A.Version = 11; }),
                    TServerInfoRead::Failed, 0},
        TAnswerCase{"Longest strings",
                    ServerInfoAnswerWith([](auto& A) {
                      // These lengths are still accepted; the gallery of 257 below is one byte too
                      // long.
                      A.Name.assign(128, 'n');
                      A.Map.assign(256, 'm');
                      A.Gallery.assign(256, 'g');
                    }),
                    TServerInfoRead::Answered, 8},
        TAnswerCase{"Empty gallery", ServerInfoAnswerWith([](auto& A) { A.Gallery.clear(); }),
                    TServerInfoRead::Failed, 2},
        TAnswerCase{"Gallery of 257",
                    ServerInfoAnswerWith([](auto& A) { A.Gallery.assign(257, 'g'); }),
                    TServerInfoRead::Failed, 2},
        TAnswerCase{"Game speed NaN", ServerInfoAnswerWith([](auto& A) {
                      A = test::BigServerInfoAnswer();
                      A.GameSpeed = kAnswerNaN;
                    }),
                    TServerInfoRead::Failed, 9},
        TAnswerCase{"Ground force infinite", ServerInfoAnswerWith([](auto& A) {
                      A = test::BigServerInfoAnswer();
                      A.GroundForce = std::numeric_limits<float>::infinity();
                    }),
                    TServerInfoRead::Failed, 8}),
    [](const ::testing::TestParamInfo<TAnswerCase>& Info) {
      // gtest allows no spaces in a test name, so "Game speed NaN" runs as GamespeedNaN.
      std::string Name = Info.param.Name;
      std::erase(Name, ' ');
      return Name;
    });

TEST(ServerInfoAnswer, PongLeavesTheRecordAndOtherIdsFailIt) {
  TShortServerSettingsRec Info = StoredServerInfo(TServerInfoAnswer{}, 8, true);
  TNetReader Empty;
  EXPECT_EQ(ReadServerInfoAnswer(2, Empty, Info), TServerInfoRead::Pong);
  test::ExpectSameServerInfo(Info, StoredServerInfo(TServerInfoAnswer{}, 8, true));
  for (const uint8_t Id : {0, 1, 14, 37, 255}) {
    // Set again in each round, because the failed read before it cleared the flag.
    Info.Answered = true;
    EXPECT_EQ(ReadServerInfoAnswer(Id, Empty, Info), TServerInfoRead::Failed) << int{Id};
    EXPECT_FALSE(Info.Answered);
  }
}

TEST(ServerInfoAnswer, AnswerCutShortFails) {
  const std::string Bytes = ServerInfoAnswerBytes(test::BigServerInfoAnswer());
  // Drops the id in front and one byte at the end: of the 57 bytes the reader gets 55, so just the
  // last flag is missing.
  TNetReader Reader(std::string_view(Bytes).substr(1, Bytes.size() - 2));
  TShortServerSettingsRec Info;
  EXPECT_EQ(ReadServerInfoAnswer(29, Reader, Info), TServerInfoRead::Failed);
  EXPECT_FALSE(Info.Answered);
}

// A name the server claims to be 65535 bytes long is never copied.
TEST(ServerInfoAnswer, RefusedStringIsNotAllocated) {
  TServerInfoAnswer Answer;
  Answer.Name.assign(65535, 'n');
  // Built outside the measured call, since this buffer alone is over 64 KB. It really holds the
  // 65535 name bytes, so the refusal has to come from the length and not from missing data.
  const std::string Bytes = ServerInfoAnswerBytes(Answer);
  TShortServerSettingsRec Info;
  const std::size_t Largest = test::LargestAllocation([&] {
    TNetReader Reader(std::string_view(Bytes).substr(1));
    EXPECT_EQ(ReadServerInfoAnswer(28, Reader, Info), TServerInfoRead::Failed);
  });
  EXPECT_LT(Largest, 1024u);
  EXPECT_TRUE(Info.ServerName.empty());
}

}  // namespace
}  // namespace qorvex
