// "TQor_TexturePoolEntry.BindTexture" on a live context: loading on demand and binding, the
// before-bind script's redirection, the one-entry cache, failures that bind nothing, and no
// upload while a display list is compiled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/texture_bind_cache.h"
#include "core/texture_pool.h"
#include "level/level.h"
#include "service_units_world.h"
#include "support/gl_test_context.h"

namespace qorvex::test {
namespace {

// Each test runs a short script against the pool entry "Walls" on a live context, then compares
// the script's log lines with what GL reports as bound and what the pool's own texture list holds.
// SetUp brings up the context, builds the engine and empties the bind cache, so no bind of an
// earlier test can serve a later one. Run gives each body the script variables Pools and W.
// BoundTexture asks GL itself, so a bind that was reported to the script but not carried out shows
// up.
GLuint BoundTexture() {
  GLint Bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
  return static_cast<GLuint>(Bound);
}

class TexturePoolUnitGl : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    World.MakeEngineWithPools();
    TextureBindCache.Clear();
  }
  void TearDown() override {
    // World lives as long as the fixture, so without this reset the engine and its textures would
    // be destroyed only after GlTest::TearDown has run.
    World.Engine.reset();
    GlTest::TearDown();
  }
  TLevel_TexturePoolEntry& Walls() { return *World.Engine->Level().TexturePool->GetEntry(0); }
  // Gives 0 for a name that is not in the list. Comparing the result with BoundTexture() proves a
  // bind only when it is known to be non-zero, because 0 equals 0 when nothing is bound.
  GLuint TextureID(const std::string& Name) {
    const TglBitmap2D* Texture = Walls().Textures.FindTexture(Name);
    return Texture == nullptr ? 0 : Texture->ID();
  }
  // Runs Body with W the pool "Walls"; the log lines.
  std::vector<std::string> Run(const std::string& Body) {
    // ASSERT cannot be used in a function that returns a value, so a body that does not compile is
    // reported with its messages and the test goes on.
    EXPECT_TRUE(World.RunMain("Pools: TQor_TexturePool; W: TQor_TexturePoolEntry;",
                              "Pools := Qor_TexturePool_GetLevelPool; W := Pools.GetEntryN('Walls');\r\n" +
                                  Body))
        << testing::PrintToString(World.Harness.CompileMessages());
    return World.LogTexts();
  }

  ServiceUnitsWorld World;
};

