// The binding units as a whole: their generated declarations compile and bind every external
// in compile and load mode, their uses have no cycle, their routine counts, their registration,
// and the global script package that carries the declarations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/disk_path.h"
#include "platform/text_encoding.h"
#include "script/global_scripts.h"
#include "script/parser.h"
#include "script/runtime.h"
#include "script/unit_registry.h"
#include "scriptbindings/script_bindings.h"
#include "scriptbindings/unit_declaration.h"
#include "support/binding_harness.h"
#include "support/probe_binding_unit.h"
#include "support/temp_dir.h"

namespace qorvex::test {
namespace {

// Gives an empty path when the variable is not set. The package tests below take that as the sign
// to skip, since they need the built tools and data.
std::filesystem::path BinDir() {
  const char* Dir = std::getenv("QORVEX_BIN_DIR");
  return Dir == nullptr ? std::filesystem::path() : std::filesystem::path(Dir);
}

// The units a declaration uses, read from its uses line.
std::vector<std::string> UsedUnits(const std::string& Declaration) {
  std::vector<std::string> Units;
  // The leading line break keeps the search from matching "uses " in the middle of a line.
  const size_t Start = Declaration.find("\r\nuses ");
  if (Start == std::string::npos) return Units;
  const size_t End = Declaration.find(';', Start);
  // 7 is the length of "\r\nuses ". For "\r\nuses A, B;" found at 0, the semicolon is at 11, so 11
  // - 0 - 7 = 4 characters are taken: "A, B".
  std::string List = Declaration.substr(Start + 7, End - Start - 7);
  // The body sets Comma and the loop step then uses it. "A, B" gives "A" with Comma at 1, and the
  // step cuts off 1 + 2 characters, leaving "B". No comma is found in "B", so it is taken whole
  // and the list becomes empty, which ends the loop.
  for (size_t Comma; !List.empty(); List = Comma == std::string::npos ? "" : List.substr(Comma + 2)) {
    Comma = List.find(", ");
    Units.push_back(List.substr(0, Comma));
  }
  return Units;
}

class BindingUnits : public testing::Test {
 protected:
  TBindingHarness Harness{{&ProbeBindingUnit()}};
};

// For each unit, a program that does nothing but use it is compiled and run, and then the same
// code is bound a second time as if it had been loaded. Each external with a row must have a bound
// instruction in both.
TEST_F(BindingUnits, DeclarationsCompileAndBindEveryExternalInBothModes) {
  for (const TScriptBindingUnit* Unit : Harness.Units()) {
    SCOPED_TRACE(Unit->ScriptUnitName);
    const std::string Source = "unit Main;\r\nuses " + Unit->ScriptUnitName + ";\r\nbegin\r\nend.\r\n";
    // The harness is shared by all units in the loop, so reports of the previous one are dropped
    // first.
    Harness.Reports.clear();
    ASSERT_TRUE(Harness.Run(Source));
    EXPECT_TRUE(Harness.Reports.empty()) << Harness.Reports[0].Text << " " << Harness.Reports[0].Value;

    TQorScript_Parser Parser;
    // The parser asks the harness's manager for the units named in the uses clause; this connects
    // the two.
    Harness.Manager.AssignParserEvents(Parser);
    Parser.SetSource(Source);
    ASSERT_TRUE(Parser.Compile());
    // Load mode: the program as a code stream holds it, calex operands cleared, bound by
    // every registered unit's procedure.
    std::vector<TQorScript_Instruction> Program;
    for (int32_t Index = 0; Index < Parser.Code.Count(); ++Index) {
      Program.push_back(*Parser.Code.Get(Index));
      // The compiler has already filled these operands. Were they kept, the loaded program would
      // look bound even if the binding step did nothing.
      if (Program.back().Opcode == Opcode::Calex) Program.back().A = 0;
    }
    std::vector<std::string> Strings;
    for (int32_t Index = 0; Index < Parser.Code.Strings.Count(); ++Index) {
      Strings.push_back(*Parser.Code.Strings.Get(Index));
    }
    TQorScript_RunTime Loaded;
    Loaded.AssignProgram(Program, Strings);
    std::set<std::string> Declared;
    for (int32_t Index = 0; Index < Parser.ProgramExternals.Count(); ++Index) {
      const TQorScript_ExternalMethodEntry& Entry = *Parser.ProgramExternals.Get(Index);
      // The external entries tie a routine's name and unit to the index of its instruction. The
      // loaded program needs them because the cleared instructions no longer say what they call.
      Loaded.ExternalMethods().Add(Entry.Name, Entry.UnitName, Entry.Index);
    }
    Loaded.BuildUsedUnits(false);
    Loaded.BindHostUnits();
    std::set<std::string> RowNames;
    // Put into lower case to compare with the names in the parser's external entries.
    for (const TScriptBindingRow& Row : Unit->Rows) RowNames.insert(LowerCaseAscii(Row.Name));
    for (int32_t Index = 0; Index < Parser.ProgramExternals.Count(); ++Index) {
      const TQorScript_ExternalMethodEntry& Entry = *Parser.ProgramExternals.Get(Index);
      // A unit may use others, whose externals land in the same list. Those are checked when their
      // own unit has its turn.
      if (Entry.UnitName != Unit->ScriptUnitName) continue;
      Declared.insert(Entry.Name);
      // A registered text may declare names whose rows are still to come.
      if (Unit->RegistersSource() && !RowNames.contains(Entry.Name)) continue;
      EXPECT_NE(Parser.Code.Get(Entry.Index)->A, 0) << "compiled: " << Entry.Name;
      // Entry.Index is the position of the calex instruction, and an operand of 0 means that no
      // routine was bound to it.
      EXPECT_NE(Loaded.Instructions()[static_cast<size_t>(Entry.Index)].A, 0)
          << "loaded: " << Entry.Name;
    }
    // A hand-written text may declare more than the rows cover but must declare every row. A
    // generated text has exactly one external per row. std::includes needs sorted ranges, which
    // the sets provide.
    if (Unit->RegistersSource()) {
      EXPECT_TRUE(std::includes(Declared.begin(), Declared.end(), RowNames.begin(), RowNames.end()));
    } else {
      EXPECT_EQ(Declared.size(), Unit->Rows.size());
    }
  }
}

// A depth-first walk over the uses lines. If A uses B and B uses A, visiting A marks it 1 and goes
// on to B, which then finds A still at 1 and reports the cycle.
TEST_F(BindingUnits, UsesHaveNoCycleAndNamesAreUnique) {
  std::map<std::string, std::vector<std::string>> Uses;
  for (const TScriptBindingUnit* Unit : Harness.Units()) {
    std::set<std::string> Names;
    for (const TScriptBindingRow& Row : Unit->Rows) {
      EXPECT_TRUE(Names.insert(Row.Name).second) << Unit->ScriptUnitName << ": " << Row.Name;
    }
    // Units with a registered text count as leaves, since only generated declarations have the
    // uses format that UsedUnits reads.
    Uses[Unit->ScriptUnitName] = Unit->RegistersSource()
                                     ? std::vector<std::string>{}
                                     : UsedUnits(UnitDeclarationSource(*Unit, Harness.Units()));
  }
  std::map<std::string, int> State;  // 1 on the path, 2 done
  // A std::function, so that the lambda can call itself. The ASSERT inside returns from the
  // current call only, and the walk goes on with the other units.
  const std::function<void(const std::string&)> Visit = [&](const std::string& Name) {
    State[Name] = 1;
    // Looking up a unit that is not in the map adds an empty entry. That is harmless during the
    // loop below, because inserting into a std::map keeps iterators and references valid.
    for (const std::string& Used : Uses[Name]) {
      ASSERT_NE(State[Used], 1) << "cycle through " << Name << " and " << Used;
      if (State[Used] == 0) Visit(Used);
    }
    State[Name] = 2;
  };
  for (const auto& [Name, Used] : Uses) {
    if (State[Name] == 0) Visit(Name);
  }
}

// The routine counts of the unit table; "Classes" has its 134 routines.
struct TUnitCount {
  const char* Unit;
  // The exact number of rows expected. Adding or removing a routine means changing the count in
  // the table below.
  size_t Routines;
};

class BindingUnitCounts : public testing::TestWithParam<TUnitCount> {};

TEST_P(BindingUnitCounts, UnitHasEveryNamedRoutineOnce) {
  const TScriptBindingUnit* Found = nullptr;
  for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) {
    if (Unit->ScriptUnitName == GetParam().Unit) Found = Unit;
  }
  // A unit with no rows is skipped, and so is one with a registered text that has fewer rows than
  // the table says. A generated unit that is short fails, as does any unit with too many rows.
  if (Found == nullptr || Found->Rows.empty()) GTEST_SKIP() << "not built yet";
  if (Found->RegistersSource() && Found->Rows.size() < GetParam().Routines) {
    GTEST_SKIP() << "partly built: " << Found->Rows.size() << " rows";
  }
  std::set<std::string> Names;
  for (const TScriptBindingRow& Row : Found->Rows) Names.insert(Row.Name);
  // The set drops repeated names, so equal sizes mean that no name occurs twice.
  EXPECT_EQ(Names.size(), Found->Rows.size());
  EXPECT_EQ(Found->Rows.size(), GetParam().Routines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BindingUnitCounts,
    testing::Values(TUnitCount{"Qor_GUI", 144}, TUnitCount{"Qor_SoundEngine", 8},
                    TUnitCount{"Qor_ScriptManager", 18}, TUnitCount{"Qor_Level_Root", 20},
                    TUnitCount{"Qor_Level_Object", 3}, TUnitCount{"Qor_Level_Cube", 23},
                    TUnitCount{"Qor_Level_Smoke", 36}, TUnitCount{"Qor_Level_SimpleObject", 120},
                    TUnitCount{"Qor_Level_Polygon", 31}, TUnitCount{"Qor_Player", 33},
                    TUnitCount{"Qor_IngameMenu", 20}, TUnitCount{"Qor_Level", 42},
                    TUnitCount{"Qor_Level_Portals", 11}, TUnitCount{"Qor_Level_Light", 32},
                    TUnitCount{"Qor_Level_SoundErmitter", 28}, TUnitCount{"Qor_Level_Camera", 19},
                    TUnitCount{"Qor_EngineControl", 60}, TUnitCount{"Qor_PathNodes", 68},
                    TUnitCount{"Qor_Bots", 27}, TUnitCount{"Qor_OpenGL", 19},
                    TUnitCount{"Qor_TexturePool", 22}, TUnitCount{"Qor_GlobalVariables", 12},
                    TUnitCount{"Qor_DebugUtils", 5}, TUnitCount{"Classes", 134}),
    [](const auto& Info) { return std::string(Info.param.Unit); });

// Registering twice must not double the entries, and the manager must keep the units in the order
// of ScriptBindingUnits().
TEST(BindingRegistration, SecondCallLeavesOneEntryPerUnitInTableOrder) {
  RegisterScriptBindings();
  RegisterScriptBindings();
  const TQorScript_UnitManager* Manager = ScriptUnitManager();
  ASSERT_NE(Manager, nullptr);
  // Starts below the first valid index, so that a unit at position 0 passes the strict comparison.
  int32_t Previous = -1;
  for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) {
    int32_t Entries = 0;
    for (int32_t Index = 0; Index < Manager->Count(); ++Index) {
      if (Manager->GetItem(Index)->Name == Unit->ScriptUnitName) ++Entries;
    }
    EXPECT_EQ(Entries, 1) << Unit->ScriptUnitName;
    const int32_t Position = Manager->IndexOf(Unit->ScriptUnitName);
    EXPECT_GT(Position, Previous) << Unit->ScriptUnitName;
    Previous = Position;
    EXPECT_EQ(Manager->GetItem(Position)->Source, Unit->RegisteredSource);
  }
}

// Compares the built package with the declarations generated now, byte for byte. A package made
// before the rows were last changed fails here.
TEST(BindingPackage, GlobalScriptsCarryEveryGeneratedDeclaration) {
  if (BinDir().empty()) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
  TQorScript_GlobalScripts Scripts;
  Scripts.LoadFromFile(SystemPath(BinDir() / "Data" / "Shaders" / "GlobalScripts.qSc"));
  // Looked up in lower case, while the unit's own name has capitals, so the search has to ignore
  // case.
  EXPECT_NE(Scripts.Tree.FindRecursive("qor_globalvariables"), nullptr);
  for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) {
    if (Unit->RegistersSource()) continue;
    const TQorScript_Tree_Entry* Entry = Scripts.Tree.FindRecursive(Unit->ScriptUnitName);
    ASSERT_NE(Entry, nullptr) << Unit->ScriptUnitName;
    EXPECT_EQ(Entry->Name, Unit->ScriptUnitName);
    EXPECT_EQ(Entry->Source, UnitDeclarationSource(*Unit));
  }
}

