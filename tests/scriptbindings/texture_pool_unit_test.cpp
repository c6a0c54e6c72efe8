// The script unit "Qor_TexturePool" without a GL context: finding pools and textures, the bind
// name and the tags over the engine's level with two pools; "BindTexture" binds nothing then.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/texture_pool.h"
#include "level/level.h"
#include "service_units_world.h"

namespace qorvex::test {
namespace {

// Runs small scripts against the level's first pool, "Walls", and checks both what they log and
// what the C++ objects hold afterwards. Run puts kPoolVars and kGetWalls in front of the body, so
// a body starts with Pools and W already set. CallRoutine reaches the same script routines
// directly, with the object's handle as the first argument. Two tests take objects away, one by
// freeing the pools in mid-script and one by having no engine, to fix what a script then sees.
constexpr const char* kPoolVars = "Pools: TQor_TexturePool; W: TQor_TexturePoolEntry;";
constexpr const char* kGetWalls = "Pools := Qor_TexturePool_GetLevelPool; W := Pools.GetEntryI(0);\r\n";

class TexturePoolUnit : public testing::Test {
 protected:
  TexturePoolUnit() { World.MakeEngineWithPools(); }
  TLevel_TexturePool& Pools() { return *World.Engine->Level().TexturePool; }
  TLevel_TexturePoolEntry& Walls() { return *Pools().GetEntry(0); }
  // Runs Body after kGetWalls; the log lines, or the compile messages when it did not compile.
  std::vector<std::string> Run(const std::string& Body, const std::string& Vars = "") {
    // Returning the compile messages puts them into the caller's failed comparison, where an empty
    // log would hide the reason. Vars is appended straight after kPoolVars, so it must hold
    // complete declarations, each with its semicolon.
    if (!World.RunMain(kPoolVars + Vars, kGetWalls + Body)) return World.Harness.CompileMessages();
    return World.LogTexts();
  }

