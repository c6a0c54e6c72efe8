/*
 * Keeps a package's directory as a tree and moves file contents in and out of the package stream.
 * Adding a file appends its bytes to that stream first and lists the record afterwards; removing
 * one drops only the record. Rewriting takes two passes over the unchanged tree: SaveToStream
 * writes the records and remembers where each offset field lies, then CopyData copies the stored
 * bytes and fills in those fields. Loading, appending, copying and extracting all move the
 * position of a stream they share, so these operations must not interleave on one package.
 */
#include "core/package_folder.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "core/atomic_file.h"
#include "core/file_engine.h"
#include "core/local_clock.h"
#include "core/memory_stream.h"
#include "core/zlib_stream.h"

namespace qorvex {

namespace {

constexpr int16_t kRecordVersion = 1;
constexpr int64_t kAppendChunk = 32768;
constexpr int64_t kExtractChunk = 262144;
constexpr int64_t kCopyChunk = 32768;
// Memory for an extraction is reserved up front only as far as the stored bytes vouch for it
// (a typical ratio), so that a record claiming a huge content reserves nothing huge.
constexpr int64_t kReserveRatio = 4;
// Added to the ratio so that small records get useful room: 100 stored bytes vouch for 100 * 4 +
// 65536 = 65936 bytes.
constexpr int64_t kReserveSlack = 65536;

// Stored bytes are read from the package in blocks of up to this size while inflating.
constexpr size_t kExtractInputBlock = 262144;

// Reads expected bytes from input straight into memory at its position, with no buffer between:
// the stream grows no further ahead than vouched bytes, then doubles as the content arrives.
// Ends as writing the bytes read would: position after them, size covering them, whether or not
// all came (a damaged zlib stream still raises after the bytes before the damage).
bool ReadIntoMemory(TStream& input, TMemoryStream& memory, int64_t expected, int64_t vouched) {
  int64_t done = 0;
  int64_t room = std::min(expected, vouched);
  while (done < expected) {
    // With expected 1000000 and vouched 100000, room goes 100000, 362144, 724288, 1000000. The
    // step is at least kExtractChunk, so a small start does not lead to many tiny reads.
    if (done == room) room = std::min(expected, room + std::max(room, kExtractChunk));
    const int64_t want = room - done;
    memory.Reserve(memory.Position() + want);
    const int64_t got = memory.WriteFrom(input, want);
    done += got;
    // A short read is taken as the end of the input; the final comparison then reports the content
    // as incomplete.
    if (got < want) break;
  }
  return done == expected;
}

// Called only for compressed entries, so the default branch stands for ccMax.
int CompressionLevel(uint8_t code) {
  switch (code) {
    case ccFastest: return 1;
    case ccDefault: return -1;  // zlib's default, 6
    default: return 9;
  }
}

// A list's count, capped so that a hostile count cannot make reading loop beyond the data; a
// count beyond the bytes present is damage.
int64_t ReadListCount(TStreamReader& reader, TFileEngine* engine) {
  const int64_t count = reader.ReadInt32();
  // Two bytes is the least a record can take, its version word. With 100 bytes left, a count of
  // 1000 is noted as damage and becomes 50; a negative count becomes 0 without a note.
  const int64_t cap = reader.BytesLeft() / 2;
  if (count > cap && engine) engine->NoteDamage("a list of the directory counts more records than it holds");
  return std::clamp<int64_t>(count, 0, cap);
}

// Gives the bare name for a file in the root, or when there is no folder.
std::string EntryPath(const TFolderListEntry* folder, const std::string& name) {
  const std::string path = folder ? folder->Path() : std::string();
  return path.empty() ? name : path + "\\" + name;
}

// Compares by subtraction, as adding offset and size could overflow for values read from a file.
// In a package of 1000 bytes, 300 stored bytes fit at offset 700 but not at 701. The size test
// must come before the subtraction.
bool RecordFitsPackage(const TFileListEntry& entry, int64_t packageSize) {
  return entry.ContentSize >= 0 && entry.DataOffset >= 0 && entry.StoredSize >= 0 &&
         entry.StoredSize <= packageSize && entry.DataOffset <= packageSize - entry.StoredSize;
}

void WriteListHeader(TStreamWriter& writer, int count) {
  writer.WriteInt16(kRecordVersion);
  writer.WriteInt32(count);
}

}  // namespace

// --- TFileList ---------------------------------------------------------------------------

bool TFileList::Add(std::unique_ptr<TFileListEntry>& Entry) {
  // The raw pointer is taken first because a successful Append empties the caller's unique_ptr.
  // The folder is set only after success, so a refused entry keeps the one it had.
  TFileListEntry* entry = Entry.get();
  if (!Append(Entry)) return false;
  entry->Folder = folder_;
  return true;
}

void TFileList::AddNew(std::unique_ptr<TFileListEntry> Entry) {
  Entry->Folder = folder_;
  AppendNew(std::move(Entry));
}

void TFileList::LoadFromStream(TStreamReader& reader, int64_t packageSize) {
  Clear();
  // A list of another version stays empty, and nothing after its version word is consumed here.
  if (reader.ReadInt16() != kRecordVersion) return;
  TFileEngine* engine = folder_ ? folder_->Engine : nullptr;
  const int64_t count = ReadListCount(reader, engine);
  for (int64_t i = 0; i < count && reader.BytesLeft() > 0; ++i) {
    if (reader.ReadInt16() != kRecordVersion) continue;
    auto entry = std::make_unique<TFileListEntry>();
    entry->Name = reader.ReadString();
    entry->Date = reader.ReadDate();
    entry->ContentSize = reader.ReadInt64();
    entry->DataOffset = reader.ReadInt64();
    entry->StoredSize = reader.ReadInt64();
    entry->Compression = reader.ReadUInt8();
    // Tested before the record is used, since fields read past the end hold no real values.
    if (reader.Overrun()) break;  // the directory's end, noted by the engine
    if (RecordFitsPackage(*entry, packageSize)) {
      AddNew(std::move(entry));
    } else if (engine) {
      engine->NoteDamage("the stored bytes of \"" + EntryPath(folder_, entry->Name) +
                         "\" run past the end of the file");
    }
  }
}

void TFileList::SaveToStream(TStreamWriter& writer) {
  WriteListHeader(writer, Count());
  for (const auto& entry : Items()) {
    writer.WriteInt16(kRecordVersion);
    writer.WriteString(entry->Name);
    writer.WriteDate(entry->Date);
    writer.WriteInt64(entry->ContentSize);
    // CopyData later overwrites the offset written next, which still refers to the old package.
    // The position must count from the start of the new package, because CopyData adds
    // packageStart to it.
    entry->OffsetFieldPos = writer.Stream().Position();
    writer.WriteInt64(entry->DataOffset);
    writer.WriteInt64(entry->StoredSize);
    writer.WriteUInt8(entry->Compression);
  }
}

// Needs a preceding SaveToStream on the same tree, with its records already in dest, and dest
// positioned where the stored bytes shall go. The bytes are copied as stored, without inflating.
// DataOffset in memory keeps its old value, which still describes source.
void TFileList::CopyData(TStream& source, TStream& dest, int64_t packageStart) const {
  std::vector<uint8_t> buffer;
  for (const auto& entry : Items()) {
    const int64_t start = dest.Position();
    source.SetPosition(entry->DataOffset);
    buffer.resize(static_cast<size_t>(std::min(entry->StoredSize, kCopyChunk)));
    for (int64_t done = 0; done < entry->StoredSize;) {
      const int64_t want = std::min(entry->StoredSize - done, kCopyChunk);
      // A short read means the package changed under us; going on would write a package
      // whose record points at missing bytes.
      if (source.Read(buffer.data(), want) != want) {
        throw EStreamError("the stored bytes of \"" + entry->Name + "\" are incomplete");
      }
      dest.WriteBuffer(buffer.data(), want);
      done += want;
    }
    const int64_t end = dest.Position();
    // Fills in the offset relative to the package. With packageStart 100, OffsetFieldPos 40 and
    // bytes copied to 600, the value 500 is written at position 140.
    dest.SetPosition(packageStart + entry->OffsetFieldPos);
    TStreamWriter(dest).WriteInt64(start - packageStart);
    // Returns to the end of the copied bytes, so that the next entry's bytes follow them instead
    // of overwriting the directory.
    dest.SetPosition(end);
  }
}

// --- TFolderList -------------------------------------------------------------------------

bool TFolderList::Add(std::unique_ptr<TFolderListEntry>& Folder) {
  TFolderListEntry* folder = Folder.get();
  if (!Append(Folder)) return false;
  // Only this folder's own links are set; folders below it keep the Engine they had.
  folder->Parent = parent_;
  folder->Engine = parent_->Engine;
  return true;
}

void TFolderList::AddNew(std::unique_ptr<TFolderListEntry> Folder) {
  Folder->Parent = parent_;
  Folder->Engine = parent_->Engine;
  AppendNew(std::move(Folder));
}

// Walks from the current folder towards the root, looking for an ancestor, or the folder itself,
// that this list holds. With a\b\c current, deleting a from the root list visits c, b and then a,
// which matches.
void TFolderList::ReleaseCurrentFolder(const TFolderListEntry* removed) {
  TFileEngine* engine = parent_->Engine;
  if (!engine || !engine->CurrentFolder) return;
  for (const TFolderListEntry* folder = engine->CurrentFolder; folder; folder = folder->Parent) {
    if (folder->Parent == parent_ && (!removed || folder == removed)) {
      engine->SetCurrentFolder(nullptr);
      return;
    }
  }
}

void TFolderList::Clear() {
  // Must run before the items are freed, because the walk reads the Parent links of folders about
  // to go. The base Clear is not virtual, so clearing through a base reference would skip this
  // step.
  ReleaseCurrentFolder(nullptr);
  TOwnedNamedList::Clear();
}

bool TFolderList::Delete(const TFolderListEntry* Folder) {
  const int index = IndexOf(Folder);
  // A null Folder is not found in the list either, which RemoveFolder relies on for an unknown
  // name.
  if (index < 0) return false;
  ReleaseCurrentFolder(Folder);
  return DeleteAt(index);
}

bool TFolderList::LoadFromStream(TStreamReader& reader, int64_t packageSize, int depth) {
  Clear();
  if (reader.ReadInt16() != kRecordVersion) return true;
  const int64_t count = ReadListCount(reader, parent_->Engine);
  for (int64_t i = 0; i < count && reader.BytesLeft() > 0; ++i) {
    if (reader.ReadInt16() != kRecordVersion) continue;
    // Checked before the next level is entered, so nesting in a file cannot drive the recursion
    // without bound. Folders already added stay in the list when this returns false.
    if (depth > kMaxFolderDepth) return false;
    // The empty name and zero date are placeholders that the entry's LoadFromStream fills in.
    auto folder = std::make_unique<TFolderListEntry>(parent_->Engine, std::string(), 0.0);
    // Linked before its records are read, so that damage noted in them names the whole path.
    folder->Parent = parent_;
    if (!folder->LoadFromStream(reader, packageSize, depth)) return false;
    AddNew(std::move(folder));
  }
  return true;
}

void TFolderList::SaveToStream(TStreamWriter& writer) {
  WriteListHeader(writer, Count());
  for (const auto& folder : Items()) folder->SaveToStream(writer);
}

void TFolderList::CopyData(TStream& source, TStream& dest, int64_t packageStart) const {
  for (const auto& folder : Items()) folder->CopyData(source, dest, packageStart);
}

// --- TFolderListEntry --------------------------------------------------------------------

TFolderListEntry::TFolderListEntry(TFileEngine* engine, std::string name, double date)
    : Engine(engine), Name(std::move(name)), Date(date) {}

// Files and sub-folders share one set of names within a folder.
bool TFolderListEntry::NameExists(const std::string& name) const {
  return Files.IndexOfName(name) >= 0 || Folders.IndexOfName(name) >= 0;
}

std::string TFolderListEntry::Path() const {
  // The root contributes nothing, not even its own Name, so folder b inside a gives "a\b" without
  // a leading separator.
  if (!Parent) return {};
  const std::string parentPath = Parent->Path();
  return parentPath.empty() ? Name : parentPath + "\\" + Name;
}

bool TFolderListEntry::AddFolder(const std::string& name, double date) {
  TFolderListEntry* ignored = nullptr;
  return AddFolder(name, date, ignored);
}

bool TFolderListEntry::AddFolder(const std::string& name, double date, TFolderListEntry*& folder) {
  if (NameExists(name)) return false;
  auto entry = std::make_unique<TFolderListEntry>(Engine, name, date == 0.0 ? LocalNow() : date);
  // Taken before the move; the list then owns the folder. The output is left untouched when the
  // name is taken.
  folder = entry.get();
  Folders.AddNew(std::move(entry));
  return true;
}

bool TFolderListEntry::AddFileFromStream(TStream* source, const std::string& name, double date,
                                         uint8_t compression) {
  // These checks run before the package is touched, so a refusal has nothing to undo.
  if (!source || !Engine || !Engine->Stream || Engine->Access != TFileEngine::acReadWrite ||
      name.empty() || name.find('\\') != std::string::npos || NameExists(name)) {
    return false;
  }
  TStream& package = *Engine->Stream;
  auto entry = std::make_unique<TFileListEntry>();
  entry->Name = name;
  entry->Date = date;
  entry->Compression = compression;
  // Seeking to the end gives both the offset of the new bytes and the size to cut back to on
  // failure.
  entry->DataOffset = package.Seek(0, TSeekOrigin::soEnd);
  std::vector<uint8_t> buffer(kAppendChunk);
  int64_t contentSize = 0;
  try {
    if (entry->IsCompressed()) {
      TZCompressionStream deflater(package, CompressionLevel(compression));
      // A read shorter than the chunk counts as the end of source. 70000 bytes arrive as 32768,
      // 32768 and 4464; exactly 65536 bytes need a third read that returns 0.
      for (int64_t got = kAppendChunk; got == kAppendChunk;) {
        got = source->Read(buffer.data(), kAppendChunk);
        deflater.WriteBuffer(buffer.data(), got);
        contentSize += got;
      }
      // Must precede the size measurement, as the compressor can still hold output until it is
      // finished.
      deflater.Finish();
      entry->StoredSize = package.Position() - entry->DataOffset;
    } else {
      for (int64_t got = kAppendChunk; got == kAppendChunk;) {
        got = source->Read(buffer.data(), kAppendChunk);
        package.WriteBuffer(buffer.data(), got);
        contentSize += got;
      }
      entry->StoredSize = contentSize;
    }
  } catch (const EStreamError&) {
    // Take back the partial bytes so that a failed append leaves the package as it was.
    package.SetSize(entry->DataOffset);
    // The caller still gets the error; the entry was never listed and is freed here.
    throw;
  }
  // The content is what was consumed, also when source did not start at its beginning.
  entry->ContentSize = contentSize;
  // Listed last, so the directory never shows a file whose bytes are only partly written.
  Files.AddNew(std::move(entry));
  return true;
}

bool TFolderListEntry::ReplaceFileFromStream(TStream* source, const std::string& name, double date,
                                             uint8_t compression) {
  // Checked here because the write below uses a temporary name and would not notice a sub-folder
  // called name.
  if (Folders.IndexOfName(name) >= 0) return false;
  if (!FindFile(name)) return AddFileFromStream(source, name, date, compression);
  std::string temporary;
  // Tries "map~0", then "map~1" and so on for a file "map", until neither a file nor a sub-folder
  // has the name.
  for (int attempt = 0; temporary.empty() || NameExists(temporary); ++attempt) {
    temporary = name + "~" + std::to_string(attempt);
  }
  if (!AddFileFromStream(source, temporary, date, compression)) return false;
  // Removed before the rename, so that the two records never share a name. The old stored bytes
  // stay in the package stream; only their record goes.
  RemoveFile(name);
  FindFile(temporary)->Name = name;
  return true;
}

bool TFolderListEntry::AddTextFile(const std::string& name, const std::string& text, double date, bool replace,
                                   uint8_t compression) {
  // Needed up front, since the replacing call below would overwrite an existing file.
  if (!replace && NameExists(name)) return false;
  TMemoryStream source(text);
  return ReplaceFileFromStream(&source, name, date, compression);
}

bool TFolderListEntry::RemoveFolder(const std::string& name) { return Folders.Delete(FindFolder(name)); }

bool AddDataFile(TFolderListEntry* Folder, const std::string& Name, bool Compress, int64_t Size, const void* Data) {
  if (!Folder || Size < 0 || (Size > 0 && !Data)) return false;
  // The data is copied first, so the caller's buffer is only read. The date 0.0 is stored as it
  // is, unlike in AddFolder, where it means now.
  TMemoryStream source(Data, Size);
  return Folder->ReplaceFileFromStream(&source, Name, 0.0, Compress ? ccMax : ccStored);
}

int TFolderListEntry::ClearFiles() {
  const int count = Files.Count();
  Files.Clear();
  return count;
}

int TFolderListEntry::ClearFolders() {
  const int count = Folders.Count();
  // Goes through TFolderList::Clear, so a current folder inside the subtree is released first.
  Folders.Clear();
  return count;
}

// Works with the engine of the entry's own folder, not of this one, so the entry may come from
// another folder. The package stream is left at a changed position, and bytes already written to
// dest stay there on failure.
bool TFolderListEntry::ExtractFile(const TFileListEntry* entry, TStream* dest) const {
  if (!entry || !dest || !entry->Folder || !entry->Folder->Engine || !entry->Folder->Engine->Stream) {
    return false;
  }
  const TFileEngine& engine = *entry->Folder->Engine;
  TStream& package = *engine.Stream;
  const bool compressed = entry->IsCompressed();
  // For stored files the bytes present decide the length; ContentSize is not consulted.
  const int64_t expected = compressed ? entry->ContentSize : entry->StoredSize;
  auto* memory = dynamic_cast<TMemoryStream*>(dest);
  // The division tests whether multiplying and adding would overflow before either is done.
  const int64_t vouched = entry->StoredSize <= (INT64_MAX - kReserveSlack) / kReserveRatio
                              ? entry->StoredSize * kReserveRatio + kReserveSlack
                              : INT64_MAX;
  if (memory) {
    // Applies to derived memory streams as well, and comes before any reservation or read.
    if (expected > engine.MemoryExtractLimit) return false;
    memory->Reserve(memory->Position() + std::min(expected, vouched));
  }

  package.SetPosition(entry->DataOffset);
  std::unique_ptr<TZDecompressionStream> inflater;
  if (compressed) {
    // StoredSize is passed along so that inflating is limited to this record's bytes, not those of
    // the next file in the package.
    inflater = std::make_unique<TZDecompressionStream>(package, entry->StoredSize, kExtractInputBlock);
  }
  TStream& input = compressed ? static_cast<TStream&>(*inflater) : package;
  // A plain memory stream takes the bytes straight into its memory; any other stream (a derived
  // one may watch its writes) gets them written in chunks.
  if (memory && typeid(*dest) == typeid(TMemoryStream)) {
    return ReadIntoMemory(input, *memory, expected, vouched);
  }
  // Empty content gives an empty buffer, skips the loop and succeeds.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(expected, kExtractChunk)));
  int64_t done = 0;
  while (done < expected) {
    const int64_t want = std::min(expected - done, kExtractChunk);
    const int64_t got = input.Read(buffer.data(), want);
    if (got <= 0) break;
    dest->WriteBuffer(buffer.data(), got);
    done += got;
    if (got < want) break;
  }
  return done == expected;
}

bool TFolderListEntry::ExtractFileByName(const std::string& name, TStream* dest) const {
  // The look-up covers this folder only; a path with separators is compared as one plain name.
  const TFileListEntry* entry = FindFile(name);
  return entry && ExtractFile(entry, dest);
}

bool TFolderListEntry::ExtractFileByIndex(int index, TStream* dest) const {
  const TFileListEntry* entry = Files.GetEntry(index);
  return entry && ExtractFile(entry, dest);
}

bool TFolderListEntry::ExtractToFile(const std::string& name, const std::string& diskPath) const {
  const TFileListEntry* entry = FindFile(name);
  if (!entry) return false;
  try {
    TAtomicFile file(diskPath, Engine ? Engine->TempNamer : TTempNamer(RandomTempName));
    if (!ExtractFile(entry, &file.Stream())) return false;
    // Reached only with complete content; the early return above leaves the target uncommitted.
    file.Commit();
  } catch (const EZlibError&) {
    // Caught ahead of EStreamError so that damaged compressed data reaches the caller as an
    // exception and is not reported as a plain false.
    throw;
  } catch (const EStreamError&) {
    return false;  // the disk file could not be created or written
  }
  return true;
}

bool TFolderListEntry::ReadFileAsString(const std::string& name, std::string& text) const {
  TMemoryStream content;
  if (!ExtractFileByName(name, &content)) return false;
  // Assigned only after a full extraction, which keeps the caller's text on failure. The bytes are
  // taken by length, so embedded zeros survive.
  text.assign(content.Bytes());
  return true;
}

// The fields must be read in the order SaveToStream writes them. Dropped file records do not fail
// the load; only nesting beyond the limit does.
bool TFolderListEntry::LoadFromStream(TStreamReader& reader, int64_t packageSize, int depth) {
  Name = reader.ReadString();
  Date = reader.ReadDate();
  Files.LoadFromStream(reader, packageSize);
  return Folders.LoadFromStream(reader, packageSize, depth + 1);
}

void TFolderListEntry::SaveToStream(TStreamWriter& writer) {
  // TFolderList::LoadFromStream consumes this word before it calls the entry's LoadFromStream.
  writer.WriteInt16(kRecordVersion);
  writer.WriteString(Name);
  writer.WriteDate(Date);
  Files.SaveToStream(writer);
  Folders.SaveToStream(writer);
}

void TFolderListEntry::CopyData(TStream& source, TStream& dest, int64_t packageStart) const {
  // A folder's own files are laid out before those of its sub-folders; each record gets its own
  // offset, so readers do not depend on this order.
  Files.CopyData(source, dest, packageStart);
  Folders.CopyData(source, dest, packageStart);
}

}  // namespace qorvex
