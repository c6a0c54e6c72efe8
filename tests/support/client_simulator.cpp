/*
 * Plays a game client by writing raw protocol messages and polling the network loop until the
 * reply is there. NetMessage, called during that polling, counts pongs and queues everything else;
 * the waiting methods watch the count or the queue. Connect, Admit and LogIn must run in that
 * order, since the login message carries the player ID that admission returned.
 */
#include "support/client_simulator.h"

#include <algorithm>

#include "core/stream_reader.h"
#include "net/game_player.h"
#include "net/net_message_id.h"
#include "net/net_outbox.h"
#include "net/net_reader.h"
#include "net/net_string.h"
#include "support/net_poll.h"

namespace qorvex::test {

namespace {

constexpr uint8_t kPongId = static_cast<uint8_t>(TNetMessageId::nmPong);

// The little-endian u16 after a message's id.
uint16_t StatusOf(std::string_view Message) {
  // Bytes 34 12 (hex) after the id give 0x1234. A message too short gives 0xFFFF, so the empty
  // answer of a timeout never passes for status 0.
  if (Message.size() < 3) return 0xFFFF;
  return static_cast<uint16_t>(static_cast<unsigned char>(Message[1]) |
                               static_cast<unsigned char>(Message[2]) << 8);
}

}  // namespace

TClientSimulator::TClientSimulator(uint32_t Seed) {
  // Maps the seed to 1..0xFFFFFF, so the first part is never 0; seed 0xFFFFFF wraps to 1, the same
  // as seed 0.
  MakeUniqueID(Seed % 0xFFFFFF + 1, 0x5A5A5A, 0x123456, ID);
}

TClientSimulator::~TClientSimulator() {
  if (connection_ != nullptr) connection_->Close();
}

bool TClientSimulator::Connect(uint16_t Port) {
  connection_ = TNetConnection::Create(TNetDirection::ToClient, this);
  if (!connection_->Connect("127.0.0.1", Port)) return false;
  return PollNetworkUntil([this] { return connection_->Connected(); });
}

bool TClientSimulator::Admit() {
  TMemoryStream Message;
  BeginNetMessage(Message, TNetMessageId::nmConnect);
  TStreamWriter Writer(Message);
  Writer.WriteUInt16(kNetProtocolVersion);
  for (const uint32_t Word : ID.Words) Writer.WriteUInt32(Word);
  Send(Message);
  const std::string Answer = WaitForAnswer(static_cast<uint8_t>(TNetMessageId::nmConnect));
  if (Answer.size() != 5 || StatusOf(Answer) != 0) return false;
  // The answer is the id, a status and the player ID. Dropping two bytes puts the ID at offsets 1
  // and 2, where StatusOf reads.
  PlayerID = StatusOf(Answer.substr(2));
  return true;
}

bool TClientSimulator::LogIn(std::string_view LoginNick, std::string_view Password) {
  TMemoryStream Message;
  BeginNetMessage(Message, TNetMessageId::nmLogin);
  TStreamWriter Writer(Message);
  Writer.WriteUInt16(PlayerID);
  WriteString(Message, LoginNick);
  WriteString(Message, "");  // no model, so the server asks for none
  Writer.WriteUInt16(kPlayerTypeNormal);
  Writer.WriteUInt16(kPlayerModeInLobby);
  Writer.WriteInt16(0);
  WriteString(Message, Password);
  Send(Message);
  const std::string Answer = WaitForAnswer(static_cast<uint8_t>(TNetMessageId::nmLogin));
  if (Answer.size() < 4 || StatusOf(Answer) != 0) return false;
  Nick = LoginNick;
  // A nonzero byte after the status means that the server's own nick follows from byte 4;
  // otherwise the requested one stands.
  if (Answer[3] != 0) {
    TNetReader Reader{std::string_view(Answer).substr(4)};
    if (!ReceiveString(Reader, kMinNickBytes, 256, Nick)) return false;
  }
  return true;
}

bool TClientSimulator::Join(uint16_t Port, std::string_view LoginNick) {
  return Connect(Port) && Admit() && LogIn(LoginNick);
}

void TClientSimulator::Send(std::string_view Bytes) {
  if (connection_ != nullptr) connection_->Send(Bytes);
}

bool TClientSimulator::Sync() {
  // Worked out before sending, so the pong cannot be counted too early.
  const std::size_t Expected = pongs_ + 1;
  Send(std::string(1, static_cast<char>(TNetMessageId::nmPing)));
  return PollNetworkUntil([this, Expected] { return pongs_ >= Expected; });
}

std::vector<std::string> TClientSimulator::Take() {
  std::vector<std::string> Taken;
  Taken.swap(messages_);
  return Taken;
}

bool TClientSimulator::WaitForMessages(std::size_t Count) {
  return PollNetworkUntil([this, Count] { return messages_.size() >= Count; });
}

void TClientSimulator::NetMessage(TNetConnection&, uint8_t Id, TNetReader& Reader) {
  if (Id == kPongId) {
    ++pongs_;
    return;
  }
  std::string_view Rest;
  // The bytes are copied into a string with the id put back in front, as WaitForAnswer matches on
  // the first byte.
  Reader.ReadBytes(Reader.BytesLeft(), Rest);
  messages_.push_back(static_cast<char>(Id) + std::string(Rest));
}

std::string TClientSimulator::WaitForAnswer(uint8_t Id) {
  auto Find = [this, Id] {
    return std::find_if(messages_.begin(), messages_.end(), [Id](const std::string& Message) {
      return static_cast<uint8_t>(Message[0]) == Id;
    });
  };
  if (!PollNetworkUntil([&] { return Find() != messages_.end(); })) return {};
  // Messages that arrive while polling can reallocate the vector, so the search is repeated rather
  // than keeping an iterator.
  const auto Found = Find();
  std::string Answer = *Found;
  messages_.erase(Found);
  return Answer;
}

}  // namespace qorvex::test
