// The collision walks over one scene: a cube with a non-colliding face (face by face), a cube
// colliding as one box, a polygon outside cubes whose corners moved, and stairs.
#include "level/collision_walks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "level/composite_object.h"
#include "level/cube.h"
#include "level/plane.h"
#include "level/stairs.h"

namespace qorvex {
namespace {

// Runs CollisionUpdate and CreateCollision over one small scene and checks which nodes receive box
// shapes and which polygon planes are recomputed. The fixture builds the scene and then spoils it:
// planes get a marker value and shapes become plain ones, so a real plane or a box found
// afterwards came from the walk under test. ExpectFaceBoxes holds the shape expectations shared by
// both walks; the tests differ in what they demand of the planes. The last test hangs a long chain
// of nodes below the same root to reach the depth limit.
constexpr double kStalePlane = 12345;

class CollisionWalks : public testing::Test {
 protected:
  CollisionWalks() {
    FaceByFace = TLevel_RootObject::Create<TLevel_Cube>(*Root);
    FaceByFace->SetWidth(1);
    FaceByFace->SetHeight(1);
    FaceByFace->SetDepth(1);
    static_cast<TLevel_SimpleObject*>(FaceByFace->GetTop())->DoCollision = false;
    OneBox = TLevel_RootObject::Create<TLevel_Cube>(*Root);
    // Facing outward with no face switched off is what lets this cube collide as a single box.
    OneBox->SetFacesOutward(true);
    OneBox->Position = {5, 0, 0};
    OneBox->SetWidth(1);
    Loose = TLevel_RootObject::Create<TLevel_Plane>(*Root);
    Loose->Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    Loose->CalcHesseNormal();
    // The corners move up by 2 without their plane being recomputed.
    for (TVec3d& Vertex : Loose->Vertices) Vertex.y += 2;
    Flight = TLevel_RootObject::Create<TLevel_Stairs>(*Root);
    // Has to follow the creation of all scene objects, because it reaches only nodes that already
    // hang below Root.
    MarkStale(*Root);
    for (TLevel_RootObject* Object : {static_cast<TLevel_RootObject*>(FaceByFace),
                                      static_cast<TLevel_RootObject*>(OneBox),
                                      static_cast<TLevel_RootObject*>(Flight)}) {
      Object->Collision = std::make_unique<TQorvex_Collision_Base>();
    }
  }

  // Every polygon's plane set to a value no computation gives; every face shape a plain one.
  static void MarkStale(TLevel_RootObject& Node) {
    if (auto* Polygon = dynamic_cast<TLevel_Polygon*>(&Node)) {
      Polygon->HesseDeterminate = kStalePlane;
      Polygon->Collision = std::make_unique<TQorvex_Collision_Base>();
    }
    for (int Index = 0; Index < Node.Children.Count(); ++Index) MarkStale(*Node.Children.ItemI(Index));
  }
  static std::vector<TLevel_Polygon*> Polygons(TLevel_RootObject& Node) {
    std::vector<TLevel_Polygon*> Found;
    if (auto* Polygon = dynamic_cast<TLevel_Polygon*>(&Node)) Found.push_back(Polygon);
    for (int Index = 0; Index < Node.Children.Count(); ++Index) {
      for (TLevel_Polygon* Polygon : Polygons(*Node.Children.ItemI(Index))) Found.push_back(Polygon);
    }
    return Found;
  }
  // The node must own a shape, since it is dereferenced unchecked. A box that is not active counts
  // as no box.
  static bool HasBox(const TLevel_RootObject& Node) {
    return Node.Collision->Active &&
           dynamic_cast<const TQorvex_Collision_OOB*>(Node.Collision.get()) != nullptr;
  }
  // The face shapes: boxes for the colliding faces of the face-by-face cube only.
  void ExpectFaceBoxes() {
    for (int Face = 0; Face < kBoxFaceCount; ++Face) {
      // Child 4 is the top face, whose DoCollision the constructor cleared.
      EXPECT_EQ(HasBox(*FaceByFace->Children.ItemI(Face)), Face != 4) << Face;
      EXPECT_FALSE(HasBox(*OneBox->Children.ItemI(Face))) << Face;
    }
    EXPECT_TRUE(FaceByFace->Collision->TestChildren);
    EXPECT_FALSE(HasBox(*FaceByFace));
    EXPECT_TRUE(HasBox(*OneBox));
    EXPECT_FALSE(Flight->Collision->Active);
    EXPECT_TRUE(Flight->Collision->TestChildren);
    // Each step is a cube of its own, walked below the flight.
    for (int Step = 0; Step < Flight->Children.Count(); ++Step) {
      const auto& StepCube = static_cast<const TLevel_Cube&>(*Flight->Children.ItemI(Step));
      EXPECT_TRUE(HasBox(StepCube) || StepCube.Collision->TestChildren) << Step;
    }
  }

  std::unique_ptr<TLevel_RootObject> Root = std::make_unique<TLevel_RootObject>();
  TLevel_Cube* FaceByFace = nullptr;
  TLevel_Cube* OneBox = nullptr;
  TLevel_Plane* Loose = nullptr;
  TLevel_Stairs* Flight = nullptr;
};

TEST_F(CollisionWalks, CollisionUpdateRefreshesEveryPlaneAndBuildsTheShapes) {
  CollisionUpdate(*Root);
  for (TLevel_Polygon* Polygon : Polygons(*Root)) {
    EXPECT_NE(Polygon->HesseDeterminate, kStalePlane) << Polygon->Name;
  }
  // The point is the middle of the raised square at y = 2, so its distance is 0 only if the plane
  // was taken from the moved corners.
  EXPECT_DOUBLE_EQ(Loose->DistanceFromPlane({0.5, 2, 0.5}), 0.0);
  ExpectFaceBoxes();
}

TEST_F(CollisionWalks, CreateCollisionLeavesPlanesAndStopsAtCubes) {
  CreateCollision(*Root);
  for (TLevel_Polygon* Polygon : Polygons(*Root)) {
    EXPECT_EQ(Polygon->HesseDeterminate, kStalePlane) << Polygon->Name;
  }
  ExpectFaceBoxes();
}

TEST_F(CollisionWalks, AChainAtTheDepthLimitIsWalked) {
  TLevel_RootObject* Deepest = Root.get();
  // Makes kMaxNodeDepth - 1 nested nodes, which puts the cube exactly kMaxNodeDepth levels below
  // Root and its faces one level deeper.
  for (int Level = 0; Level < kMaxNodeDepth - 1; ++Level) Deepest = TLevel_RootObject::Create(*Deepest);
  auto* Cube = TLevel_RootObject::Create<TLevel_Cube>(*Deepest);
  Cube->SetWidth(1);
  Cube->Collision = std::make_unique<TQorvex_Collision_Base>();
  CreateCollision(*Root);
  EXPECT_TRUE(Cube->Collision->TestChildren);
  // This cube was created after the fixture marked the scene, so its planes must be marked here;
  // otherwise the last check would pass without the walk arriving.
  MarkStale(*Cube);
  CollisionUpdate(*Root);
  EXPECT_NE(static_cast<TLevel_Polygon*>(Cube->GetBack())->HesseDeterminate, kStalePlane);
}

}  // namespace
}  // namespace qorvex
