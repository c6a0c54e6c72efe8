#pragma once
// Damaged copies of a sound package, as a user ends up with them (a download cut short, a copy
// that failed, random bytes), plus the two faults a cut cannot make: a record whose stored bytes
// run past the end, and a compressed entry whose bytes do not inflate. Header-only, so that the
// thread tests, which are built without the test helpers, make the same fixtures.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file_engine.h"
#include "core/memory_stream.h"

namespace qorvex::test {

struct DamagedCopy {
  std::string name;
  std::string bytes;
};

// 3000 bytes of a fixed pseudo-random sequence.
inline std::string RandomFileBytes() {
  std::string bytes;
  uint32_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += static_cast<char>(seed >> 16);
  }
  return bytes;
}

// Sound must be a package written in full (its directory as a rewrite writes it again).
// PastEnd and Corrupt name files of it ("folder\file"); Corrupt must be compressed.
inline std::vector<DamagedCopy> DamagedCopies(const std::string& sound, const std::string& pastEnd,
                                              const std::string& corrupt) {
  TMemoryStream source(sound);
  TFileEngine package;
  if (!package.OpenPackageStream(&source, false) || package.IsDamaged()) {
    throw std::runtime_error("the package to damage is not sound");
  }
  const auto find = [&package](const std::string& path) {
    const size_t cut = path.rfind('\\');
    TFolderListEntry* folder = cut == std::string::npos ? package.RootFolder.get()
                                                        : package.FindFolderByPath(path.substr(0, cut));
    TFileListEntry* file = folder ? folder->FindFile(path.substr(cut == std::string::npos ? 0 : cut + 1)) : nullptr;
    if (!file) throw std::runtime_error("no file " + path + " to damage");
    return file;
  };
  // A rewrite notes where each record's offset field lies; the stored size follows it.
  TMemoryStream rewrite;
  package.SaveToStream(&rewrite);
  const TFileListEntry* tooLong = find(pastEnd);
  std::string pastEndBytes = sound;
  int64_t stored = static_cast<int64_t>(sound.size()) - tooLong->DataOffset + 1;
  for (int i = 0; i < 8; ++i, stored >>= 8) {
    pastEndBytes[static_cast<size_t>(tooLong->OffsetFieldPos + 8 + i)] = static_cast<char>(stored & 0xFF);
  }
  const TFileListEntry* packed = find(corrupt);
  if (!packed->IsCompressed()) throw std::runtime_error(corrupt + " is not compressed");
  std::string corruptBytes = sound;
  corruptBytes.replace(static_cast<size_t>(packed->DataOffset), static_cast<size_t>(packed->StoredSize),
                       static_cast<size_t>(packed->StoredSize), '\xFF');
  const size_t size = sound.size();
  return {
      {"random", RandomFileBytes()},
      {"empty", ""},
      {"headerOnly", sound.substr(0, 18)},
      {"directoryCut", sound.substr(0, 40)},
      {"half", sound.substr(0, size / 2)},
      {"last100Missing", sound.substr(0, size - 100)},
      {"lastByteMissing", sound.substr(0, size - 1)},
      {"entryPastEnd", pastEndBytes},
      {"corruptCompressed", corruptBytes},
  };
}

}  // namespace qorvex::test
