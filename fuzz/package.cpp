// Opens arbitrary bytes as a package, walks the directory, extracts every file (into memory
// and into a sink), resolves paths, and checks that a rewritten package reads back the same
// and sound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "core/zlib_stream.h"

namespace qorvex::fuzz_target::package {

namespace {

using namespace qorvex;

// Takes everything, keeps nothing: extraction without holding the content.
class Sink : public TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    position_ += count;
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return position_; }
  void SetSize(int64_t) override {}

 private:
  int64_t position_ = 0;
};

void Walk(const TFolderListEntry& folder, const std::string& path, std::vector<std::string>& listing) {
  for (int i = 0; i < folder.Files.Count(); ++i) {
    const TFileListEntry* entry = folder.Files.GetEntry(i);
    listing.push_back(path + entry->Name + "|" + std::to_string(entry->ContentSize) + "|" +
                      std::to_string(entry->StoredSize) + "|" + std::to_string(entry->Compression));
    try {
      Sink sink;
      folder.ExtractFile(entry, &sink);
      std::string text;
      folder.ReadFileAsString(entry->Name, text);
    } catch (const EStreamError&) {
      // A damaged zlib stream is reported by exception; that is the expected outcome here.
    }
  }
  for (int i = 0; i < folder.Folders.Count(); ++i) {
    const TFolderListEntry* child = folder.Folders.GetEntry(i);
    Walk(*child, path + child->Name + "\\", listing);
  }
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream(data, static_cast<int64_t>(size));
  TFileEngine engine;
  engine.MemoryExtractLimit = 1 << 20;
  if (!engine.OpenPackageStream(&stream, false)) return 0;
  std::vector<std::string> listing;
  Walk(*engine.RootFolder, "", listing);
  engine.FindFolderByPath("a\\b");
  engine.FindFolderByPath("\\\\");

  TMemoryStream rewritten;
  engine.SaveToStream(&rewritten);
  rewritten.SetPosition(0);
  TFileEngine again;
  if (!again.OpenPackageStream(&rewritten, false)) __builtin_trap();
  // A rewrite keeps only the records that were read, each whole: it is never damaged.
  if (again.IsDamaged()) __builtin_trap();
  std::vector<std::string> relisted;
  Walk(*again.RootFolder, "", relisted);
  if (relisted != listing) __builtin_trap();
  return 0;
}

}  // namespace qorvex::fuzz_target::package
