// Feeds a server's byte stream to a game client without a socket (sends recorded). The first
// byte seeds the cuts: the stream is handed to a receive buffer once whole and once in reads of
// lengths drawn from it, and each whole message is applied as it is framed. Checks: the events
// and the sends are the same whatever the cuts, and every message the client writes is one
// whole message as the server frames it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../tests/support/game_client_trace.h"
#include "core/folders.h"
#include "fuzz_input.h"
#include "net/net_inbox.h"

namespace qorvex::fuzz_target::game_client {

namespace {

using namespace qorvex;

using TTrace = std::pair<std::vector<std::string>, std::vector<std::string>>;

// Cut: the next read's length from the previous one (0: the stream whole).
TTrace Run(const std::string& Stream, uint8_t CutSeed) {
  test::TGameClientTrace Trace;
  TNetInbox Inbox(TNetDirection::ToClient);
  const TNetFrameContext Context(TNetDirection::ToClient);
  uint32_t State = CutSeed;
  for (std::size_t At = 0; At < Stream.size();) {
    std::size_t Length = Stream.size();
    if (CutSeed != 0) {
      State = State * 134775813u + 1;
      Length = 1 + (State >> 24) % 64;
    }
    const std::string_view Read = std::string_view(Stream).substr(At, Length);
    At += Read.size();
    if (!Inbox.Append(Read)) break;
    while (std::optional<TNetMessage> Message = Inbox.NextMessage(Context)) {
      Trace.Client.HandleMessage(Message->Id, Message->Reader);
    }
  }
  for (const std::string& Sent : Trace.Sent) {
    if (FrameLength(TNetFrameContext(TNetDirection::ToServer), Sent) != Sent.size()) std::abort();
  }
  return {std::move(Trace.Events), std::move(Trace.Sent)};
}

}  // namespace

// No folder holds a model or serves a file: every run reads the same (empty) disk.
int Initialize(int* /*argc*/, char*** /*argv*/) {
  for (std::string* Folder : {&MapsFolder, &TexturesFolder, &ModelsFolder, &GalleriesFolder,
                              &SoundsFolder, &UserMapsFolder, &UserTexturesFolder,
                              &UserModelsFolder, &UserGalleriesFolder, &UserSoundsFolder}) {
    *Folder = "/nonexistent-qorvex-fuzz/";
  }
  return 0;
}

int TestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::TFuzzInput Input(Data, Size);
  const uint8_t CutSeed = Input.Byte();
  const std::string Stream = Input.Bytes(Size);
  const TTrace Whole = Run(Stream, 0);
  if (CutSeed != 0 && Run(Stream, CutSeed) != Whole) std::abort();
  return 0;
}

}  // namespace qorvex::fuzz_target::game_client
