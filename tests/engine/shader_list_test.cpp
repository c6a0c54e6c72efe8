#include "engine/shader_list.h"

#include <gtest/gtest.h>

#include "core/param_strings.h"
#include "core/texture_engine.h"
#include "sound/playlist_manager.h"
#include "sound/playlist_manager_pool.h"

namespace qorvex {
namespace {

TEST(ShaderListTest, EmptyListFindsNothing) {
  const TEngine_ShaderList list;
  EXPECT_EQ(list.FindShader("Water"), nullptr);
  EXPECT_EQ(list.FindShader(""), nullptr);
}

// The viewer's start-up with every factory that exists so far; the script manager is a
// stand-in here.
TEST(ShaderListTest, ViewerStartUpCreatesAndFreesTheSingletons) {
  TProcessStartup startup;
  InstallShaderListFactory(startup);
  InstallPlaylistFactories(startup);
  bool scriptManager = false;
  startup.SetFactory(TProcessSingleton::ScriptManager,
                     {[&scriptManager] { scriptManager = true; },
                      [&scriptManager] { scriptManager = false; }});
  startup.Start(TProgramKind::Viewer);
  EXPECT_NE(ParamStrings, nullptr);
  EXPECT_NE(ShaderList, nullptr);
  EXPECT_NE(GlobalTextures, nullptr);
  EXPECT_NE(PlaylistPool, nullptr);
  EXPECT_TRUE(scriptManager);
  startup.End();
  EXPECT_EQ(ParamStrings, nullptr);
  EXPECT_EQ(ShaderList, nullptr);
  EXPECT_EQ(GlobalTextures, nullptr);
  EXPECT_EQ(GameMusicPlaylists, nullptr);
  EXPECT_FALSE(scriptManager);
}

}  // namespace
}  // namespace qorvex
