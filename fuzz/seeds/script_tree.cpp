// Writes a few script tree streams (versions 1 and 2, nested, with code) as fuzzing seeds.
#include <cstdio>
#include <memory>
#include <string>

#include "core/memory_stream.h"
#include "script/script_tree.h"

namespace qorvex::fuzz_seeds::script_tree {

// Builds one tree, root over a group over a script with source and code, and saves it once per
// stream version as tree_v1 and tree_v2. Without a folder argument it returns 2.
int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  qorvex::TQorScript_Tree_Root Tree;
  Tree.RootEntry().Name = "root";
  auto Group = std::make_unique<qorvex::TQorScript_Tree_Entry>();
  Group->Name = "GeneralLevelScripts";
  auto Script = std::make_unique<qorvex::TQorScript_Tree_Entry>();
  Script->Name = "Level_AfterLoaded";
  Script->Source = "unit Level_AfterLoaded;\nbegin\nend.";
  // The explicit length keeps the zero in the middle; read as a C string, the code would end after
  // one byte.
  Script->Code.Write("\x01\x00\x01", 3);
  Group->AddChild(std::move(Script));
  Tree.RootEntry().AddChild(std::move(Group));
  for (int Version : {1, 2}) {
    qorvex::TMemoryStream Stream;
    Tree.RootEntry().SaveToStream(Stream, Version);
    Stream.SaveToFile(std::string(argv[1]) + "/tree_v" + std::to_string(Version));
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::script_tree
