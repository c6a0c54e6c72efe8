// Writes seed inputs for fuzz_script_string_list: the sequences of the string list tests (sorted
// adds with duplicates, the comma text and line text cases, values, moves and exchanges).
#include <string>
#include <vector>

#include "../string_list_ops.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::script_string_list {

namespace {

using namespace qorvex::fuzz;

// Builds the byte sequences of five string list scenarios and writes one seed file for each. Every
// call appends to Bytes and returns the same object, so a chain reads as an operation followed by
// its operands. Nothing checks that an operation gets the operands it needs, so their number and
// order must be kept right by hand.
class TSeed {
 public:
  TSeed& Op(TStringListOp Code) {
    Bytes += static_cast<char>(Code);
    return *this;
  }
  TSeed& Index(int Value) {
    // The shift by 2 lets -2 and -1 fit as bytes 0 and 1; Index(9) becomes 11.
    Bytes += static_cast<char>(Value + 2);
    return *this;
  }
  TSeed& Text(const std::string& Value) {
    // The single length byte limits a text to 255 bytes; an empty text is just a 0 byte.
    Bytes += static_cast<char>(Value.size());
    Bytes += Value;
    return *this;
  }
  std::string Bytes;
};

std::vector<std::string> Seeds() {
  std::vector<std::string> Result;
  Result.push_back(TSeed()
                       .Op(kOpAdd).Text("b").Op(kOpAdd).Text("A").Op(kOpAdd).Text("a")
                       .Op(kOpAdd).Text("B").Op(kOpAdd).Text("\xE9").Op(kOpAdd).Text("\xC9")
                       .Op(kOpSort).Op(kOpCaseSwitch).Op(kOpSort).Op(kOpSortedSwitch)
                       .Op(kOpAdd).Text("b").Bytes);
  Result.push_back(TSeed().Op(kOpSetCommaText).Text("a,b c,\"d \"\"e\"\"\",,")
                       .Op(kOpSetCommaText).Text("\"\"").Op(kOpSetCommaText).Text("\xE9,\"x y\"")
                       .Bytes);
  // The text mixes CR, LF, CRLF and an empty line, six lines if each break counts, so index 9 aims
  // past the end.
  Result.push_back(TSeed().Op(kOpSetText).Text("a\rb\nc\r\nd\n\ne").Op(kOpMove).Index(0).Index(3)
                       .Op(kOpExchange).Index(1).Index(2).Op(kOpDelete).Index(9).Bytes);
  Result.push_back(TSeed().Op(kOpAdd).Text("a=1").Op(kOpAdd).Text("b=2")
                       .Op(kOpSetValues).Text("b").Text("3").Op(kOpSetValues).Text("a").Text("")
                       .Op(kOpSortedSwitch).Op(kOpSetValues).Text("c").Text("4").Bytes);
  Result.push_back(TSeed().Op(kOpSetDuplicates).Index(0).Op(kOpSortedSwitch)
                       .Op(kOpAdd).Text("x").Op(kOpAdd).Text("X").Op(kOpInsert).Index(0).Text("y")
                       .Op(kOpSetText).Text("q\r\nQ").Bytes);
  return Result;
}

}  // namespace

int Main(int argc, char** argv) { return qorvex::fuzz::WriteSeedFiles(argc, argv, Seeds()); }

}  // namespace qorvex::fuzz_seeds::script_string_list
