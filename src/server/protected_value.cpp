/*
 * Makes, reads and writes the server key, and turns texts into their protected form and back with
 * libsodium's secretbox. ProtectValue puts nonce, tag and ciphertext into one buffer and encodes
 * it as base64 behind the prefix. UnprotectValue takes the same steps backwards and checks the
 * lengths before it cuts the buffer up. No key is kept here: the caller passes it in each time.
 */
#include "server/protected_value.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "core/atomic_file.h"
#include "platform/disk_path.h"

namespace qorvex {

namespace {

// The libsodium calls below get the key as a bare pointer without a size, so the build stops here
// if the two sizes ever differ.
static_assert(kServerKeyBytes == crypto_secretbox_KEYBYTES);

void RequireSodiumForProtectedValues() {
  // sodium_init may be called again and again: it returns 1 when already done, and only a negative
  // result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

TServerKey MakeServerKey() {
  RequireSodiumForProtectedValues();
  TServerKey Key;
  randombytes_buf(Key.data(), Key.size());
  return Key;
}

std::optional<TServerKey> ReadServerKey(const std::filesystem::path& Path) {
  std::ifstream File(Path, std::ios::binary);
  if (!File) return std::nullopt;
  TServerKey Key;
  File.read(reinterpret_cast<char*>(Key.data()), static_cast<std::streamsize>(Key.size()));
  // A file of 31 bytes ends here, one of 33 at the peek below.
  if (File.gcount() != static_cast<std::streamsize>(Key.size())) return std::nullopt;
  // One byte more: the file is not a key.
  if (File.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return Key;
}

bool WriteServerKey(const std::filesystem::path& Path, const TServerKey& Key,
                    std::string* Reason) {
  try {
    TAtomicFile File(Path.string());
    // Owner only before the key's bytes reach the file.
    if (chmod(File.TempName().c_str(), S_IRUSR | S_IWUSR) != 0) {
      // errno is read at once, before another call can change it.
      if (Reason) *Reason = std::strerror(errno);
      return false;
    }
    File.Stream().WriteBuffer(Key.data(), static_cast<int64_t>(Key.size()));
    File.Commit();
    return true;
  } catch (const std::exception& Failure) {
    if (Reason) *Reason = Failure.what();
    return false;
  }
}

std::string ProtectValue(std::string_view Clear, const TServerKey& Key) {
  RequireSodiumForProtectedValues();
  // A text of 10 bytes needs 24 + 16 + 10 = 50 bytes here, which become 68 base64 characters.
  std::vector<unsigned char> Sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                    Clear.size());
  unsigned char* Nonce = Sealed.data();
  // A nonce must not be used twice under one key; 24 random bytes make a repeat practically
  // impossible without keeping a counter.
  randombytes_buf(Nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(Nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(Clear.data()), Clear.size(), Nonce,
                        Key.data());
  // The encoded length counts a terminating zero, 69 for 50 bytes, which is taken off again below.
  std::string Text(sodium_base64_ENCODED_LEN(Sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(Text.data(), Text.size(), Sealed.data(), Sealed.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  Text.pop_back();  // the terminating zero
  return std::string(kProtectedValuePrefix) + Text;
}

bool IsProtectedValue(std::string_view Stored) {
  return Stored.substr(0, kProtectedValuePrefix.size()) == kProtectedValuePrefix;
}

std::optional<std::string> UnprotectValue(std::string_view Stored, const TServerKey* Key) {
  if (!IsProtectedValue(Stored)) return std::string(Stored);
  if (Key == nullptr || Stored.size() > kMaxProtectedValueChars) return std::nullopt;
  RequireSodiumForProtectedValues();
  const std::string_view Text = Stored.substr(kProtectedValuePrefix.size());
  // Too short for a nonce and a tag (and never empty below).
  constexpr size_t kMinSealedBytes = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  // 40 bytes encode to 56 characters, 57 with the zero that the macro counts, hence the + 1: a
  // text of 55 characters is refused.
  if (Text.size() + 1 < sodium_base64_ENCODED_LEN(kMinSealedBytes, sodium_base64_VARIANT_ORIGINAL)) {
    return std::nullopt;
  }
  // Base64 never decodes to more bytes than it has characters, so this size is enough.
  std::vector<unsigned char> Sealed(Text.size());
  size_t SealedSize = 0;
  const char* End = nullptr;
  // Given an End pointer, the decoder stops at a foreign character without failing, so End must be
  // compared to refuse trailing characters.
  if (sodium_base642bin(Sealed.data(), Sealed.size(), Text.data(), Text.size(), nullptr,
                        &SealedSize, &End, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      End != Text.data() + Text.size() || SealedSize < kMinSealedBytes) {
    return std::nullopt;
  }
  const unsigned char* Nonce = Sealed.data();
  const size_t BoxSize = SealedSize - crypto_secretbox_NONCEBYTES;
  // SealedSize was checked above, so neither subtraction can wrap; a box of just the 16-byte tag
  // gives an empty text.
  std::string Clear(BoxSize - crypto_secretbox_MACBYTES, '\0');
  // The tag is verified as part of opening, so a changed byte or another key fails here instead of
  // giving garbled text.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(Clear.data()),
                                 Nonce + crypto_secretbox_NONCEBYTES, BoxSize, Nonce,
                                 Key->data()) != 0) {
    return std::nullopt;
  }
  return Clear;
}

}  // namespace qorvex
