// The input of fuzz_script_stream_reads: a two-byte little-endian length and that many bytes of
// stream content (cut short at the end of the input), then reads, each one byte (modulo
// kStreamReadOpCount) and its arguments: a count or offset is four bytes little-endian, an
// origin one byte.
#pragma once

#include <cstdint>

namespace qorvex::fuzz {

enum TStreamReadOp : uint8_t {
  kReadByte,
  kReadWord,
  kReadInteger,
  kReadString,
  kReadPureString,  // count
  kReadBuffer,      // count
  kSeek,            // offset, origin
  kSetPosition,     // offset
  kStreamReadOpCount
};

}  // namespace qorvex::fuzz
