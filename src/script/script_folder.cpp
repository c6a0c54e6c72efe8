#include "script/script_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/disk_path.h"

namespace qorvex {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kScriptExtension = ".qs";

// The script names of the folders packed so far, in lower case.
using TNameSet = std::set<std::string>;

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

std::string LowerAscii(std::string Text) {
  for (char& Letter : Text) {
    if (Letter >= 'A' && Letter <= 'Z') Letter = static_cast<char>(Letter - 'A' + 'a');
  }
  return Text;
}

// Adds the sub-folders and script files of Folder below Parent, sorted by name. Earlier is
// the set of script names of the folders before this one; Seen gathers this folder's names.
// With Replace a script whose name Parent already holds as a script replaces its source.
void AddFolder(const fs::path& Folder, TQorScript_Tree_Entry& Parent, const TNameSet& Earlier,
               TNameSet& Seen, bool Replace) {
  std::vector<fs::path> Items;
  for (const fs::directory_entry& Item : fs::directory_iterator(Folder)) {
    Items.push_back(Item.path());
  }
  std::sort(Items.begin(), Items.end());
  for (const fs::path& Item : Items) {
    const bool IsFolder = fs::is_directory(Item);
    if (!IsFolder && Item.extension() != kScriptExtension) continue;
    const std::string Name = SystemPath(IsFolder ? Item.filename() : Item.stem());
    TQorScript_Tree_Entry* const Existing = Parent.Children.FindByName(Name);
    if (IsFolder) {
      if (Existing != nullptr) {
        AddFolder(Item, *Existing, Earlier, Seen, Replace);
        continue;
      }
    } else if (Replace && Existing != nullptr && Existing->Children.Count() == 0) {
      Existing->Source = ReadText(Item);
      continue;
    } else if (Earlier.contains(LowerAscii(Name))) {
      throw std::runtime_error("the unit " + Name + " is in two source folders (" +
                               Item.string() + ")");
    }
    auto Entry = std::make_unique<TQorScript_Tree_Entry>();
    Entry->Name = Name;
    if (IsFolder) {
      AddFolder(Item, *Entry, Earlier, Seen, false);
    } else {
      Entry->Source = ReadText(Item);
      Seen.insert(LowerAscii(Name));
    }
    Parent.AddChild(std::move(Entry));
  }
}

// The names of the scripts (entries without children) below Parent, in lower case.
void CollectScriptNames(const TQorScript_Tree_Entry& Parent, TNameSet& Names) {
  for (int32_t Index = 0; Index < Parent.Children.Count(); ++Index) {
    const TQorScript_Tree_Entry& Child = *Parent.Children.Get(Index);
    if (Child.Children.Count() == 0) {
      Names.insert(LowerAscii(Child.Name));
    } else {
      CollectScriptNames(Child, Names);
    }
  }
}

}  // namespace

void AddScriptFolders(const std::vector<std::filesystem::path>& Folders,
                      TQorScript_Tree_Entry& Root) {
  TNameSet Packed;
  for (const fs::path& Folder : Folders) {
    TNameSet Seen;
    AddFolder(Folder, Root, Packed, Seen, false);
    Packed.merge(Seen);
  }
}

void OverlayScriptFolder(const std::filesystem::path& Folder, TQorScript_Tree_Entry& Root) {
  TNameSet Present;
  CollectScriptNames(Root, Present);
  TNameSet Seen;
  AddFolder(Folder, Root, Present, Seen, true);
}

}  // namespace qorvex
