#include "net/file_transfer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/local_clock.h"
#include "core/memory_stream.h"
#include "core/package_file_name_list.h"
#include "net/net_message_id.h"
#include "net/net_string.h"
#include "net/server_settings.h"
#include "platform/disk_path.h"
#include "support/engine_folders.h"
#include "support/file_transfer_pipe.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"
#include "support/wire_bytes.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TTransferPipe;
using test::WriteFileBytes;
using MessageIds = std::vector<uint8_t>;
using enum TNetMessageId;
constexpr uint8_t MessageByte(TNetMessageId Message) { return static_cast<uint8_t>(Message); }
constexpr uint8_t kDataRequest = MessageByte(nmFileDataRequest);
constexpr uint8_t kReceived = MessageByte(nmFileReceived);

// The engine's folders and the map folders below one temporary folder, with the storage choice.
class TransferFolders {
 public:
  explicit TransferFolders(bool ApplicationFolder) {
    saved_.Save(MapsFolder, UserMapsFolder, ProgramFolder, UseApplicationFolder);
    MapsFolder = Folder(engine_.Root() / "Data" / "Maps");
    UserMapsFolder = Folder(engine_.Root() / "User" / "Maps");
    ProgramFolder = Folder(engine_.Root());
    UseApplicationFolder = ApplicationFolder;
  }

  fs::path Root() const { return engine_.Root(); }
  // The disk path of Name below the system folder Folder, its folders created.
  static fs::path Disk(const std::string& Folder, const std::string& Name) {
    const fs::path Path = DiskPath(Folder + Name);
    fs::create_directories(Path.parent_path());
    return Path;
  }
  // Every file below Root, relative to it.
  std::set<std::string> AllFiles() const {
    std::set<std::string> Files;
    for (const auto& Entry : fs::recursive_directory_iterator(Root())) {
      if (!Entry.is_directory()) Files.insert(fs::relative(Entry.path(), Root()).string());
    }
    return Files;
  }

 private:
  static std::string Folder(const fs::path& Path) {
    fs::create_directories(Path);
    return SystemPath(Path) + "\\";
  }

  test::EngineFolders engine_;
  test::ScopedValues saved_;
};

std::string Pattern(std::size_t Bytes, unsigned Seed = 7) {
  std::string Result(Bytes, '\0');
  for (std::size_t Index = 0; Index < Bytes; ++Index) {
    Seed = Seed * 134775813u + 1;
    Result[Index] = static_cast<char>(Seed >> 24);
  }
  return Result;
}

// Messages as a peer writes them.
using test::Str;
using test::U16;
using test::U32;
std::string Request(uint8_t Type, const std::string& Name) {
  return std::string(1, MessageByte(nmFileRequest)) + static_cast<char>(Type) + Str(Name);
}
std::string Reply(uint16_t Status) {
  return std::string(1, MessageByte(nmFileReply)) + U16(Status);
}
std::string ReplyOk(uint32_t Size) { return Reply(ftsOk) + U32(Size); }
std::string Block(bool Last, const std::string& Bytes) {
  return std::string(1, Last ? MessageByte(nmFileLastData) : MessageByte(nmFileData)) + Str(Bytes);
}
std::string Done() { return std::string(1, MessageByte(nmFileDone)) + U16(0); }
std::string Received() { return std::string(1, kReceived); }

// The ids of a run of whole messages written by one end.
MessageIds IdsOf(std::string_view Bytes, TNetDirection Direction = TNetDirection::ToServer) {
  TNetInbox Inbox(Direction);
  Inbox.Append(Bytes);
  MessageIds Result;
  TNetFrameContext Context(Direction);
  while (std::optional<TNetMessage> Message = Inbox.NextMessage(Context))
    Result.push_back(Message->Id);
  return Result;
}

// The events of one transfer object, as text; progress as its count and last value.
struct TEventLog {
  explicit TEventLog(TQorvex_NetworkFileTransfer& Transfer) {
    Transfer.OnError = [this](TQorvex_NetworkFileTransfer&, int Code) {
      Events.push_back("error " + std::to_string(Code));
    };
    Transfer.OnStarted = [this](TQorvex_NetworkFileTransfer&, uint32_t Size) {
      Events.push_back("started " + std::to_string(Size));
    };
    Transfer.OnProgress = [this](TQorvex_NetworkFileTransfer&, uint32_t Got) {
      Last = Got;
      ++Progress;
    };
    Transfer.OnFinished = [this](TQorvex_NetworkFileTransfer&) { Events.push_back("finished"); };
  }
  std::vector<std::string> Events;
  uint32_t Last = 0;
  int Progress = 0;
};