  ServiceUnitsWorld World;
};

TEST_F(TexturePoolUnit, FindsPoolsByExactName) {
  // Names are case-sensitive: "doors" gives -1 and "walls" gives nil. Indexes just outside the
  // range on either side, -1 and Count (2 here), give nil too.
  EXPECT_EQ(Run("Qor_Debug_WriteInt('Count', Pools.Count);\r\n"
                "Qor_Debug_WriteInt('Doors', Pools.IndexOf('Doors'));\r\n"
                "Qor_Debug_WriteInt('doors', Pools.IndexOf('doors'));\r\n"
                "if Pools.GetEntryN('Doors') = Pools.GetEntryI(1) then Qor_Debug_WriteString('N', 'Doors');\r\n"
                "if Pools.GetEntryN('walls') = nil then Qor_Debug_WriteString('N', 'nil');\r\n"
                "if Pools.GetEntryI(-1) = nil then Qor_Debug_WriteString('I', 'nil');\r\n"
                "if Pools.GetEntryI(Pools.Count) = nil then Qor_Debug_WriteString('I', 'nil');\r\n"),
            (std::vector<std::string>{"Count 2", "Doors 1", "doors -1", "N Doors", "N nil", "I nil",
                                      "I nil"}));
  // Misses are ordinary results for a script and do not end it.
  EXPECT_EQ(World.Harness.RunTimeError(), "");
}

TEST_F(TexturePoolUnit, TextureNamesOfAPool) {
  // TextureCount counts the names that the pool offers, not the textures loaded from it: it is 3
  // although nothing has been bound yet.
  EXPECT_EQ(Run("Qor_Debug_WriteInt('Textures', W.TextureCount);\r\n"
                "Qor_Debug_WriteBool('wall', W.HasTexture('wall'));\r\n"
                "Qor_Debug_WriteBool('WALL', W.HasTexture('WALL'));\r\n"
                "Qor_Debug_WriteBool('door', W.HasTexture('door'));\r\n"),
            (std::vector<std::string>{"Textures 3", "wall True", "WALL False", "door False"}));
}

// The tags start at 0, each setter changes its own tag, the Boolean byte 2 stores False.
TEST_F(TexturePoolUnit, TagsStartAtZeroAndRoundTrip) {
  // Both numbers for the float tags, 1.5 and -2.25, are exact in a single, so FloatToStr returns
  // them without rounding digits. Going through the byte X is what gets the value 2 into a
  // Boolean.
  EXPECT_EQ(Run("Qor_Debug_WriteString('start', FloatToStr(W.GetTagFloat1) + ' ' + "
                "FloatToStr(W.GetTagFloat2) + ' ' + IntToStr(W.GetTagInt1) + ' ' + "
                "IntToStr(W.GetTagInt2));\r\n"
                "Qor_Debug_WriteBool('start', W.GetTagBool1 or W.GetTagBool2);\r\n"
                "W.SetTagFloat1(1.5); W.SetTagFloat2(-2.25); W.SetTagInt1(7); W.SetTagInt2(-9);\r\n"
                "X := 2; B := X; W.SetTagBool1(B); W.SetTagBool2(True);\r\n"
                "Qor_Debug_WriteString('set', FloatToStr(W.GetTagFloat1) + ' ' + "
                "FloatToStr(W.GetTagFloat2) + ' ' + IntToStr(W.GetTagInt1) + ' ' + "
                "IntToStr(W.GetTagInt2));\r\n"
                "Qor_Debug_WriteBool('bool1', W.GetTagBool1);\r\n"
                "Qor_Debug_WriteBool('bool2', W.GetTagBool2);\r\n",
                " B: Boolean; X: byte;"),
            (std::vector<std::string>{"start 0 0 0 0", "start False", "set 1.5 -2.25 7 -9",
                                      "bool1 False", "bool2 True"}));
  // The field is read directly as well, which shows that the 2 became False when it was stored and
  // not when it was read back.
  EXPECT_FALSE(Walls().TagBool1);
  // Tags belong to one entry: setting the first pool's TagInt1 to 7 leaves the second pool's at 0.
  EXPECT_EQ(Pools().GetEntry(1)->TagInt1, 0);
}

// The tags are the scripts' own: their singles are kept as given.
TEST_F(TexturePoolUnit, TagSinglesKeepNaNAndInfinity) {
  const int64_t Handle = Walls().ScriptHandle();
  EXPECT_FALSE(CallRoutine("TQor_TexturePoolEntry.SetTagFloat1", {Handle, NAN}).Error);
  EXPECT_FALSE(CallRoutine("TQor_TexturePoolEntry.SetTagFloat2", {Handle, -INFINITY}).Error);
  // NaN is unequal even to itself, so it needs isnan, while infinity can be compared directly.
  EXPECT_TRUE(std::isnan(Walls().TagFloat1));
  EXPECT_EQ(Walls().TagFloat2, -INFINITY);
  const TCallOutcome Got = CallRoutine("TQor_TexturePoolEntry.GetTagFloat1", {Handle});
  // The result cell is read as a float without passing through script text, so the NaN is seen as
  // the getter returned it.
  EXPECT_TRUE(std::isnan(TScriptHostCell(Got.Result.Get(), TScriptHostCell::kResultIndex).Float()));
}

TEST_F(TexturePoolUnit, BindNameIsStoredText) {
  // Setting the name only stores it; no bind is made here.
  EXPECT_EQ(Run("W.SetBindTextureName('floor');\r\n"
                "Qor_Debug_WriteString('bind', W.GetBindTextureName);\r\n"),
            std::vector<std::string>{"bind floor"});
  EXPECT_EQ(Walls().BindTextureName, "floor");
  // Sixteen doublings turn one character into 65536, and the added "n" makes 65537, which the
  // setter refuses. RunMain is still true, because a script that compiled and then ended with a
  // run-time error counts as run.
  ASSERT_TRUE(World.RunMain(std::string(kPoolVars) + " S: string; K: integer;",
                            std::string(kGetWalls) +
                                "S := 'n'; for K := 1 to 16 do S := S + S; W.SetBindTextureName(S + 'n');"));
  EXPECT_NE(World.Harness.RunTimeError().find("TQor_TexturePoolEntry.SetBindTextureName:"),
            std::string::npos);
  // The refused call leaves the earlier name in place.
  EXPECT_EQ(Walls().BindTextureName, "floor");
}

// Tools and tests run scripts without a GL context: "BindTexture" is False and loads nothing.
TEST_F(TexturePoolUnit, WithoutContextBindTextureIsFalse) {
  const int32_t Lookups = TextureLookupCount;
  EXPECT_EQ(Run("Qor_Debug_WriteBool('bind', W.BindTexture('wall'));\r\n"
                "Qor_Debug_WriteInt('after', W.TextureCount);\r\n"),
            (std::vector<std::string>{"bind False", "after 3"}));
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  EXPECT_EQ(Walls().Textures.Count(), 0);
  // The call gives up before any lookup, so the counter stands still and no texture is listed.
  EXPECT_EQ(TextureLookupCount, Lookups);
}

// The list and the pool travel as their handles, also through the pointer slot.
TEST_F(TexturePoolUnit, HandlesTravelThroughThePointerSlot) {
  // The pointers are logged as eight upper-case hex digits padded with zeros, so a handle of 26
  // would read 0x0000001A. What is compared is the script handle, not the C++ address.
  EXPECT_EQ(Run("SetGlobalVarP('pools', Pools); Qor_Debug_WritePointer('P', GetGlobalVarP('pools'));\r\n"
                "Qor_Debug_WritePointer('W', W);\r\n"),
            (std::vector<std::string>{
                fmt::format("P 0x{:08X}", Pools().ScriptHandle()),
                fmt::format("W 0x{:08X}", Walls().ScriptHandle())}));
}

// A kept pool is no longer usable once the level's pools are freed.
TEST_F(TexturePoolUnit, KeptPoolFailsAfterThePoolsAreFreed) {
  // The two kept values behave differently: the pool list is still live and answers 0, while the
  // entry is gone, so using W ends the script before its log line is written.
  EXPECT_EQ(Run("Test_Service_FreePools;\r\n"
                "Qor_Debug_WriteInt('count', Pools.Count);\r\n"
                "Qor_Debug_WriteInt('textures', W.TextureCount);\r\n"),
            std::vector<std::string>{"count 0"});
  EXPECT_EQ(World.Harness.RunTimeError(),
            "Error in opr: calex TQor_TexturePoolEntry.TextureCount: argument 0 is not a live "
            "TQor_TexturePoolEntry object");
}

TEST(TexturePoolUnitWithoutEngine, NoLevelPoolAndMethodsOnNilFail) {
  ServiceUnitsWorld World;
  // Without an engine the level pool is nil and asking for it is no error. The first method call
  // on that nil ends the script, so "count" is never logged.
  ASSERT_TRUE(World.RunMain("Pools: TQor_TexturePool;",
                            "Pools := Qor_TexturePool_GetLevelPool;\r\n"
                            "if Pools = nil then Qor_Debug_WriteString('pools', 'nil');\r\n"
                            "Qor_Debug_WriteInt('count', Pools.Count);"));
  EXPECT_EQ(World.LogTexts(), std::vector<std::string>{"pools nil"});
  // Argument 0 is the object a method is called on. A nil object gets this message, not the "not a
  // live object" message that a freed one gets.
  EXPECT_EQ(World.Harness.RunTimeError(),
            "Error in opr: calex TQor_TexturePool.Count: argument 0 is nil");
}

}  // namespace
}  // namespace qorvex::test
