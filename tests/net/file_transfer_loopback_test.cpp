// File transfers between two connections on loopback, each end handled as the client and the
// server hand messages to their transfer objects.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/folders.h"
#include "net/file_transfer.h"
#include "net/net_connection.h"
#include "net/net_listener.h"
#include "net/net_loop.h"
#include "platform/disk_path.h"
#include "support/engine_folders.h"
#include "support/file_transfer_peer.h"
#include "support/net_poll.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::PollNetworkUntil;
using test::TTransferConnectionOwner;

// A server end accepting one viewer end, in temporary folders (maps in the program's, the
// viewer's downloads in the user's).
class LoopbackTransfer {
 public:
  LoopbackTransfer() {
    saved_.Save(MapsFolder, UserMapsFolder, UseApplicationFolder);
    fs::create_directories(folders_.Root() / "Data" / "Maps");
    fs::create_directories(folders_.Root() / "User" / "Maps");
    MapsFolder = SystemPath(folders_.Root() / "Data" / "Maps") + "\\";
    UserMapsFolder = SystemPath(folders_.Root() / "User" / "Maps") + "\\";
    UseApplicationFolder = false;
    EXPECT_EQ(listener_.Listen(0, "127.0.0.1"), 0);
    Viewer.Connection = TNetConnection::Create(TNetDirection::ToClient, &Viewer);
    EXPECT_TRUE(Viewer.Connection->Connect("127.0.0.1", listener_.Port()));
    EXPECT_TRUE(
        PollNetworkUntil([&] { return Viewer.Connection->Connected() && Server.Connection; }));
  }

  TTransferConnectionOwner Server;
  TTransferConnectionOwner Viewer;

 private:
  test::EngineFolders folders_;
  test::ScopedValues saved_;
  TNetListener listener_{TNetDirection::ToServer, &Server};
};

std::string RandomBytes(std::size_t Count) {
  std::mt19937 Generator(12345);
  std::string Bytes(Count, '\0');
  for (char& Byte : Bytes) Byte = static_cast<char>(Generator());
  return Bytes;
}

TEST(FileTransferLoopback, ThreeMebibytesArriveWithinThreeHundredFramePasses) {
  LoopbackTransfer Loopback;
  const std::string Bytes = RandomBytes(3 * 1024 * 1024);
  test::WriteFileBytes(DiskPath(MapsFolder + "Big.qMp"), Bytes);
  bool Finished = false;
  Loopback.Viewer.Transfer.OnFinished = [&](TQorvex_NetworkFileTransfer&) { Finished = true; };
  ASSERT_TRUE(Loopback.Viewer.Request(nftMap, "Big.qMp"));
  // A frame pass: the viewer waits for its next frame (at most 16 ms, sooner when bytes come)
  // and then handles everything that arrived; one block per pass would need 3,000 passes.
  int Passes = 0;
  while (!Finished && Passes < 300) {
    WaitNetwork(std::chrono::milliseconds(16));
    PollNetwork();
    ++Passes;
  }
  EXPECT_TRUE(Finished) << "after " << Passes << " passes";
  EXPECT_TRUE(test::ReadFileBytes(DiskPath(UserMapsFolder + "Big.qMp")) == Bytes);
}

TEST(FileTransferLoopback, AConnectionEndingMidwayLeavesNoTemporaryFile) {
  LoopbackTransfer Loopback;
  test::WriteFileBytes(DiskPath(MapsFolder + "Big.qMp"), RandomBytes(512 * 1024));
  uint32_t Got = 0;
  Loopback.Viewer.Transfer.OnProgress = [&](TQorvex_NetworkFileTransfer&, uint32_t Received) {
    Got = Received;
    // The server goes away after the first blocks.
    if (Got >= 4 * kFileTransferBlockBytes && Loopback.Server.Connection) {
      Loopback.Server.Connection->Close();
      Loopback.Server.Connection.reset();
    }
  };
  ASSERT_TRUE(Loopback.Viewer.Request(nftMap, "Big.qMp"));
  ASSERT_TRUE(PollNetworkUntil([&] { return Loopback.Viewer.Ended; }));
  EXPECT_GE(Got, 4 * kFileTransferBlockBytes);
  EXPECT_FALSE(Loopback.Viewer.Transfer.Downloading());
  EXPECT_TRUE(fs::is_empty(DiskPath(UserMapsFolder)));
}

}  // namespace
}  // namespace qorvex
