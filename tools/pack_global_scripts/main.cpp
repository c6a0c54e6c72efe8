// pack_global_scripts: builds the global script package from a folder of script units.
//
//   pack_global_scripts <source folder> <package file>
//
// Every sub-folder becomes a grouping entry and every "*.qs" file a script entry named after
// the file (without extension) holding the file's text as its source, so the file
// <source>/Group/Name.qs is the script at the path "Group.Name". Entries are sorted by name,
// so the same sources always give the same tree. The package holds a version-1 tree (sources
// only); scripts are compiled when the program starts.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/disk_path.h"
#include "script/global_scripts.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kScriptExtension = ".qs";

std::string ReadText(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + File.string());
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Adds the sub-folders and script files of Folder below Parent, sorted by name.
void AddFolder(const fs::path& Folder, qorvex::TQorScript_Tree_Entry& Parent) {
  std::vector<fs::path> Items;
  for (const fs::directory_entry& Item : fs::directory_iterator(Folder)) {
    Items.push_back(Item.path());
  }
  std::sort(Items.begin(), Items.end());
  for (const fs::path& Item : Items) {
    const bool IsFolder = fs::is_directory(Item);
    if (!IsFolder && Item.extension() != kScriptExtension) continue;
    auto Entry = std::make_unique<qorvex::TQorScript_Tree_Entry>();
    Entry->Name = qorvex::SystemPath(IsFolder ? Item.filename() : Item.stem());
    if (IsFolder) {
      AddFolder(Item, *Entry);
    } else {
      Entry->Source = ReadText(Item);
    }
    Parent.AddChild(std::move(Entry));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source folder> <package file>\n", argv[0]);
    return 2;
  }
  try {
    qorvex::TQorScript_GlobalScripts Scripts;
    Scripts.Tree.RootEntry().Name = std::string(qorvex::kGlobalScriptsFolder);
    AddFolder(argv[1], Scripts.Tree.RootEntry());
    const fs::path Package = argv[2];
    fs::create_directories(Package.parent_path());
    if (!Scripts.SaveToFile(qorvex::SystemPath(Package), 1)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
      return 1;
    }
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], Error.what());
    return 1;
  }
  return 0;
}