// --- Downloads through the pipe, both storage choices, with and without temporary names ------

struct TDownloadCase {
  const char* Title;
  TNetFileType Type;
  const char* Asked;   // the name requested
  const char* Served;  // where the file lies below the type's program folder
  const char* Stored;  // where it arrives below the type's user-side folder
  std::size_t Bytes;
  MessageIds ServerSent;  // ids of the data blocks
};

const TDownloadCase kDownloads[] = {
    {"MapInSubFolder", nftMap, "sub\\x.qMp", "sub/x.qMp", "sub\\x.qMp", 3000, {31, 33, 33, 34, 36}},
    {"GalleryInSubFolder", nftGallery, "Sub\\G.qtp", "Sub/G.qtp", "Sub\\G.qtp", 10, {31, 34, 36}},
    {"ModelByBareName", nftModel, "Hero.qMd", "Hero.qMd", "Hero.qMd", 1025, {31, 34, 36}},
    {"SoundOfTwoBlocks", nftSound, "Songs.qPl", "Songs.qPl", "Songs.qPl", 1026, {31, 33, 34, 36}},
    {"EmptyFile", nftModel, "Empty.qMd", "Empty.qMd", "Empty.qMd", 0, {31, 34, 36}},
    {"NameDifferingInCase", nftSound, "LOUD.qpl", "loud.QPL", "LOUD.qpl", 5, {31, 34, 36}},
    {"TextureByPackageName",
     nftTexture,
     "Marble",
     "marble_pack.qtp",
     "marble_pack.qtp",
     77,
     {31, 34, 36}},
};

struct TDownloadParam {
  TDownloadCase Case;
  bool ApplicationFolder;
  bool UseTempFile;
};

class FileTransferDownload : public ::testing::TestWithParam<TDownloadParam> {};

TEST_P(FileTransferDownload, ArrivesWholeUnderItsLocalName) {
  const TDownloadParam& Param = GetParam();
  const TDownloadCase& Case = Param.Case;
  TransferFolders Folders(Param.ApplicationFolder);
  const std::string Bytes = Pattern(Case.Bytes);
  WriteFileBytes(
      TransferFolders::Disk(TQorvex_NetworkFileTransfer::GetFolder(Case.Type, false), Case.Served),
      Bytes);
  TPackageFileNameList Index;
  Index.Add("Marble", "marble_pack.qtp");

  TTransferPipe Pipe;
  Pipe.Server.Transfer.Level = &Index;
  Pipe.Viewer.Transfer.UseTempFile = Param.UseTempFile;
  Pipe.Viewer.Transfer.TempName = "DWNTEMP.~DAT";
  TEventLog Log(Pipe.Viewer.Transfer);
  const std::string Asked = Pipe.Viewer.Request(Case.Type, Case.Asked);
  ASSERT_EQ(Asked, Request(Case.Type, Case.Asked)) << "the name goes to the peer as given";
  Pipe.Run(Asked);

  const std::string Stored = TQorvex_NetworkFileTransfer::GetFolder(Case.Type, true) + Case.Stored;
  EXPECT_EQ(Log.Events,
            (std::vector<std::string>{"started " + std::to_string(Case.Bytes), "finished"}));
  EXPECT_EQ(Pipe.Viewer.Transfer.GetTargetFileName(), Stored);
  EXPECT_EQ(ReadFileBytes(DiskPath(Stored)), Bytes);
  EXPECT_EQ(Log.Last, Case.Bytes);
  MessageIds Blocks;
  for (uint8_t Id : Pipe.Viewer.ReceivedIds) Blocks.push_back(Id);
  EXPECT_EQ(Blocks, Case.ServerSent);
  EXPECT_FALSE(Pipe.Viewer.Transfer.Downloading());
  EXPECT_FALSE(Pipe.Server.Transfer.Serving) << "the 35 ended the serving";
  // Nothing but the served and the stored file.
  std::set<std::string> Expected{
      fs::relative(DiskPath(TQorvex_NetworkFileTransfer::GetFolder(Case.Type, false) + Case.Served),
                   Folders.Root())
          .string(),
      fs::relative(DiskPath(Stored), Folders.Root()).string()};
  EXPECT_EQ(Folders.AllFiles(), Expected);
}

