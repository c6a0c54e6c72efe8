#pragma once
// TTransferConnectionOwner: a file-transfer object on a real connection, as the client and the
// server will hold one: every message goes to HandleMessage with the connection's framing, and
// the answer is sent at once; the connection's end closes both directions.
#include <cstdint>
#include <memory>

#include "core/memory_stream.h"
#include "net/file_transfer.h"
#include "net/net_connection.h"
#include "net/net_listener.h"

namespace qorvex::test {

class TTransferConnectionOwner : public TNetConnectionOwner, public TNetListenerOwner {
 public:
  ~TTransferConnectionOwner() override {
    if (Connection) Connection->Close();
  }

  void NetMessage(TNetConnection& From, uint8_t Id, TNetReader& Reader) override {
    TNetFrameContext Context = From.FrameContext();
    TMemoryStream Answer;
    bool Answered = false;
    Transfer.HandleMessage(Context, Id, Reader, Answer, Answered);
    From.SetFrameContext(Context);
    if (Answered) From.Send(Answer);
  }
  // The connection's end closes both directions, as the client and the server do.
  void NetError(TNetConnection&, int) override { End(); }
  void NetDisconnected(TNetConnection&) override { End(); }
  void NetAccepted(const std::shared_ptr<TNetConnection>& Accepted) override {
    Accepted->SetOwner(this);
    Connection = Accepted;
  }

  // Sends a request for Name; false when the transfer refuses it.
  bool Request(TNetFileType Type, std::string_view Name) {
    TNetFrameContext Context = Connection->FrameContext();
    TMemoryStream Out;
    if (!Transfer.RequestFile(Type, Name, Out, Context)) return false;
    Connection->SetFrameContext(Context);
    return Connection->Send(Out);
  }

  void End() {
    Ended = true;
    Transfer.CloseFile(true);
    Transfer.CloseFile(false);
  }

  TQorvex_NetworkFileTransfer Transfer;
  std::shared_ptr<TNetConnection> Connection;
  bool Ended = false;
};

}  // namespace qorvex::test
