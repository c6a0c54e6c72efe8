// pack_global_scripts: builds the global script package from a folder of script units.
//
//   pack_global_scripts <source folder> <package file> [<more source folders>...]
//
// The folders are packed into one tree as script/script_folder.h describes: further folders (the
// generated declaring units) are merged in, and a unit name in two folders is an error. The
// package holds a version-1 tree (sources only); scripts are compiled when the program starts.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/disk_path.h"
#include "script/global_scripts.h"
#include "script/script_folder.h"

namespace fs = std::filesystem;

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
    qorvex::AddScriptFolders(Folders, Scripts.Tree.RootEntry());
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
