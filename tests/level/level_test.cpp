// TLevel: creation, Clear, Reset, room access and the forwarded render event.
#include "level/level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/list_error.h"
#include "core/local_clock.h"
#include "level/lens_flare.h"
#include "level/path_node.h"
#include "level/simple_object.h"

namespace qorvex {
namespace {

// The fraction .5 is exact in a double, so Date can be compared with EXPECT_EQ and needs no
// tolerance.
constexpr double kNow = 46005.5;

// Judges by the back face alone; the creation test checks other faces itself. The cast to a
// reference throws std::bad_cast if the face is no TLevel_SimpleObject, so a wrong type fails the
// test instead of being read.
bool SkyBoxShown(const TLevel& Level) {
  return dynamic_cast<TLevel_SimpleObject&>(*Level.SkyBox->GetBack()).IsVisible;
}

class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLocalClock([] { return kNow; });
  }
  void TearDown() override { SetLocalClock(nullptr); }
};

TEST_F(LevelTest, CreateGivesTheEditorDefaults) {
  TLevel Level;
  EXPECT_EQ(Level.Name, "Level01");
  EXPECT_EQ(Level.Author, "Qorvex Editor");
  EXPECT_EQ(Level.Description, "");
  EXPECT_EQ(Level.Date, kNow);
  EXPECT_EQ(Level.EngineVersion, 1053);
  EXPECT_EQ(Level.Version, 0);
  EXPECT_EQ(Level.LevelType, 0);
  EXPECT_EQ(Level.HeaderValue, 0);
  EXPECT_EQ(Level.LevelParams, (std::array<int32_t, 8>{}));
  EXPECT_EQ(Level.MirrorsEnabled, 1);
  EXPECT_EQ(Level.UseRenderLists, 0);
  EXPECT_EQ(Level.CurrentRoom, nullptr);
  EXPECT_EQ(Level.Room_Count(), 0);

  EXPECT_EQ(Level.SkyBox->Name, "SkyBox");
  EXPECT_EQ(Level.SkyBox->Parent(), nullptr);
  EXPECT_EQ(Level.SkyBox->Width, 10);
  EXPECT_EQ(Level.SkyBox->Height, 10);
  EXPECT_EQ(Level.SkyBox->Depth, 10);
  EXPECT_FALSE(SkyBoxShown(Level));
  // Children 1 to 5 are visible from the start although SkyBoxShown is false, so the hidden back
  // face is none of them; child 0 is left out of the loop.
  for (int Face = 1; Face < 6; ++Face) {
    EXPECT_TRUE(dynamic_cast<TLevel_SimpleObject&>(*Level.SkyBox->Children.ItemI(Face)).IsVisible);
  }

  // A default-constructed fog supplies the expected values, so the test need not change when a
  // default does.
  TLevel_Fog Defaults;
  EXPECT_EQ(Level.Fog->Name, "Fog");
  EXPECT_EQ(Level.Fog->Enabled, Defaults.Enabled);
  EXPECT_EQ(Level.Fog->FogMode, Defaults.FogMode);
  EXPECT_EQ(Level.Fog->FogEnd, Defaults.FogEnd);
  EXPECT_EQ(Level.Fog->FogDensity, Defaults.FogDensity);

  EXPECT_EQ(Level.PathNodes->Name, "PathNodes");
  EXPECT_EQ(Level.PathNodes->Parent(), nullptr);
  EXPECT_EQ(Level.PathNodes->Children.Count(), 0);
  EXPECT_EQ(Level.TexturePool->Count(), 0);
  EXPECT_EQ(Level.Portals->Count(), 0);
  EXPECT_TRUE(Level.Portals->OwnsPortals());
  EXPECT_FALSE(Level.Preview->IsOpen);
  EXPECT_EQ(Level.PackageIndex->Count(), 0);
}