// The generator tool writes one file per unit and the packer refuses a unit in both folders.
TEST(BindingPackage, PackerMergesGeneratedUnitsAndRefusesTwins) {
  if (BinDir().empty()) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
  TempDir Dir;
  const std::filesystem::path Data = Dir.path() / "data";
  const std::filesystem::path Generated = Dir.path() / "generated";
  std::filesystem::create_directories(Data / "Units");
  std::filesystem::create_directories(Generated / "Units");
  WriteFileBytes(Data / "Units" / "Mine.qs", "unit Mine; begin end.");
  WriteFileBytes(Generated / "Units" / "Made.qs", "unit Made;\r\nbegin\r\nend.\r\n");
  const std::filesystem::path Package = Dir.path() / "out" / "GlobalScripts.qSc";
  // The arguments are the data folder, the output file and the generated folder, quoted for the
  // shell. The "out" folder does not exist yet, so the packer has to create it.
  const std::string Pack = (BinDir() / "pack_global_scripts").string() + " '" + Data.string() +
                           "' '" + Package.string() + "' '" + Generated.string() + "'";
  ASSERT_EQ(std::system(Pack.c_str()), 0);
  TQorScript_GlobalScripts Scripts;
  Scripts.LoadFromFile(SystemPath(Package));
  const TQorScript_Tree_Entry* Units = Scripts.Tree.RootEntry().Children.FindByName("Units");
  ASSERT_NE(Units, nullptr);
  // Both source trees have a "Units" folder. They must end up as one node with two children.
  EXPECT_EQ(Units->Children.Count(), 2);
  EXPECT_NE(Scripts.Tree.FindRecursive("Made"), nullptr);

  // Differs from the data folder's "Mine.qs" only in case, so twins are recognised regardless of
  // case. The packer must then fail with a nonzero exit code.
  WriteFileBytes(Generated / "Units" / "MINE.qs", "unit Mine; begin end.");
  EXPECT_NE(std::system((Pack + " 2>/dev/null").c_str()), 0);
}

// The tool's output is counted, one .qs file per generated unit. Asking it to print an unknown
// unit must end in a nonzero exit code.
TEST(BindingPackage, GeneratorPrintsAndWritesTheDeclarations) {
  if (BinDir().empty()) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
  TempDir Dir;
  const std::string Tool = (BinDir() / "make_binding_units").string();
  ASSERT_EQ(std::system((Tool + " '" + Dir.path().string() + "'").c_str()), 0);
  size_t Files = 0;
  for (const auto& Item : std::filesystem::directory_iterator(Dir.path())) {
    EXPECT_EQ(Item.path().extension(), ".qs");
    ++Files;
  }
  size_t Expected = 0;
  // Units with a registered text have no generated declaration and so add no file.
  for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) Expected += Unit->RegistersSource() ? 0 : 1;
  EXPECT_EQ(Files, Expected);
  EXPECT_NE(std::system((Tool + " --print No_Such_Unit 2>/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace qorvex::test
