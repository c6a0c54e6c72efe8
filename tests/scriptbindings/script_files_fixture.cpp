/*
 * Builds a temporary folder tree around a script root R and points the process-wide script
 * bindings and sandbox at it while a fixture object lives. Beside R lie a map and an outside
 * folder, and links inside R lead both back into it and out of it. The table at the end pairs
 * names a script might pass with the expected outcome in that tree, so its rows and the
 * constructor's files must change together.
 */
#include "script_files_fixture.h"

#include <sys/stat.h>

#include "platform/disk_path.h"

namespace qorvex::test {

namespace fs = std::filesystem;

ScriptFolderFixture::ScriptFolderFixture()
    : r_(dir_.path() / "R"), map_(dir_.path() / "maps" / "Gallery 1.qMp") {
  fs::create_directories(r_ / "sub");
  fs::create_directories(dir_.path() / "outside");
  fs::create_directories(map_.parent_path());
  WriteFileBytes(r_ / "a.txt", "inside a");
  WriteFileBytes(r_ / "sub" / "b.txt", "inside b");
  WriteFileBytes(r_ / ".hidden", "hidden");
  WriteFileBytes(dir_.path() / "outside" / "secret.txt", "secret");
  WriteFileBytes(map_, "map bytes");
  WriteFileBytes(map_.parent_path() / "Other.qMp", "other map");
  EXPECT_EQ(mkfifo((r_ / "pipe").c_str(), 0644), 0);
  // Relative link targets resolve from the folder holding the link: in leads to R/sub, sub/up to R
  // itself, sub/up2 to the parent of R, and out to the outside folder beside R.
  fs::create_directory_symlink("sub", r_ / "in");
  fs::create_directory_symlink("..", r_ / "sub" / "up");
  fs::create_directory_symlink("../..", r_ / "sub" / "up2");
  fs::create_directory_symlink("../outside", r_ / "out");
  fs::create_symlink(dir_.path() / "outside" / "secret.txt", r_ / "abs");
  roots_.Name = SystemPath(map_);
  SetScriptBindingRoots(&roots_);
  ScriptFileSandbox().SetTestRoot(Root());
  ScriptFileSandbox().ForgetUsage();
}

// Runs before the members are destroyed, so the bindings drop their pointer to roots_ while it
// still exists.
ScriptFolderFixture::~ScriptFolderFixture() {
  SetScriptBindingRoots(nullptr);
  ScriptFileSandbox().SetTestRoot(std::nullopt);
  ScriptFileSandbox().ForgetUsage();
}

std::string ScriptFolderFixture::MapName() const { return roots_.Name; }

std::string ScriptFolderFixture::Root() const { return SystemPath(r_) + "\\"; }

// Maps each path outside R to its bytes, so comparing two snapshots shows files added, removed or
// changed there. Directories and symlinks get an empty string.
std::map<std::string, std::string> ScriptFolderFixture::OutsideSnapshot() const {
  std::map<std::string, std::string> Snapshot;
  for (auto It = fs::recursive_directory_iterator(dir_.path());
       It != fs::recursive_directory_iterator(); ++It) {
    if (It->path() == r_) {
      // Must precede the loop's increment, which would otherwise descend into R.
      It.disable_recursion_pending();
      continue;
    }
    // is_regular_file follows links, hence the separate symlink test.
    const bool File = It->is_regular_file() && !It->is_symlink();
    Snapshot[It->path().string()] = File ? ReadFileBytes(It->path()) : "";
  }
  return Snapshot;
}

std::vector<EscapeRow> EscapeRows() {
  using enum EscapeOutcome;
  std::string nine;
  // Gives nine components in only 17 characters, d\d\d and so on.
  for (int i = 0; i < 9; ++i) nine += i == 0 ? "d" : "\\d";
  // Opens rows give the file reached, relative to R, with true where the name passes through a
  // symlink. RefusedName covers spelling alone: sub\..\a.txt is refused though it would lead back
  // to a.txt. Refused names are well formed but lead out of R or to a pipe or directory.
  return {
      {"a.txt", Opens, "a.txt"},
      {"A.TXT", Opens, "a.txt"},
      {"sub\\b.txt", Opens, "sub/b.txt"},
      {"sub/b.txt", Opens, "sub/b.txt"},
      {".\\sub\\.\\b.txt", Opens, "sub/b.txt"},
      {"sub\\\\b.txt", Opens, "sub/b.txt"},
      {"in\\b.txt", Opens, "sub/b.txt", true},
      {"sub\\up\\a.txt", Opens, "a.txt", true},
      {"..\\x", RefusedName},
      {"sub\\..\\a.txt", RefusedName},
      {"./../x", RefusedName},
      {"\\etc\\passwd", RefusedName},
      {"/etc/passwd", RefusedName},
      {"\\\\server\\share\\x", RefusedName},
      {"C:\\Windows\\win.ini", RefusedName},
      {"C:x", RefusedName},
      {"a.txt:s", RefusedName},
      {std::string("a\0b", 3), RefusedName},
      {"x\ty", RefusedName},
      {std::string(260, 'n'), RefusedName},
      {nine, RefusedName},
      {"*.txt", RefusedName},
      {"", RefusedName},
      {"out\\secret.txt", Refused},
      {"abs", Refused},
      {"sub\\up2\\x", Refused},
      {"pipe", Refused},
      {"sub", Refused},
      {"%2e%2e\\x", Absent},
      {"~\\x", Absent},
      {"$HOME\\x", Absent},
  };
}

}  // namespace qorvex::test
