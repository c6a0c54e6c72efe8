#pragma once
// The network string: [u16 length in bytes][the bytes], no terminator, 8-bit text as it stands.
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvex {

class TNetReader;
class TStream;

inline constexpr std::size_t kMaxNetStringBytes = 65535;

// Writes the length and the bytes; a text above kMaxNetStringBytes is cut to that (no reader
// takes more, and the message stays whole).
void WriteString(TStream& Stream, std::string_view Text);
// Reads one string into Text when its length lies within Min..Max (both inclusive). A length
// outside fails the field, and its bytes are skipped all the same, so the next field is read
// right after them. False, and the reader failed, when the message ends before the string does.
bool ReceiveString(TNetReader& Reader, std::size_t Min, std::size_t Max, std::string& Text);
// The same without a copy: Text views the reader's bytes.
bool ReceiveStringView(TNetReader& Reader, std::size_t Min, std::size_t Max,
                       std::string_view& Text);

}  // namespace qorvex
