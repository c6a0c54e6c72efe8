// Texture pools on a live context: load on demand with sub-textures, the bind cache, bind
// scripts, reload, option-driven texture settings, and pools opened and freed on another thread
// while the main thread binds.
#include "core/engine_options.h"
#include "core/memory_stream.h"
#include "core/texture_bind_cache.h"
#include "core/texture_pool.h"
#include "support/recording_script_target.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/picture_patterns.h"
#include "support/texture_pool_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace qorvex {
namespace {

using test::PackedFile;
using test::Rgba;
using test::SolidBmp;
using test::TextureFile;

// Each picture has a single colour, so one texel is enough to tell which file a texture was loaded
// from.
const std::string kRed = SolidBmp(4, 4, 255, 0, 0);
const std::string kGreen = SolidBmp(4, 4, 0, 255, 0);
const std::string kBlue = SolidBmp(4, 4, 0, 0, 255);

// A pool with two textures. The wall has its own picture, two sub-textures and bind scripts for
// the picture and the normal map; the floor has a picture alone. That makes four pictures of 4 x 4
// x 3 = 48 bytes, and several tests below count on these numbers. The pool's name file has to stay
// first, because one test replaces it by index.
std::vector<PackedFile> WallPool() {
  return {{"", "ENTRYNAME", "Walls", ccStored},
          TextureFile("wall", "DATA", kRed),
          TextureFile("wall", "DATA_BINDSCRIPT", "Scripts.WallBound"),
          TextureFile("wall", "SUBTEXTURE.NORMALMAP", kGreen),
          TextureFile("wall", "SUBTEXTURE.NORMALMAP_BINDSCRIPT", "Scripts.NormalBound"),
          TextureFile("wall", "SUBTEXTURE.HEIGHTMAP", kBlue),
          TextureFile("floor", "DATA", kGreen)};
}

Rgba FirstTexel(const TglBitmap2D* texture) { return test::ReadTexture(texture->ID()).At(0, 0); }

GLuint BoundTexture() {
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  return static_cast<GLuint>(bound);
}

// Gives each test an unopened pool, a target that records script calls, and engine options that
// are put back afterwards. The options and the script target are global, so a test that changed
// them would otherwise affect those that run later.
class TexturePoolGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    SetScriptEventTarget(&scripts_);
    savedOptions_ = EngineOptions;
  }
  void TearDown() override {
    EngineOptions = savedOptions_;
    // The target is a member of this fixture, so the global pointer must be dropped before the
    // fixture goes away.
    SetScriptEventTarget(nullptr);
    // The pool is closed before the base class tears down the context, because deleting its
    // textures needs GL.
    pool_.Close(false, true);
    test::GlTest::TearDown();
  }
  test::RecordingScriptTarget scripts_;
  TEngineOptions savedOptions_;
  TLevel_TexturePoolEntry pool_;
};

