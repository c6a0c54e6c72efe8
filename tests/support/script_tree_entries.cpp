/*
 * Walks a dotted path down from the tree's root, adding the groups it lacks, and hangs a new entry
 * under the last one.
 */
#include "support/script_tree_entries.h"

#include <memory>

namespace qorvex::test {

TQorScript_Tree_Entry& PutScript(TQorScript_Tree_Root& Tree, const std::string& Path,
                                 const std::string& Source, const std::string& Code) {
  TQorScript_Tree_Entry* Parent = &Tree.RootEntry();
  std::string Rest = Path;
  // For "A.B.C" this descends through A and B and leaves "C" in Rest as the entry's name; a path
  // without a point goes directly below the root.
  for (size_t Point; (Point = Rest.find('.')) != std::string::npos;) {
    const std::string Name = Rest.substr(0, Point);
    TQorScript_Tree_Entry* Child = Parent->Children.FindByName(Name);
    if (Child == nullptr) {
      auto Group = std::make_unique<TQorScript_Tree_Entry>();
      Group->Name = Name;
      Child = &Parent->AddChild(std::move(Group));
    }
    Parent = Child;
    Rest = Rest.substr(Point + 1);
  }
  auto Entry = std::make_unique<TQorScript_Tree_Entry>();
  Entry->Name = Rest;
  Entry->Source = Source;
  if (!Code.empty()) Entry->Code.Write(Code.data(), static_cast<int64_t>(Code.size()));
  return Parent->AddChild(std::move(Entry));
}

}  // namespace qorvex::test
