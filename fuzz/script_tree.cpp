// Reads arbitrary bytes as a script tree stream and walks the result.
#include <cstddef>
#include <cstdint>

#include "core/memory_stream.h"
#include "script/script_tree.h"

namespace qorvex::fuzz_target::script_tree {

int TestOneInput(const uint8_t* Data, size_t Size) {
  qorvex::TMemoryStream Stream(Data, static_cast<int64_t>(Size));
  qorvex::TQorScript_Tree_Root Tree;
  Tree.LoadFromStream(Stream);
  Tree.FindByPath("GeneralLevelScripts.Level_AfterLoaded");
  Tree.FindRecursive("System");
  qorvex::TMemoryStream Copy;
  Tree.RootEntry().SaveToStream(Copy, 2);
  return 0;
}

}  // namespace qorvex::fuzz_target::script_tree
