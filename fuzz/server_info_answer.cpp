// Feeds arbitrary bytes to a query connection's receive buffer as a server would send them, in
// pieces: each a size byte (1 to 256 bytes) and that many bytes of the stream. Each whole message
// goes through ReadServerInfoAnswer into the record of the running query; an answer or a failure
// ends that query and the next starts afresh. The answer is read by the id that arrives, whichever
// was asked for, so the request plays no part. Checks: every stored string lies within its
// bounds, every stored number is finite, an answered record holds non-empty strings, and only an
// answer 29 stores the four fields of the big answer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "net/net_inbox.h"
#include "net/server_info_answer.h"

namespace qorvex::fuzz_target::server_info_answer {

namespace {

using namespace qorvex;

void Require(bool Condition) {
  if (!Condition) std::abort();
}

void CheckServerInfo(const TShortServerSettingsRec& Info, uint8_t Id) {
  Require(Info.ServerName.size() <= 128 && Info.CurrentMap.size() <= 256 &&
          Info.CurrentGallery.size() <= 256);
  Require(std::isfinite(Info.GroundForce) && std::isfinite(Info.GameSpeed));
  if (Info.Answered) {
    Require(!Info.ServerName.empty() && !Info.CurrentMap.empty() && !Info.CurrentGallery.empty());
  }
  if (Id != static_cast<uint8_t>(TNetMessageId::nmBigServerInfo)) {
    Require(Info.GroundForce == 0 && Info.GameSpeed == 0 && !Info.FilesDownloadable &&
            !Info.NickChangeable);
  }
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::TFuzzInput Input(Data, Size);
  const TNetFrameContext Context(TNetDirection::ToClient);
  TNetInbox Inbox(Context.Direction);
  TShortServerSettingsRec Info;
  while (!Input.AtEnd()) {
    const std::size_t Piece = std::size_t{Input.Byte()} + 1;
    if (!Inbox.Append(Input.Bytes(Piece))) return 0;
    while (std::optional<TNetMessage> Message = Inbox.NextMessage(Context)) {
      const TServerInfoRead Read = ReadServerInfoAnswer(Message->Id, Message->Reader, Info);
      CheckServerInfo(Info, Message->Id);
      if (Read == TServerInfoRead::Pong) continue;
      Require(Info.Answered == (Read == TServerInfoRead::Answered));
      Info = {};
    }
  }
  return 0;
}

}  // namespace qorvex::fuzz_target::server_info_answer
