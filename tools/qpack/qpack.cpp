// qpack: inspects and builds packages.
//   qpack list PACKAGE                       one line per file in directory order:
//                                            path \t content size \t stored size \t code
//   qpack cat PACKAGE PATH                   the content of one file on standard output
//   qpack create PACKAGE FOLDER [--code N]   a new package holding FOLDER's tree (N: 0..3,
//                                            default 3); names in byte order
// Exit code 0 on success; 1 with a one-line message on standard error otherwise. A new
// package replaces PACKAGE only once it is complete.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_engine.h"
#include "core/file_stream.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: qpack list PACKAGE | qpack cat PACKAGE PATH | qpack create PACKAGE FOLDER [--code 0|1|2|3]";

// A failure that ends the program with exit code 1 and its message.
struct Failure {
  std::string message;
};

// Standard output as a write-only stream (it may be a pipe, which cannot seek).
class StandardOutput : public TStream {
 public:
  int64_t Read(void*, int64_t) override { throw EStreamError("standard output cannot be read"); }
  int64_t Write(const void* buffer, int64_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
      const ssize_t put = ::write(STDOUT_FILENO, bytes + done, static_cast<size_t>(count - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw EStreamError("cannot write to standard output");
      done += put;
    }
    written_ += done;
    return done;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (offset != 0 || origin != TSeekOrigin::soCurrent) throw EStreamError("standard output cannot seek");
    return written_;
  }
  void SetSize(int64_t) override { throw EStreamError("standard output cannot be resized"); }

 private:
  int64_t written_ = 0;
};

void OpenPackage(TFileEngine& engine, const std::string& fileName) {
  if (!engine.OpenPackageFile(fileName)) throw Failure{"not a package: " + fileName};
}

void ListFolder(const TFolderListEntry& folder, const std::string& prefix) {
  for (int i = 0; i < folder.Files.Count(); ++i) {
    const TFileListEntry* entry = folder.Files.GetEntry(i);
    // Names are bytes and may hold any value, so they are written, not formatted.
    const std::string path = prefix + entry->Name;
    std::fwrite(path.data(), 1, path.size(), stdout);
    std::printf("\t%lld\t%lld\t%u\n", static_cast<long long>(entry->ContentSize),
                static_cast<long long>(entry->StoredSize), static_cast<unsigned>(entry->Compression));
  }
  for (int i = 0; i < folder.Folders.Count(); ++i) {
    const TFolderListEntry* child = folder.Folders.GetEntry(i);
    ListFolder(*child, prefix + child->Name + "\\");
  }
}

int List(const std::string& package) {
  TFileEngine engine;
  OpenPackage(engine, package);
  ListFolder(*engine.RootFolder, "");
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Cat(const std::string& package, const std::string& path) {
  TFileEngine engine;
  OpenPackage(engine, package);
  const size_t separator = path.rfind('\\');
  const std::string folderPath = separator == std::string::npos ? std::string() : path.substr(0, separator);
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  const TFolderListEntry* folder = engine.FindFolderByPath(folderPath);
  const TFileListEntry* entry = folder ? folder->FindFile(name) : nullptr;
  if (!entry) throw Failure{"no such file in the package: " + path};
  StandardOutput out;
  if (!folder->ExtractFile(entry, &out)) throw Failure{"incomplete data for " + path};
  return 0;
}

// One folder of the tree to pack: its files and sub-folders, each in byte order of the name.
struct DiskFolder {
  std::string name;
  std::vector<fs::path> files;
  std::vector<DiskFolder> folders;
};

// Reads and checks the whole tree first, so that nothing is written for a tree we refuse.
DiskFolder ScanFolder(const fs::path& path, std::string name) {
  DiskFolder folder{std::move(name), {}, {}};
  std::vector<fs::directory_entry> entries;
  for (const auto& entry : fs::directory_iterator(path)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.path().filename().string() < b.path().filename().string();
  });
  for (const auto& entry : entries) {
    const std::string entryName = entry.path().filename().string();
    if (entryName.find('\\') != std::string::npos) throw Failure{"name contains \"\\\": " + entry.path().string()};
    const fs::file_status status = entry.symlink_status();
    if (fs::is_regular_file(status)) {
      folder.files.push_back(entry.path());
    } else if (fs::is_directory(status)) {
      folder.folders.push_back(ScanFolder(entry.path(), entryName));
    } else {
      throw Failure{"not a regular file or folder: " + entry.path().string()};
    }
  }
  return folder;
}

void AddTree(TFolderListEntry& target, const DiskFolder& source, uint8_t code) {
  for (const fs::path& file : source.files) {
    TFileStream content(file.string(), TFileMode::fmOpenRead);
    if (!target.AddFileFromStream(&content, file.filename().string(), 0.0, code)) {
      throw Failure{"cannot add " + file.string()};
    }
  }
  for (const DiskFolder& child : source.folders) {
    TFolderListEntry* folder = nullptr;
    if (!target.AddFolder(child.name, 0.0, folder)) throw Failure{"cannot add folder " + child.name};
    AddTree(*folder, child, code);
  }
}

int Create(const std::string& package, const std::string& folderPath, uint8_t code) {
  if (!fs::is_directory(fs::symlink_status(folderPath))) throw Failure{"not a folder: " + folderPath};
  const DiskFolder tree = ScanFolder(folderPath, "");
  // Contents are appended to a scratch package beside the target, which is then written out
  // compact and in pre-order; the target appears only when complete.
  const std::string scratch = RandomTempName(package, 0);
  struct ScratchRemover {
    const std::string& name;
    ~ScratchRemover() { std::remove(name.c_str()); }
  } remover{scratch};
  TFileEngine engine;
  if (!engine.CreatePackage(scratch)) throw Failure{"cannot create " + package};
  AddTree(*engine.RootFolder, tree, code);
  if (!engine.SavePackageToFile(package, false)) throw Failure{"cannot write " + package};
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 3 && args[0] == "cat") return Cat(args[1], args[2]);
  if (args[0] == "create" && (args.size() == 3 || (args.size() == 5 && args[3] == "--code"))) {
    uint8_t code = ccMax;
    if (args.size() == 5) {
      if (args[4].size() != 1 || args[4][0] < '0' || args[4][0] > '3') throw Failure{kUsage};
      code = static_cast<uint8_t>(args[4][0] - '0');
    }
    return Create(args[1], args[2], code);
  }
  throw Failure{kUsage};
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) throw qorvex::Failure{qorvex::kUsage};
    return qorvex::Run(args);
  } catch (const qorvex::Failure& failure) {
    std::fprintf(stderr, "qpack: %s\n", failure.message.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qpack: %s\n", error.what());
  }
  return 1;
}
