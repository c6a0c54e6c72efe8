/*
 * Gives scripts byte streams over sandboxed files and budgeted memory, and loads or saves whole
 * files. The base routines for numbers, strings, seeking and copying reach the data through the
 * virtual Read, Write, Room, Size and SetSize, and share Position_ as the one current place.
 * Writes ask Room or clamp to it before moving bytes. File growth is charged to the folder first
 * and the unused part refunded, while a memory stream holds its total size in Budget_. A save
 * takes another path: a charged temporary file is written, flushed and then renamed over the
 * target.
 */
#include "scriptbindings/classes/script_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "script/operators.h"
#include "script/script_error.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/classes/classes_texts.h"

namespace qorvex::script_classes {

namespace {

// Bounds the buffer when CopyFrom works between two streams, so a large copy needs 64 KiB and not
// its whole size.
constexpr int64_t kCopyChunk = 65536;

// Caps only the upper side: 3000000000 becomes 2147483647 instead of wrapping to a negative
// number.
int32_t ToScript(int64_t Value) {
  return static_cast<int32_t>(std::min<int64_t>(Value, std::numeric_limits<int32_t>::max()));
}

[[noreturn]] void FailRead() { throw EQorScriptError(kStreamReadErrorText); }
[[noreturn]] void FailWrite() { throw EQorScriptError(kStreamWriteErrorText); }

// Raises the budget's error unless Bytes could be held besides what the objects hold.
void RequireBudgetRoom(int64_t Bytes) {
  // This only compares and holds nothing. A negative count would turn into a huge unsigned one.
  if (static_cast<uint64_t>(Bytes) > ScriptOwnedObjects().FreeBytes()) {
    throw EQorScriptError(kScriptMemoryLimitText);
  }
}

int64_t FileSizeOf(int Fd) {
  struct stat Info {};
  // A failed fstat counts as an empty file.
  return fstat(Fd, &Info) == 0 ? static_cast<int64_t>(Info.st_size) : 0;
}

// Bytes a folder may still take.
int64_t FolderRoom(const std::string& Root) {
  // The inner minimum keeps the unsigned subtraction from wrapping when the folder already holds
  // more than its limit; the room is then 0.
  return static_cast<int64_t>(kScriptFolderBytes -
                              std::min(ScriptFileSandbox().UsedBytes(Root), kScriptFolderBytes));
}

// pread/pwrite until Count bytes moved, the end, or an error; the count moved.
template <class Call, class Buffer>
int64_t Transfer(Call Io, int Fd, Buffer* Data, int64_t Count, int64_t Offset) {
  // One call may move less than asked: if 4 of 10 bytes move, the next call asks for 6 at Offset +
  // 4.
  int64_t Done = 0;
  while (Done < Count) {
    const ssize_t Moved = Io(Fd, Data + Done, static_cast<size_t>(Count - Done), Offset + Done);
    // An interrupted call moved nothing, so the same range is tried again.
    if (Moved < 0 && errno == EINTR) continue;
    // Zero is the end of the file for pread. After an error the bytes already moved still count,
    // and errno stays for the caller.
    if (Moved <= 0) break;
    Done += Moved;
  }
  return Done;
}

// The name a file error shows: the script folder's path and the name's components, or the
// map file's path; a refused name as the script gave it.
std::string FullFileName(const std::string& Name, TScriptFileAccess Access) {
  // The name is resolved again just for the message. Root is joined to the first component as it
  // stands; backslashes go only between components.
  const TScriptFileResolution Resolved = ScriptFileSandbox().Resolve(Name, Access);
  if (!Resolved.Target) return Name;
  if (Resolved.Target->MapFile) return ScriptBindingRoots().LevelFileName();
  std::string Full = Resolved.Target->Root;
  for (size_t Index = 0; Index < Resolved.Target->Components.size(); ++Index) {
    if (Index > 0) Full += '\\';
    Full += Resolved.Target->Components[Index];
  }
  return Full;
}

}  // namespace

// ---- TScriptStream ----

void TScriptStream::WriteAll(std::string_view Bytes) {
  const auto Count = static_cast<int64_t>(Bytes.size());
  // An empty write succeeds even on a read-only stream, whose Room is 0.
  if (Count == 0) return;
  if (Room() < Count) FailWrite();
  // Catches a shortfall that Room cannot foresee, such as a failing pwrite.
  if (Write(Bytes.data(), Count) != Count) FailWrite();
}

std::string TScriptStream::ReadRest() {
  const int64_t Count = Left();
  RequireBudgetRoom(Count);
  std::string Bytes(static_cast<size_t>(Count), '\0');
  // Cuts the string to the bytes that really arrived if the read came up short.
  Bytes.resize(static_cast<size_t>(Read(Bytes.data(), Count)));
  return Bytes;
}

std::string TScriptStream::ReadBytes(int32_t Count, int32_t& Got) {
  Got = 0;
  if (Count <= 0) return {};
  // Count may come from a script or from a length stored in the stream, so it is checked before
  // the allocation.
  RequireScriptStringLength(static_cast<uint64_t>(Count));
  std::string Bytes(static_cast<size_t>(Count), '\0');
  Got = static_cast<int32_t>(Read(Bytes.data(), Count));
  return Bytes;
}

std::string TScriptStream::ReadString() {
  const int64_t Start = Position_;
  if (Left() < 4) {
    // Consumes the incomplete length but never moves backwards: with size 10, position 8 becomes
    // 10 and position 15 stays.
    Position_ = std::max(Position_, Size());
    return {};
  }
  const auto Length = static_cast<int32_t>(ReadNumber(4));
  if (Length < 0) {
    Position_ = Start;
    return {};
  }
  // ReadBytes can raise after the four length bytes were passed, so the catch steps back over
  // them.
  try {
    int32_t Got = 0;
    return ReadBytes(Length, Got);
  } catch (...) {
    Position_ = Start;
    throw;
  }
}

// Width must not exceed the four bytes of the buffer. The highest byte is taken first: 34 12 (hex)
// with Width 2 gives 0x12, then 0x1234. The zeroed buffer supplies the bytes a short read leaves
// out.
uint32_t TScriptStream::ReadNumber(int Width) {
  uint8_t Bytes[4] = {};
  Read(Bytes, Width);
  uint32_t Value = 0;
  for (int Index = Width - 1; Index >= 0; --Index) Value = (Value << 8) | Bytes[Index];
  return Value;
}

// Lowest byte first, bits above Width dropped: 0x51234 with Width 2 writes 34 12 (hex).
void TScriptStream::WriteNumber(uint32_t Value, int Width) {
  char Bytes[4];
  for (int Index = 0; Index < Width; ++Index) Bytes[Index] = static_cast<char>(Value >> (8 * Index));
  WriteAll(std::string_view(Bytes, static_cast<size_t>(Width)));
}

void TScriptStream::WriteString(const std::string& Value) {
  // Length and text go out in a single WriteAll, so a stream without room for both does not get a
  // length alone.
  std::string Bytes(4, '\0');
  for (int Index = 0; Index < 4; ++Index) {
    Bytes[static_cast<size_t>(Index)] = static_cast<char>(Value.size() >> (8 * Index));
  }
  Bytes += Value;
  WriteAll(Bytes);
}

int32_t TScriptStream::WritePart(const std::string& Buffer, int32_t Count) {
  const int64_t Wanted = std::clamp<int64_t>(Count, 0, static_cast<int64_t>(Buffer.size()));
  return static_cast<int32_t>(Write(Buffer.data(), Wanted));
}

int32_t TScriptStream::Seek(int32_t Offset, int32_t Origin) {
  // The sum is formed in 64 bits, so a large position plus Offset does not overflow. With size 10
  // and Origin 2, Offset -3 gives 7, while -11 returns -1 and leaves the position.
  int64_t Base = 0;
  switch (Origin) {
    case 0: Base = 0; break;
    case 1: Base = Position_; break;
    case 2: Base = Size(); break;
    default: return ScriptPosition();
  }
  if (Base + Offset < 0) return -1;
  Position_ = Base + Offset;
  return ScriptPosition();
}

int32_t TScriptStream::ScriptPosition() const { return ToScript(Position_); }
int32_t TScriptStream::ScriptSize() { return ToScript(Size()); }

void TScriptStream::SetScriptPosition(int32_t Position) {
  if (Position >= 0) Position_ = Position;
}

void TScriptStream::SetScriptSize(int32_t NewSize) {
  if (!SetSize(NewSize)) FailWrite();
}

int32_t TScriptStream::CopyFrom(TScriptStream& Source, int32_t Count) {
  if (Count < 0) FailRead();
  const int64_t From = Count == 0 ? 0 : Source.Position_;
  const int64_t Wanted = Count == 0 ? Source.Size() : Count;
  // With 100 bytes in Source and position 40, Count 70 fails because only 60 are left. A position
  // beyond the end makes the difference negative and fails too.
  if (Source.Size() - From < Wanted) FailRead();
  if (&Source == this) {
    // The bytes are read first, then written where the read left the position.
    const int64_t Kept = Position_;
    // Room depends on the position, so it is asked where the write will start. With position 2 and
    // Count 4 that is 6; the position then returns to 2 for the read, or to its old value on
    // refusal.
    Position_ = From + Wanted;
    const bool Fits = Room() >= Wanted;
    Position_ = Fits ? From : Kept;
    if (!Fits) FailWrite();
    // All bytes are buffered at once: copying in chunks could read bytes that an earlier chunk had
    // overwritten.
    std::string Bytes(static_cast<size_t>(Wanted), '\0');
    Read(Bytes.data(), Wanted);
    WriteAll(Bytes);
    return ToScript(Wanted);
  }
  if (Room() < Wanted) FailWrite();
  // Source is moved only after both checks, so a refused copy leaves its position alone.
  Source.Position_ = From;
  std::vector<char> Chunk(static_cast<size_t>(std::min(Wanted, kCopyChunk)));
  for (int64_t Done = 0; Done < Wanted;) {
    const int64_t Part = std::min(Wanted - Done, kCopyChunk);
    if (Source.Read(Chunk.data(), Part) != Part) FailRead();
    if (Write(Chunk.data(), Part) != Part) FailWrite();
    Done += Part;
  }
  return ToScript(Wanted);
}

// ---- TFileStream ----

TFileStream* TFileStream::Create(const std::string& Name, int32_t Mode) {
  TScriptFileAccess Access = TScriptFileAccess::Create;
  // fmCreate is tested first because its low two bits are 3, which the branch below refuses. For
  // other modes only those bits count: 66 & 3 is 2, ReadWrite.
  if (Mode != fmCreate) {
    static constexpr TScriptFileAccess kAccess[] = {
        TScriptFileAccess::Read, TScriptFileAccess::Write, TScriptFileAccess::ReadWrite};
    if ((Mode & 3) == 3) return nullptr;
    Access = kAccess[Mode & 3];
  }
  TScriptFileOpen Opened = ScriptFileSandbox().OpenFile(Name, Access);
  if (Opened.File == nullptr) return nullptr;
  // The object is made only once the file is open, so a refused open leaves no empty stream
  // behind.
  TFileStream& Stream = ScriptOwnedObjects().Make<TFileStream>();
  Stream.File_ = std::move(Opened.File);
  return &Stream;
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  // pread takes an explicit offset and leaves the descriptor's own alone; Position_ is the only
  // place that counts.
  const int64_t Got = Transfer(pread, File_->Fd(), static_cast<char*>(Buffer), Count, Position_);
  Position_ += Got;
  return Got;
}

int64_t TFileStream::Room() {
  if (File_->ReadOnly()) return 0;
  // Overwriting existing bytes costs no folder room. With size 100, 50 bytes free in the folder
  // and position 80, 70 bytes fit: 20 overwritten and 50 new. A gap beyond the end uses up room as
  // well.
  return std::max<int64_t>(0, Size() + FolderRoom(File_->Root()) - Position_);
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  if (File_->ReadOnly()) return 0;
  const int Fd = File_->Fd();
  const int64_t Before = FileSizeOf(Fd);
  const int64_t Wanted =
      std::clamp<int64_t>(Count, 0, std::max<int64_t>(0, Before + FolderRoom(File_->Root()) - Position_));
  if (Wanted == 0) return 0;
  TScriptFileSandbox& Sandbox = ScriptFileSandbox();
  // Only bytes past the old end are charged: size 100, position 90 and 30 bytes give a growth of
  // 20. The charge comes before the write, so the folder's count covers the bytes before they
  // exist.
  const int64_t Growth = std::max<int64_t>(0, Position_ + Wanted - Before);
  if (!Sandbox.Charge(File_->Root(), static_cast<uint64_t>(Growth), 0)) return 0;
  const int64_t Done = Transfer(pwrite, Fd, static_cast<const char*>(Buffer), Wanted, Position_);
  const int64_t Grown = std::max<int64_t>(0, FileSizeOf(Fd) - Before);
  // The refund goes by the real file size, which also covers a filled gap. If only 15 of those 30
  // bytes moved, the file grew by 5 and 15 are refunded.
  if (Grown < Growth) Sandbox.Refund(File_->Root(), static_cast<uint64_t>(Growth - Grown), 0);
  Position_ += Done;
  return Done;
}

int64_t TFileStream::Size() { return FileSizeOf(File_->Fd()); }

bool TFileStream::SetSize(int64_t NewSize) {
  if (NewSize < 0 || File_->ReadOnly()) return false;
  const int64_t Before = Size();
  TScriptFileSandbox& Sandbox = ScriptFileSandbox();
  // Growth is charged before ftruncate and returned if that fails. Shrinking is refunded only
  // after it succeeded.
  if (NewSize > Before &&
      !Sandbox.Charge(File_->Root(), static_cast<uint64_t>(NewSize - Before), 0)) {
    return false;
  }
  if (ftruncate(File_->Fd(), NewSize) != 0) {
    if (NewSize > Before) Sandbox.Refund(File_->Root(), static_cast<uint64_t>(NewSize - Before), 0);
    return false;
  }
  if (NewSize < Before) Sandbox.Refund(File_->Root(), static_cast<uint64_t>(Before - NewSize), 0);
  Position_ = std::min(Position_, NewSize);
  return true;
}

// ---- TMemoryStream ----

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0 || Position_ >= Size()) return 0;
  // Memory_ has a position of its own, which is set from Position_ before each transfer.
  Memory_.SetPosition(Position_);
  const int64_t Got = Memory_.Read(Buffer, Count);
  Position_ += Got;
  return Got;
}

