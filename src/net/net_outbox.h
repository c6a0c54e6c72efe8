#pragma once
// TNetOutbox: the send queue of one connection. It takes whole messages only and keeps one
// write in flight: the messages queued meanwhile are gathered, in order, into the next write.
// The queue holds at most kMaxNetQueuedBytes; a Push beyond it is refused and the connection
// drops the peer (it does not read what it is sent).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/memory_stream.h"
#include "net/net_message_id.h"

namespace qorvex {

inline constexpr std::size_t kMaxNetQueuedBytes = 1024 * 1024;

class TNetOutbox {
 public:
  // False, and nothing queued, when the queued bytes would exceed kMaxNetQueuedBytes.
  bool Push(std::string_view Message);
  bool Push(const TMemoryStream& Message) { return Push(Message.Bytes()); }
  // The message of Id and Payload, written into the queue as it is joined.
  bool Push(uint8_t Id, std::string_view Payload);

  // Starts the next write when none is in flight: all queued messages, gathered; empty when a
  // write is in flight or nothing is queued. The bytes stay valid until WriteDone.
  std::string_view StartWrite();
  // The write in flight has ended (sent or not); the next may start.
  void WriteDone();

  bool WriteInFlight() const { return !inFlight_.empty(); }
  std::size_t QueuedBytes() const { return queued_.size(); }

 private:
  std::string queued_;
  std::string inFlight_;
};

// Starts a message in Stream, the protocol's send buffer: emptied, then the id byte; the caller
// writes the fields after it (WriteString, TStreamWriter) and pushes the whole.
void BeginNetMessage(TMemoryStream& Stream, TNetMessageId Id);

}  // namespace qorvex