std::vector<TDownloadParam> DownloadParams() {
  std::vector<TDownloadParam> Params;
  for (const TDownloadCase& Case : kDownloads) {
    for (bool ApplicationFolder : {false, true}) {
      for (bool UseTempFile : {false, true})
        Params.push_back({Case, ApplicationFolder, UseTempFile});
    }
  }
  return Params;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileTransferDownload, ::testing::ValuesIn(DownloadParams()),
                         [](const ::testing::TestParamInfo<TDownloadParam>& Info) {
                           return std::string(Info.param.Case.Title) +
                                  (Info.param.ApplicationFolder ? "_ProgramFolders"
                                                                : "_UserFolders") +
                                  (Info.param.UseTempFile ? "_TempName" : "");
                         });

TEST(FileTransfer, ATextureReplyNameLosesItsFolderParts) {
  TransferFolders Folders(false);
  TTransferPipe Pipe;
  TEventLog Log(Pipe.Viewer.Transfer);
  const std::string Asked = Pipe.Viewer.Request(nftTexture, "Real");
  ASSERT_FALSE(Asked.empty());
  std::string Answer = Pipe.Viewer.Deliver(Reply(ftsOk) + U32(3) + Str("pkgs\\real.qtp"));
  EXPECT_EQ(IdsOf(Answer), (MessageIds{kDataRequest}));
  Answer = Pipe.Viewer.Deliver(Block(true, "abc"));
  EXPECT_EQ(IdsOf(Answer), (MessageIds{kReceived}));
  Pipe.Viewer.Deliver(Done());
  EXPECT_EQ(ReadFileBytes(DiskPath(UserTexturesFolder + "real.qtp")), "abc");
  EXPECT_EQ(Log.Events.back(), "finished");
}

TEST(FileTransfer, RequestRefusesNamesItCannotStoreAndASecondDownload) {
  TransferFolders Folders(false);
  TTransferPipe Pipe;
  const struct {
    TNetFileType Type;
    std::string Name;
  } kRefused[] = {{nftModel, ""},
                  {nftModel, "x\\.."},
                  {nftModel, "a\\."},
                  {nftModel, "m\x01.qMd"},
                  {nftModel, std::string(256, 'm')},
                  {nftModel, std::string(257, 'm')},
                  {nftMap, "..\\x.qMp"},
                  {nftMap, "C:x.qMp"},
                  {nftGallery, "\\G.qtp"}};
  for (const auto& Case : kRefused)
    EXPECT_EQ(Pipe.Viewer.Request(Case.Type, Case.Name), "") << Case.Name;
  EXPECT_FALSE(Pipe.Viewer.Transfer.Downloading());
  // A model may name a folder: it is stored under its bare name.
  ASSERT_NE(Pipe.Viewer.Request(nftModel, "models/Hero.qMd"), "");
  EXPECT_EQ(Pipe.Viewer.Transfer.TargetName, UserModelsFolder + "Hero.qMd");
  EXPECT_EQ(Pipe.Viewer.Request(nftModel, "Other.qMd"), "")
      << "one download at a time, also before the reply";
}

TEST(FileTransfer, TheOldFileIsReplacedOnlyAfterTheDone) {
  for (bool UseTempFile : {false, true}) {
    TransferFolders Folders(false);
    WriteFileBytes(TransferFolders::Disk(MapsFolder, "x.qMp"), "new map bytes");
    const fs::path Old = TransferFolders::Disk(UserMapsFolder, "x.qMp");
    WriteFileBytes(Old, "old");
    TTransferPipe Pipe;
    Pipe.Viewer.Transfer.UseTempFile = UseTempFile;
    std::string ToServer = Pipe.Viewer.Request(nftMap, "x.qMp");
    std::string ToViewer;
    while (true) {
      ToViewer = Pipe.Server.Deliver(ToServer);
      if (IdsOf(ToViewer) == MessageIds{MessageByte(nmFileDone)}) break;
      ToServer = Pipe.Viewer.Deliver(ToViewer);
      EXPECT_EQ(ReadFileBytes(Old), "old");
    }
    EXPECT_EQ(ReadFileBytes(Old), "old");
    Pipe.Viewer.Deliver(ToViewer);
    EXPECT_EQ(ReadFileBytes(Old), "new map bytes");
  }
}