int64_t TMemoryStream::Room() {
  // With size 10, 5 bytes free and position 12, 3 bytes fit, because the gap of 2 must be held
  // too.
  return std::max<int64_t>(
      0, Size() + static_cast<int64_t>(ScriptOwnedObjects().FreeBytes()) - Position_);
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  const int64_t Wanted = std::clamp<int64_t>(Count, 0, Room());
  if (Wanted == 0) return 0;
  // Hold takes the new total, not the difference: size 10, position 8 and 5 bytes give 13. The
  // maximum keeps the total unchanged when a write stays inside the content.
  Budget_.Hold(static_cast<uint64_t>(std::max(Size(), Position_ + Wanted)));
  Memory_.SetPosition(Position_);
  Memory_.Write(Buffer, Wanted);
  Position_ += Wanted;
  return Wanted;
}

bool TMemoryStream::SetSize(int64_t NewSize) {
  // Shrinking makes the difference negative, so it passes even when no budget is free.
  if (NewSize < 0 || NewSize - Size() > static_cast<int64_t>(ScriptOwnedObjects().FreeBytes())) {
    return false;
  }
  Budget_.Hold(static_cast<uint64_t>(NewSize));
  Memory_.SetSize(NewSize);
  Position_ = std::min(Position_, NewSize);
  return true;
}

