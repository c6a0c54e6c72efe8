#pragma once
// Server-information answers (28, 29) built field by field for the query tests, apart from the
// program's reader, and the record a receiver should hold after reading the first fields of one.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/server_info_answer.h"
#include "support/record_bytes.h"

namespace qorvex::test {

struct TServerInfoAnswer {
  uint8_t Id = 28;
  uint16_t Version = 10;
  std::string Name = "Spring Hall";
  std::string Map = "hall.qmp";
  std::string Gallery = "spring.qgl";
  std::array<uint16_t, 4> Counts = {3, 32, 2, 8};  // connections, max, in game, max players
  uint8_t Password = 0;
  float GroundForce = 9.81f;  // not exact as a double: the reader must keep the f32's value
  float GameSpeed = 150.0f;
  uint8_t FilesDownloadable = 1;
  uint8_t NickChangeable = 0;
};

// The default answer changed by Change(Answer).
template <typename TChange>
TServerInfoAnswer ServerInfoAnswerWith(TChange Change) {
  TServerInfoAnswer Answer;
  Change(Answer);
  return Answer;
}

// A big answer whose flags and numbers all differ from the defaults of the record.
inline TServerInfoAnswer BigServerInfoAnswer() {
  return ServerInfoAnswerWith([](TServerInfoAnswer& Answer) {
    Answer.Id = 29;
    Answer.Password = 1;
    Answer.GroundForce = 3.7f;
    Answer.GameSpeed = 87.5f;
    Answer.FilesDownloadable = 0;
    Answer.NickChangeable = 7;  // any non-zero byte is true
  });
}

inline std::string NetStringBytes(const std::string& Text) {
  return RecordBytes().Int16(static_cast<int16_t>(Text.size())).Raw(Text).Bytes();
}

// The whole message, id included.
inline std::string ServerInfoAnswerBytes(const TServerInfoAnswer& Answer) {
  RecordBytes Bytes;
  Bytes.Int8(static_cast<int8_t>(Answer.Id)).Int16(static_cast<int16_t>(Answer.Version));
  for (const std::string* Text : {&Answer.Name, &Answer.Map, &Answer.Gallery}) {
    Bytes.Raw(NetStringBytes(*Text));
  }
  for (const uint16_t Count : Answer.Counts) Bytes.Int16(static_cast<int16_t>(Count));
  Bytes.Int8(static_cast<int8_t>(Answer.Password));
  if (Answer.Id == 29) {
    Bytes.Single(Answer.GroundForce).Single(Answer.GameSpeed);
    Bytes.Int8(static_cast<int8_t>(Answer.FilesDownloadable));
    Bytes.Int8(static_cast<int8_t>(Answer.NickChangeable));
  }
  return Bytes.Bytes();
}

// The record with the first Fields of its stored fields taken from Answer (in record order:
// name, map, gallery, the four counts, password, ground force, game speed, the two flags).
inline TShortServerSettingsRec StoredServerInfo(const TServerInfoAnswer& Answer,
                                                std::size_t Fields, bool Answered) {
  TShortServerSettingsRec Info;
  Info.Answered = Answered;
  std::size_t Field = 0;
  const auto Next = [&] { return Field++ < Fields; };
  if (Next()) Info.ServerName = Answer.Name;
  if (Next()) Info.CurrentMap = Answer.Map;
  if (Next()) Info.CurrentGallery = Answer.Gallery;
  if (Next()) Info.Connections = Answer.Counts[0];
  if (Next()) Info.MaxConnections = Answer.Counts[1];
  if (Next()) Info.PlayersInGame = Answer.Counts[2];
  if (Next()) Info.MaxPlayers = Answer.Counts[3];
  if (Next()) Info.HasPassword = Answer.Password != 0;
  if (Next()) Info.GroundForce = Answer.GroundForce;
  if (Next()) Info.GameSpeed = Answer.GameSpeed;
  if (Next()) Info.FilesDownloadable = Answer.FilesDownloadable != 0;
  if (Next()) Info.NickChangeable = Answer.NickChangeable != 0;
  return Info;
}

// Every field but Ping.
inline void ExpectSameServerInfo(const TShortServerSettingsRec& Actual,
                                 const TShortServerSettingsRec& Expected) {
  EXPECT_EQ(Actual.ServerName, Expected.ServerName);
  EXPECT_EQ(Actual.CurrentMap, Expected.CurrentMap);
  EXPECT_EQ(Actual.CurrentGallery, Expected.CurrentGallery);
  EXPECT_EQ(Actual.Connections, Expected.Connections);
  EXPECT_EQ(Actual.MaxConnections, Expected.MaxConnections);
  EXPECT_EQ(Actual.PlayersInGame, Expected.PlayersInGame);
  EXPECT_EQ(Actual.MaxPlayers, Expected.MaxPlayers);
  EXPECT_EQ(Actual.Answered, Expected.Answered);
  EXPECT_EQ(Actual.HasPassword, Expected.HasPassword);
  EXPECT_EQ(Actual.GroundForce, Expected.GroundForce);
  EXPECT_EQ(Actual.GameSpeed, Expected.GameSpeed);
  EXPECT_EQ(Actual.FilesDownloadable, Expected.FilesDownloadable);
  EXPECT_EQ(Actual.NickChangeable, Expected.NickChangeable);
}

}  // namespace qorvex::test
