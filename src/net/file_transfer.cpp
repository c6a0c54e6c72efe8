/*
 * Moves at most one file each way over a connection, turning every message into disk work and
 * leaving any answer in the caller's stream. HandleMessage feeds a serving half, which keeps
 * OutgoingStream open between data requests, and a receiving half, which goes from request to
 * reply, blocks and done. Flags mark the receiving stage: downloading_ from the request, Receiving
 * from an accepted reply, lastBlockReceived_ until the done message commits the file. Replies
 * carry no identifier, so pendingReplies_ matches them to requests by order alone and must outlive
 * a closed download.
 */
#include "net/file_transfer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "core/atomic_file.h"
#include "core/crc32.h"
#include "core/file_stream.h"
#include "core/folders.h"
#include "core/local_clock.h"
#include "core/package_file_name_list.h"
#include "core/safe_names.h"
#include "core/stream.h"
#include "net/net_message_id.h"
#include "net/net_message_layout.h"
#include "net/net_reader.h"
#include "net/net_string.h"
#include "net/server_settings.h"
#include "platform/case_insensitive_lookup.h"
#include "platform/disk_path.h"

namespace qorvex {
namespace {

using enum TNetMessageId;
// Being constexpr, the result can stand as a case label in HandleMessage.
constexpr uint8_t MessageByte(TNetMessageId Message) { return static_cast<uint8_t>(Message); }

// Counted in bytes, for names sent in requests and for names read from requests and replies.
constexpr std::size_t kMaxTransferNameBytes = 256;
// Requests whose replies are still owed (a download closed while awaiting its reply, then
// another requested): more than this refuses a new request.
constexpr std::size_t kMaxOwedReplies = 16;

void WriteU8(TStream& Stream, uint8_t Value) { Stream.WriteBuffer(&Value, 1); }

// Low byte first, whatever the host's own order: status 401 (0x0191) goes out as 91 01.
void WriteU16(TStream& Stream, uint16_t Value) {
  const uint8_t Bytes[2] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8)};
  Stream.WriteBuffer(Bytes, 2);
}

// Low byte first like WriteU16: offset 1025 (0x401) goes out as 01 04 00 00.
void WriteU32(TStream& Stream, uint32_t Value) {
  const uint8_t Bytes[4] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8),
                            static_cast<uint8_t>(Value >> 16), static_cast<uint8_t>(Value >> 24)};
  Stream.WriteBuffer(Bytes, 4);
}

// Complete as it stands for a refusal; after ftsOk the caller must append the size, and for a
// texture the file name, or the peer cannot read the reply.
void WriteReplyStatus(TStream& Stream, TFileTransferStatus Status) {
  WriteU8(Stream, MessageByte(nmFileReply));
  WriteU16(Stream, Status);
}

// The block's length is not sent: both ends count in kFileTransferBlockBytes, so the two must be
// built with the same value.
void WriteDataRequest(TStream& Stream, uint32_t Offset) {
  WriteU8(Stream, MessageByte(nmFileDataRequest));
  WriteU32(Stream, Offset);
}

// The part of Name after the last of Separators.
std::string_view AfterLastSeparator(std::string_view Name, const char* Separators) {
  // Separators is a set of characters, not a sequence. A name that ends in a separator gives an
  // empty view, which the callers pass to IsBareFileName. The result points into Name and lives no
  // longer than its text.
  const std::size_t At = Name.find_last_of(Separators);
  return At == std::string_view::npos ? Name : Name.substr(At + 1);
}

// The folder of a stored file is later cut out at the last backslash, so a forward slash left in
// the name would lose the sub-folder part.
std::string WithBackslashes(std::string_view Name) {
  std::string Result(Name);
  std::replace(Result.begin(), Result.end(), '/', '\\');
  return Result;
}

bool IsRegularDiskFile(const std::filesystem::path& Path) {
  // stat follows links, so a link to a regular file counts as one; a folder, a device or a failed
  // call gives false.
  struct stat Status {};
  return ::stat(Path.c_str(), &Status) == 0 && S_ISREG(Status.st_mode);
}

