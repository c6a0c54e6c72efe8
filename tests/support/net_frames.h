#pragma once
// The check of written game-protocol messages against the message table: every writer's output
// must be exactly one whole message of its direction.
#include <string>
#include <string_view>

#include "net/net_message_layout.h"

namespace qorvex::test {

// Bytes is exactly one whole message under Context: the table frames it at its full length.
void ExpectOneFrame(const TNetFrameContext& Context, std::string_view Bytes);

}  // namespace qorvex::test
