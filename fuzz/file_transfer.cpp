// Feeds a peer's byte stream to a file-transfer object. The first byte picks the object's part:
// bit 0 set, it serves a temporary folder (and the stream holds requests); else it has requested
// a file (type from bits 1 to 3, a name in a sub-folder with bit 5, temporary names with bit 4)
// and the stream is the peer's answer. Checks: serving writes nothing; a download creates
// nothing outside its target folder, and once the object is gone that folder holds the final
// file only when the download finished, whole at its announced size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "../tests/support/file_transfer_pipe.h"
#include "core/folders.h"
#include "fuzz_input.h"
#include "fuzz_temp_folder.h"
#include "type_folders.h"
#include "platform/disk_path.h"

namespace qorvex::fuzz_target::file_transfer {

namespace {

namespace fs = std::filesystem;
using namespace qorvex;

fs::path Root;

std::set<fs::path> AllFiles() { return fuzz::FilesBelow(Root); }

void Require(bool Condition) {
  if (!Condition) std::abort();
}

// File lies below Folder: its path from Folder does not climb out of it (a name such as
// "..qtp" is a file of Folder).
bool IsBelow(const fs::path& File, const fs::path& Folder) {
  const fs::path Relative = File.lexically_relative(Folder);
  return !Relative.empty() && *Relative.begin() != "..";
}

}  // namespace

// A program folder per type holding "x.qMp" and "sub\x.qMp", an empty user folder per type.
int Initialize(int* /*argc*/, char*** /*argv*/) {
  Root = fuzz::MakeFuzzTempFolder("fuzz_file_transfer");
  if (Root.empty()) return 1;
  fuzz::PlaceTypeFolders(Root);
  for (int Type = 0; Type < 5; ++Type) {
    const fs::path Program = DiskPath(*fuzz::kProgramTypeFolders[Type]);
    fs::create_directories(Program / "sub");
    for (const char* Name : {"x.qMp", "sub/x.qMp"}) {
      const std::string Bytes(Type * 700 + 3, 'p');
      std::FILE* File = std::fopen((Program / Name).c_str(), "wb");
      if (File == nullptr) return 1;
      std::fwrite(Bytes.data(), 1, Bytes.size(), File);
      std::fclose(File);
    }
  }
  return 0;
}

int TestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::TFuzzInput Input(Data, Size);
  const uint8_t Mode = Input.Byte();
  const std::string Stream = Input.Bytes(Size);
  fs::remove_all(Root / "user");
  for (std::string* Folder : fuzz::kUserTypeFolders) fs::create_directories(DiskPath(*Folder));
  const std::set<fs::path> Before = AllFiles();

  if (Mode & 1) {
    test::TTransferEnd Server(TNetDirection::ToServer);
    Server.Deliver(Stream);
    Require(AllFiles() == Before);
    return 0;
  }
  const auto Type = static_cast<TNetFileType>(((Mode >> 1) & 7) % 5);
  const fs::path Target = DiskPath(TQorvex_NetworkFileTransfer::GetFolder(Type, true));
  bool Finished = false;
  uint32_t Announced = 0;
  std::string Final;
  {
    test::TTransferEnd Viewer(TNetDirection::ToClient);
    Viewer.Transfer.SetMaxIncomingSize(64 * 1024);
    Viewer.Transfer.UseTempFile = (Mode & 16) != 0;
    Viewer.Transfer.TempName = "DWNTEMP.~DAT";
    Viewer.Transfer.OnFinished = [&](TQorvex_NetworkFileTransfer& Sender) {
      Finished = true;
      Announced = Sender.Size;
      Final = Sender.GetTargetFileName();
    };
    if (Viewer.Request(Type, (Mode & 32) ? "sub\\x.qMp" : "x.qMp").empty()) std::abort();
    Viewer.Deliver(Stream);
    for (const fs::path& File : AllFiles()) {
      Require(Before.count(File) != 0 || IsBelow(File, Target));
    }
  }
  std::set<fs::path> Expected = Before;
  if (Finished) {
    Require(fs::file_size(DiskPath(Final)) == Announced);
    Expected.insert(DiskPath(Final));
  }
  Require(AllFiles() == Expected);
  return 0;
}

}  // namespace qorvex::fuzz_target::file_transfer
