// Writes seed packages for fuzz_package into the folder given as the first argument: empty,
// every compression code, nesting, an empty file, and a truncated copy.
#include <cstdio>
#include <string>

#include "core/file_engine.h"
#include "core/memory_stream.h"

namespace qorvex::fuzz_seeds::package {

using namespace qorvex;

namespace {

void Save(const std::string& folder, const std::string& name, std::string_view bytes) {
  TMemoryStream(bytes).SaveToFile(folder + "/" + name);
}

// Since i * i modulo 5 runs 0, 1, 4, 4, 1, the text repeats every five letters: seed 0 gives
// "abeebabeeb". Seeds that differ by 5 give the same text.
std::string Content(size_t size, unsigned seed) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (seed + i * i) % 5);
  return text;
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];

  // The smallest package is the header followed by the directory of an engine without entries, in
  // that order on one writer.
  TMemoryStream empty;
  TStreamWriter writer(empty);
  TFileEngine blank;
  TFileEngine::WriteHeader(writer);
  blank.WriteDirectory(writer);
  Save(folder, "empty.qtp", empty.Bytes());

  TFileEngine engine;
  // The same stream now serves as the package to open; its bytes are already on disk as empty.qtp,
  // so later use of it can't alter that seed.
  if (!engine.OpenPackageStream(&empty, true)) return 1;
  TFolderListEntry* sub = nullptr;
  TFolderListEntry* deeper = nullptr;
  engine.RootFolder->AddFolder("sub", 1.0, sub);
  sub->AddFolder("deeper", 1.0, deeper);
  // Code 9 leaves the run 0 to 3. The sizes follow the code: 200, 250, 300, 350 and 650 bytes.
  for (uint8_t code : {0, 1, 2, 3, 9}) {
    TMemoryStream content(Content(200 + code * 50, code));
    engine.RootFolder->AddFileFromStream(&content, "file" + std::to_string(code), 0.0, code);
  }
  TMemoryStream none;
  sub->AddFileFromStream(&none, "empty", 0.0, 3);
  TMemoryStream leaf(Content(100, 7));
  deeper->AddFileFromStream(&leaf, "Leaf", 0.0, 1);
  TMemoryStream full;
  engine.SaveToStream(&full);
  Save(folder, "full.qtp", full.Bytes());
  // Multiplying before dividing rounds down once: 1000 bytes keep their first 666.
  Save(folder, "truncated.qtp", full.Bytes().substr(0, full.Bytes().size() * 2 / 3));
  return 0;
}

}  // namespace qorvex::fuzz_seeds::package
