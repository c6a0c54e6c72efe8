#include "net/server_info_answer.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "net/net_message_layout.h"

namespace qorvex {

namespace {

using TServerInfoRec = TShortServerSettingsRec;

// The record's fields by the kind of their wire field, each in the order of the message table:
// the first u16 is the version, checked, not stored.
constexpr std::array kServerInfoTexts = {&TServerInfoRec::ServerName, &TServerInfoRec::CurrentMap,
                                         &TServerInfoRec::CurrentGallery};
constexpr std::array kServerInfoCounts = {
    &TServerInfoRec::Connections, &TServerInfoRec::MaxConnections, &TServerInfoRec::PlayersInGame,
    &TServerInfoRec::MaxPlayers};
constexpr std::array kServerInfoFlags = {&TServerInfoRec::HasPassword,
                                         &TServerInfoRec::FilesDownloadable,
                                         &TServerInfoRec::NickChangeable};
constexpr std::array kServerInfoNumbers = {&TServerInfoRec::GroundForce,
                                           &TServerInfoRec::GameSpeed};

// Stores the walked fields of answer 28 or 29 one after another.
class TServerInfoStore {
 public:
  explicit TServerInfoStore(TServerInfoRec& Info) : info_(Info) {}

  // False when the field fails the answer.
  bool Store(const TNetField& Field, const TNetFieldValue& Value) {
    switch (Field.Kind) {
      case TNetFieldKind::U16:
        if (integers_++ == 0) return Value.Integer == kNetProtocolVersion;
        return Next(kServerInfoCounts, counts_, static_cast<uint16_t>(Value.Integer));
      case TNetFieldKind::String:
        return Value.InBounds && Next(kServerInfoTexts, texts_, std::string(Value.Text));
      case TNetFieldKind::U8:
        return Next(kServerInfoFlags, flags_, Value.Integer != 0);
      case TNetFieldKind::F32:
        return Value.Finite && Next(kServerInfoNumbers, numbers_, Value.Number);
      default:
        return false;
    }
  }

 private:
  template <typename TFields, typename TValue>
  bool Next(const TFields& Fields, std::size_t& Used, TValue&& Value) {
    if (Used == Fields.size()) return false;
    info_.*Fields[Used++] = std::forward<TValue>(Value);
    return true;
  }

  TServerInfoRec& info_;
  std::size_t integers_ = 0;
  std::size_t texts_ = 0;
  std::size_t counts_ = 0;
  std::size_t flags_ = 0;
  std::size_t numbers_ = 0;
};

}  // namespace

TServerInfoRead ReadServerInfoAnswer(uint8_t Id, TNetReader& Reader,
                                     TShortServerSettingsRec& Info) {
  const auto Message = static_cast<TNetMessageId>(Id);
  if (Message == TNetMessageId::nmPong) return TServerInfoRead::Pong;
  Info.Answered = false;
  if (Message != TNetMessageId::nmShortServerInfo && Message != TNetMessageId::nmBigServerInfo) {
    return TServerInfoRead::Failed;
  }
  // The walk goes on past a refused string (the table skips it whole); nothing after the first
  // failed field is stored.
  TServerInfoStore Store(Info);
  bool Failed = false;
  const bool Whole = WalkNetMessage(TNetFrameContext(TNetDirection::ToClient), Id, Reader,
                                    [&](const TNetField& Field, const TNetFieldValue& Value) {
                                      if (!Failed && !Store.Store(Field, Value)) Failed = true;
                                    });
  if (!Whole || Failed) return TServerInfoRead::Failed;
  Info.Answered = true;
  return TServerInfoRead::Answered;
}

}  // namespace qorvex