TEST_F(LevelTest, ClearKeepsPoolsSkyBoxFogAndHeader) {
  TLevel Level;
  Level.Name = "Kept";
  Level.FileName = "kept.qMp";
  Level.TexturePool->AddPool();
  Level.SkyBox->SetWidth(33);
  Level.Fog->Enabled = 1;
  TLevelRoom* Room = Level.AddRoom();
  // CurrentRoom starts out as nullptr, so without this line the null check after Clear would pass
  // by itself. Clear must not leave it pointing at a freed room.
  Level.CurrentRoom = Room;
  Level.Portals->Add();
  auto* Node = TLevel_RootObject::Create<TLevel_PathNode>(*Level.PathNodes);
  // The table entry refers to a node under PathNodes. Clear empties both, so no entry is left
  // naming a node that is gone.
  Level.PathNodeTable->Items.push_back(std::make_unique<TLevel_PathNodeTargets>());
  Level.PathNodeTable->Items.back()->Source = Node;
  // Kept only to compare addresses: Clear must put a new closed entry in place of the old one,
  // neither leaving Preview null nor keeping the same object.
  const TLevel_GalleryTexturePoolEntry* OldPreview = Level.Preview.get();

  Level.Clear();
  EXPECT_TRUE(Level.PathNodeTable->Items.empty());
  EXPECT_EQ(Level.Room_Count(), 0);
  EXPECT_EQ(Level.CurrentRoom, nullptr);
  EXPECT_EQ(Level.Portals->Count(), 0);
  EXPECT_EQ(Level.PathNodes->Children.Count(), 0);
  EXPECT_NE(Level.Preview.get(), nullptr);
  EXPECT_NE(Level.Preview.get(), OldPreview);
  EXPECT_FALSE(Level.Preview->IsOpen);
  EXPECT_EQ(Level.Name, "Kept");
  EXPECT_EQ(Level.FileName, "kept.qMp");
  EXPECT_EQ(Level.TexturePool->Count(), 1);
  EXPECT_EQ(Level.SkyBox->Width, 33);
  EXPECT_EQ(Level.Fog->Enabled, 1);
}

