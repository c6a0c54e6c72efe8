/*
 * Writes and reads length-prefixed text; ReceiveString copies only what ReceiveStringView accepts.
 */
#include "net/net_string.h"

#include <algorithm>

#include "core/stream_reader.h"
#include "net/net_reader.h"

namespace qorvex {

void WriteString(TStream& Stream, std::string_view Text) {
  TStreamWriter(Stream).WriteString16(Text.substr(0, std::min(Text.size(), kMaxNetStringBytes)));
}

bool ReceiveStringView(TNetReader& Reader, std::size_t Min, std::size_t Max,
                       std::string_view& Text) {
  std::string_view Bytes;
  // The bytes are consumed before the bounds are tested: with Max 128, a whole string of 200
  // returns false but leaves the reader usable, so only Failed() tells it from a truncated one.
  if (!Reader.ReadCounted16(Bytes) || Bytes.size() < Min || Bytes.size() > Max) return false;
  Text = Bytes;
  return true;
}

bool ReceiveString(TNetReader& Reader, std::size_t Min, std::size_t Max, std::string& Text) {
  std::string_view Bytes;
  if (!ReceiveStringView(Reader, Min, Max, Bytes)) return false;
  Text = Bytes;
  return true;
}

}  // namespace qorvex
