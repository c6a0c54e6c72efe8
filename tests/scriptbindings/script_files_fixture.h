// A script folder R in a temporary folder, with escapes planted around it: files, a FIFO, links
// inside and out, a folder outside holding "secret.txt" and a map file "Gallery 1.qMp" beside a
// sibling map, loaded as the level's file. The sandbox's root is R while the fixture lives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scriptbindings/binding_roots.h"
#include "scriptbindings/classes/script_files.h"
#include "support/temp_dir.h"

namespace qorvex::test {

class ScriptFolderFixture {
 public:
  ScriptFolderFixture();
  ~ScriptFolderFixture();
  ScriptFolderFixture(const ScriptFolderFixture&) = delete;
  ScriptFolderFixture& operator=(const ScriptFolderFixture&) = delete;

  const std::filesystem::path& R() const { return r_; }
  const std::filesystem::path& MapFile() const { return map_; }
  // The map's file name as the level gives it (system form).
  std::string MapName() const;
  // R's system form with "\".
  std::string Root() const;
  // Every path of the temporary folder outside R (links not followed) with file contents.
  std::map<std::string, std::string> OutsideSnapshot() const;

 private:
  class TMapRoots : public TScriptBindingRoots {
   public:
    std::string Name;
    std::string LevelFileName() const override { return Name; }
  };
  TempDir dir_;
  std::filesystem::path r_;
  std::filesystem::path map_;
  TMapRoots roots_;
};

// The escaping-path table: how each name fares against a fresh ScriptFolderFixture.
enum class EscapeOutcome {
  Opens,        // a file inside R
  RefusedName,  // refused by the name checks ("Permission denied")
  Refused,      // refused when opened (a link out, not a regular file)
  Absent,       // a literal name inside R whose folder does not exist
};

struct EscapeRow {
  std::string name;
  EscapeOutcome outcome;
  const char* inside = "";  // Opens: the file beneath R
  bool linkInside = false;  // opens only by following a link that stays inside
};

std::vector<EscapeRow> EscapeRows();

}  // namespace qorvex::test