TEST_F(LevelTest, ResetUnbindsAndHidesTheSkyBoxAndResetsTheFog) {
  TLevel Level;
  TLevel_TexturePoolEntry* Pool = Level.TexturePool->AddPool();
  Level.FileName = "map.qMp";
  Level.Name = "Kept";
  Level.SkyBox->SetTexture1Pool(Pool);
  Level.SkyBox->SetTexture2Pool(Pool);
  Level.SkyBox->SetLightmapPool(Pool);
  Level.SkyBox->SetTexture3Pool(Pool);
  dynamic_cast<TLevel_SimpleObject&>(*Level.SkyBox->GetBack()).SetIsVisible(true);
  Level.Fog->Enabled = 1;
  Level.Fog->FogEnd = 99;
  // Reset puts Enabled back to 0 and FogEnd to 2 but leaves the colour, so this value must come
  // through unchanged.
  Level.Fog->FogColor = {0.1f, 0.2f, 0.3f, 0.4f};
  Level.AddRoom();

  Level.Reset();
  EXPECT_EQ(Level.FileName, "");
  EXPECT_EQ(Level.Room_Count(), 0);
  EXPECT_EQ(Level.Name, "Kept");
  EXPECT_EQ(Level.SkyBox->Texture1Pool, nullptr);
  EXPECT_EQ(Level.SkyBox->Texture2Pool, nullptr);
  EXPECT_EQ(Level.SkyBox->LightmapPool, nullptr);
  EXPECT_EQ(Level.SkyBox->Texture3Pool, nullptr);
  EXPECT_FALSE(SkyBoxShown(Level));
  EXPECT_EQ(Level.Fog->Enabled, 0);
  EXPECT_EQ(Level.Fog->FogEnd, 2.0f);
  EXPECT_EQ(Level.Fog->FogColor, (TVec4f{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(Level.TexturePool->Count(), 1);
}

TEST_F(LevelTest, RoomItemOutOfRangeIsNilOrTheListIndexError) {
  TLevel Level;
  TLevelRoom* First = Level.AddRoom();
  TLevelRoom* Second = Level.AddRoom();
  EXPECT_EQ(Level.Room_Count(), 2);
  EXPECT_EQ(Level.Room_Item(0), First);
  EXPECT_EQ(Level.Room_Item(1), Second);
  EXPECT_EQ(Level.Room_Item(2), nullptr);
  EXPECT_EQ(Level.Room_Item(-1), nullptr);

  // The flag selects how a bad index ends: with 0 Room_Item gives nullptr, with 1 it throws
  // EListError. A valid index gives the same room either way.
  Level.UseRenderLists = 1;
  EXPECT_EQ(Level.Room_Item(1), Second);
  for (int Index : {-1, 2, 5}) {
    try {
      Level.Room_Item(Index);
      ADD_FAILURE() << "no error for " << Index;
    } catch (const EListError& Error) {
      // The literal is split after \xFC because a hex escape takes in the hex digits that follow,
      // and the b and e of the next word would count as such. The number in brackets is the index
      // asked for, -1 included.
      EXPECT_EQ(std::string(Error.what()),
                "Listenindex \xFC" "berschreitet das Maximum (" + std::to_string(Index) + ")");
    }
  }
}

TEST_F(LevelTest, RoomsForwardTheirRenderEventWithTheLevelAsSender) {
  TLevel Level;
  TLevelRoom* Room = Level.AddRoom();
  EXPECT_EQ(Room->Level, &Level);
  // AddRoom has hooked the room's event by itself. The call below comes before Level.OnRender has
  // a handler and must return without calling anything.
  ASSERT_TRUE(Room->OnRender);
  // Unassigned: nothing happens.
  Room->OnRender(Room, Room, 0.5, 1.5, true);

  struct Call {
    TObject* Sender;
    TLevelRoom* Room;
    double DeltaTime, TotalTime;
    bool Mirrored;
  };
  std::vector<Call> Calls;
  Level.OnRender = [&Calls](TObject* Sender, TLevelRoom* EventRoom, double DeltaTime,
                            double TotalTime, bool Mirrored) {
    Calls.push_back({Sender, EventRoom, DeltaTime, TotalTime, Mirrored});
  };
  Room->OnRender(Room, Room, 0.25, 7.5, true);
  // Null arguments show what is replaced and what is passed on: the sender becomes the level
  // whatever was given, while the room arrives as the nullptr it was.
  Room->OnRender(nullptr, nullptr, 0.125, 8.0, false);
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[0].Sender, &Level);
  EXPECT_EQ(Calls[0].Room, Room);
  EXPECT_EQ(Calls[0].DeltaTime, 0.25);
  EXPECT_EQ(Calls[0].TotalTime, 7.5);
  EXPECT_TRUE(Calls[0].Mirrored);
  EXPECT_EQ(Calls[1].Sender, &Level);
  EXPECT_EQ(Calls[1].Room, nullptr);
  EXPECT_FALSE(Calls[1].Mirrored);
}

TEST_F(LevelTest, DestructionFreesRoomsWithTheirMovedFlares) {
  auto Level = std::make_unique<TLevel>();
  Level->UseRenderLists = 1;
  TLevelRoom* Room = Level->AddRoom();
  TLevel_RootObject::Create<TLevel_LensFlare>(*Room->Positions);
  // Takes the flare created under Positions into PostSceneElements, so the level's destruction has
  // to free it exactly once although two lists have held it.
  Room->BuildRenderLists();
  ASSERT_EQ(Room->PostSceneElements->Children.Count(), 1);
  Level.reset();  // ASan reports a leak or a double free here
}

}  // namespace
}  // namespace qorvex
