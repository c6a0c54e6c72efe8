#pragma once
// TQorvex_NetworkFileTransfer: copies maps, texture packages, player models, galleries and
// playlist packages over a game connection (messages 30 to 36). One object sits at each end of
// a connection; it serves the files its peer asks for and downloads the files its own side asks
// for, the two directions with separate state. It is socket-free: the owner hands it each
// message of ids 30 to 36 with the connection's frame context and sends what it writes.
//
// Every name, size and byte comes from the peer, so this object decides what touches the disk:
// - Serving: only the types the owner allows (SetServedTypes), only names confined below the
//   type's folder (405 otherwise), only regular files, the exact name first and then the name
//   without regard to case. The served file stays open from the request to the peer's 35; a
//   request at or past its end gets an empty last block, so a 0-byte download ends too.
// - Receiving: a download runs from a successful RequestFile until it is done, fails or is
//   closed. Its bytes go to a temporary file in the target folder, created exclusively (never
//   through a link); the final file is replaced by a rename only after the last block arrived
//   whole and the peer's 36 followed. The announced size must be within the type's bound
//   (MaxDownloadBytes), or nothing is created. Every block must be the full 1025 bytes or the
//   remainder, in order, within the announced size; a refused, failed or cut-off download
//   removes its temporary file and sends [35] so the peer ends its serving. OnError gets 41 to
//   45 for the peer's statuses, 46 when the peer's data broke a check, 47 when the local file
//   failed, 48 when the announced size was beyond the bound (then in Size).
// - Pace: up to kMaxOutstandingDataRequests data requests are kept outstanding, so a receiver
//   that reads once per frame still fetches a block per round trip.
// Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qorvex {

class TAtomicFile;
class TFileStream;
class TNetReader;
class TPackageFileNameList;
class TStream;
struct TNetFrameContext;
struct TQorvexServerSettings;

enum TNetFileType : uint8_t {
  nftMap = 0,
  nftTexture = 1,
  nftModel = 2,
  nftGallery = 3,
  nftSound = 4,
};

enum TFileTransferStatus : uint16_t {
  ftsOk = 0,
  ftsDownloadInUse = 401,
  ftsFileNotFound = 402,
  ftsAccessDenied = 403,
  ftsCouldNotOpenFile = 404,
  ftsInvalidFileName = 405,
};

// OnError codes beyond the statuses' 41 to 45 (status - 360).
inline constexpr int kFileTransferBadPeerData = 46;
inline constexpr int kFileTransferLocalFileFailed = 47;
inline constexpr int kFileTransferTooLarge = 48;

// The largest download of each type: generous for real packages, far below what would fill a
// disk with one announcement. A player model package holds a few MD3 meshes and their skins
// (a few MiB); maps, texture packages, galleries and playlist packages may hold much more.
inline constexpr uint32_t kMaxModelPackageBytes = uint32_t{64} << 20;
inline constexpr uint32_t kMaxContentPackageBytes = uint32_t{2} << 30;
// kMaxModelPackageBytes for models, kMaxContentPackageBytes for every other type.
uint32_t MaxDownloadBytes(uint8_t Type);

inline constexpr std::size_t kFileTransferBlockBytes = 1025;
inline constexpr int kMaxOutstandingDataRequests = 64;

// The regular file that the confined relative Name ("\" separators) stands for below Folder
// (system paths, Folder ending with "\"): the exact name, else each component found without
// regard to case; empty when none. The caller checks Name with IsConfinedRelativeName first.
std::string FindServedFile(const std::string& Folder, const std::string& Name);

class TQorvex_NetworkFileTransfer {
 public:
  using TErrorEvent = std::function<void(TQorvex_NetworkFileTransfer& Sender, int Code)>;
  using TStartedEvent = std::function<void(TQorvex_NetworkFileTransfer& Sender, uint32_t Size)>;
  using TProgressEvent =
      std::function<void(TQorvex_NetworkFileTransfer& Sender, uint32_t Received)>;
  using TFinishedEvent = std::function<void(TQorvex_NetworkFileTransfer& Sender)>;

  TQorvex_NetworkFileTransfer();  // Create
  // Closes both directions (an unfinished download's temporary file is removed).
  ~TQorvex_NetworkFileTransfer();
  TQorvex_NetworkFileTransfer(const TQorvex_NetworkFileTransfer&) = delete;
  TQorvex_NetworkFileTransfer& operator=(const TQorvex_NetworkFileTransfer&) = delete;

