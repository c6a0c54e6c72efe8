#pragma once
// The installation's unique ID: four u32 words (little-endian on the wire and in the server's
// files). Words 0..2 are random numbers 1..0xFFFFFF; word 3 is their check word, a CRC-32
// accumulator started by InitCRC32Alt and fed words 2, 0 and 1 (4 little-endian bytes each),
// which only this system's generator produces and the server recomputes.
//
// Text form: "{" + the words in upper-case hexadecimal of at least 6 digits, joined by "-",
// + "}". Stored form: the text form scrambled (each byte XORed with the low 8 bits of the
// draws of a TRandomGenerator seeded with a fixed 16-bit key, written as upper-case hex),
// framed as [u16 length][bytes]. It is kept as the per-user value "UID" of the key
// kUniqueIDRegistryKey, else as upper-case hex text of an INI key.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvex {

class IniFile;

struct TUniqueID {
  std::array<uint32_t, 4> Words{};
};

inline constexpr std::string_view kUniqueIDRegistryKey = "Software\\HexlaneSoft\\Qvx";
inline constexpr std::string_view kUniqueIDRegistryValue = "UID";
// The most bytes of the stored stream that are read, from either place.
inline constexpr std::size_t kMaxStoredUniqueIDBytes = 2049;

// Words 0..2 from the system's secure random source (never the process-wide RandomGenerator),
// each 1..0xFFFFFF, and their check word; never the reserved ID.
void GenerateUniqueID(TUniqueID& ID);
void MakeUniqueID(uint32_t Word1, uint32_t Word2, uint32_t Word3, TUniqueID& ID);
uint32_t UniqueIDCheckWord(const TUniqueID& ID);
bool SameUniqueID(const TUniqueID& A, const TUniqueID& B);
// Words 0..2 not 0 and word 3 their check word (the server's test).
bool IsValidUniqueID(const TUniqueID& ID);
// The one ID the server exempts from bans and from the refusal of a second connection; made
// on first use from fixed words and their check word.
const TUniqueID& ReservedUniqueID();

std::string UniqueIDToText(const TUniqueID& ID);
// Parses the text form word by word; false at the first word that is 0 (not 1 to 8 hex digits
// after leading zeros, or its "-" / "}" is missing). That word is set to 0, later words keep
// their values; word 3 is set before the result is decided. Text after "}" is ignored.
bool TextToUniqueID(std::string_view Text, TUniqueID& ID);

// The stored stream of the ID, and its reverse: all zeros unless the stream's length fits the
// bytes after it and its bytes unscramble to a text (an even run of hex digits); then as
// TextToUniqueID leaves it.
std::string UniqueIDStoredForm(const TUniqueID& ID);
TUniqueID UniqueIDFromStoredForm(std::string_view Stream);

// Writes the stored form to the per-user value, else to the INI's Section and Key; true when
// either was written.
bool SaveUniqueID(IniFile& Ini, std::string_view Section, std::string_view Key,
                  const TUniqueID& ID);
// Reads the stored form from the per-user value, else the INI's Section and Key. With Generate
// a new ID replaces one that is missing or fails IsValidUniqueID (it is not saved here);
// without, the ID is as read (all zeros when nothing is stored).
void LoadUniqueID(const IniFile& Ini, std::string_view Section, std::string_view Key, TUniqueID& ID,
                  bool Generate);

}  // namespace qorvex