TEST(FileTransfer, MakeTempFileNameFollowsTheClock) {
  const struct {
    double Now;
    const char* Name;
  } kNames[] = {{45000.5, "Temp_2504796F10398571"}, {45005.961, "Temp_0BA6048419619E"}};
  for (const auto& Case : kNames) {
    static double Now;
    Now = Case.Now;
    SetLocalClock([] { return Now; });
    TQorvex_NetworkFileTransfer Transfer;
    Transfer.MakeTempFileName();
    EXPECT_EQ(Transfer.TempName, Case.Name);
  }
  SetLocalClock(nullptr);
}

// --- Serving ---------------------------------------------------------------------------------

struct TServeCase {
  const char* Title;
  std::string RequestBytes;
  uint16_t Status;
};

class FileTransferServe : public ::testing::TestWithParam<TServeCase> {};

TEST_P(FileTransferServe, AnswersTheStatus) {
  TransferFolders Folders(false);
  WriteFileBytes(TransferFolders::Disk(MapsFolder, "sub/x.qMp"), "map");
  WriteFileBytes(TransferFolders::Disk(MapsFolder, "x"), "map");
  WriteFileBytes(TransferFolders::Disk(GalleriesFolder, "G.qtp"), "gallery");
  fs::create_directories(DiskPath(MapsFolder + "Folder.qMp"));
  WriteFileBytes(TransferFolders::Disk(ProgramFolder, "server_config.ini"), "secret");
  test::TTransferEnd Server(TNetDirection::ToServer);
  Server.Transfer.SetServedTypes((1 << nftMap) | (1 << nftModel));
  const std::string Answer = Server.Deliver(GetParam().RequestBytes);
  ASSERT_GE(Answer.size(), 3u);
  EXPECT_EQ(Answer.substr(0, 3), Reply(GetParam().Status));
  EXPECT_EQ(Server.Transfer.Serving, GetParam().Status == ftsOk);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileTransferServe,
    ::testing::Values(TServeCase{"SubFolder", Request(nftMap, "sub\\x.qMp"), ftsOk},
                      TServeCase{"SubFolderWithSlash", Request(nftMap, "sub/x.qMp"), ftsOk},
                      TServeCase{"SubFolderInOtherCase", Request(nftMap, "SUB\\X.QMP"), ftsOk},
                      TServeCase{"ParentFirst", Request(nftMap, "..\\x"), ftsInvalidFileName},
                      TServeCase{"ParentInside", Request(nftMap, "a/../x"), ftsInvalidFileName},
                      TServeCase{"LeadingBackslash", Request(nftMap, "\\x"), ftsInvalidFileName},
                      TServeCase{"LeadingSlash", Request(nftMap, "/x"), ftsInvalidFileName},
                      TServeCase{"Drive", Request(nftMap, "C:x"), ftsInvalidFileName},
                      TServeCase{"ParentLast", Request(nftMap, "a\\x\\.."), ftsInvalidFileName},
                      TServeCase{"NulByte", Request(nftMap, std::string("x\0y", 3)),
                                 ftsInvalidFileName},
                      TServeCase{"ControlByte", Request(nftMap, "x\x1Fy"), ftsInvalidFileName},
                      TServeCase{"Missing", Request(nftMap, "none.qMp"), ftsFileNotFound},
                      TServeCase{"AFolder", Request(nftMap, "Folder.qMp"), ftsFileNotFound},
                      TServeCase{"TypeOther", Request(7, "server_config.ini"), ftsAccessDenied},
                      TServeCase{"TypeNotServed", Request(nftGallery, "G.qtp"), ftsAccessDenied}),
    [](const ::testing::TestParamInfo<TServeCase>& Info) { return Info.param.Title; });

