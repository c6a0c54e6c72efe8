/*
 * Appends received bytes to one string and cuts whole messages from its front by moving an offset,
 * so a message handed out stays in place until it is consumed.
 */
#include "net/net_inbox.h"

namespace qorvex {

bool TNetInbox::Append(std::string_view Bytes) {
  if (Bytes.size() > Capacity() - Size()) return false;
  // Consumed bytes go once per append, not once per message.
  buffer_.erase(0, start_);
  // The message handed out last is not consumed here: it moves to the front, and handedOut_ still
  // holds its length.
  start_ = 0;
  buffer_.append(Bytes);
  return true;
}

std::optional<TNetMessage> TNetInbox::NextMessage(const TNetFrameContext& Context) {
  start_ += handedOut_;
  handedOut_ = 0;
  const std::string_view Held = std::string_view(buffer_).substr(start_);
  const std::optional<std::size_t> Length = FrameLength(Context, Held);
  if (!Length) return std::nullopt;
  handedOut_ = *Length;
  return TNetMessage{static_cast<uint8_t>(Held[0]), TNetReader(Held.substr(1, *Length - 1)),
                     *Length};
}

}  // namespace qorvex