  // Incoming: the file being written (the temporary name with UseTempFile, else the final name).
  std::string TargetName;
  uint32_t Size = 0;
  uint32_t Received = 0;
  std::unique_ptr<TFileStream> OutgoingStream;
  bool Serving = false;
  std::unique_ptr<TAtomicFile> IncomingStream;
  bool Receiving = false;
  // Whose FilesDownloadable governs serving; null for no restriction. Borrowed: the owner keeps
  // it alive while this object serves.
  const TQorvexServerSettings* Settings = nullptr;
  // The texture-package index that maps a requested package name to its file; null for none.
  // Borrowed like Settings.
  const TPackageFileNameList* Level = nullptr;
  TNetFileType FileType = nftMap;
  std::string RequestedName;  // the bare file name of the incoming request
  bool UseTempFile = false;
  std::string TempName;
  std::string FinalName;
  std::string ServedFileName;
  uint32_t ServedSize = 0;
  TErrorEvent OnError;
  TStartedEvent OnStarted;
  TProgressEvent OnProgress;
  TFinishedEvent OnFinished;

  // Starts a download of Name (sent as given) and writes [30][u8 type][str Name] into Stream;
  // Context (the connection's framing) learns the pending type, which decides whether the
  // reply carries a file name. False, nothing written, while a download runs, or when Name is
  // longer than 256 bytes or its bare name is no file name (IsBareFileName); maps and galleries
  // must also be confined relative names, as they are stored under them below the type's
  // folder (the lobby looks for them there); other types keep the bare name.
  bool RequestFile(TNetFileType Type, std::string_view Name, TStream& Stream,
                   TNetFrameContext& Context);
  // Handles one message of ids 30 to 36 (false for any other id, nothing read). An answer goes
  // into Stream, for the caller to send at once; Answered tells whether one was written.
  // Context is the connection's framing, the same for every call.
  bool HandleMessage(TNetFrameContext& Context, uint8_t Id, TNetReader& Reader, TStream& Stream,
                     bool& Answered);
  // Closes the outgoing or the incoming direction (a download's temporary file is removed).
  void CloseFile(bool Outgoing);
  // The connection ended: both directions closed, and the replies owed on it forgotten (a new
  // connection's first reply answers its own first request).
  void ConnectionEnded();
  // Both ignored while a download runs.
  void SetUseTempFile(bool Value);
  void MakeTempFileName();
  // "Temp_" and two CRC-32 values of the current date-time, each as upper-case hex of at least
  // 6 digits.
  static std::string NewTempFileName();
  std::string GetTargetFileName() const { return UseTempFile ? FinalName : TargetName; }
  // The user side when asked for and the user folders are in use, else the program side; the
  // program folder for a type outside the table.
  static std::string GetFolder(uint8_t Type, bool UserSide);

  // The types this end serves (bit n for type n, types 0 to 4 only); all five by default. The
  // viewer serves only models, the one kind a server asks a visitor for.
  void SetServedTypes(uint8_t TypeBits) { servedTypes_ = TypeBits & kAllFileTypeBits; }
  // A bound below the type's (MaxDownloadBytes) for every download; none by default.
  void SetMaxIncomingSize(uint32_t Bytes) { maxIncomingSize_ = Bytes; }
  // A download is running: from a successful RequestFile until done, failed or closed.
  bool Downloading() const { return downloading_; }

  static constexpr uint8_t kAllFileTypeBits = 0x1F;

 private:
  void HandleRequest(TNetReader& Reader, TStream& Stream);
  void HandleDataRequest(TNetReader& Reader, TStream& Stream);
  void HandleReply(TNetFrameContext& Context, TNetReader& Reader, TStream& Stream);
  void HandleData(bool Last, TNetReader& Reader, TStream& Stream);
  void HandleDone(TNetReader& Reader, TStream& Stream);
  // Opens the requested file for serving; the status to answer.
  TFileTransferStatus OpenServedFile(uint8_t Type, const std::string& Name);
  // Creates the temporary file for the reply's announced download; false after failing it.
  bool BeginIncomingFile(std::string_view ReplyName, TStream& Stream);
  void RequestNextBlocks(TStream& Stream);
  // Ends the download: temporary file removed, [35] sent, OnError(Code).
  void FailDownload(int Code, TStream& Stream);
  void EndDownload();

  uint8_t servedTypes_ = kAllFileTypeBits;
  uint32_t maxIncomingSize_ = UINT32_MAX;
  bool downloading_ = false;
  bool awaitingReply_ = false;
  bool lastBlockReceived_ = false;
  // The download's name below the type's folder: the bare name, or the confined relative name
  // of a map or gallery.
  std::string localName_;
  // The file type of each request sent whose reply has not come, oldest first (a download
  // closed while awaiting its reply still gets one); the front frames the next reply.
  std::deque<uint8_t> pendingReplies_;
  uint64_t nextRequestOffset_ = 0;
};

}  // namespace qorvex
