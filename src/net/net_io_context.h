#pragma once
// NetIoContext: the network loop's Asio context (net_loop.h), for code that must reach it itself
// (raw streams, timers). Included only by .cpp files, so Asio stays out of the headers.
namespace asio {
class io_context;
}

namespace qorvex {

asio::io_context& NetIoContext();

}  // namespace qorvex