TEST(FileTransfer, FilesDownloadableFalseDeniesOnBothSides) {
  TransferFolders Folders(false);
  WriteFileBytes(TransferFolders::Disk(ModelsFolder, "Hero.qMd"), "model");
  TQorvexServerSettings Settings;
  Settings.FilesDownloadable = false;
  // The server asks the viewer for its model; the viewer's object holds the server's settings.
  for (const bool ViewerServes : {false, true}) {
    TTransferPipe Pipe;
    test::TTransferEnd& Serving = ViewerServes ? Pipe.Viewer : Pipe.Server;
    test::TTransferEnd& Asking = ViewerServes ? Pipe.Server : Pipe.Viewer;
    Serving.Transfer.Settings = &Settings;
    TEventLog Log(Asking.Transfer);
    const std::string Asked = Asking.Request(nftModel, "Hero.qMd");
    Asking.Deliver(Serving.Deliver(Asked));
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"error 43"}));
    EXPECT_FALSE(Asking.Transfer.Downloading());
  }
}

TEST(FileTransfer, AnUnreadableFileGives404) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TransferFolders Folders(false);
  const fs::path File = TransferFolders::Disk(MapsFolder, "locked.qMp");
  WriteFileBytes(File, "x");
  fs::permissions(File, fs::perms::none);
  test::TTransferEnd Server(TNetDirection::ToServer);
  EXPECT_EQ(Server.Deliver(Request(nftMap, "locked.qMp")), Reply(ftsCouldNotOpenFile));
}

TEST(FileTransfer, AFileBeyondTheSizeFieldGives404) {
  TransferFolders Folders(false);
  const fs::path File = TransferFolders::Disk(MapsFolder, "huge.qMp");
  WriteFileBytes(File, "");
  fs::resize_file(File, uintmax_t{1} << 32);  // sparse: no bytes written
  test::TTransferEnd Server(TNetDirection::ToServer);
  EXPECT_EQ(Server.Deliver(Request(nftMap, "huge.qMp")), Reply(ftsCouldNotOpenFile));
  EXPECT_FALSE(Server.Transfer.Serving);
}

TEST(FileTransfer, ASecondRequestWhileServingGets401AndTheFirstCompletes) {
  TransferFolders Folders(false);
  const std::string Bytes = Pattern(2000);
  WriteFileBytes(TransferFolders::Disk(MapsFolder, "a.qMp"), Bytes);
  test::TTransferEnd Server(TNetDirection::ToServer);
  test::TTransferEnd Viewer(TNetDirection::ToClient);
  TEventLog Log(Viewer.Transfer);
  std::string ToViewer = Server.Deliver(Viewer.Request(nftMap, "a.qMp"));
  EXPECT_EQ(Server.Deliver(Request(nftMap, "a.qMp")), Reply(ftsDownloadInUse));
  std::string ToServer = Viewer.Deliver(ToViewer);
  while (!ToServer.empty()) ToServer = Viewer.Deliver(Server.Deliver(ToServer));
  EXPECT_EQ(Log.Events.back(), "finished");
  EXPECT_EQ(ReadFileBytes(DiskPath(UserMapsFolder + "a.qMp")), Bytes);
}

TEST(FileTransfer, DataRequestsAtOrPastTheEndGetAnEmptyLastBlock) {
  TransferFolders Folders(false);
  WriteFileBytes(TransferFolders::Disk(MapsFolder, "a.qMp"), "12345");
  test::TTransferEnd Server(TNetDirection::ToServer);
  ASSERT_EQ(Server.Deliver(Request(nftMap, "a.qMp")), ReplyOk(5));
  const std::string Request32 = std::string(1, kDataRequest);
  EXPECT_EQ(Server.Deliver(Request32 + U32(2)), Block(true, "345"));
  EXPECT_EQ(Server.Deliver(Request32 + U32(5)), Block(true, ""));
  EXPECT_EQ(Server.Deliver(Request32 + U32(0xFFFFFFFF)), Block(true, ""));
  EXPECT_EQ(Server.Deliver(Received()), Done());
  EXPECT_EQ(Server.Deliver(Request32 + U32(0)), "") << "nothing is served any more";
}

