// Reads a memory stream of the unit "Classes" with a sequence of reads and seeks from the input,
// then loads the rest into a string list, with a low string limit: only the string limit's, the
// budget's and the list's errors may end a read, no read moves the position beyond both the end
// and the last position a seek set, and no string is longer than the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/list_error.h"
#include "core/memory_stream.h"
#include "script/operators.h"
#include "script/script_error.h"
#include "scriptbindings/classes/script_streams.h"
#include "scriptbindings/classes/string_list.h"
#include "fuzz_input.h"
#include "stream_read_ops.h"

namespace qorvex::fuzz_target::script_stream_reads {

namespace {

using namespace qorvex;
using namespace qorvex::fuzz;

constexpr size_t kLimit = 4096;

void Require(bool Holds) {
  if (!Holds) std::abort();
}

void RequireShort(const std::string& Text) { Require(Text.size() <= kLimit); }

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Ready = [] {
    SetScriptStringLimit(kLimit);
    return true;
  }();
  (void)Ready;
  TFuzzInput Input(Data, Size);
  script_classes::TMemoryStream Stream;
  Stream.Assign(Input.Bytes(Input.Number(2)));
  int64_t Reach = Stream.Size();  // the furthest a read may leave the position
  for (int Step = 0; Step < 256 && !Input.AtEnd(); ++Step) {
    const int64_t Before = Stream.Position();
    const auto Op = static_cast<TStreamReadOp>(Input.Byte() % kStreamReadOpCount);
    try {
      int32_t Got = 0;
      switch (Op) {
        case kReadByte: Stream.ReadNumber(1); break;
        case kReadWord: Stream.ReadNumber(2); break;
        case kReadInteger: Stream.ReadNumber(4); break;
        case kReadString: RequireShort(Stream.ReadString()); break;
        case kReadPureString:
        case kReadBuffer: {
          const auto Count = static_cast<int32_t>(Input.Number(4));
          const std::string Text = Stream.ReadBytes(Count, Got);
          RequireShort(Text);
          Require(Text.size() == static_cast<size_t>(std::max(Count, 0)) && Got >= 0 &&
                  Got <= std::max(Count, 0));
          break;
        }
        case kSeek: {
          const auto Offset = static_cast<int32_t>(Input.Number(4));
          const int32_t Result = Stream.Seek(Offset, static_cast<int8_t>(Input.Byte()));
          Require(Result == -1 ? Stream.Position() == Before : Result == Stream.ScriptPosition());
          break;
        }
        case kSetPosition:
          Stream.SetScriptPosition(static_cast<int32_t>(Input.Number(4)));
          break;
        case kStreamReadOpCount: break;
      }
    } catch (const EQorScriptError&) {
      // "String too long": nothing moved.
      Require(Stream.Position() == Before);
    }
    if (Op == kSeek || Op == kSetPosition) Reach = std::max(Stream.Position(), Stream.Size());
    Require(Stream.Position() <= std::max(Reach, Before));
    Require(Stream.Size() == static_cast<int64_t>(Stream.Bytes().size()));
  }
  script_classes::TStringList List;
  const int64_t Before = Stream.Position();
  try {
    List.SetText(Stream.ReadRest());
    for (const std::string& Line : List.Strings()) Require(Line.find_first_of("\r\n") == std::string::npos);
  } catch (const EQorScriptError&) {
  } catch (const EListError&) {
  }
  Require(Stream.Position() == std::max(Before, Stream.Size()));
  return 0;
}

}  // namespace qorvex::fuzz_target::script_stream_reads
