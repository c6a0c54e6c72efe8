// TLevelRoom::BuildRenderLists: which nodes go into which of the five lists, the lens flares
// moved out of the tree, and building once per load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/memory_stream.h"
#include "level/lens_flare.h"
#include "level/level.h"
#include "level/polygon.h"
#include "level/smoke_generator.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

// Fills a room's groups by hand, runs BuildRenderLists and compares the node names in each list,
// in order, with the expected ones. The fixture supplies a level with UseRenderLists set and one
// room; nodes have to be added before the build, because a second build picks up nothing new until
// a room record is read. Listed nodes normally stay in the tree as well, while lens flares change
// parent, so the last tests follow who frees what on reloading and on clearing the level.
std::vector<std::string> Names(const TLevel_RootObject& List) {
  std::vector<std::string> Result;
  for (const TLevel_RootObject* Node : List.Children.Items()) Result.push_back(Node->Name);
  return Result;
}

using NameList = std::vector<std::string>;

class RenderListsTest : public ::testing::Test {
 protected:
  RenderListsTest() {
    // The option is global and some tests change it, so its value is saved before anything else
    // happens.
    Saved.Save(EngineOptions.iUseShaders);
    Level.UseRenderLists = 1;
    Room = Level.AddRoom();
  }
  // This body runs before the members are destroyed, so the flush happens while Level and its room
  // still exist.
  ~RenderListsTest() override { FlushFreedNodes(); }

  // The new node belongs to Parent's tree; the returned pointer only serves to set it up. The
  // order of calls is the order of the children, which the expected lists rely on.
  template <class T = TLevel_RootObject>
  T* Add(TLevel_RootObject& Parent, const std::string& Name) {
    T* Node = TLevel_RootObject::Create<T>(Parent);
    Node->Name = Name;
    return Node;
  }

  // Takes all five lists every time, so a node that lands in an extra list fails the test too.
  void ExpectLists(const NameList& Shader, const NameList& Reflect, const NameList& Blended,
                   const NameList& PostScene, const NameList& Menu) {
    EXPECT_EQ(Names(*Room->ShaderElements), Shader);
    EXPECT_EQ(Names(*Room->ReflectElements), Reflect);
    EXPECT_EQ(Names(*Room->BlendedElements), Blended);
    EXPECT_EQ(Names(*Room->PostSceneElements), PostScene);
    EXPECT_EQ(Names(*Room->MenuElements), Menu);
  }

  // Declared before Level and therefore destroyed after it.
  test::ScopedValues Saved;
  TLevel Level;
  TLevelRoom* Room = nullptr;
};

// Both children would be listed on their own account, one as blended and one as a flare. Under a
// hidden parent neither is, and the flare also keeps its place in the tree.
TEST_F(RenderListsTest, HiddenNodeIsAShaderElementWithItsChildrenUnexamined) {
  TLevel_RootObject* Hidden = Add(*Room->Geometry, "Hidden");
  Hidden->Visible = 0;
  Add<TLevel_SimpleObject>(*Hidden, "Below")->DoBlending = true;
  Add<TLevel_LensFlare>(*Hidden, "BelowFlare");
  Room->BuildRenderLists();
  ExpectLists({"Hidden"}, {}, {}, {}, {});
  EXPECT_EQ(Hidden->Children.Count(), 2);
}

// Taking "First" out of the children moves "Second" down to its index, so a walk that simply
// stepped on would miss it.
TEST_F(RenderListsTest, AdjacentLensFlaresAreBothMoved) {
  TLevel_LensFlare* First = Add<TLevel_LensFlare>(*Room->Positions, "First");
  Add<TLevel_LensFlare>(*Room->Positions, "Second");
  Add<TLevel_PositionMarker>(*Room->Positions, "Start");
  Room->BuildRenderLists();
  ExpectLists({}, {}, {}, {"First", "Second"}, {});
  EXPECT_EQ(Names(*Room->Positions), NameList{"Start"});
  EXPECT_EQ(First->Parent(), Room->PostSceneElements.get());
}

