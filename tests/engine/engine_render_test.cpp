// The render layer without a GL context: render size, the level's actor event, menu surfaces,
// frame times, and what waits for a context.
#include "engine/engine_render.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/engine_options.h"
#include "core/texture_engine.h"
#include "support/engine_singletons.h"
#include "level/level.h"
#include "level/plane.h"
#include "support/recording_script_target.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

using ::testing::ElementsAre;

TEST(EngineRender, RenderSizeSettersWriteTheViewport) {
  test::ScopedValues Saved;
  // The viewport size lives in globals that outlast this test, so they are saved before the
  // setters overwrite them.
  Saved.Save(iViewPortWidth, iViewPortHeight);
  TQorvexEngine_Render Engine;
  // Width and height differ, so setters that mixed up the two would fail the checks.
  Engine.SetRenderWidth(320);
  Engine.SetRenderHeight(200);
  EXPECT_EQ(Engine.RenderWidth(), 320);
  EXPECT_EQ(Engine.RenderHeight(), 200);
  EXPECT_EQ(iViewPortWidth, 320);
  EXPECT_EQ(iViewPortHeight, 200);
}

TEST(EngineRender, TheLevelsActorEventReachesRenderActors) {
  struct ActorEngine : TQorvexEngine_Render {
    void RenderActors(TObject* Sender, TLevelRoom* Room, double Delta, double Total,
                      bool Mirrored) override {
      Calls.emplace_back(Sender, Room, Delta, Total, Mirrored);
    }
    std::vector<std::tuple<TObject*, TLevelRoom*, double, double, bool>> Calls;
  } Engine;
  // A real room is passed so that its pointer can be followed through to the override.
  TLevelRoom* Room = Engine.Level().AddRoom();
  // The first argument is null, yet the Sender expected below is the level itself; the room, both
  // times and the mirrored flag must arrive unchanged.
  Engine.Level().ForwardRenderEvent(nullptr, Room, 0.25, 3.5, true);
  TObject* Level = &Engine.Level();
  EXPECT_THAT(Engine.Calls, ElementsAre(std::make_tuple(Level, Room, 0.25, 3.5, true)));
}

TEST(EngineRender, MenuSurfacesOfVisibleRoomsWithATextureAreDrawn) {
  // Declared before Engine, so it is destroyed after it.
  test::EngineSingletons Singletons;
  struct MenuEngine : TQorvexEngine_Render {
    void RenderMenuObject(TLevel_SimpleObject& Object, int32_t MenuID, TglBitmap2D& Texture,
                          double Delta, double Total) override {
      EXPECT_EQ(Delta, 0.5);
      EXPECT_EQ(Total, 9.0);
      Calls.emplace_back(Object.Name, MenuID, &Texture);
    }
    std::vector<std::tuple<std::string, int32_t, TglBitmap2D*>> Calls;
  } Engine;
  // The returned pointers are kept to check that each surface is drawn with the texture matching
  // its ID: 1 with MENU_1, 3 with MENU_3.
  TglBitmap2D* Menu1 = GlobalTextures->AddTexture("MENU_1");
  TglBitmap2D* Menu3 = GlobalTextures->AddTexture("MENU_3");
  GlobalTextures->AddTexture("menu_2");  // names compare exactly
  // The surface is created under the room's Geometry and then listed in MenuElements as well;
  // TagTwoI carries the number that comes back as MenuID.
  auto AddMenu = [](TLevelRoom& Room, const std::string& Name, int32_t MenuID) {
    auto* Surface = TLevel_RootObject::Create<TLevel_Plane>(*Room.Geometry);
    Surface->Name = Name;
    Surface->TagTwoI = MenuID;
    Room.MenuElements->Children.Add(Surface);
  };
  TLevelRoom* Visible = Engine.Level().AddRoom();
  Visible->LevelRoomState = kRoomVisible;
  // Three surfaces but two expected calls: ID 2 finds no "MENU_2", since only the lower-case name
  // was added, and is skipped.
  for (int32_t ID : {1, 2, 3}) AddMenu(*Visible, "Visible" + std::to_string(ID), ID);
  TLevelRoom* Hidden = Engine.Level().AddRoom();
  Hidden->LevelRoomState = 0;
  // ID 1 has a texture, so only the room's state can keep this surface out.
  AddMenu(*Hidden, "Hidden1", 1);
  TLevelRoom* Other = Engine.Level().AddRoom();
  Other->LevelRoomState = 1;  // only state 2 counts as visible
  AddMenu(*Other, "Other3", 3);

  Engine.RenderMenuObjects(0.5, 9.0);

  EXPECT_THAT(Engine.Calls, ElementsAre(std::make_tuple("Visible1", 1, Menu1),
                                        std::make_tuple("Visible3", 3, Menu3)));
}

TEST(EngineRender, ProcessFrameStoresTheTimesBeforeAndAfterTheFrame) {
  struct TimedEngine : TQorvexEngine_Render {
    void RenderFrame(double Delta, double Total) override {
      // Copies the fields on entry beside the arguments, which shows they were already stored when
      // the frame began.
      Seen.emplace_back(DeltaTime, TotalTime, Delta, Total);
      DeltaTime = -1;  // a frame that changes them
      TotalTime = -1;
    }
    std::vector<std::tuple<double, double, double, double>> Seen;
  } Engine;
  Engine.ProcessFrame(0.02, 12.5);
  EXPECT_THAT(Engine.Seen, ElementsAre(std::make_tuple(0.02, 12.5, 0.02, 12.5)));
  // The override left both fields at -1, so 0.02 and 12.5 can only be here if ProcessFrame writes
  // them again after RenderFrame returns.
  EXPECT_EQ(Engine.DeltaTime, 0.02);
  EXPECT_EQ(Engine.TotalTime, 12.5);
}

TEST(EngineRender, WithoutAContextNoFilterIsMadeAndNoFrameIsDrawn) {
  test::RecordingScriptTarget Scripts;
  SetScriptEventTarget(&Scripts);
  TQorvexEngine_Render Engine;
  Engine.OnError = [](TObject*, int32_t, const std::string&, const std::string&) {};
  Engine.CheckOpenGL();
  // The type is remembered even though no filter object comes of it.
  Engine.SetPostFilter(3);
  Engine.ApplyLevelSettings();
  EXPECT_EQ(Engine.PostFilter(), nullptr);
  EXPECT_EQ(Engine.PostFilterType(), 3);
  Engine.SetPostFilter(200);  // any byte is kept
  EXPECT_EQ(Engine.PostFilterType(), 200);

  // Neither frame reaches a GL call, which would abort here.
  Engine.ProcessFrame(0.1, 1.0);  // no level loaded
  Engine.LevelIsLoaded = true;
  // With the level now marked loaded, this flag alone has to stop the second frame.
  Engine.RenderIsEnabled = false;
  Engine.ProcessFrame(0.1, 1.0);
  Engine.LevelIsLoaded = false;
  // The target is a local of this test, so the global registration is cleared before it goes out
  // of scope.
  SetScriptEventTarget(nullptr);
  EXPECT_TRUE(Scripts.calls.empty());
}

}  // namespace
}  // namespace qorvex