TEST_F(TexturePoolGl, BindingWithLoadOnDemandLoadsTheTextureAndItsSubTextures) {
  test::OpenPoolFromFiles(pool_, WallPool());
  TglBitmap2D* texture = nullptr;
  ASSERT_TRUE(pool_.BindTexture("wall", texture, true, GL_TEXTURE_2D));
  // The wall and its two sub-textures are listed, the parent first and each sub-texture under the
  // parent's name, a slash and its file name. The floor was not asked for and is not loaded.
  ASSERT_EQ(pool_.Textures.Count(), 3);
  EXPECT_EQ(pool_.Textures.IndexOf("wall"), 0);
  EXPECT_EQ(pool_.Textures.IndexOf("wall/SUBTEXTURE.NORMALMAP"), 1);
  EXPECT_EQ(pool_.Textures.IndexOf("wall/SUBTEXTURE.HEIGHTMAP"), 2);
  EXPECT_EQ(texture, pool_.Textures.FindTexture("wall"));
  // The sub-textures are uploaded during the same call, yet the wall itself has to be the one left
  // bound.
  EXPECT_EQ(BoundTexture(), texture->ID());
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(FirstTexel(texture), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(FirstTexel(pool_.Textures.FindTexture("wall/SUBTEXTURE.NORMALMAP")), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(FirstTexel(pool_.Textures.FindTexture("wall/SUBTEXTURE.HEIGHTMAP")), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pool_.Textures.FindTexture("wall/SUBTEXTURE.NORMALMAP")->BindScript, "Scripts.NormalBound");
  EXPECT_EQ(texture->Target(), static_cast<GLenum>(GL_TEXTURE_2D));
  EXPECT_EQ(test::TextureParameter(texture->ID(), GL_TEXTURE_WRAP_S), GL_REPEAT);
}

// Loading on demand works downwards from the requested name: a parent brings its sub-textures, but
// a sub-texture brings neither its parent nor its siblings.
TEST_F(TexturePoolGl, BindingASubTextureFirstLoadsOnlyThatOne) {
  test::OpenPoolFromFiles(pool_, WallPool());
  TglBitmap2D* texture = nullptr;
  ASSERT_TRUE(pool_.BindTexture("wall/SUBTEXTURE.NORMALMAP", texture, true, GL_TEXTURE_2D));
  EXPECT_EQ(pool_.Textures.Count(), 1);
  EXPECT_EQ(texture, pool_.Textures.FindTexture("wall/SUBTEXTURE.NORMALMAP"));
  EXPECT_EQ(BoundTexture(), texture->ID());
  EXPECT_EQ(FirstTexel(texture), (Rgba{0, 255, 0, 255}));
}

// Renames the bind to another texture, as a before-bind script may.
class RenamingTarget : public test::RecordingScriptTarget {
 public:
  // The base class records the call first, so the renaming shows up in the list of calls too. The
  // cast relies on the event object being the pool, which holds for the before-bind script of a
  // pool.
  void RunScript(std::string_view name) override {
    RecordingScriptTarget::RunScript(name);
    if (name == "Scripts.BeforeBind") static_cast<TLevel_TexturePoolEntry*>(eventObject)->BindTextureName = "floor";
  }
};

TEST_F(TexturePoolGl, BeforeBindScriptRunsFirstAndMayRenameTheTexture) {
  std::vector<PackedFile> files = WallPool();
  // This script lies in the root of the package, so it belongs to the pool as a whole and not to
  // one texture.
  files.push_back({"", "BeforeBindScript.qSc", "Scripts.BeforeBind", ccStored});
  files.push_back(TextureFile("floor", "DATA_BINDSCRIPT", "Scripts.FloorBound"));
  test::OpenPoolFromFiles(pool_, files);
  RenamingTarget renaming;
  // Replaces the fixture's target. The local object is gone when TearDown runs, which is why
  // TearDown resets the target before it closes the pool.
  SetScriptEventTarget(&renaming);
  TglBitmap2D* texture = nullptr;
  ASSERT_TRUE(pool_.BindTexture("wall", texture, true, GL_TEXTURE_2D));
  EXPECT_EQ(texture, pool_.Textures.FindTexture("floor"));
  // The new name takes effect before anything is loaded, so the wall never enters the list and its
  // own bind script does not run.
  EXPECT_EQ(pool_.Textures.IndexOf("wall"), -1);
  EXPECT_EQ(BoundTexture(), texture->ID());
  EXPECT_EQ(renaming.calls, (std::vector<test::RecordingScriptTarget::Call>{{&pool_, "Scripts.BeforeBind"},
                                                                            {&pool_, "Scripts.FloorBound"}}));
}

TEST_F(TexturePoolGl, BindScriptRunsAfterBindingWithThePoolAsSender) {
  test::OpenPoolFromFiles(pool_, WallPool());
  ASSERT_TRUE(pool_.BindTexture("wall", true, GL_TEXTURE_2D));
  ASSERT_TRUE(pool_.BindTexture("floor", true, GL_TEXTURE_2D));  // no bind script: nothing runs
  // The normal map has a bind script as well, but it was loaded without being bound, so its script
  // stays silent.
  EXPECT_EQ(scripts_.calls, (std::vector<test::RecordingScriptTarget::Call>{{&pool_, "Scripts.WallBound"}}));
}

TEST_F(TexturePoolGl, BindingTheSameNameTwiceLooksItUpOnce) {
  test::OpenPoolFromFiles(pool_, WallPool());
  ASSERT_TRUE(pool_.BindTexture("floor", true, GL_TEXTURE_2D));
  // Taken after the first bind, which has to look the name up in the list. The repeats are then
  // answered by the bind cache and leave the counter alone.
  const int32_t lookups = TextureLookupCount;
  ASSERT_TRUE(pool_.BindTexture("floor", true, GL_TEXTURE_2D));
  ASSERT_TRUE(pool_.BindTexture("floor", true, GL_TEXTURE_2D));
  EXPECT_EQ(TextureLookupCount, lookups);
  ASSERT_TRUE(pool_.BindTexture("wall", true, GL_TEXTURE_2D));
  // Another name misses the cache and costs one look-up, even though the wall is also loaded here
  // with its sub-textures.
  EXPECT_EQ(TextureLookupCount, lookups + 1);
}

TEST_F(TexturePoolGl, AfterReloadTheNewTextureIsBound) {
  test::OpenPoolFromFiles(pool_, WallPool());
  TglBitmap2D* before = nullptr;
  ASSERT_TRUE(pool_.BindTexture("floor", before, true, GL_TEXTURE_2D));
  // Read now because the reload replaces the texture object that holds the name.
  const GLuint oldName = before->ID();
  pool_.ReloadTextures();
  EXPECT_EQ(TextureBindCache.Find(&pool_, "floor"), nullptr);
  // The reload loads the whole pool and not just what was loaded before: one floor, one wall and
  // two sub-textures.
  EXPECT_EQ(pool_.Textures.Count(), 4) << "every texture of the list, with sub-textures";
  TglBitmap2D* after = nullptr;
  ASSERT_TRUE(pool_.BindTexture("floor", after, true, GL_TEXTURE_2D));
  EXPECT_EQ(after, pool_.Textures.FindTexture("floor"));
  EXPECT_EQ(BoundTexture(), after->ID());
  // GL may give a deleted name to a new texture, so the old name may still exist if it now belongs
  // to the reloaded floor.
  EXPECT_FALSE(glIsTexture(oldName) && oldName != after->ID());
}

TEST_F(TexturePoolGl, CacheForgetsTexturesClearedByTheirListAndPoolsThatAreFreed) {
  test::OpenPoolFromFiles(pool_, WallPool());
  ASSERT_TRUE(pool_.BindTexture("floor", true, GL_TEXTURE_2D));
  // Clears the list directly, without going through the pool. The cache has to notice this too, or
  // the next bind would return a deleted texture.
  pool_.Textures.Clear();
  EXPECT_EQ(TextureBindCache.Find(&pool_, "floor"), nullptr);
  EXPECT_FALSE(pool_.BindTexture("floor", false, GL_TEXTURE_2D)) << "not loaded, and no load on demand";

  auto other = std::make_unique<TLevel_TexturePoolEntry>();
  test::OpenPoolFromFiles(*other, WallPool());
  ASSERT_TRUE(other->BindTexture("wall", true, GL_TEXTURE_2D));
  const TLevel_TexturePoolEntry* freed = other.get();
  // Freeing a pool the cache does not name leaves the cache alone.
  ASSERT_TRUE(pool_.BindTexture("floor", true, GL_TEXTURE_2D));
  other.reset();
  EXPECT_NE(TextureBindCache.Find(&pool_, "floor"), nullptr);
  // Freeing the named pool empties it.
  other = std::make_unique<TLevel_TexturePoolEntry>();
  test::OpenPoolFromFiles(*other, WallPool());
  ASSERT_TRUE(other->BindTexture("wall", true, GL_TEXTURE_2D));
  // The address serves as a look-up key; the pool behind it no longer exists when Find is called.
  freed = other.get();
  other.reset();
  // A later pool could be created at the same address, so an entry left in the cache would give it
  // a texture of the freed one.
  EXPECT_EQ(TextureBindCache.Find(freed, "wall"), nullptr);
}

TEST_F(TexturePoolGl, UnknownAndEmptyNamesBindNothing) {
  test::OpenPoolFromFiles(pool_, WallPool());
  // Starts with nothing bound and the target disabled, so that a failed bind which enabled it
  // would be seen.
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  EXPECT_FALSE(pool_.BindTexture("attic", true, GL_TEXTURE_2D));
  EXPECT_FALSE(pool_.BindTexture("", true, GL_TEXTURE_2D));
  EXPECT_FALSE(pool_.BindTexture("wall", false, GL_TEXTURE_2D)) << "not loaded yet";
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // A name without files leaves no entry behind, unlike a picture that exists but cannot be
  // decoded.
  EXPECT_EQ(pool_.Textures.Count(), 0);
}

TEST_F(TexturePoolGl, LoadTextureUploadsWithoutBinding) {
  test::OpenPoolFromFiles(pool_, WallPool());
  pool_.LoadTexture("floor", true);
  TglBitmap2D* floor = pool_.Textures.FindTexture("floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_NE(floor->ID(), 0u);
  EXPECT_TRUE(pool_.BindTexture("floor", false, GL_TEXTURE_2D)) << "loaded, so no load on demand is needed";
}

TEST_F(TexturePoolGl, EffectTexturesGetAHalfTransparentBlackBorderAndOptionsApply) {
  std::vector<PackedFile> files = WallPool();
  // Replaces the pool's name, the first file of WallPool. The name is recognised although a line
  // break follows it.
  files[0].content = "EffectTextures\r\n";
  test::OpenPoolFromFiles(pool_, files);
  // Set before the bind, because the texture is loaded and given its settings during that call.
  EngineOptions.iAnisotropicFilter = 4;
  EngineOptions.bCompressedTextures = true;
  TglBitmap2D* texture = nullptr;
  ASSERT_TRUE(pool_.BindTexture("floor", texture, true, GL_TEXTURE_2D));
  float border[4] = {};
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  EXPECT_FLOAT_EQ(border[0], 0);
  EXPECT_FLOAT_EQ(border[1], 0);
  EXPECT_FLOAT_EQ(border[2], 0);
  // The border alpha is the byte 128, about 0.502 as a float.
  EXPECT_FLOAT_EQ(border[3], 128 / 255.0f);
  // Anisotropic filtering is an extension, so it is checked only where the driver offers it.
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
    float anisotropy = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_FLOAT_EQ(anisotropy, 4);
  }
  EXPECT_EQ(test::TextureLevelParameter(texture->ID(), GL_TEXTURE_COMPRESSED), GL_TRUE);
}

TEST_F(TexturePoolGl, OtherPoolsKeepTheDefaultBorder) {
  test::OpenPoolFromFiles(pool_, WallPool());
  ASSERT_TRUE(pool_.BindTexture("floor", true, GL_TEXTURE_2D));
  // Starts at 1 so that a query which wrote nothing could not pass for the default alpha of 0.
  float border[4] = {1, 1, 1, 1};
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  EXPECT_FLOAT_EQ(border[3], 0);
}

TEST_F(TexturePoolGl, ClearingThePoolReturnsTheTextureMemory) {
  const int32_t start = iLoadedTextureMemory;
  test::OpenPoolFromFiles(pool_, WallPool());
  pool_.ReloadTextures();
  // Four pictures of 48 bytes make 192.
  EXPECT_EQ(iLoadedTextureMemory - start, 4 * 4 * 3 * 4);
  std::unique_ptr<TglBitmap2D> bitmap;
  pool_.LoadTextureToBitmap("wall", bitmap, true);
  // The bitmap is a further upload outside the pool's list, so the count rises to 240.
  EXPECT_EQ(iLoadedTextureMemory - start, 4 * 4 * 3 * 5);
  // The caller owns the bitmap, so closing the pool would not give back its 48 bytes.
  bitmap.reset();
  pool_.Close(false, true);
  EXPECT_EQ(iLoadedTextureMemory, start);
}

TEST_F(TexturePoolGl, LoadTextureToBitmapHandsTheOwnPictureToTheCaller) {
  test::OpenPoolFromFiles(pool_, WallPool());
  std::unique_ptr<TglBitmap2D> bitmap;
  pool_.LoadTextureToBitmap("wall", bitmap, true);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(pool_.Textures.Count(), 0);
  EXPECT_EQ(FirstTexel(bitmap.get()), (Rgba{255, 0, 0, 255}));
  // The wall has a bind script in the package, but a bitmap handed to the caller does not carry
  // it.
  EXPECT_EQ(bitmap->BindScript, "");
  // Passing a bitmap that is already filled replaces it with the new picture.
  pool_.LoadTextureToBitmap("wall/SUBTEXTURE.HEIGHTMAP", bitmap, true);
  EXPECT_EQ(FirstTexel(bitmap.get()), (Rgba{0, 0, 255, 255}));
  TglBitmap2D* kept = bitmap.get();
  pool_.LoadTextureToBitmap("attic", bitmap, true);
  EXPECT_EQ(bitmap.get(), kept) << "a missing picture leaves the bitmap";
}

TEST_F(TexturePoolGl, UndecodablePictureRaisesOnBindAndStaysListed) {
  test::OpenPoolFromFiles(pool_, {TextureFile("bad", "DATA", test::AsString(test::PngFile()))});
  EXPECT_THROW(pool_.BindTexture("bad", true, GL_TEXTURE_2D), EPictureError);
  // The failed load leaves its entry in the list, which is why the second bind below does not
  // raise again.
  EXPECT_EQ(pool_.Textures.IndexOf("bad"), 0);
  // Listed without a picture: binding finds it and keeps the list's answer; no GL texture appears.
  TglBitmap2D* texture = nullptr;
  EXPECT_TRUE(pool_.BindTexture("bad", texture, true, GL_TEXTURE_2D));
  EXPECT_EQ(texture->ID(), 0u);
}

TEST_F(TexturePoolGl, MissingTexturesFolderFallsBackToTheRoot) {
  test::OpenPoolFromFiles(pool_, {{"", "DATA", kBlue, ccStored}, {"sky", "DATA", kRed, ccStored}});
  // With no textures folder, the names are taken from the folders in the root.
  EXPECT_EQ(pool_.TextureNames, (std::vector<std::string>{"sky"}));
  // "textures\sky" does not exist, so its files are looked for in the root.
  TglBitmap2D* texture = nullptr;
  ASSERT_TRUE(pool_.BindTexture("sky", texture, true, GL_TEXTURE_2D));
  // Blue is the picture lying directly in the root; red would mean that the sky folder had been
  // read.
  EXPECT_EQ(FirstTexel(texture), (Rgba{0, 0, 255, 255}));
}

// A menu list thread opens and frees pools of its own in a loop while the main thread binds.
TEST_F(TexturePoolGl, PoolsOfAnotherThreadDoNotDisturbBinding) {
  // Built before the thread starts, which then just reads it.
  const std::string package = test::BuildPackage(WallPool());
  test::OpenPoolFromFiles(pool_, WallPool());
  std::atomic<bool> stop{false};
  std::atomic<int> opened{0};
  std::thread lister([&] {
    while (!stop) {
      // A fresh list in each round, so the thread keeps creating and freeing pools. It does not
      // bind anything, since the GL context is current on the main thread.
      TLevel_TexturePool pools;
      TLevel_TexturePoolEntry* pool = pools.AddPool();
      pool->OpenStream(std::make_unique<TMemoryStream>(package));
      // Counts the wall and the floor; sub-textures are not included. A round that finds another
      // number does not raise the counter, so the check at the end would fail.
      if (pool->TextureCount() == 2) ++opened;
      pools.Clear();
    }
  });
  int binds = 0;
  // Bounded: a lister that stopped finding its textures fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Goes on until there are at least 50 opened pools and 200 binds, which is 50 rounds of four
  // names, or until the deadline passes.
  while ((opened < 50 || binds < 200) && std::chrono::steady_clock::now() < deadline) {
    // No name follows itself, not even from one round to the next, so every bind changes the
    // cached entry while the other thread frees its pools.
    for (const char* name : {"wall", "floor", "wall", "wall/SUBTEXTURE.HEIGHTMAP"}) {
      TglBitmap2D* texture = nullptr;
      ASSERT_TRUE(pool_.BindTexture(name, texture, true, GL_TEXTURE_2D));
      ASSERT_EQ(texture, pool_.Textures.FindTexture(name));
      ++binds;
    }
  }
  stop = true;
  // The thread uses local variables by reference, so it has to end before they go out of scope.
  lister.join();
  EXPECT_GE(opened, 50);
}

}  // namespace
}  // namespace qorvex
