/*
 * Builds package bytes for tests in two ways and reads packages back. The raw writers return
 * strings that nest by concatenation: records go into lists, lists into folder records, and a root
 * record behind the header into a whole package, so a test can state sizes, offsets and versions
 * that match nothing. The other way drives TFileEngine: BuildPackage has FillEngine open an empty
 * crafted package and add the files, then saves the engine to a stream. ExtractAll reads an open
 * engine's folders depth first.
 */
#include "support/package_fixture.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "core/stream_reader.h"

namespace qorvex::test {

namespace {

// Returns a copy of what fill wrote, because the stream that holds the bytes ends with the call.
template <typename Fill>
std::string Bytes(Fill fill) {
  TMemoryStream stream;
  TStreamWriter writer(stream);
  fill(writer);
  return std::string(stream.Bytes());
}

// Appends a folder's files before those of its subfolders. path is empty at the root and otherwise
// ends in a backslash. A failed extraction fails the test but does not stop the walk, so the entry
// is still listed.
void Walk(TFolderListEntry& folder, const std::string& path,
          std::vector<std::pair<std::string, std::string>>& out) {
  for (int i = 0; i < folder.Files.Count(); ++i) {
    TMemoryStream content;
    const TFileListEntry* entry = folder.Files.GetEntry(i);
    EXPECT_TRUE(folder.ExtractFile(entry, &content)) << path << entry->Name;
    out.emplace_back(path + entry->Name, std::string(content.Bytes()));
  }
  for (int i = 0; i < folder.Folders.Count(); ++i) {
    TFolderListEntry* child = folder.Folders.GetEntry(i);
    Walk(*child, path + child->Name + "\\", out);
  }
}

}  // namespace

std::string PackageHeader() {
  return Bytes([](TStreamWriter& writer) { TFileEngine::WriteHeader(writer); });
}

std::string FileRecord(const std::string& name, int64_t contentSize, int64_t dataOffset, int64_t storedSize,
                       uint8_t code, int16_t version) {
  return Bytes([&](TStreamWriter& writer) {
    writer.WriteInt16(version);
    writer.WriteString(name);
    writer.WriteDate(0.0);
    writer.WriteInt64(contentSize);
    writer.WriteInt64(dataOffset);
    writer.WriteInt64(storedSize);
    writer.WriteUInt8(code);
  });
}

std::string ListOf(const std::vector<std::string>& records, int16_t version) {
  std::string list = Bytes([&](TStreamWriter& writer) {
    writer.WriteInt16(version);
    writer.WriteInt32(static_cast<int32_t>(records.size()));
  });
  for (const auto& record : records) list += record;
  return list;
}

std::string FolderRecord(const std::string& name, const std::vector<std::string>& files,
                         const std::vector<std::string>& folders, int16_t version) {
  // version goes into the folder record alone; both lists keep ListOf's default of 1.
  return Bytes([&](TStreamWriter& writer) {
           writer.WriteInt16(version);
           writer.WriteString(name);
           writer.WriteDate(0.0);
         }) +
         ListOf(files) + ListOf(folders);
}

std::string PackageWithRoot(const std::string& rootRecord) {
  return PackageHeader() + Bytes([](TStreamWriter& writer) { writer.WriteInt16(1); }) + rootRecord;
}

std::string SampleContent(size_t size, unsigned seed) {
  std::string content(size, '\0');
  // Unsigned arithmetic wraps, so a seed gives the same text on each run. The top byte picks the
  // letter: 10 gives 10 % 7 = 3, a 'd'.
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    state = state * 134775813u + 1;
    content[i] = static_cast<char>('a' + (state >> 24) % 7);  // few symbols: compressible
  }
  return content;
}

void FillEngine(TFileEngine& engine, const std::vector<PackedFile>& files) {
  TMemoryStream empty(PackageWithRoot(FolderRecord("", {}, {})));
  ASSERT_TRUE(engine.OpenPackageStream(&empty, true));
  for (const auto& file : files) {
    TFolderListEntry* folder = engine.RootFolder.get();
    size_t start = 0;
    while (start < file.folder.size()) {
      // For "a\b" the first pass takes "a" (start 0, end 1) and the second "b" (start 2, end 3).
      // Without a further backslash find returns npos, which min cuts to the length; start then
      // becomes 4 and the loop ends. An empty path skips the loop and leaves the file in the root.
      const size_t end = std::min(file.folder.find('\\', start), file.folder.size());
      const std::string part = file.folder.substr(start, end - start);
      TFolderListEntry* next = folder->FindFolder(part);
      if (!next) {
        ASSERT_TRUE(folder->AddFolder(part, 1.0, next));
      }
      folder = next;
      start = end + 1;
    }
    TMemoryStream content(file.content);
    ASSERT_TRUE(folder->AddFileFromStream(&content, file.name, 0.0, file.code)) << file.name;
  }
}

std::string BuildPackage(const std::vector<PackedFile>& files) {
  TFileEngine engine;
  FillEngine(engine, files);
  TMemoryStream out;
  engine.SaveToStream(&out);
  return std::string(out.Bytes());
}

std::vector<std::pair<std::string, std::string>> ExtractAll(TFileEngine& engine) {
  std::vector<std::pair<std::string, std::string>> out;
  Walk(*engine.RootFolder, "", out);
  return out;
}

}  // namespace qorvex::test