bool StoresRelativeName(uint8_t Type) { return Type == nftMap || Type == nftGallery; }

}  // namespace

std::string FindServedFile(const std::string& Folder, const std::string& Name) {
  // The exact name wins, so where two files differ in case alone the peer gets the one it spelled.
  if (IsRegularDiskFile(DiskPath(Folder + Name))) return Folder + Name;
  std::string Found = Folder;
  std::size_t Begin = 0;
  while (true) {
    const std::size_t End = Name.find('\\', Begin);
    // On the last component End is npos, and substr cuts the oversized count to what is left.
    // "Sub\Map" gives "Sub" in the first round and "Map" in the second.
    const std::string Component = Name.substr(Begin, End - Begin);
    if (End == std::string::npos) {
      const std::optional<std::string> File = FindFileIgnoringCase(Found, Component);
      return File && IsRegularDiskFile(DiskPath(*File)) ? *File : std::string();
    }
    const std::optional<std::string> Entry = FindEntryIgnoringCase(DiskPath(Found), Component);
    if (!Entry) return {};
    const std::optional<std::string> SystemName = SystemEntryName(*Entry);
    if (!SystemName) return {};
    // Grows by the name found on disk rather than the one requested, so that the next round
    // searches the folder that exists.
    Found += *SystemName + "\\";
    Begin = End + 1;
  }
}

uint32_t MaxDownloadBytes(uint8_t Type) {
  return Type == nftModel ? kMaxModelPackageBytes : kMaxContentPackageBytes;
}

// Defined here rather than in the header because the unique_ptr members need the complete
// TFileStream and TAtomicFile to be destroyed.
TQorvex_NetworkFileTransfer::TQorvex_NetworkFileTransfer() = default;

TQorvex_NetworkFileTransfer::~TQorvex_NetworkFileTransfer() {
  CloseFile(true);
  CloseFile(false);
}

std::string TQorvex_NetworkFileTransfer::GetFolder(uint8_t Type, bool UserSide) {
  // UseApplicationFolder overrides UserSide, so both values of UserSide then name the same folder.
  const bool User = UserSide && !UseApplicationFolder;
  switch (Type) {
    case nftMap:
      return User ? UserMapsFolder : MapsFolder;
    case nftTexture:
      return User ? UserTexturesFolder : TexturesFolder;
    case nftModel:
      return User ? UserModelsFolder : ModelsFolder;
    case nftGallery:
      return User ? UserGalleriesFolder : GalleriesFolder;
    case nftSound:
      return User ? UserSoundsFolder : SoundsFolder;
    default:
      return ProgramFolder;
  }
}

void TQorvex_NetworkFileTransfer::SetUseTempFile(bool Value) {
  // The setting is read again when the reply arrives; a change between request and reply would
  // contradict the TargetName already set.
  if (!downloading_) UseTempFile = Value;
}

void TQorvex_NetworkFileTransfer::MakeTempFileName() {
  if (!downloading_) TempName = NewTempFileName();
}

// The second value continues the CRC from the first over a shifted time, so the two halves differ
// in seed and input. The name depends on the clock alone: two calls that see the same time give
// the same name.
std::string TQorvex_NetworkFileTransfer::NewTempFileName() {
  double Now = LocalNow();
  uint32_t First = 0;
  InitCRC32(First);
  UpdateCRC32(&Now, sizeof Now, First);
  uint32_t Second = First;
  Now += 5;
  UpdateCRC32(&Now, sizeof Now, Second);
  return fmt::format("Temp_{:06X}{:06X}", First, Second);
}

void TQorvex_NetworkFileTransfer::CloseFile(bool Outgoing) {
  if (Outgoing) {
    OutgoingStream.reset();
    Serving = false;
    return;
  }
  EndDownload();
}

void TQorvex_NetworkFileTransfer::ConnectionEnded() {
  CloseFile(true);
  CloseFile(false);
  // CloseFile keeps these on purpose, since a closed download's reply is still on its way; once
  // the connection is gone, no reply can come.
  pendingReplies_.clear();
}