TEST(FileTransfer, AServedFileReplacedByRenameKeepsServingItsOldBytes) {
  TransferFolders Folders(false);
  const fs::path File = TransferFolders::Disk(MapsFolder, "a.qMp");
  WriteFileBytes(File, "old bytes");
  test::TTransferEnd Server(TNetDirection::ToServer);
  ASSERT_EQ(Server.Deliver(Request(nftMap, "a.qMp")), ReplyOk(9));
  WriteFileBytes(File.string() + ".new", "new");
  fs::rename(File.string() + ".new", File);
  EXPECT_EQ(Server.Deliver(std::string(1, kDataRequest) + U32(0)), Block(true, "old bytes"));
}

// --- Hostile peers ---------------------------------------------------------------------------

struct THostileCase {
  const char* Title;
  TNetFileType Type;
  std::string PeerBytes;  // everything the peer sends after the request
  std::vector<std::string> Events;
  MessageIds Answered;  // the ids the viewer sent after its request
};

const std::string kFull = Pattern(1025);
constexpr uint32_t kMaxSize = 5000;

const THostileCase kHostile[] = {
    {"SizeAboveTheLimit", nftMap, ReplyOk(kMaxSize + 1), {"error 48"}, {kReceived}},
    {"LongBlockIsConsumed",
     nftMap,
     ReplyOk(3000) + Block(false, Pattern(2000)) + Reply(ftsOk) + U32(1),
     {"started 3000", "error 46"},
     {kDataRequest, kDataRequest, kDataRequest, kReceived, kReceived}},
    {"MoreThanAnnounced",
     nftMap,
     ReplyOk(10) + Block(true, Pattern(11)),
     {"started 10", "error 46"},
     {kDataRequest, kReceived}},
    {"ShortBlock",
     nftMap,
     ReplyOk(2000) + Block(false, Pattern(1000)),
     {"started 2000", "error 46"},
     {kDataRequest, kDataRequest, kReceived}},
    {"LastBlockEarly",
     nftMap,
     ReplyOk(2000) + Block(true, kFull),
     {"started 2000", "error 46"},
     {kDataRequest, kDataRequest, kReceived}},
    {"DoneEarly",
     nftMap,
     ReplyOk(2000) + Block(false, kFull) + Done(),
     {"started 2000", "error 46"},
     {kDataRequest, kDataRequest, kReceived}},
    {"BlockAfterTheLast",
     nftMap,
     ReplyOk(3) + Block(true, "abc") + Block(true, "") + Done(),
     {"started 3", "error 46"},
     {kDataRequest, kReceived, kReceived}},
    {"StatusOutsideTheTable", nftMap, Reply(400), {"error 46"}, {kReceived}},
    {"ReplyNameParent", nftTexture, ReplyOk(3) + Str(".."), {"error 46"}, {kReceived}},
    {"ReplyNameEndsInParent", nftTexture, ReplyOk(3) + Str("a\\.."), {"error 46"}, {kReceived}},
    {"ReplyNameEmpty", nftTexture, ReplyOk(3) + Str(""), {"error 46"}, {kReceived}},
    {"ReplyNameControlByte", nftTexture, ReplyOk(3) + Str("x\x01.qtp"), {"error 46"}, {kReceived}},
    {"ReplyNameDrive", nftTexture, ReplyOk(3) + Str("C:x.qtp"), {"error 46"}, {kReceived}},
    {"Status401", nftMap, Reply(ftsDownloadInUse), {"error 41"}, {}},
    {"Status402", nftMap, Reply(ftsFileNotFound), {"error 42"}, {}},
    {"Status405", nftMap, Reply(ftsInvalidFileName), {"error 45"}, {}},
};

class FileTransferHostile : public ::testing::TestWithParam<THostileCase> {};

