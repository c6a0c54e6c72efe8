// Script tree entries for tests.
#pragma once

#include <string>

#include "script/script_tree.h"

namespace qorvex::test {

// Adds an entry with Source (and compiled Code) at a dotted path below Tree's root, making
// groups on the way.
TQorScript_Tree_Entry& PutScript(TQorScript_Tree_Root& Tree, const std::string& Path,
                                 const std::string& Source, const std::string& Code = "");

}  // namespace qorvex::test