// One surface can be in two lists: "BlendedMirror" is both reflecting and blended. "Plain" has
// none of the marks and is in no list.
TEST_F(RenderListsTest, SurfacesGoByTagBlendingShaderAndReflection) {
  Add<TLevel_SimpleObject>(*Room->Geometry, "Menu")->TagOneI = 2;
  TLevel_Polygon* Mirror = Add<TLevel_Polygon>(*Room->Geometry, "BlendedMirror");
  Mirror->DoBlending = true;
  Mirror->ReflectionType = 2;
  Add<TLevel_SimpleObject>(*Room->Geometry, "Plain");
  Add<TLevel_Polygon>(*Room->Geometry, "Mirror")->ReflectionType = 4;
  TLevel_SimpleObject* Shaded = Add<TLevel_SimpleObject>(*Room->Geometry, "Shaded");
  Shaded->ShaderActive = true;
  TLevel_SimpleObject* HiddenShaded = Add<TLevel_SimpleObject>(*Room->Geometry, "HiddenShaded");
  HiddenShaded->ShaderActive = true;
  // IsVisible is the surface's own switch. Unlike Visible = 0 on a node, which makes a shader
  // element, it keeps this surface out of the list.
  HiddenShaded->IsVisible = false;
  Add<TSmokeGenerator>(*Room->Positions, "Smoke");
  EngineOptions.iUseShaders = 1;
  Room->BuildRenderLists();
  ExpectLists({"Shaded"}, {"BlendedMirror", "Mirror"}, {"BlendedMirror", "Smoke"}, {}, {"Menu"});
}

TEST_F(RenderListsTest, ShaderSurfacesNeedShadersSwitchedOn) {
  // A negative value counts as off, just like 0. Each value needs a fresh level, since a room
  // builds its lists once.
  for (const int8_t UseShaders : {int8_t{0}, int8_t{-1}}) {
    TLevel Other;
    Other.UseRenderLists = 1;
    TLevelRoom* OtherRoom = Other.AddRoom();
    Add<TLevel_SimpleObject>(*OtherRoom->Geometry, "Shaded")->ShaderActive = true;
    EngineOptions.iUseShaders = UseShaders;
    OtherRoom->BuildRenderLists();
    EXPECT_EQ(OtherRoom->ShaderElements->Children.Count(), 0) << int{UseShaders};
  }
}

TEST_F(RenderListsTest, NothingWithoutUseRenderLists) {
  Level.UseRenderLists = 0;
  Add<TLevel_LensFlare>(*Room->Positions, "Flare");
  Add<TLevel_SimpleObject>(*Room->Geometry, "Blended")->DoBlending = true;
  Room->BuildRenderLists();
  ExpectLists({}, {}, {}, {}, {});
  // The flare has not been moved either.
  EXPECT_EQ(Room->Positions->Children.Count(), 1);
  TLevelRoom Alone;  // a room of no level
  Add<TLevel_LensFlare>(*Alone.Positions, "Flare");
  Alone.BuildRenderLists();
  EXPECT_EQ(Alone.PostSceneElements->Children.Count(), 0);
}

TEST_F(RenderListsTest, SecondBuildChangesNothing) {
  Add<TLevel_LensFlare>(*Room->Positions, "Flare");
  Add<TLevel_SimpleObject>(*Room->Geometry, "Blended")->DoBlending = true;
  Room->BuildRenderLists();
  Add<TLevel_SimpleObject>(*Room->Geometry, "Later")->DoBlending = true;
  Room->BuildRenderLists();
  ExpectLists({}, {}, {"Blended"}, {"Flare"}, {});
}

TEST_F(RenderListsTest, ReadingARoomRecordFreesTheMovedFlaresAndEmptiesTheLists) {
  Add<TLevel_LensFlare>(*Room->Positions, "Flare");
  Add<TLevel_SimpleObject>(*Room->Geometry, "Blended")->DoBlending = true;
  Room->BuildRenderLists();
  TMemoryStream Record;
  Room->SaveToStream(Record);  // the flare is no longer in the tree
  // Saving leaves the position at the end of the stream.
  Record.SetPosition(0);
  ASSERT_TRUE(Room->LoadFromStream(Record));
  // Releases the old nodes before the lists are looked at, so an entry left behind would point at
  // a freed node.
  FlushFreedNodes();
  ExpectLists({}, {}, {}, {}, {});
  // The lists are built again for the new tree.
  Room->BuildRenderLists();
  ExpectLists({}, {}, {"Blended"}, {}, {});
}

// The hidden flare is in two lists, but only PostSceneElements is its parent. "Blended" is listed
// too and still belongs to Geometry.
TEST_F(RenderListsTest, DestroyingTheRoomFreesEachMovedFlareOnce) {
  Add<TLevel_LensFlare>(*Room->Positions, "Flare")->Visible = 0;  // also a shader element
  Add<TLevel_LensFlare>(*Room->Geometry, "Other");
  Add<TLevel_SimpleObject>(*Room->Geometry, "Blended")->DoBlending = true;
  Room->BuildRenderLists();
  ExpectLists({"Flare"}, {}, {"Blended"}, {"Other", "Flare"}, {});  // tree order
  Level.Clear();  // ASan reports a double free or a leak here
  EXPECT_EQ(Level.Room_Count(), 0);
}

}  // namespace
}  // namespace qorvex
