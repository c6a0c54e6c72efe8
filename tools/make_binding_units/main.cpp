// make_binding_units: writes the declaring script units of the binding units whose declaration
// comes from script data, generated from the program's routine tables.
//
//   make_binding_units <folder>         writes <folder>/<unit>.qs for each such unit and removes
//                                       other "*.qs" files there
//   make_binding_units --print <unit>   prints the declaration of one unit (any letter case)
//
// The build packs the folder into the global script package beside data/GlobalScripts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/disk_path.h"
#include "platform/text_encoding.h"
#include "scriptbindings/script_bindings.h"
#include "scriptbindings/unit_declaration.h"

namespace fs = std::filesystem;

namespace {

int PrintUnit(const char* Program, std::string_view Name) {
  for (const qorvex::TScriptBindingUnit* Unit : qorvex::ScriptBindingUnits()) {
    if (!Unit->RegistersSource() && qorvex::SameTextAscii(Unit->ScriptUnitName, Name)) {
      std::fputs(qorvex::UnitDeclarationSource(*Unit).c_str(), stdout);
      return 0;
    }
  }
  std::fprintf(stderr, "%s: no generated unit %.*s\n", Program, static_cast<int>(Name.size()),
               Name.data());
  return 1;
}

void WriteUnits(const fs::path& Folder) {
  fs::create_directories(Folder);
  for (const fs::directory_entry& Item : fs::directory_iterator(Folder)) {
    if (Item.path().extension() == ".qs") fs::remove(Item.path());
  }
  for (const qorvex::TScriptBindingUnit* Unit : qorvex::ScriptBindingUnits()) {
    if (Unit->RegistersSource()) continue;
    const fs::path File = Folder / qorvex::DiskPath(Unit->ScriptUnitName + ".qs");
    std::ofstream Out(File, std::ios::binary);
    Out << qorvex::UnitDeclarationSource(*Unit);
    if (!Out.flush()) throw std::runtime_error("cannot write " + File.string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string_view(argv[1]) == "--print") return PrintUnit(argv[0], argv[2]);
    if (argc == 2 && argv[1][0] != '-') {
      WriteUnits(argv[1]);
      return 0;
    }
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], Error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: %s <folder> | --print <unit>\n", argv[0]);
  return 2;
}
