/*
 * Makes, checks, prints, parses and stores a four-word ID whose last word is a checksum of the
 * other three. MakeUniqueID fills in that check word and IsValidUniqueID recomputes it later.
 * Storing turns the ID into text, scrambles it, writes it as hex and puts a length in front;
 * loading undoes those steps in reverse, so both chains must change together. The registry value
 * comes before the INI entry for saving and for loading.
 */
#include "net/unique_id.h"

#include <fmt/format.h>

#include "core/crc32.h"
#include "core/integer_text.h"
#include "core/random_generator.h"
#include "net/secure_random.h"
#include "platform/ini_file.h"
#include "platform/user_registry.h"

namespace qorvex {
namespace {

// Largest random word. It has 24 bits, so such a word prints as exactly six digits, while the
// check word may need eight.
constexpr uint32_t kMaxUniqueIDWord = 0xFFFFFF;
// The key of the scrambling step; saving and loading must use the same.
constexpr uint16_t kUniqueIDScrambleKey = 0x5A3C;

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

std::string BytesToHex(std::string_view Bytes) {
  std::string Hex;
  Hex.reserve(Bytes.size() * 2);
  for (const char Byte : Bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and the shifted value would
    // index before the digit table.
    const auto Value = static_cast<unsigned char>(Byte);
    Hex += kUpperHexDigits[Value >> 4];
    Hex += kUpperHexDigits[Value & 15];
  }
  return Hex;
}

// The bytes of Hex's digit pairs (either case) up to the first pair that is not hexadecimal, at
// most MaxBytes of them.
std::string HexToBytes(std::string_view Hex, std::size_t MaxBytes) {
  std::string Bytes;
  // A lone last digit is ignored: "4A5" gives the single byte 0x4A.
  for (std::size_t At = 0; At + 1 < Hex.size() && Bytes.size() < MaxBytes; At += 2) {
    const int High = HexDigitValue(Hex[At]);
    const int Low = HexDigitValue(Hex[At + 1]);
    if (High < 0 || Low < 0) break;
    Bytes += static_cast<char>(High * 16 + Low);
  }
  return Bytes;
}

// XORs every byte with the low 8 bits of the next draw of a generator seeded with the key; its
// own inverse.
std::string ScrambleUniqueIDBytes(std::string_view Bytes) {
  // A fresh generator for each call restarts the same sequence of draws, which is what lets a
  // second call undo the first.
  TRandomGenerator Generator(kUniqueIDScrambleKey);
  std::string Result(Bytes);
  for (char& Byte : Result) {
    // Called only to advance the generator; the byte is taken from its seed, not from the
    // fraction.
    Generator.NextFraction();
    Byte = static_cast<char>(static_cast<unsigned char>(Byte) ^ (Generator.Seed() & 0xFF));
  }
  return Result;
}

// The text of a scrambled run: empty unless Scrambled is an even run of hex digits.
std::string UnscrambleUniqueIDText(std::string_view Scrambled) {
  const std::string Bytes = HexToBytes(Scrambled, Scrambled.size());
  // Catches both an early stop at a bad digit and an odd length: five digits give two bytes, and 4
  // is not 5.
  if (Bytes.size() * 2 != Scrambled.size()) return {};
  return ScrambleUniqueIDBytes(Bytes);
}

// 1 to 8 significant hex digits (leading zeros allowed); anything else is 0.
uint32_t UniqueIDWordFromText(std::string_view Text) {
  // The "$" marks the text as hexadecimal. Values above 0x7FFFFFFF come back negative and the cast
  // restores their bits: "FFFFFFFF" is read as -1 and becomes 0xFFFFFFFF.
  const std::optional<int32_t> Value = TryStrToInt("$" + std::string(Text));
  return Value ? static_cast<uint32_t>(*Value) : 0;
}

}  // namespace

void GenerateUniqueID(TUniqueID& ID) {
  do {
    // The + 1 keeps 0 out of the random words, since IsValidUniqueID rejects an ID with a zero
    // there.
    MakeUniqueID(SecureRandomBelow(kMaxUniqueIDWord) + 1, SecureRandomBelow(kMaxUniqueIDWord) + 1,
                 SecureRandomBelow(kMaxUniqueIDWord) + 1, ID);
  } while (SameUniqueID(ID, ReservedUniqueID()));
}

void MakeUniqueID(uint32_t Word1, uint32_t Word2, uint32_t Word3, TUniqueID& ID) {
  ID.Words = {Word1, Word2, Word3, 0};
  ID.Words[3] = UniqueIDCheckWord(ID);
}

uint32_t UniqueIDCheckWord(const TUniqueID& ID) {
  uint32_t Accumulator = 0;
  InitCRC32Alt(Accumulator);
  // The order 2, 0, 1 is part of the format: with another order, IDs already stored would fail
  // their check.
  for (const std::size_t Index : {2, 0, 1}) {
    const uint32_t Word = ID.Words[Index];
    // Shifting the bytes out makes the result independent of the machine's byte order: 0x0A11CE is
    // fed as CE 11 0A 00.
    const uint8_t Bytes[4] = {static_cast<uint8_t>(Word), static_cast<uint8_t>(Word >> 8),
                              static_cast<uint8_t>(Word >> 16), static_cast<uint8_t>(Word >> 24)};
    UpdateCRC32(Bytes, sizeof Bytes, Accumulator);
  }
  return Accumulator;
}

bool SameUniqueID(const TUniqueID& A, const TUniqueID& B) { return A.Words == B.Words; }

bool IsValidUniqueID(const TUniqueID& ID) {
  return ID.Words[0] != 0 && ID.Words[1] != 0 && ID.Words[2] != 0 &&
         ID.Words[3] == UniqueIDCheckWord(ID);
}

const TUniqueID& ReservedUniqueID() {
  static const TUniqueID Reserved = [] {
    TUniqueID ID;
    MakeUniqueID(0x5EED01, 0x0A11CE, 0x00B0B5, ID);
    return ID;
  }();
  return Reserved;
}

std::string UniqueIDToText(const TUniqueID& ID) {
  // Doubled braces print as single ones. The width 06 is a minimum, so 0x1234ABCD keeps all eight
  // digits.
  return fmt::format("{{{:06X}-{:06X}-{:06X}-{:06X}}}", ID.Words[0], ID.Words[1], ID.Words[2],
                     ID.Words[3]);
}

bool TextToUniqueID(std::string_view Text, TUniqueID& ID) {
  if (!Text.empty()) Text.remove_prefix(1);  // the "{"
  for (std::size_t Index = 0; Index < ID.Words.size(); ++Index) {
    const std::size_t End = Text.find(Index + 1 < ID.Words.size() ? '-' : '}');
    ID.Words[Index] = End == std::string_view::npos ? 0 : UniqueIDWordFromText(Text.substr(0, End));
    if (ID.Words[Index] == 0) return false;
    // End is a real position here, because a missing separator made the word 0 and returned above.
    Text.remove_prefix(End + 1);
  }
  return true;
}

std::string UniqueIDStoredForm(const TUniqueID& ID) {
  const std::string Scrambled = BytesToHex(ScrambleUniqueIDBytes(UniqueIDToText(ID)));
  // Four words of six digits make 29 characters, so 58 hex digits and the prefix 3A 00. Even with
  // eight digits in every word the length is only 74.
  const auto Length = static_cast<uint16_t>(Scrambled.size());
  std::string Stream = {static_cast<char>(Length & 0xFF), static_cast<char>(Length >> 8)};
  return Stream + Scrambled;
}

TUniqueID UniqueIDFromStoredForm(std::string_view Stream) {
  TUniqueID ID;
  if (Stream.size() < 2) return ID;
  const std::size_t Length = static_cast<unsigned char>(Stream[0]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(Stream[1])) << 8;
  // The size is at least 2 here, so the subtraction cannot wrap. Bytes beyond Length are ignored.
  if (Length > Stream.size() - 2) return ID;
  // The result is not needed: a failed parse leaves a zero word in ID, or words that
  // IsValidUniqueID can test.
  TextToUniqueID(UnscrambleUniqueIDText(Stream.substr(2, Length)), ID);
  return ID;
}

bool SaveUniqueID(IniFile& Ini, std::string_view Section, std::string_view Key,
                  const TUniqueID& ID) {
  const std::string Stream = UniqueIDStoredForm(ID);
  if (WriteUserRegistryValue(kUniqueIDRegistryKey, kUniqueIDRegistryValue, Stream)) return true;
  // The stream begins with raw length bytes, so it is written as hex once more to be plain INI
  // text.
  Ini.WriteString(Section, Key, BytesToHex(Stream));
  return true;
}

void LoadUniqueID(const IniFile& Ini, std::string_view Section, std::string_view Key, TUniqueID& ID,
                  bool Generate) {
  std::optional<std::string> Stream =
      ReadUserRegistryValue(kUniqueIDRegistryKey, kUniqueIDRegistryValue, kMaxStoredUniqueIDBytes);
  if (!Stream) {
    const std::optional<std::string> Hex = Ini.Find(Section, Key);
    // Removes only the outer hex layer; UniqueIDFromStoredForm handles the inner one.
    if (Hex) Stream = HexToBytes(*Hex, kMaxStoredUniqueIDBytes);
  }
  ID = Stream ? UniqueIDFromStoredForm(*Stream) : TUniqueID{};
  // A damaged value would lock the installation out of every server.
  if (Generate && !IsValidUniqueID(ID)) GenerateUniqueID(ID);
}

}  // namespace qorvex