// Clears the state without sending or raising an event. Callers run it before their event, so a
// handler finds Downloading() false and may request the next file.
void TQorvex_NetworkFileTransfer::EndDownload() {
  IncomingStream.reset();  // removes an uncommitted temporary file
  Receiving = false;
  downloading_ = false;
  awaitingReply_ = false;
  lastBlockReceived_ = false;
}

bool TQorvex_NetworkFileTransfer::RequestFile(TNetFileType Type, std::string_view Name,
                                              TStream& Stream, TNetFrameContext& Context) {
  // A download closed early frees downloading_ but leaves its entry in pendingReplies_, so closing
  // and requesting over and over is stopped by the second test.
  if (downloading_ || pendingReplies_.size() >= kMaxOwedReplies) return false;
  if (Name.size() > kMaxTransferNameBytes) return false;
  // The colon counts as a separator here, so a drive prefix is cut from the bare name as well.
  const std::string_view Bare = AfterLastSeparator(Name, "\\/:");
  if (!IsBareFileName(Bare)) return false;
  if (StoresRelativeName(Type) && !IsConfinedRelativeName(Name)) return false;

  RequestedName = std::string(Bare);
  localName_ = StoresRelativeName(Type) ? WithBackslashes(Name) : RequestedName;
  const std::string Folder = GetFolder(Type, true);
  FinalName = Folder + localName_;
  // The temporary name replaces the last component alone, keeping it in the final file's folder:
  // "Maps\Sub\A" with TempName "T" becomes "Maps\Sub\T". For a texture both names are provisional
  // until the reply brings the file name.
  TargetName = UseTempFile && !TempName.empty()
                   ? FinalName.substr(0, FinalName.rfind('\\') + 1) + TempName
                   : FinalName;
  FileType = Type;
  Size = 0;
  Received = 0;
  downloading_ = true;
  awaitingReply_ = true;
  lastBlockReceived_ = false;
  pendingReplies_.push_back(Type);
  // The front, not Type: the next reply to arrive answers the oldest request, and its layout
  // depends on that request's type.
  Context.PendingFileType = pendingReplies_.front();

  WriteU8(Stream, MessageByte(nmFileRequest));
  WriteU8(Stream, Type);
  WriteString(Stream, Name);
  return true;
}

bool TQorvex_NetworkFileTransfer::HandleMessage(TNetFrameContext& Context, uint8_t Id,
                                                TNetReader& Reader, TStream& Stream,
                                                bool& Answered) {
  Answered = false;
  // Handlers report nothing back; an answer is recognised by the stream having moved from this
  // position.
  const int64_t Start = Stream.Position();
  switch (Id) {
    case MessageByte(nmFileRequest):
      HandleRequest(Reader, Stream);
      break;
    case MessageByte(nmFileReply):
      HandleReply(Context, Reader, Stream);
      break;
    case MessageByte(nmFileDataRequest):
      HandleDataRequest(Reader, Stream);
      break;
    case MessageByte(nmFileData):
      HandleData(false, Reader, Stream);
      break;
    case MessageByte(nmFileLastData):
      HandleData(true, Reader, Stream);
      break;
    case MessageByte(nmFileReceived):
      // Answered with done even when nothing is being served, so a receiver that gives up or
      // finishes gets its closing message.
      CloseFile(true);
      WriteU8(Stream, MessageByte(nmFileDone));
      WriteU16(Stream, 0);
      break;
    case MessageByte(nmFileDone):
      HandleDone(Reader, Stream);
      break;
    default:
      return false;
  }
  Answered = Stream.Position() != Start;
  return true;
}

// Serving -------------------------------------------------------------------------------------

