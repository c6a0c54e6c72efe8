/*
 * Converts between Windows-1252 and UTF-8 through Unicode code points, and compares or folds text
 * byte by byte. One table covers 0x80..0x9F, the only range where a 1252 byte differs from its
 * code point; it is indexed in one direction and searched in the other. Folding maps one byte to
 * one byte, so it never changes a text's length, and the case-blind comparisons rely on that. The
 * functions share no changing state.
 */
#include "platform/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qorvex {
namespace {

// Unicode code points of the bytes 0x80..0x9F; 0 marks the five unused bytes.
constexpr std::array<char32_t, 32> kHighControlBlock = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are the most it writes, which suffices because the callers pass code points of
// single 1252 bytes. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  // The zero entries cannot match here, as code point 0 has already returned above.
  for (std::size_t i = 0; i < kHighControlBlock.size(); ++i) {
    if (kHighControlBlock[i] == cp) return static_cast<char>(0x80 + i);
  }
  // 0x81 has no table entry and returns as byte 0x81, while code point 0x80 becomes '?' because
  // byte 0x80 already stands for 0x20AC.
  if (cp >= 0x80 && cp < 0xA0 && kHighControlBlock[cp - 0x80] == 0) {
    return static_cast<char>(cp);  // the five unused bytes round-trip
  }
  return '?';
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when malformed.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  // This must come before the loop, which reads up to length bytes from i without further checks.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, surrogates and values past the Unicode range. E0 80 80 decodes to 0,
  // below the 0x800 a three-byte form needs, so it is malformed.
  if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

unsigned char LowerByte(unsigned char c) {
  // 0xD7 is the multiplication sign, which has no lower case; 0xDF lies outside the range and
  // stays as it is.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    default: return c;
  }
}

}  // namespace

char32_t Windows1252CodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) {
    char32_t mapped = kHighControlBlock[byte - 0x80];
    return mapped ? mapped : byte;  // unused bytes pass through as C1 controls
  }
  return byte;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  // One byte can grow to three, so this is only a starting size.
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Windows1252CodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t length = DecodeUtf8(text, i, cp);
    if (length == 0) {
      // Only this one byte is consumed and decoding resumes at the next. A lone E9 stays E9, and
      // E9 followed by "a" gives both bytes.
      out += static_cast<char>(byte);  // not UTF-8: keep the byte as it is
      ++i;
    } else {
      out += ByteOf(cp);
      i += length;
    }
  }
  return out;
}

std::string LowerCase1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
  return out;
}

bool SameText1252(std::string_view a, std::string_view b) {
  // Folding keeps lengths, so texts of different length can never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerByte(static_cast<unsigned char>(a[i])) != LowerByte(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool TextBefore1252(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char lowerA = LowerByte(static_cast<unsigned char>(a[i]));
    const unsigned char lowerB = LowerByte(static_cast<unsigned char>(b[i]));
    // Compared as unsigned bytes, so accented letters sort after all ASCII ones.
    if (lowerA != lowerB) return lowerA < lowerB;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Texts equal but for case still get a fixed order, "A" before "a", so a sorted container keeps
  // them as separate keys. SameText1252 calls the same pair equal.
  return a < b;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

std::string LowerCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace qorvex
