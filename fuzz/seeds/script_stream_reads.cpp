// Writes seed inputs for fuzz_script_stream_reads: the streams of the round-trip tests (typed
// values, a counted string, lines) read back value by value, and the hostile stored lengths.
#include <string>
#include <vector>

#include "../stream_read_ops.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::script_stream_reads {

namespace {

using namespace qorvex::fuzz;

class TSeed {
 public:
  // Content goes in behind its size as two bytes, low byte first, so 20 bytes start with 14 00. It
  // must stay under 65536 bytes, or the stored size wraps.
  explicit TSeed(const std::string& Content) {
    Bytes += static_cast<char>(Content.size() & 0xFF);
    Bytes += static_cast<char>(Content.size() >> 8);
    Bytes += Content;
  }
  // Callers append an op's operands right after it: kSeek takes Number then Origin, kSetPosition
  // only Number.
  TSeed& Op(TStreamReadOp Code) {
    Bytes += static_cast<char>(Code);
    return *this;
  }
  TSeed& Number(uint32_t Value) {
    // Low byte first: 0xFFFFFFF4, which is -12 as a signed value, becomes F4 FF FF FF.
    for (int Index = 0; Index < 4; ++Index) Bytes += static_cast<char>(Value >> (8 * Index));
    return *this;
  }
  TSeed& Origin(int Value) {
    Bytes += static_cast<char>(Value);
    return *this;
  }
  std::string Bytes;
};

std::vector<std::string> Seeds() {
  // The explicit 20 keeps the embedded zeros; without it the string would end at the first one,
  // after 14 bytes.
  const std::string typed("\xC8\xFF\xFF\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xEB\x32\xA4\xF8\x00\x00\xC0\x3F\x01\x00",
                          20);
  // Stored lengths such as 0x7FFFFFFF or 10 precede just three bytes. "abc" is a separate literal
  // because \x7F would otherwise absorb its letters as hex digits.
  return {
      TSeed(typed).Op(kReadByte).Op(kReadByte).Op(kReadWord).Op(kReadWord).Op(kReadInteger)
          .Op(kReadInteger).Op(kReadInteger).Op(kReadByte).Op(kReadByte).Op(kReadByte).Bytes,
      TSeed(std::string("\x05\0\0\0hello\x01\x02\x03", 12)).Op(kReadString).Op(kSeek).Number(0)
          .Origin(2).Op(kSeek).Number(0xFFFFFFF4u).Origin(1).Op(kReadString).Bytes,
      TSeed(std::string("\xFF\xFF\xFF\x7F" "abc", 7)).Op(kReadString).Op(kReadPureString)
          .Number(0x7FFFFFFF).Op(kReadBuffer).Number(0xFFFFFFFFu).Op(kReadBuffer).Number(10).Bytes,
      TSeed(std::string("\x0A\0\0\0abc", 7)).Op(kReadString).Op(kSetPosition).Number(100)
          .Op(kReadInteger).Op(kSeek).Number(2).Origin(7).Bytes,
      TSeed("x\r\ny\r\nz").Op(kSeek).Number(3).Origin(0).Bytes,
      TSeed("one\r\ntwo \xE9\r\n").Bytes,
  };
}

}  // namespace

int Main(int argc, char** argv) { return qorvex::fuzz::WriteSeedFiles(argc, argv, Seeds()); }

}  // namespace qorvex::fuzz_seeds::script_stream_reads