void TQorvex_NetworkFileTransfer::HandleRequest(TNetReader& Reader, TStream& Stream) {
  uint8_t Type = 0;
  std::string Name;
  if (!Reader.ReadU8(Type) || !ReceiveString(Reader, 1, kMaxTransferNameBytes, Name)) return;
  // Refused without touching the file being served, unlike the refusals below, which run
  // CloseFile.
  if (Serving) return WriteReplyStatus(Stream, ftsDownloadInUse);
  TFileTransferStatus Status = ftsOk;
  // The range test must stand before the shift: Type is a peer's byte, and shifting by 32 or more
  // is undefined.
  if ((Settings && !Settings->FilesDownloadable) || Type > nftSound ||
      !(servedTypes_ & (1u << Type))) {
    Status = ftsAccessDenied;
  } else if (!IsConfinedRelativeName(Name)) {
    Status = ftsInvalidFileName;
  } else {
    Status = OpenServedFile(Type, WithBackslashes(Name));
  }
  if (Status != ftsOk) {
    CloseFile(true);
    return WriteReplyStatus(Stream, Status);
  }
  WriteReplyStatus(Stream, ftsOk);
  WriteU32(Stream, ServedSize);
  // The requested texture name may have been mapped to another file, so the receiver is told the
  // name it should store.
  if (Type == nftTexture) {
    WriteString(Stream, AfterLastSeparator(ServedFileName, "\\"));
  }
}

TFileTransferStatus TQorvex_NetworkFileTransfer::OpenServedFile(uint8_t Type,
                                                                const std::string& Name) {
  std::string FileName = Name;
  if (Type == nftTexture && Level) {
    FileName = Level->GetFileName(Name);
    // HandleRequest checked the requested name, not the one the index returned, so the mapped name
    // is checked before it reaches the disk.
    if (!IsConfinedRelativeName(FileName)) return ftsFileNotFound;
  }
  // The program folder is searched before the user folder, so a file in both is served from the
  // program side.
  std::string Path = FindServedFile(GetFolder(Type, false), FileName);
  if (Path.empty()) Path = FindServedFile(GetFolder(Type, true), FileName);
  if (Path.empty()) return ftsFileNotFound;
  try {
    auto File = std::make_unique<TFileStream>(DiskPath(Path).string(), TFileMode::fmOpenRead);
    struct stat Status {};
    // Measures the opened handle rather than the path, so type and size belong to the file that
    // will be read. A size above UINT32_MAX is refused because the reply announces it in 32 bits.
    if (::fstat(File->Handle(), &Status) != 0 || !S_ISREG(Status.st_mode) ||
        static_cast<uint64_t>(Status.st_size) > UINT32_MAX) {
      return ftsCouldNotOpenFile;
    }
    OutgoingStream = std::move(File);
    ServedSize = static_cast<uint32_t>(Status.st_size);
  } catch (const EStreamError&) {
    return ftsCouldNotOpenFile;
  }
  ServedFileName = Path;
  // Set after the open has succeeded; HandleDataRequest relies on it to use OutgoingStream without
  // a null test.
  Serving = true;
  return ftsOk;
}

void TQorvex_NetworkFileTransfer::HandleDataRequest(TNetReader& Reader, TStream& Stream) {
  uint32_t Offset = 0;
  if (!Reader.ReadU32(Offset) || !Serving) return;
  char Block[kFileTransferBlockBytes];
  int64_t Count = 0;
  if (Offset < ServedSize) {
    try {
      // Sought anew for each request, so blocks may be asked for in any order or twice.
      OutgoingStream->SetPosition(Offset);
      // The count is cut at the announced size. With ServedSize 3000, offset 2050 reads 950 bytes
      // and goes out as the last block.
      Count = OutgoingStream->Read(
          Block, std::min<int64_t>(kFileTransferBlockBytes, int64_t{ServedSize} - Offset));
    } catch (const EStreamError&) {
      Count = 0;
    }
  }
  // The size announced is what is served: a file that grew keeps it, one cut short sends an
  // early last block, which the receiver refuses.
  const bool Last = Count == 0 || Offset + Count >= ServedSize;
  WriteU8(Stream, Last ? MessageByte(nmFileLastData) : MessageByte(nmFileData));
  WriteU16(Stream, static_cast<uint16_t>(Count));
  Stream.WriteBuffer(Block, Count);
}

