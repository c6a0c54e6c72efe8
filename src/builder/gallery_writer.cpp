/*
 * Changes a gallery package through its in-memory folder records and keeps the name and comment
 * lists in step with them. Adding and deleting share one course: check that the package is
 * writable, change the folders, compact if asked, then call SyncNames. Compacting reopens the
 * package and replaces the folder records, so a folder pointer fetched earlier must not be used
 * afterwards. Setting the name, size or comment leaves the picture names as they are and skips the
 * sync.
 */
#include "builder/gallery_writer.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/text_trim.h"
#include "core/texture_pool_layout.h"
#include "platform/disk_path.h"

namespace qorvex {

namespace {

// Runs a write and turns the package file's I/O errors into a failed result.
template <typename Write>
bool Guarded(Write write) {
  // Just EStreamError becomes false; other exceptions pass through to the caller.
  try {
    return write();
  } catch (const EStreamError&) {
    return false;
  }
}

bool IsSubTextureName(const std::string& name) { return name.find(kSubTextureSeparator) != std::string::npos; }

}  // namespace

bool TGalleryWriter::IsWritable() const {
  return !ReadOnly && IsOpen && Package.Stream && Package.Access == TFileEngine::acReadWrite;
}

// Rebuilds both lists in the order of the names. Lines already known are moved over, which saves
// reading those comments from the package again; lines of removed pictures drop out.
void TGalleryWriter::SyncNames() {
  ReadTextureNames();
  std::vector<std::string> lines;
  for (const std::string& name : TextureNames) {
    // The "=" belongs to the match: without it "Image1" would also find the line of "Image10".
    const std::string prefix = name + "=";
    const auto kept = std::find_if(Descriptions.begin(), Descriptions.end(),
                                   [&](const std::string& line) { return line.starts_with(prefix); });
    lines.push_back(kept != Descriptions.end() ? std::move(*kept) : prefix + ReadComment(name));
  }
  Descriptions = std::move(lines);
}

// True when no compaction was asked for, so callers can return it as the outcome of the whole
// operation.
bool TGalleryWriter::CompactIf(bool compact) { return !compact || Compact(); }

bool TGalleryWriter::CreatePool(const std::string& fileName) {
  Close(false, true);
  // Compact at the end refuses to work on a read-only pool, so this has to be cleared, and IsOpen
  // set, before it runs.
  ReadOnly = false;
  Descriptions.clear();
  BeforeBindScript.clear();
  if (!Guarded([&] { return Package.CreatePackage(fileName); })) return false;
  IsOpen = true;
  FromStream = false;
  FileName = fileName;
  PoolName = SystemPath(std::filesystem::path(fileName).filename());
  Package.RootFolder->AddFolder(kTexturesFolder, 0.0);
  SyncNames();
  // Writes the directory with the new folder into the file; until then the folder exists in memory
  // alone.
  return Compact();
}

bool TGalleryWriter::AddTexture(TStream* Stream, const std::string& Name, bool compact, const std::string& Extension) {
  if (IsSubTextureName(Name)) return AddSubTexture(Stream, Name, compact, Extension);
  TFolderListEntry* textures = GetTexturesRootFolder();
  // A name with "\" would make a folder that no path reaches.
  if (!IsWritable() || !textures || Name.empty() || Name.find('\\') != std::string::npos) return false;
  TFolderListEntry* folder = nullptr;
  if (!textures->AddFolder(Name, 0.0, folder)) return false;
  const bool written = Guarded([&] {
    return folder->AddFileFromStream(Stream, kPictureFile, 0.0, ccMax) &&
           folder->AddTextFile(kExtensionFile, Extension, 0.0, false, ccStored);
  });
  if (!written) textures->RemoveFolder(Name);  // no picture without its data
  const bool compacted = written && CompactIf(compact);
  // Runs after a failure too, since the folder may have been added and removed again or the
  // package reopened.
  SyncNames();
  return compacted;
}

bool TGalleryWriter::AddSubTexture(TStream* Stream, const std::string& Name, bool compact,
                                   const std::string& Extension) {
  if (!IsWritable()) return false;
  // "Image1/a" is split into the picture "Image1" and the sub-texture "a"; the picture has to
  // exist already.
  const auto [picture, sub] = SplitSubTexture(Name);
  TFolderListEntry* folder = GetTextureFolder(picture);
  if (!folder) return false;
  const std::string file = std::string(kSubTextureMarker) + sub;
  const std::string extensionFile = file + std::string(kExtensionSuffix);
  // Either file being there counts as taken, so an existing sub-texture is not overwritten.
  if (folder->NameExists(file) || folder->NameExists(extensionFile)) return false;
  const bool written = Guarded([&] {
    return folder->AddFileFromStream(Stream, file, 0.0, ccMax) &&
           folder->AddTextFile(extensionFile, Extension, 0.0, false, ccStored);
  });
  if (!written) folder->RemoveFile(file);
  const bool compacted = written && CompactIf(compact);
  SyncNames();
  return compacted;
}

bool TGalleryWriter::DeleteTexture(int Index, bool compact) {
  if (Index < 0 || Index >= TextureCount()) return false;
  // A copy, because SyncNames rebuilds TextureNames while the name is still in use.
  const std::string name = TextureNames[static_cast<size_t>(Index)];
  return DeleteTextureByName(name, compact);
}

bool TGalleryWriter::DeleteTextureByName(const std::string& Name, bool compact) {
  if (!IsWritable()) return false;
  bool removed = false;
  if (IsSubTextureName(Name)) {
    const auto [picture, file] = SplitSubTexture(Name);
    TFolderListEntry* folder = GetTextureFolder(picture);
    if (!folder) return false;
    // Both removals run whatever the first one gives, so a lone data or extension file goes too.
    // The result is then false, although something was removed and compaction still takes place.
    const bool data = folder->RemoveFile(file);
    const bool extension = folder->RemoveFile(file + std::string(kExtensionSuffix));
    removed = data && extension;
    if ((data || extension) && !CompactIf(compact)) removed = false;
  } else {
    TFolderListEntry* textures = GetTexturesRootFolder();
    removed = textures && textures->RemoveFolder(Name);
    if (removed) removed = CompactIf(compact);
  }
  SyncNames();
  return removed;
}

bool TGalleryWriter::Compact() {
  if (!IsWritable()) return false;
  const bool compacted = Package.Compact();
  // The package was reopened (or, after a failed reopen, closed): folder records are new.
  SyncNames();
  return compacted;
}

bool TGalleryWriter::SaveAs(const std::string& fileName) {
  if (!IsWritable()) return false;
  const bool saved = Package.SaveAs(fileName);
  SyncNames();
  return saved;
}

bool TGalleryWriter::SetPoolName(const std::string& Name) {
  if (!IsWritable()) return false;
  if (Name == PoolName) return true;
  if (static_cast<int64_t>(Name.size()) > kMaxPoolTextBytes) return false;  // no reader would take it
  if (!Guarded([&] { return Package.RootFolder->AddTextFile(kPoolNameFile, Name, 0.0, true, ccStored); })) return false;
  // Changed after the write has succeeded, so a failed write leaves the old name in memory.
  PoolName = Name;
  return true;
}

bool TGalleryWriter::SetImageDimension(const std::string& Name, TPoint Size) {
  TFolderListEntry* folder = GetTextureFolder(Name);
  if (!IsWritable() || !folder) return false;
  uint8_t bytes[8];
  const uint32_t values[2] = {static_cast<uint32_t>(Size.X), static_cast<uint32_t>(Size.Y)};
  // Writes width then height, low byte first, whatever the machine's byte order: a width of 640
  // (0x280) becomes 80 02 00 00 in hexadecimal.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(values[i / 4] >> (8 * (i % 4)));
  return Guarded([&] { return AddDataFile(folder, kImageDimensionFile, false, sizeof bytes, bytes); });
}

bool TGalleryWriter::SetDescription(const std::string& Name, const std::string& Text) {
  TFolderListEntry* folder = GetTextureFolder(Name);
  // A longer comment would read back as none.
  if (!IsWritable() || !folder || static_cast<int64_t>(Text.size()) > kMaxPoolTextBytes) return false;
  if (!Guarded([&] { return folder->AddTextFile(kDescriptionFile, Text, 0.0, true, ccMax); })) return false;
  // The comment as a reopened gallery reads it.
  const std::string prefix = Name + "=";
  // The package gets Text as given, the list the trimmed form: " Sunset " is listed as "Sunset".
  const std::string line = prefix + Trim(Text);
  const auto it = std::find_if(Descriptions.begin(), Descriptions.end(),
                               [&](const std::string& entry) { return entry.starts_with(prefix); });
  if (it != Descriptions.end()) {
    *it = line;
  } else {
    // A picture without a line yet gets one at the end; the next SyncNames puts it in the order of
    // the names.
    Descriptions.push_back(line);
  }
  return true;
}

}  // namespace qorvex