TEST_P(FileTransferHostile, LeavesTheOldFileAndNoTemporaryFile) {
  const THostileCase& Case = GetParam();
  for (bool UseTempFile : {false, true}) {
    TransferFolders Folders(false);
    const std::string Folder = TQorvex_NetworkFileTransfer::GetFolder(Case.Type, true);
    const fs::path Old = TransferFolders::Disk(Folder, "x.qtp");
    WriteFileBytes(Old, "old");
    const std::set<std::string> Before = Folders.AllFiles();
    test::TTransferEnd Viewer(TNetDirection::ToClient);
    Viewer.Transfer.SetMaxIncomingSize(kMaxSize);
    Viewer.Transfer.UseTempFile = UseTempFile;
    Viewer.Transfer.TempName = "DWNTEMP.~DAT";
    TEventLog Log(Viewer.Transfer);
    ASSERT_NE(Viewer.Request(Case.Type, "x.qtp"), "");
    const std::string Answer = Viewer.Deliver(Case.PeerBytes);
    EXPECT_EQ(Log.Events, Case.Events);
    EXPECT_EQ(IdsOf(Answer), Case.Answered);
    EXPECT_EQ(ReadFileBytes(Old), "old");
    EXPECT_EQ(Folders.AllFiles(), Before);
    EXPECT_FALSE(Viewer.Transfer.Downloading());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileTransferHostile, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<THostileCase>& Info) {
                           return Info.param.Title;
                         });

struct TBoundCase {
  TNetFileType Type;
  uint32_t Size;
  bool Accepted;
};

TEST(FileTransfer, EachTypeTakesAnnouncementsUpToItsBoundAndCreatesNothingBeyond) {
  const TBoundCase Cases[] = {
      {nftModel, kMaxModelPackageBytes, true},
      {nftModel, kMaxModelPackageBytes + 1, false},
      {nftMap, kMaxModelPackageBytes + 1, true},
      {nftTexture, kMaxContentPackageBytes, true},
      {nftGallery, kMaxContentPackageBytes + 1, false},
      {nftSound, UINT32_MAX, false},
  };
  for (const TBoundCase& Case : Cases) {
    const std::string Title = std::to_string(Case.Type) + " of " + std::to_string(Case.Size);
    TransferFolders Folders(false);
    const std::set<std::string> Before = Folders.AllFiles();
    test::TTransferEnd Viewer(TNetDirection::ToClient);
    Viewer.Transfer.UseTempFile = true;
    Viewer.Transfer.TempName = "DWNTEMP.~DAT";
    TEventLog Log(Viewer.Transfer);
    ASSERT_NE(Viewer.Request(Case.Type, "x.qtp"), "") << Title;
    std::string PeerBytes = ReplyOk(Case.Size);
    if (Case.Type == nftTexture) PeerBytes += Str("x.qtp");
    const std::string Answer = Viewer.Deliver(PeerBytes);
    EXPECT_EQ(Viewer.Transfer.Size, Case.Size) << Title;
    if (Case.Accepted) {
      EXPECT_EQ(Log.Events, std::vector<std::string>{"started " + std::to_string(Case.Size)}) << Title;
      EXPECT_TRUE(Viewer.Transfer.Downloading()) << Title;
      Viewer.Transfer.CloseFile(false);
    } else {
      EXPECT_EQ(Log.Events, std::vector<std::string>{"error 48"}) << Title;
      EXPECT_EQ(IdsOf(Answer), (MessageIds{kReceived})) << Title << ": the peer may end its serving";
      EXPECT_FALSE(Viewer.Transfer.Downloading()) << Title;
    }
    EXPECT_EQ(Folders.AllFiles(), Before) << Title;
  }
}

TEST(FileTransfer, AnUnsolicitedReplyWritesNothing) {
  TransferFolders Folders(false);
  const std::set<std::string> Before = Folders.AllFiles();
  test::TTransferEnd Viewer(TNetDirection::ToClient);
  TEventLog Log(Viewer.Transfer);
  const std::string Answer = Viewer.Deliver(ReplyOk(3) + Block(true, "abc") + Done());
  EXPECT_EQ(IdsOf(Answer), (MessageIds{kReceived})) << "the peer may end its serving";
  EXPECT_TRUE(Log.Events.empty());
  EXPECT_EQ(Log.Progress, 0);
  EXPECT_EQ(Folders.AllFiles(), Before);
}

