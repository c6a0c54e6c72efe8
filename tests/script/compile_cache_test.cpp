/*
 * Checks that a cache of compiled scripts finds a program again by its source text and stays
 * within a byte bound. CompileInto compiles a generated unit and adds it; lookups then use a fresh
 * parser, so a hit does not depend on the parser that compiled it. The size test measures one
 * record first and derives its bounds from that.
 */
#include "script/compile_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "script/parser.h"

namespace qorvex {
namespace {

std::string UnitSource(const std::string& Name) {
  return "unit " + Name + ";\r\nvar Text: string;\r\nbegin\r\n  Text := '" + Name +
         "';\r\nend.\r\n";
}

// Compiles Source and keeps it in Cache.
void CompileInto(TQorScript_CompileCache& Cache, const std::string& Source) {
  TQorScript_Parser Parser;
  Parser.SetSource(Source);
  // A failure here leaves only this helper; the calling test goes on.
  ASSERT_TRUE(Parser.Compile());
  Cache.Add(Source, Parser, TQorScript_RunnableProgram(Parser.Code), {});
}

bool Holds(const TQorScript_CompileCache& Cache, const std::string& Source) {
  TQorScript_Parser Parser;
  return Cache.Find(Source, Parser) != nullptr;
}

TEST(CompileCache, KeepsTheProgramAndTheUsedUnits) {
  TQorScript_CompileCache Cache;
  CompileInto(Cache, UnitSource("First"));
  TQorScript_Parser Parser;
  const TQorScript_CompileCache::TProgram* Program = Cache.Find(UnitSource("First"), Parser);
  ASSERT_NE(Program, nullptr);
  ASSERT_EQ(Program->Units.size(), 1u);
  EXPECT_EQ(Program->Units[0].Name, "System");
  EXPECT_FALSE(Program->Runnable.Instructions().empty());
  EXPECT_EQ(Program->Runnable.Steps().size(), Program->Runnable.Instructions().size() + 1);
  EXPECT_EQ(Program->Runnable.Strings(), std::vector<std::string>{"First"});
  EXPECT_FALSE(Holds(Cache, UnitSource("Second")));
}

TEST(CompileCache, ARecordPastTheBoundEmptiesTheCacheFirst) {
  TQorScript_CompileCache Measure;
  CompileInto(Measure, UnitSource("First"));
  const size_t One = Measure.Bytes();
  ASSERT_GT(One, 0u);

  // Room for one record but not two: if One were 1000, the bound would be 1500 and two records
  // would need 2000.
  TQorScript_CompileCache Cache(One + One / 2);
  CompileInto(Cache, UnitSource("First"));
  CompileInto(Cache, UnitSource("Other"));  // same size: the two do not fit together
  EXPECT_EQ(Cache.Count(), 1u);
  EXPECT_LE(Cache.Bytes(), One + One / 2);
  EXPECT_FALSE(Holds(Cache, UnitSource("First")));
  EXPECT_TRUE(Holds(Cache, UnitSource("Other")));

  // One byte short of a single record, which is then not kept even in an empty cache.
  TQorScript_CompileCache Small(One - 1);
  CompileInto(Small, UnitSource("First"));
  EXPECT_EQ(Small.Count(), 0u);
  EXPECT_EQ(Small.Bytes(), 0u);
}

}  // namespace
}  // namespace qorvex
