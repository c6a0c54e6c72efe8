/*
 * Reads a package by checking its header and loading its directory into a folder tree, and writes
 * one by building header and directory in memory and copying the stored bytes after them. Opening
 * a file goes through the stream opener, which works on a borrowed pointer; the file opener then
 * takes ownership and sets the access state and name. Stream is the raw pointer in use, while
 * ownedStream_ is set only when the engine must free it. Saves go through a temporary file, and
 * those that replace the open package end by reopening it, so folder and file pointers taken
 * earlier are dead.
 */
#include "core/file_engine.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "core/buffered_stream.h"
#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"

namespace qorvex {

namespace {

constexpr int16_t kDirectoryVersion = 1;
// Leaves out the terminating zero: the array has 14 chars, the header stores 13.
constexpr int kNameLength = sizeof kPackageName - 1;
static_assert(kNameLength == 13);

// Compares device and inode, so two spellings of a path, or a link and its target, count as one
// file. False when either path cannot be examined, for instance because it does not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

// CurrentFolder can take its value from RootFolder because RootFolder is declared, and so
// initialized, before it.
TFileEngine::TFileEngine()
    : RootFolder(std::make_unique<TFolderListEntry>(this, std::string(), 0.0)),
      CurrentFolder(RootFolder.get()) {}

TFileEngine::~TFileEngine() = default;

void TFileEngine::Reset() {
  RootFolder->Files.Clear();
  RootFolder->Folders.Clear();
  // The old value may point at a folder that was just cleared.
  CurrentFolder = RootFolder.get();
  FileName.clear();
  Damage.clear();
  Access = acClosed;
}

void TFileEngine::NoteDamage(const std::string& Why) {
  if (Damage.empty()) Damage = Why;
}

void TFileEngine::Close(bool FreeStream) {
  // Returns before Reset, which is how folders added while nothing was open survive until
  // CreatePackage writes them.
  if (!Stream) return;
  if (FreeStream) {
    Stream = nullptr;
    ownedStream_.reset();
    OwnsStream = false;
  }
  Reset();
}

// Reads 4 + 1 + 13 = 18 bytes and stops at the first mismatch, so without RestorePosition a wrong
// number leaves the stream 4 bytes on and a wrong length 5.
bool TFileEngine::CheckHeader(TStream* stream, bool RestorePosition) {
  if (!stream) return false;
  const int64_t start = stream->Position();
  TStreamReader reader(*stream);
  bool valid = reader.ReadInt32() == kPackageMagic && !reader.Overrun() &&
               reader.ReadUInt8() == kNameLength && !reader.Overrun();
  // The name is read only once the length byte is known to be 13, the size of the buffer.
  if (valid) {
    char name[kNameLength];
    valid = stream->Read(name, kNameLength) == kNameLength && std::memcmp(name, kPackageName, kNameLength) == 0;
  }
  if (RestorePosition) stream->SetPosition(start);
  return valid;
}

// A version other than 1 gives true with an empty tree; only a failed load of the root folder
// gives false.
bool TFileEngine::ReadDirectory(TStream& stream, int64_t packageSize) {
  RootFolder->Files.Clear();
  RootFolder->Folders.Clear();
  CurrentFolder = RootFolder.get();
  Damage.clear();
  TBufferedReadStream buffered(stream);
  TStreamReader reader(buffered);
  // Past the end of the stream the reader yields zeros and marks the overrun: a directory that
  // ends early is damage, whichever field it cut.
  const auto checkEnd = [&] {
    // NoteDamage keeps the first fault, so a more exact reason noted while loading is not
    // overwritten.
    if (reader.Overrun()) NoteDamage("the directory is cut short");
    return true;
  };
  if (reader.ReadInt16() != kDirectoryVersion) return checkEnd();
  // WriteDirectory itself writes just one version number; this second one is the first two bytes
  // of what the root folder's SaveToStream wrote.
  if (reader.ReadInt16() != kDirectoryVersion) return checkEnd();
  if (RootFolder->LoadFromStream(reader, packageSize, 0)) return checkEnd();
  // A load that gave up may have filled part of the tree.
  RootFolder->Files.Clear();
  RootFolder->Folders.Clear();
  return false;
}

bool TFileEngine::OpenPackageStream(TStream* source, bool Copy) {
  // Keeps an owned stream alive until the end, in case it is the source itself.
  std::unique_ptr<TStream> previous = std::move(ownedStream_);
  // Ownership has already moved to previous, so this clears the pointers and the tree but frees
  // nothing; source stays readable even if it was the engine's own stream.
  Close(true);
  if (!source) return false;
  std::unique_ptr<TStream> copy;
  TStream* stream = source;
  if (Copy) {
    auto memory = std::make_unique<TMemoryStream>();
    // Copies from the current position to the end: a 100-byte source at position 40 gives a
    // 60-byte copy in which the package starts at 0.
    memory->CopyFrom(*source, source->Size() - source->Position());
    memory->SetPosition(0);
    stream = memory.get();
    copy = std::move(memory);
  }
  try {
    if (!CheckHeader(stream, false) || !ReadDirectory(*stream, stream->Size())) {
      Reset();
      return false;
    }
  } catch (const EStreamError&) {
    Reset();
    throw;
  }
  // Attached only after header and directory were read, so a failed open leaves Stream null.
  Stream = stream;
  ownedStream_ = std::move(copy);
  OwnsStream = Copy;
  if (!Copy && previous.get() == source) {
    // Reopened on the stream the engine already owned: it stays the owner.
    ownedStream_ = std::move(previous);
    OwnsStream = true;
  }
  // OpenPackageFile overwrites this with the rights it obtained, which is why it sets Access after
  // this call.
  Access = Copy ? acReadWrite : acClosed;
  return true;
}

bool TFileEngine::OpenPackageFile(const std::string& fileName, int /*ShareMode*/) {
  Close(true);
  std::unique_ptr<TFileStream> file;
  uint8_t access = acReadWrite;
  try {
    file = std::make_unique<TFileStream>(fileName, TFileMode::fmOpenReadWrite);
  } catch (const EStreamError&) {
    try {
      file = std::make_unique<TFileStream>(fileName, TFileMode::fmOpenRead);
      access = acReadOnly;
    } catch (const EStreamError&) {
      return false;
    }
  }
  if (!OpenPackageStream(file.get(), false)) return false;
  // Moving the pointer does not move the stream object, so Stream, set by the call above, stays
  // valid.
  ownedStream_ = std::move(file);
  OwnsStream = true;
  Access = access;
  FileName = fileName;
  return true;
}

bool TFileEngine::CreatePackage(const std::string& fileName) {
  // A package open before gives an empty directory; otherwise folders added while nothing
  // was open are kept.
  TFileEngine empty;
  // Only header and directory are written here, never stored bytes, so the records of an open
  // package would refer to data the new file lacks.
  TFileEngine& source = Stream ? empty : *this;
  try {
    TAtomicFile file(fileName, TempNamer);
    TMemoryStream image;
    TStreamWriter writer(image);
    WriteHeader(writer);
    source.WriteDirectory(writer);
    file.Stream().WriteBuffer(image.Memory(), image.Size());
    file.Commit();
  } catch (const EStreamError&) {
    return false;
  }
  return OpenPackageFile(fileName);
}

// Skips one leading "\" and accepts a trailing one: "\Maps\Old\" looks up "Maps" from index 1 and
// "Old" from index 6, then stops at index 10, the length. An empty path gives the root.
TFolderListEntry* TFileEngine::FindFolderByPath(const std::string& path) const {
  TFolderListEntry* folder = RootFolder.get();
  size_t start = path.empty() || path[0] != '\\' ? 0 : 1;
  while (start < path.size()) {
    const size_t separator = path.find('\\', start);
    const size_t end = separator == std::string::npos ? path.size() : separator;
    folder = folder->FindFolder(path.substr(start, end - start));
    if (!folder || separator == std::string::npos) return folder;
    start = separator + 1;
  }
  return folder;
}

TFolderListEntry* TFileEngine::GetCurrentFolder() {
  if (!CurrentFolder) CurrentFolder = RootFolder.get();
  return CurrentFolder;
}

void TFileEngine::SetCurrentFolder(TFolderListEntry* folder) { CurrentFolder = folder ? folder : RootFolder.get(); }

void TFileEngine::WriteHeader(TStreamWriter& writer) {
  writer.WriteInt32(kPackageMagic);
  writer.WriteUInt8(kNameLength);
  writer.Stream().WriteBuffer(kPackageName, kNameLength);
}

void TFileEngine::WriteDirectory(TStreamWriter& writer) {
  writer.WriteInt16(kDirectoryVersion);
  RootFolder->SaveToStream(writer);
}

// Runs after WriteDirectory on the same tree, since it relies on the offset field positions
// recorded there; packageStart shifts them to where the package begins in dest.
void TFileEngine::CopyFileData(TStream& dest, int64_t packageStart) {
  if (Stream) RootFolder->CopyData(*Stream, dest, packageStart);
}

void TFileEngine::SaveToStream(TStream* dest) {
  if (!dest) return;
  const int64_t start = dest->Position();
  // The directory is built in memory (many small fields) and written in one piece; the
  // recorded offset field positions count from the package start, like the offsets.
  TMemoryStream image;
  TStreamWriter writer(image);
  WriteHeader(writer);
  WriteDirectory(writer);
  dest->WriteBuffer(image.Memory(), image.Size());
  CopyFileData(*dest, start);
}

bool TFileEngine::SavePackageToFile(const std::string& fileName, bool Replace) {
  try {
    TAtomicFile file(fileName, TempNamer);
    SaveToStream(&file.Stream());
    file.Commit();
  } catch (const EStreamError&) {
    return false;
  }
  if (!Replace || FileName.empty()) return true;
  // A copy is needed: OpenPackageFile closes first, and Reset would empty FileName while it was
  // still being used as the argument.
  const std::string packageName = FileName;
  // When both names mean one file, Commit has already put the new package in place and no rename
  // is needed.
  if (!SameFile(fileName, packageName) && std::rename(fileName.c_str(), packageName.c_str()) != 0) {
    return false;  // the copy stays at fileName; the package is untouched
  }
  // The open descriptor still refers to the replaced file, so the engine must attach to the new
  // one.
  return OpenPackageFile(packageName);
}

bool TFileEngine::Compact() {
  if (FileName.empty()) return false;
  return SavePackageToFile(FileName, true);
}

bool TFileEngine::SaveAs(const std::string& fileName) {
  if (FileName.empty() || !Stream) return false;
  // Renaming a copy over the open file would leave the engine on an unlinked one.
  if (SameFile(fileName, FileName)) return Compact();
  return SavePackageToFile(fileName, false);
}

std::string PackageFault(const TFileEngine& Package, bool Opened) {
  if (!Opened) return "it is not a package or cannot be read";
  return Package.IsDamaged() ? "it is damaged: " + Package.Damage : std::string();
}

std::string PackageFileFault(const std::string& FileName) {
  TFileEngine Package;
  try {
    // Package is passed by reference, so its damage is read after the open whichever argument is
    // evaluated first.
    return PackageFault(Package, Package.OpenPackageFile(FileName));
  } catch (const EStreamError&) {
    // A read error during the open is raised rather than returned as false; here it counts as not
    // opened.
    return PackageFault(Package, false);
  }
}

}  // namespace qorvex
