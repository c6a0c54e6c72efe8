#pragma once
// Two file-transfer ends joined in memory, each with its connection's framing: what one end
// writes is framed by the other's inbox and handed to its HandleMessage, whose answers travel
// back, until neither end has anything left to say. Each end records the ids it received.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_stream.h"
#include "net/file_transfer.h"
#include "net/net_inbox.h"
#include "net/net_message_layout.h"

namespace qorvex::test {

struct TTransferEnd {
  explicit TTransferEnd(TNetDirection Receives) : Context(Receives), Inbox(Receives) {}

  // Frames Bytes and handles each whole message; returns what this end answered.
  std::string Deliver(std::string_view Bytes) {
    Inbox.Append(Bytes);
    TMemoryStream Answer;
    while (std::optional<TNetMessage> Message = Inbox.NextMessage(Context)) {
      ReceivedIds.push_back(Message->Id);
      bool Answered = false;
      Transfer.HandleMessage(Context, Message->Id, Message->Reader, Answer, Answered);
    }
    return std::string(Answer.Bytes());
  }

  // RequestFile, returning the request's bytes (empty when refused).
  std::string Request(TNetFileType Type, std::string_view Name) {
    TMemoryStream Out;
    return Transfer.RequestFile(Type, Name, Out, Context) ? std::string(Out.Bytes())
                                                          : std::string();
  }

  TQorvex_NetworkFileTransfer Transfer;
  TNetFrameContext Context;
  TNetInbox Inbox;
  std::vector<uint8_t> ReceivedIds;
};

// The viewer's end downloads from the server's end.
struct TTransferPipe {
  TTransferEnd Viewer{TNetDirection::ToClient};
  TTransferEnd Server{TNetDirection::ToServer};

  // Sends Bytes from the viewer and runs the exchange to its end; the number of exchanges.
  int Run(std::string FromViewer) {
    int Rounds = 0;
    while (!FromViewer.empty()) {
      ++Rounds;
      FromViewer = Viewer.Deliver(Server.Deliver(FromViewer));
    }
    return Rounds;
  }
};

}  // namespace qorvex::test
