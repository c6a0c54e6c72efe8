#include "level/collision_walks.h"

#include "level/cube.h"
#include "level/polygon.h"

namespace qorvex {

namespace {

// UpdateCollision of an object and, for a cube colliding face by face, its face boxes. True for
// a cube: its children are not walked for shapes.
bool RebuildShape(TLevel_RootObject& Node) {
  auto* Object = dynamic_cast<TLevel_Object*>(&Node);
  if (Object == nullptr) return false;
  Object->UpdateCollision();
  auto* Cube = dynamic_cast<TLevel_Cube*>(Object);
  if (Cube == nullptr) return false;
  if (Cube->Collision != nullptr && Cube->Collision->TestChildren) Cube->BuildFaceCollision();
  return true;
}

void CollisionUpdateFrom(TLevel_RootObject& Node, bool InsideCube) {
  if (auto* Polygon = dynamic_cast<TLevel_Polygon*>(&Node)) {
    Polygon->UpdateBoundingBox();
    Polygon->CalcHesseNormal();
  }
  if (!InsideCube) InsideCube = RebuildShape(Node);
  for (int Index = 0; Index < Node.Children.Count(); ++Index) {
    CollisionUpdateFrom(*Node.Children.ItemI(Index), InsideCube);
  }
}

}  // namespace

void CreateCollision(TLevel_RootObject& Node) {
  if (RebuildShape(Node)) return;
  for (int Index = 0; Index < Node.Children.Count(); ++Index) {
    CreateCollision(*Node.Children.ItemI(Index));
  }
}

void CollisionUpdate(TLevel_RootObject& Node) { CollisionUpdateFrom(Node, false); }

}  // namespace qorvex
