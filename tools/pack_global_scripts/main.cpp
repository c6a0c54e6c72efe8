// pack_global_scripts: builds the global script package from a folder of script units.
//
//   pack_global_scripts <source folder> <package file> [<more source folders>...]
//
// Every sub-folder becomes a grouping entry and every "*.qs" file a script entry named after
// the file (without extension) holding the file's text as its source, so the file
// <source>/Group/Name.qs is the script at the path "Group.Name". Further folders (the generated
// declaring units) are merged in, groups of one name becoming one; units are found by name, so
// a script name (without regard to case) in two folders is an error. Line ends become CR LF, the
// form the compiler counts lines by, whatever the checkout wrote. Entries are sorted by name,
// so the same sources always give the same tree. The package holds a version-1 tree (sources
// only); scripts are compiled when the program starts.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "platform/disk_path.h"
#include "script/global_scripts.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kScriptExtension = ".qs";

std::string ReadText(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + File.string());
  const std::string Bytes(std::istreambuf_iterator<char>(In), {});
  std::string Text;
  Text.reserve(Bytes.size() + Bytes.size() / 16);
  for (size_t Index = 0; Index < Bytes.size(); ++Index) {
    if (Bytes[Index] == '\n' && (Index == 0 || Bytes[Index - 1] != '\r')) Text += '\r';
    Text += Bytes[Index];
  }
  return Text;
}

// The script names of the folders packed so far, in lower case.
using TNameSet = std::set<std::string>;

std::string LowerAscii(std::string Text) {
  for (char& Letter : Text) {
    if (Letter >= 'A' && Letter <= 'Z') Letter = static_cast<char>(Letter - 'A' + 'a');
  }
  return Text;
}

// Adds the sub-folders and script files of Folder below Parent, sorted by name. Earlier is
// the set of script names of the folders before this one; Seen gathers this folder's names.
void AddFolder(const fs::path& Folder, qorvex::TQorScript_Tree_Entry& Parent,
               const TNameSet& Earlier, TNameSet& Seen) {
  std::vector<fs::path> Items;
  for (const fs::directory_entry& Item : fs::directory_iterator(Folder)) {
    Items.push_back(Item.path());
  }
  std::sort(Items.begin(), Items.end());
  for (const fs::path& Item : Items) {
    const bool IsFolder = fs::is_directory(Item);
    if (!IsFolder && Item.extension() != kScriptExtension) continue;
    const std::string Name = qorvex::SystemPath(IsFolder ? Item.filename() : Item.stem());
    if (IsFolder) {
      if (qorvex::TQorScript_Tree_Entry* Group = Parent.Children.FindByName(Name)) {
        AddFolder(Item, *Group, Earlier, Seen);
        continue;
      }
    } else if (Earlier.contains(LowerAscii(Name))) {
      throw std::runtime_error("the unit " + Name + " is in two source folders (" +
                               Item.string() + ")");
    }
    auto Entry = std::make_unique<qorvex::TQorScript_Tree_Entry>();
    Entry->Name = Name;
    if (IsFolder) {
      AddFolder(Item, *Entry, Earlier, Seen);
    } else {
      Entry->Source = ReadText(Item);
      Seen.insert(LowerAscii(Name));
    }
    Parent.AddChild(std::move(Entry));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <source folder> <package file> [<more source folders>...]\n",
                 argv[0]);
    return 2;
  }
  try {
    qorvex::TQorScript_GlobalScripts Scripts;
    Scripts.Tree.RootEntry().Name = std::string(qorvex::kGlobalScriptsFolder);
    std::vector<fs::path> Folders{argv[1]};
    Folders.insert(Folders.end(), argv + 3, argv + argc);
    TNameSet Packed;
    for (const fs::path& Folder : Folders) {
      TNameSet Seen;
      AddFolder(Folder, Scripts.Tree.RootEntry(), Packed, Seen);
      Packed.merge(Seen);
    }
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