TEST_F(TexturePoolUnitGl, BindLoadsAndBindsTheTexture) {
  EXPECT_EQ(Run("Qor_Debug_WriteBool('bind', W.BindTexture('wall'));\r\n"
                "Qor_Debug_WriteString('name', W.GetBindTextureName);"),
            (std::vector<std::string>{"bind True", "name wall"}));
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  ASSERT_NE(TextureID("wall"), 0u);
  EXPECT_EQ(BoundTexture(), TextureID("wall"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TexturePoolUnitGl, BeforeBindScriptRedirectsTheBind) {
  // While this unit runs, the requested name is readable as the bind name, and the name it leaves
  // behind is the one looked up: "wall" goes in, "floor" comes out.
  World.Harness.AddLevelUnit(
      "BeforeBind",
      "unit BeforeBind;\r\nuses Qor_TexturePool;\r\n"
      "var Pools: TQor_TexturePool; W: TQor_TexturePoolEntry;\r\nbegin\r\n"
      " Pools := Qor_TexturePool_GetLevelPool; W := Pools.GetEntryN('Walls');\r\n"
      " if W.GetBindTextureName = 'wall' then W.SetBindTextureName('floor');\r\nend.\r\n");
  EXPECT_EQ(Run("Qor_Debug_WriteBool('bind', W.BindTexture('wall'));\r\n"
                "Qor_Debug_WriteString('name', W.GetBindTextureName);"),
            (std::vector<std::string>{"bind True", "name floor"}));
  // The redirection comes before the load, so the name first asked for never reaches the texture
  // list.
  EXPECT_EQ(TextureID("wall"), 0u);
  ASSERT_NE(TextureID("floor"), 0u);
  EXPECT_EQ(BoundTexture(), TextureID("floor"));
}

TEST_F(TexturePoolUnitGl, SameNameOfTheSamePoolIsLookedUpOnce) {
  // The counter is compared as a difference, so lookups made before this point do not matter.
  const int32_t Lookups = TextureLookupCount;
  EXPECT_EQ(Run("Qor_Debug_WriteBool('first', W.BindTexture('wall'));\r\n"
                "Qor_Debug_WriteBool('again', W.BindTexture('wall'));"),
            (std::vector<std::string>{"first True", "again True"}));
  EXPECT_EQ(TextureLookupCount - Lookups, 1);
}

TEST_F(TexturePoolUnitGl, UnknownNameBindsNothing) {
  EXPECT_EQ(Run("Qor_Debug_WriteBool('bind', W.BindTexture('door'));"),
            std::vector<std::string>{"bind False"});
  EXPECT_EQ(BoundTexture(), 0u);
  // The failed lookup leaves no empty entry behind.
  EXPECT_EQ(Walls().Textures.Count(), 0);
}

// A pool that failed to open stays listed with an empty name and binds nothing.
TEST_F(TexturePoolUnitGl, PoolThatFailedToOpenBindsNothing) {
  // The engine already has two pools at 0 and 1, so the failed one is listed at index 2.
  World.Engine->Level().TexturePool->OpenPool("/nonexistent/Missing.qtp");
  EXPECT_EQ(Run("W := Pools.GetEntryN('');\r\n"
                "Qor_Debug_WriteInt('index', Pools.IndexOf(''));\r\n"
                "Qor_Debug_WriteBool('bind', W.BindTexture('wall'));"),
            (std::vector<std::string>{"index 2", "bind False"}));
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  EXPECT_EQ(BoundTexture(), 0u);
}

// The loader's error reaches the script: it ends with the run-time error.
TEST_F(TexturePoolUnitGl, UndecodablePictureEndsTheScript) {
  EXPECT_EQ(Run("W.BindTexture('broken'); Qor_Debug_WriteString('not', 'reached');"),
            std::vector<std::string>{});
  // rfind with position 0 is a prefix test: the text after the colon, the loader's own message, is
  // left open.
  EXPECT_EQ(World.Harness.RunTimeError().rfind(
                "Error in opr: calex TQor_TexturePoolEntry.BindTexture: ", 0),
            0u)
      << World.Harness.RunTimeError();
  EXPECT_EQ(BoundTexture(), 0u);
  EXPECT_EQ(TextureID("broken"), 0u);
}

// A room's display list is compiled while its surfaces' scripts run: a texture that would be
// uploaded is refused, one that has its GL object is bound.
TEST_F(TexturePoolUnitGl, NoUploadWhileADisplayListIsCompiled) {
  const int32_t Memory = iLoadedTextureMemory;
  const GLuint List = glGenLists(2);
  glNewList(List, GL_COMPILE);
  EXPECT_EQ(Run("Qor_Debug_WriteBool('bind', W.BindTexture('wall'));"),
            std::vector<std::string>{"bind False"});
  glEndList();
  EXPECT_EQ(iLoadedTextureMemory, Memory);
  EXPECT_EQ(TextureID("wall"), 0u);

  // Outside a list the same call succeeds, so the refusal was not remembered, and "wall" now has
  // the GL object that the second list needs.
  EXPECT_EQ(Run("Qor_Debug_WriteBool('bind', W.BindTexture('wall'));"),
            std::vector<std::string>{"bind True"});
  const int32_t Uploaded = iLoadedTextureMemory;
  EXPECT_GT(Uploaded, Memory);
  // Unbinding here means that the texture found bound at the end can only come from calling the
  // list.
  glBindTexture(GL_TEXTURE_2D, 0);
  glNewList(List + 1, GL_COMPILE);
  EXPECT_EQ(Run("Qor_Debug_WriteBool('bind', W.BindTexture('wall'));"),
            std::vector<std::string>{"bind True"});
  glEndList();
  EXPECT_EQ(iLoadedTextureMemory, Uploaded);
  // GL_COMPILE records commands without executing them, so the recorded bind takes effect only
  // here.
  glCallList(List + 1);
  EXPECT_EQ(BoundTexture(), TextureID("wall"));
  glDeleteLists(List, 2);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace qorvex::test
