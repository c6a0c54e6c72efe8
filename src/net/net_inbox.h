#pragma once
// TNetInbox: the receive buffer of one connection. Bytes are appended as they arrive; a message
// is handed out only once all its bytes are there (its length from the message table), and it
// is consumed whole when the next one is asked for, whatever its handler read. The buffer holds
// at most the largest message of its direction plus one read of kNetReadBytes, so a peer that
// sends a message without end cannot make it grow further. Bytes of an incomplete message are
// dropped with the inbox.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/net_message_layout.h"
#include "net/net_reader.h"

namespace qorvex {

// The most bytes one socket read hands over.
inline constexpr std::size_t kNetReadBytes = 64 * 1024;

// One whole message: its id and a reader over the bytes after the id. Valid until the inbox's
// next Append or NextMessage.
struct TNetMessage {
  uint8_t Id = 0;
  TNetReader Reader;
  std::size_t Length = 0;  // of the whole message, id included
};

class TNetInbox {
 public:
  explicit TNetInbox(TNetDirection Direction) : direction_(Direction) {}

  // False, and nothing appended, when the held bytes would exceed the bound.
  bool Append(std::string_view Bytes);
  // Consumes the message handed out last, then gives the next whole message framed with Context
  // (whose direction is the inbox's), or nothing while it is incomplete.
  std::optional<TNetMessage> NextMessage(const TNetFrameContext& Context);

  // The bytes held, the message handed out last included.
  std::size_t Size() const { return buffer_.size() - start_; }
  std::size_t Capacity() const { return MaxFrameBytes(direction_) + kNetReadBytes; }

 private:
  TNetDirection direction_;
  std::string buffer_;
  std::size_t start_ = 0;      // where the held bytes begin
  std::size_t handedOut_ = 0;  // the length of the message handed out last, not yet consumed
};

}  // namespace qorvex