TEST(FileTransfer, AReplyOwedToAClosedDownloadIsNotTakenForTheNextOne) {
  TransferFolders Folders(false);
  test::TTransferEnd Viewer(TNetDirection::ToClient);
  TEventLog Log(Viewer.Transfer);
  ASSERT_NE(Viewer.Request(nftTexture, "Old"), "");
  Viewer.Transfer.CloseFile(false);
  ASSERT_NE(Viewer.Request(nftMap, "x.qMp"), "");
  // The texture's reply carries a name: it is framed as the texture's and dropped.
  EXPECT_EQ(IdsOf(Viewer.Deliver(ReplyOk(1) + Str("old.qtp"))), (MessageIds{kReceived}));
  EXPECT_TRUE(Viewer.Transfer.Downloading());
  Viewer.Deliver(ReplyOk(1));
  Viewer.Deliver(Block(true, "m") + Done());
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"started 1", "finished"}));
  EXPECT_EQ(ReadFileBytes(DiskPath(UserMapsFolder + "x.qMp")), "m");
  EXPECT_FALSE(fs::exists(DiskPath(UserTexturesFolder + "old.qtp")));
}

TEST(FileTransfer, AReadOnlyTargetFolderFailsWith47) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  TransferFolders Folders(false);
  const fs::path Folder = DiskPath(UserMapsFolder);
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  test::TTransferEnd Viewer(TNetDirection::ToClient);
  TEventLog Log(Viewer.Transfer);
  ASSERT_NE(Viewer.Request(nftMap, "x.qMp"), "");
  EXPECT_EQ(IdsOf(Viewer.Deliver(ReplyOk(3))), (MessageIds{kReceived}));
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"error 47"}));
  fs::permissions(Folder, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(Folder));
}

TEST(FileTransfer, ATargetFolderThatCannotBeMadeFailsWith47) {
  TransferFolders Folders(false);
  WriteFileBytes(TransferFolders::Disk(UserMapsFolder, "sub"), "a file where the folder goes");
  test::TTransferEnd Viewer(TNetDirection::ToClient);
  TEventLog Log(Viewer.Transfer);
  ASSERT_NE(Viewer.Request(nftMap, "sub\\x.qMp"), "");
  EXPECT_EQ(IdsOf(Viewer.Deliver(ReplyOk(3))), (MessageIds{kReceived}));
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"error 47"}));
  EXPECT_EQ(ReadFileBytes(DiskPath(UserMapsFolder + "sub")), "a file where the folder goes");
}

TEST(FileTransfer, ALinkAtTheTemporaryNameIsRemovedNotFollowed) {
  TransferFolders Folders(false);
  const fs::path Outside = Folders.Root() / "outside.txt";
  WriteFileBytes(Outside, "outside");
  fs::create_symlink(Outside, DiskPath(UserMapsFolder + "DWNTEMP.~DAT"));
  test::TTransferEnd Viewer(TNetDirection::ToClient);
  Viewer.Transfer.UseTempFile = true;
  Viewer.Transfer.TempName = "DWNTEMP.~DAT";
  ASSERT_NE(Viewer.Request(nftMap, "x.qMp"), "");
  Viewer.Deliver(ReplyOk(3) + Block(true, "new") + Done());
  EXPECT_EQ(ReadFileBytes(Outside), "outside");
  EXPECT_EQ(ReadFileBytes(DiskPath(UserMapsFolder + "x.qMp")), "new");
  EXPECT_FALSE(fs::exists(fs::symlink_status(DiskPath(UserMapsFolder + "DWNTEMP.~DAT"))));
}

TEST(FileTransfer, ADownloadCutOffRemovesItsTemporaryFile) {
  for (const bool ByDestructor : {false, true}) {
    TransferFolders Folders(false);
    WriteFileBytes(TransferFolders::Disk(UserMapsFolder, "x.qMp"), "old");
    const std::set<std::string> Before = Folders.AllFiles();
    {
      test::TTransferEnd Viewer(TNetDirection::ToClient);
      ASSERT_NE(Viewer.Request(nftMap, "x.qMp"), "");
      Viewer.Deliver(ReplyOk(3000) + Block(false, kFull));
      EXPECT_NE(Folders.AllFiles(), Before) << "the temporary file exists while the download runs";
      if (!ByDestructor) {
        Viewer.Transfer.CloseFile(false);
        EXPECT_FALSE(Viewer.Transfer.Downloading());
      }
    }
    EXPECT_EQ(Folders.AllFiles(), Before);
    EXPECT_EQ(ReadFileBytes(DiskPath(UserMapsFolder + "x.qMp")), "old");
  }
}

}  // namespace
}  // namespace qorvex