// Receiving -----------------------------------------------------------------------------------

void TQorvex_NetworkFileTransfer::HandleReply(TNetFrameContext& Context, TNetReader& Reader,
                                              TStream& Stream) {
  // Taken before Context moves on to the next owed reply below, since this reply's layout follows
  // the old type.
  const bool PendingTexture = Context.PendingFileType == nftTexture;
  // This reply answers the oldest request still owed one; it is this download's only when no
  // older one is owed.
  const bool Ours = awaitingReply_ && pendingReplies_.size() == 1;
  if (!pendingReplies_.empty()) pendingReplies_.pop_front();
  Context.PendingFileType =
      pendingReplies_.empty() ? std::nullopt : std::optional<uint8_t>(pendingReplies_.front());
  uint16_t Status = 0;
  uint32_t AnnouncedSize = 0;
  std::string ReplyName;
  const bool Read =
      Reader.ReadU16(Status) &&
      (Status != ftsOk ||
       (Reader.ReadU32(AnnouncedSize) &&
        (!PendingTexture || ReceiveString(Reader, 1, kMaxTransferNameBytes, ReplyName))));
  if (!Ours) {
    // The peer serves a file nobody waits for any more: let it end.
    if (Read && Status == ftsOk) WriteU8(Stream, MessageByte(nmFileReceived));
    return;
  }
  awaitingReply_ = false;
  if (!Read) return FailDownload(kFileTransferBadPeerData, Stream);
  switch (Status) {
    case ftsOk:
      break;
    case ftsDownloadInUse:
    case ftsFileNotFound:
    case ftsAccessDenied:
    case ftsCouldNotOpenFile:
    case ftsInvalidFileName:
      EndDownload();
      // Maps 401 to 405 onto 41 to 45. Nothing is sent back, as a peer that refused has no file
      // open for this request.
      if (OnError) OnError(*this, Status - 360);
      return;
    default:
      return FailDownload(kFileTransferBadPeerData, Stream);
  }
  Size = AnnouncedSize;
  // The smaller bound wins, and the test runs before a file is created. Size is already set, so
  // the error handler can show what was announced.
  if (Size > std::min(maxIncomingSize_, MaxDownloadBytes(FileType))) {
    return FailDownload(kFileTransferTooLarge, Stream);
  }
  if (!BeginIncomingFile(ReplyName, Stream)) return;
  Received = 0;
  Receiving = true;
  // Sent even when Size is 0: the empty last block it brings back is what completes an empty file.
  WriteDataRequest(Stream, 0);
  nextRequestOffset_ = kFileTransferBlockBytes;
  RequestNextBlocks(Stream);
  if (OnStarted) OnStarted(*this, Size);
}

bool TQorvex_NetworkFileTransfer::BeginIncomingFile(std::string_view ReplyName, TStream& Stream) {
  // Taken from FinalName rather than GetFolder so that a map's or gallery's sub-folder is kept.
  std::string Folder = FinalName.substr(0, FinalName.rfind('\\') + 1);
  if (FileType == nftTexture) {
    // A texture package arrives under the name the peer opened, without its folder parts.
    const std::string_view Bare = AfterLastSeparator(ReplyName, "\\/");
    if (!IsBareFileName(Bare)) {
      FailDownload(kFileTransferBadPeerData, Stream);
      return false;
    }
    Folder = GetFolder(nftTexture, true);
    FinalName = Folder + std::string(Bare);
    if (UseTempFile) TempName = NewTempFileName();
  }
  std::string TempPath;
  if (UseTempFile && !TempName.empty()) {
    TargetName = Folder + TempName;
    TempPath = TargetName;
  } else {
    TargetName = FinalName;
    // Written under a temporary name all the same, so the old file stays whole until the end.
    TempPath = Folder + NewTempFileName();
  }
  const std::filesystem::path TempDisk = DiskPath(TempPath);
  try {
    // A map's or gallery's sub-folder may not exist yet, and creating the file would then fail.
    std::filesystem::create_directories(TempDisk.parent_path());
    // An old file (or a link placed there) of the temporary name goes; the new one is created
    // exclusively, so a link appearing meanwhile is refused, never followed.
    ::unlink(TempDisk.c_str());
    const std::string TempString = TempDisk.string();
    IncomingStream = std::make_unique<TAtomicFile>(
        DiskPath(FinalName).string(), [&TempString](const std::string& Target, int Attempt) {
          // The chosen name is tried first; later attempts take random names.
          return Attempt == 0 ? TempString : RandomTempName(Target, Attempt);
        });
  } catch (const std::exception&) {
    FailDownload(kFileTransferLocalFileFailed, Stream);
    return false;
  }
  return true;
}

