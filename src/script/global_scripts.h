// TQorScript_GlobalScripts: the global script tree and its package "GlobalScripts.qSc".
//
// The package holds the tree stream as the file "DATA" of its top-level folder
// "GlobalScripts". The package is shipped data, so it is opened read-only. Loading replaces the
// whole tree; a missing file, an unreadable package, a missing folder or file leave it empty.
// SaveToFile is the writing side for the content builder and test fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/script_tree.h"

namespace qorvex {

inline constexpr std::string_view kGlobalScriptsFileName = "GlobalScripts.qSc";
inline constexpr std::string_view kGlobalScriptsFolder = "GlobalScripts";
inline constexpr std::string_view kScriptTreeFileName = "DATA";

class TQorScript_GlobalScripts {
 public:
  TQorScript_Tree_Root Tree;

  // FileName is in the system's path form.
  void LoadFromFile(const std::string& FileName);
  // Writes Tree as a package holding the tree stream of Version (1 or 2); false when the file
  // cannot be written.
  bool SaveToFile(const std::string& FileName, int32_t Version) const;
};

}  // namespace qorvex
