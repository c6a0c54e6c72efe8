/*
 * Two strings trade roles: pushes append to one while the other holds the bytes being written
 * until WriteDone clears it.
 */
#include "core/memory_stream.h"
#include "net/net_outbox.h"

namespace qorvex {

bool TNetOutbox::Push(std::string_view Message) {
  // The subtraction cannot wrap, because both Push forms keep the queue within the limit.
  if (Message.size() > kMaxNetQueuedBytes - queued_.size()) return false;
  queued_.append(Message);
  return true;
}

bool TNetOutbox::Push(uint8_t Id, std::string_view Payload) {
  // Equality is refused to leave room for the id: an empty queue takes 1048575 payload bytes, not
  // 1048576.
  if (Payload.size() >= kMaxNetQueuedBytes - queued_.size()) return false;
  queued_.push_back(static_cast<char>(Id));
  queued_.append(Payload);
  return true;
}

std::string_view TNetOutbox::StartWrite() {
  if (WriteInFlight()) return {};
  // inFlight_ is empty here, so the swap also empties queued_.
  inFlight_.swap(queued_);
  return inFlight_;
}

void TNetOutbox::WriteDone() { inFlight_.clear(); }

void BeginNetMessage(TMemoryStream& Stream, TNetMessageId Id) {
  const auto Byte = static_cast<uint8_t>(Id);
  // Kept allocated: one buffer serves message after message.
  Stream.SetSize(0);
  Stream.Write(&Byte, 1);
}

}  // namespace qorvex