void TQorvex_NetworkFileTransfer::RequestNextBlocks(TStream& Stream) {
  const uint64_t Window = uint64_t{kMaxOutstandingDataRequests} * kFileTransferBlockBytes;
  // With 1025-byte blocks the window is 65600 bytes. At the start Received is 0 and offset 0 is
  // already requested, so offsets 1025 to 64575 add 63 requests, 64 in all; after that each full
  // block received frees one more. The 64-bit sum cannot wrap near the top of a 32-bit size.
  while (nextRequestOffset_ < Size && nextRequestOffset_ < Received + Window) {
    WriteDataRequest(Stream, static_cast<uint32_t>(nextRequestOffset_));
    nextRequestOffset_ += kFileTransferBlockBytes;
  }
}

void TQorvex_NetworkFileTransfer::HandleData(bool Last, TNetReader& Reader, TStream& Stream) {
  std::string_view Bytes;
  // Blocks requested before a download ended may still arrive; they are read and dropped.
  if (!Reader.ReadCounted16(Bytes) || !Receiving) return;
  // Cannot go below zero, as no block is accepted beyond Size. For Size 3000 the expected lengths
  // are 1025, 1025 and 950, the last of which must come as nmFileLastData.
  const std::size_t Expected =
      std::min<std::size_t>(kFileTransferBlockBytes, std::size_t{Size} - Received);
  const bool Ends = Received + Bytes.size() == Size;
  // The flag catches a repeated last block: with Received equal to Size an empty one would pass
  // the other two tests.
  if (lastBlockReceived_ || Bytes.size() != Expected || Last != Ends) {
    return FailDownload(kFileTransferBadPeerData, Stream);
  }
  try {
    IncomingStream->Stream().WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  } catch (const EStreamError&) {
    return FailDownload(kFileTransferLocalFileFailed, Stream);
  }
  Received += static_cast<uint32_t>(Bytes.size());
  if (Last) {
    lastBlockReceived_ = true;
    WriteU8(Stream, MessageByte(nmFileReceived));
  } else {
    RequestNextBlocks(Stream);
  }
  // Raised last, after the state is settled, as the handler may close the download.
  if (OnProgress) OnProgress(*this, Received);
}

void TQorvex_NetworkFileTransfer::HandleDone(TNetReader& Reader, TStream& Stream) {
  uint16_t Ignored = 0;
  Reader.ReadU16(Ignored);
  // Also the normal end after a refused or closed download, whose nmFileReceived the peer answers
  // with done.
  if (!Receiving) return;
  if (!lastBlockReceived_) return FailDownload(kFileTransferBadPeerData, Stream);
  try {
    IncomingStream->Commit();
  } catch (const EStreamError&) {
    // FailDownload is not used here: the peer's done means it has already closed its side, so no
    // nmFileReceived is owed.
    IncomingStream.reset();
    EndDownload();
    if (OnError) OnError(*this, kFileTransferLocalFileFailed);
    return;
  }
  EndDownload();
  if (OnFinished) OnFinished(*this);
}

void TQorvex_NetworkFileTransfer::FailDownload(int Code, TStream& Stream) {
  // Ends first, then reports, so Downloading() is false inside OnError; Size and the names stay
  // readable there.
  EndDownload();
  WriteU8(Stream, MessageByte(nmFileReceived));
  if (OnError) OnError(*this, Code);
}

}  // namespace qorvex
