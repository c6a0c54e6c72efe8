// Feeds arbitrary bytes to THTTPParser, once whole and once cut at points the input chooses (the
// first byte is the number of cuts, each cut two bytes of offset), and requires the same requests
// and refusal both times. While waiting for more bytes the parser holds no more than a head and
// a body at their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "fuzz_input.h"
#include "server/http_parser.h"

namespace qorvex::fuzz_target::http_parser {

namespace {

using namespace qorvex;

// Takes every step the buffered bytes allow, each written as one text.
void TakeHttpParserSteps(THTTPParser& Parser, std::vector<std::string>& Steps) {
  while (true) {
    THTTPParseStep Step = Parser.Next();
    if (std::holds_alternative<std::monostate>(Step)) {
      if (Parser.Buffered() > kMaxHTTPHeadBytes + kMaxHTTPBodyBytes) std::abort();
      return;
    }
    if (const THTTPRefusal* Refusal = std::get_if<THTTPRefusal>(&Step)) {
      Steps.push_back("refused " + std::to_string(Refusal->Status) + " " + Refusal->Body);
      if (Parser.Buffered() != 0) std::abort();
      return;
    }
    const THTTPRequest& Request = std::get<THTTPRequest>(Step);
    if (Request.Head.size() > kMaxHTTPHeadBytes || Request.PostedData.size() > kMaxHTTPBodyBytes) {
      std::abort();
    }
    Steps.push_back(Request.Method + '\0' + Request.Page + '\0' + Request.Head + '\0' +
                    Request.PostedData + (Request.CloseAfter ? "1" : "0"));
  }
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::TFuzzInput Input(Data, Size);
  std::vector<size_t> Cuts(Input.Byte() % 16);
  for (size_t& Cut : Cuts) Cut = Input.Number(2);
  const std::string Stream = Input.Bytes(Size);

  THTTPParser Whole;
  std::vector<std::string> WholeSteps;
  Whole.Append(Stream);
  TakeHttpParserSteps(Whole, WholeSteps);

  THTTPParser Pieces;
  std::vector<std::string> PieceSteps;
  size_t At = 0;
  for (const size_t Cut : Cuts) {
    const size_t End = std::min(Stream.size(), std::max(At, Cut));
    Pieces.Append(std::string_view(Stream).substr(At, End - At));
    TakeHttpParserSteps(Pieces, PieceSteps);
    At = End;
  }
  Pieces.Append(std::string_view(Stream).substr(At));
  TakeHttpParserSteps(Pieces, PieceSteps);
  if (PieceSteps != WholeSteps) std::abort();
  return 0;
}

}  // namespace qorvex::fuzz_target::http_parser
