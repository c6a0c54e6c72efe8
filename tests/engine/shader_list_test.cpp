#include "engine/shader_list.h"

#include <gtest/gtest.h>

#include "core/param_strings.h"
#include "sound/playlist_manager.h"
#include "sound/playlist_manager_pool.h"

namespace qorvex {
namespace {

TEST(ShaderListTest, EmptyListFindsNothing) {
  const TEngine_ShaderList list;
  EXPECT_EQ(list.FindShader("Water"), nullptr);
  EXPECT_EQ(list.FindShader(""), nullptr);
}

// The viewer's start-up with every factory that exists so far; the script manager and the
// global texture list are stand-ins here.
TEST(ShaderListTest, ViewerStartUpCreatesAndFreesTheSingletons) {
  TProcessStartup startup;
  InstallShaderListFactory(startup);
  InstallPlaylistFactories(startup);
  int standIns = 0;
  for (TProcessSingleton standIn :
       {TProcessSingleton::ScriptManager, TProcessSingleton::GlobalTextures}) {
    startup.SetFactory(standIn, {[&standIns] { ++standIns; }, [&standIns] { --standIns; }});
  }
  startup.Start(TProgramKind::Viewer);
  EXPECT_NE(ParamStrings, nullptr);
  EXPECT_NE(ShaderList, nullptr);
  EXPECT_NE(PlaylistPool, nullptr);
  EXPECT_EQ(standIns, 2);
  startup.End();
  EXPECT_EQ(ParamStrings, nullptr);
  EXPECT_EQ(ShaderList, nullptr);
  EXPECT_EQ(GameMusicPlaylists, nullptr);
  EXPECT_EQ(standIns, 0);
}

}  // namespace
}  // namespace qorvex