void TMemoryStream::Clear() {
  Memory_.Clear();
  Budget_.Hold(0);
  Position_ = 0;
}

// Bytes must not point into this stream's own memory, because Clear runs before they are copied.
void TMemoryStream::Assign(std::string_view Bytes) {
  Budget_.Hold(Bytes.size());
  Memory_.Clear();
  Memory_.Write(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Position_ = std::min(Position_, Size());
}

void TMemoryStream::LoadFromStream(TScriptStream& Source) {
  if (&Source == this) {
    // The content is already the wanted one; only the position moves to the end, where reading the
    // whole source would leave it.
    Position_ = Size();
    return;
  }
  // After success Source stands at its end; the old position is restored only on failure.
  const int64_t Kept = Source.Position();
  Source.SetPosition(0);
  try {
    const std::string Bytes = Source.ReadRest();
    Assign(Bytes);
  } catch (...) {
    Source.SetPosition(Kept);
    throw;
  }
}

void TMemoryStream::SaveToStream(TScriptStream& Target) {
  if (&Target == this) {
    // The content is copied first because the write may grow the memory that the view points into.
    WriteAll(std::string(Memory_.Bytes()));
  } else {
    Target.WriteAll(Memory_.Bytes());
  }
}

// ---- files ----

std::string LoadScriptFile(const std::string& Name) {
  TScriptFileOpen Opened = ScriptFileSandbox().OpenFile(Name, TScriptFileAccess::Read);
  if (Opened.File == nullptr) {
    throw FileOpenError(FullFileName(Name, TScriptFileAccess::Read), std::strerror(Opened.Error));
  }
  const int Fd = Opened.File->Fd();
  const int64_t Size = FileSizeOf(Fd);
  RequireBudgetRoom(Size);
  std::string Bytes(static_cast<size_t>(Size), '\0');
  // Trims the string if the file became shorter after its size was taken.
  Bytes.resize(static_cast<size_t>(Transfer(pread, Fd, Bytes.data(), Size, 0)));
  return Bytes;
}

namespace {

// A temporary file beside a save's target, charged to the folder while it exists.
class TSaveTemporary {
 public:
  explicit TSaveTemporary(TScriptFolder& Folder) : Folder_(Folder) {}
  TSaveTemporary(const TSaveTemporary&) = delete;
  TSaveTemporary& operator=(const TSaveTemporary&) = delete;
  ~TSaveTemporary() {
    // Each field tells whether its step still has to be undone. After a successful Commit only the
    // descriptor is left to close.
    if (Fd_ >= 0) close(Fd_);
    if (!Name_.empty()) unlinkat(Folder_.Fd, Name_.c_str(), 0);
    if (Charged_ >= 0) ScriptFileSandbox().Refund(Folder_.Root, static_cast<uint64_t>(Charged_), 1);
  }

  // The errno of a failure, 0 when Bytes are on the disk under the temporary name.
  int Write(std::string_view Bytes) {
    const auto Size = static_cast<int64_t>(Bytes.size());
    if (!ScriptFileSandbox().Charge(Folder_.Root, static_cast<uint64_t>(Size), 1)) return EDQUOT;
    Charged_ = Size;
    // O_EXCL refuses a name already in use, so the next number is tried, from 0 up to 100. Any
    // other error ends the search at once.
    for (uint32_t Attempt = 0; Fd_ < 0; ++Attempt) {
      Name_ = ".qorvex-save-" + std::to_string(getpid()) + "-" + std::to_string(Attempt);
      Fd_ = openat(Folder_.Fd, Name_.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (Fd_ < 0 && (errno != EEXIST || Attempt >= 100)) {
        // The destructor must not unlink a file that this object did not create.
        Name_.clear();
        return errno;
      }
    }
    // A transfer can stop short without setting errno; EIO stands in, because 0 would mean
    // success.
    if (Transfer(pwrite, Fd_, Bytes.data(), Size, 0) != Size) return errno != 0 ? errno : EIO;
    // The content must reach the disk before the rename, or a crash could leave the target name on
    // incomplete data.
    if (fsync(Fd_) != 0) return errno;
    return 0;
  }

  // Renames the file over the target, which the folder's count then loses. The errno.
  int Commit() {
    struct stat Old {};
    // The old size has to be taken before the rename, which removes the old file. A symbolic link
    // is examined itself, not followed.
    const bool Replaces = fstatat(Folder_.Fd, Folder_.Leaf.c_str(), &Old, AT_SYMLINK_NOFOLLOW) == 0;
    if (renameat(Folder_.Fd, Name_.c_str(), Folder_.Fd, Folder_.Leaf.c_str()) != 0) return errno;
    // The file now bears the target's name and keeps its charge, so the destructor must neither
    // unlink nor refund it.
    Name_.clear();
    Charged_ = -1;
    if (Replaces) {
      // Replacing 100 bytes by 40 charged 40 earlier and refunds 100 here, so the folder's count
      // falls by 60. Anything but a regular file gives back no bytes.
      const int64_t OldBytes = S_ISREG(Old.st_mode) ? static_cast<int64_t>(Old.st_size) : 0;
      ScriptFileSandbox().Refund(Folder_.Root, static_cast<uint64_t>(OldBytes), 1);
    }
    return 0;
  }

 private:
  TScriptFolder& Folder_;
  std::string Name_;
  int Fd_ = -1;
  // -1 means nothing is charged; 0 is a real charge, made for an empty file.
  int64_t Charged_ = -1;
};

}  // namespace

void SaveScriptFile(const std::string& Name, std::string_view Bytes) {
  TScriptFolder Folder = ScriptFileSandbox().OpenFolder(Name, true);
  int Error = Folder.Error;
  if (Folder.Fd >= 0) {
    // Temporary refers to Folder, so Folder must outlive it. The inner scope removes a failed
    // temporary file before the error is raised.
    TSaveTemporary Temporary(Folder);
    Error = Temporary.Write(Bytes);
    if (Error == 0) Error = Temporary.Commit();
  }
  if (Error != 0) {
    throw FileCreateError(FullFileName(Name, TScriptFileAccess::Create), std::strerror(Error));
  }
}

}  // namespace qorvex::script_classes
