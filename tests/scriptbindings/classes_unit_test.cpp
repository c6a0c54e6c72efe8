// The unit "Classes": registered once with its own declaration text, usable without any script
// tree declaring it, and the text's declarations against the rows.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "script/unit_registry.h"
#include "scriptbindings/classes/classes_unit.h"
#include "scriptbindings/classes/classes_unit_source.h"
#include "scriptbindings/script_bindings.h"
#include "classes_script_fixture.h"

namespace qorvex::test {
namespace {

// Every method the text declares: "Class.Method" -> "(kinds):result", kinds as row signatures
// give them ("i" integer, "f" single, "b" boolean, "s" string, "p" pointer, "o" object, a "v"
// before a var parameter).
std::map<std::string, std::string> DeclaredMethods(const std::string& Text) {
  // Keys are lower case because Kind lowers a name before the lookup, so "TDateTime" and
  // "tdatetime" both give 'f'.
  static const std::map<std::string, char> kKinds{
      {"boolean", 'b'}, {"single", 'f'},   {"tdatetime", 'f'}, {"byte", 'i'},
      {"shortint", 'i'}, {"word", 'i'},    {"smallint", 'i'},  {"cardinal", 'i'},
      {"integer", 'i'}, {"tduplicates", 'i'}, {"string", 's'}, {"pointer", 'p'}};
  const auto Kind = [](std::string Type) {
    // tolower is undefined for negative values, so the byte passes through unsigned char first.
    for (char& C : Type) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    const auto Found = kKinds.find(Type);
    // A type outside the table counts as an object, which is how class-typed parameters get 'o'. A
    // new simple type has to be added to the table or it will read as 'o' as well.
    return Found == kKinds.end() ? 'o' : Found->second;
  };
  std::map<std::string, std::string> Methods;
  const std::regex ClassLine(R"(^  (\w+) = class)");
  // Exactly four blanks are matched, so headings at another depth are passed over. The groups are
  // the name, the parameter list and the result type; the last two may be missing.
  const std::regex Heading(R"(^    (?:function|procedure) (\w+)(?:\(([^)]*)\))?(?:: (\w+))?;)");
  std::string Class;
  size_t Start = 0;
  while (Start < Text.size()) {
    const size_t End = Text.find("\r\n", Start);
    const std::string Line = Text.substr(Start, End - Start);
    // Steps over the two bytes of the line end, so the last line of the text must end in CR LF
    // too.
    Start = End + 2;
    std::smatch Match;
    if (std::regex_search(Line, Match, ClassLine)) {
      Class = Match[1];
    } else if (std::regex_search(Line, Match, Heading)) {
      std::string Shape = "(";
      std::string Params = Match[2];
      // "a, b: T; var c: U"
      size_t At = 0;
      // Splits the list at semicolons. "S: string; var I: integer" gives "s", then "vi", and with
      // a boolean result the shape becomes "(svi):b". For the last group find gives npos, which
      // min cuts to the length, so the loop ends.
      while (At < Params.size()) {
        const size_t Semicolon = std::min(Params.find(';', At), Params.size());
        std::string Group = Params.substr(At, Semicolon - At);
        At = Semicolon + 1;
        while (!Group.empty() && Group.front() == ' ') Group.erase(0, 1);
        // The "var " prefix covers the whole group: "var X, Y: integer" has one comma before the
        // colon, hence two names, and adds "vivi".
        const bool IsVar = Group.rfind("var ", 0) == 0;
        const size_t Colon = Group.find(':');
        const char K = Kind(Group.substr(Colon + 2));
        const size_t Names = 1 + static_cast<size_t>(std::count(Group.begin(), Group.begin() + static_cast<std::ptrdiff_t>(Colon), ','));
        for (size_t Index = 0; Index < Names; ++Index) Shape += IsVar ? std::string("v") + K : std::string(1, K);
      }
      Shape += ")";
      if (Match[3].matched) Shape += std::string(":") + Kind(Match[3]);
      Methods[Class + "." + std::string(Match[1])] = Shape;
    }
  }
  return Methods;
}

// Writes a row's signature in the same notation as DeclaredMethods, so that the two strings can be
// compared directly.
std::string RowShape(const TScriptBindingRow& Row) {
  // Indexed by the value of TScriptKind, so the letters must keep the order of that enumeration.
  static constexpr char kLetters[] = {'-', 'i', 'f', 'b', 's', 'p', 'o'};
  std::string Shape = "(";
  for (const TScriptParamShape& Param : Row.Signature->Params) {
    if (Param.IsVar) Shape += 'v';
    Shape += kLetters[static_cast<size_t>(Param.Kind)];
  }
  Shape += ")";
  if (Row.Signature->Result.Kind != TScriptKind::None) {
    Shape += std::string(":") + kLetters[static_cast<size_t>(Row.Signature->Result.Kind)];
  }
  return Shape;
}

TEST(ClassesUnit, TextDeclaresTheNamedRoutinesAndEveryRowFitsItsDeclaration) {
  const std::map<std::string, std::string> Declared =
      DeclaredMethods(std::string(ClassesUnitSource()));
  std::map<std::string, size_t> PerClass;
  for (const auto& [Name, Shape] : Declared) ++PerClass[Name.substr(0, Name.find('.'))];
  const std::map<std::string, size_t> Expected{
      {"TStream", 20},        {"TStringList", 38},  {"TList", 16},      {"TFileStream", 11},
      {"TMemoryStream", 15}, {"TFolderBrowser", 10}, {"TIntegerList", 12}, {"TFloatList", 12}};
  EXPECT_EQ(PerClass, Expected);
  EXPECT_EQ(Declared.size(), 134u);
  EXPECT_EQ(Declared.at("TStringList.Find"), "(svi):b");
  EXPECT_EQ(Declared.at("TFileStream.Read"), "(vsi):i");
  EXPECT_EQ(Declared.at("TFolderBrowser.FileDate"), "():f");

  const TScriptBindingUnit& Unit = ClassesBindingUnit();
  // One row per declared name: every routine is bound.
  std::set<std::string> Bound;
  for (const TScriptBindingRow& Row : Unit.Rows) {
    SCOPED_TRACE(Row.Name);
    // Asserted first because the at() call below throws on a missing name.
    ASSERT_TRUE(Declared.contains(Row.Name));
    EXPECT_EQ(RowShape(Row), Declared.at(Row.Name));
    EXPECT_TRUE(Bound.insert(Row.Name).second);
  }
  // The bound names are distinct and all declared, so equal sizes mean that no declaration lacks a
  // row.
  EXPECT_EQ(Bound.size(), Declared.size());
}

TEST(ClassesUnit, IsRegisteredOnceWithItsText) {
  RegisterScriptBindings();
  const TQorScript_UnitManager* Manager = ScriptUnitManager();
  ASSERT_NE(Manager, nullptr);
  int32_t Entries = 0;
  for (int32_t Index = 0; Index < Manager->Count(); ++Index) {
    if (Manager->GetItem(Index)->Name == "Classes") {
      // Counting on after the first match is what would reveal a second registration.
      ++Entries;
      EXPECT_EQ(Manager->GetItem(Index)->Source, ClassesUnitSource());
    }
  }
  EXPECT_EQ(Entries, 1);
}

class ClassesUnitScript : public ClassesScript {};

TEST_F(ClassesUnitScript, CompilesWithoutAnyTreeHoldingTheUnit) {
  EXPECT_EQ(Harness.Manager.GlobalScripts.Tree.FindRecursive("Classes"), nullptr);
  ASSERT_TRUE(RunMain("  L: TStringList;\r\n  D: TDuplicates;",
                      " D := dupError;\r\n L := L.Create;\r\n L.Add('x');\r\n"
                      " P.SetNumber(L.Count + D + fmShareDenyNone + faAnyFile);\r\n L.Free;"));
  EXPECT_EQ(Harness.RunTimeError(), "");
  // One string in the list, dupError as 2, fmShareDenyNone as 0x40 and faAnyFile as 0x3F: 1 + 2 +
  // 64 + 63 = 130.
  EXPECT_EQ(ProbeNumber(), 1 + 2 + 0x40 + 0x3F);
}

}  // namespace
}  // namespace qorvex::test
