#pragma once
// The protected form of the shared secrets in "server_config.ini" (the game and remote
// passwords): "enc1:" + base64 of a 24-byte nonce followed by crypto_secretbox_easy of the
// text, under the 32-byte key of "server.key" in the configuration folder. The operator reads
// these passwords back, so they are encrypted, not hashed; the key file is made at the first
// save, readable by its owner alone (0600).
//
// A stored value without the prefix is a clear value from an older or hand-written file: it is
// taken as it stands (and written protected at the next save). A value with the prefix that
// does not decrypt under the key (damaged, or written under another key) gives nothing; the
// caller decides what replaces it.
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qorvex {

inline constexpr std::string_view kServerKeyFileName = "server.key";
inline constexpr std::string_view kProtectedValuePrefix = "enc1:";
inline constexpr std::size_t kServerKeyBytes = 32;
// A protected value is refused past this length (a password of some 1,500 bytes at most), so a
// damaged file cannot make the reader decode megabytes.
inline constexpr std::size_t kMaxProtectedValueChars = 2048;

using TServerKey = std::array<unsigned char, kServerKeyBytes>;

// A new key from the secure random source.
TServerKey MakeServerKey();
// The key of the file; nothing when it is missing, unreadable or not exactly kServerKeyBytes.
std::optional<TServerKey> ReadServerKey(const std::filesystem::path& Path);
// Replaces the file with the key, readable by its owner alone; false on failure, with the
// system's reason in Reason when given.
bool WriteServerKey(const std::filesystem::path& Path, const TServerKey& Key,
                    std::string* Reason = nullptr);

// The protected form of Clear under Key (a fresh nonce each time).
std::string ProtectValue(std::string_view Clear, const TServerKey& Key);
// Whether Stored carries the protected prefix.
bool IsProtectedValue(std::string_view Stored);
// The clear text of Stored: Stored itself when it has no prefix, the decrypted text when it
// decrypts under Key, nothing otherwise (also without a key).
std::optional<std::string> UnprotectValue(std::string_view Stored, const TServerKey* Key);

}  // namespace qorvex
