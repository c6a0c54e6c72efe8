#pragma once
// The collision walks over a subtree of the scene tree, by index, reading Count() at each step.
//
// CreateCollision: every level object rebuilds its own shape (UpdateCollision); a cube whose
// faces collide one by one (its shape's TestChildren) gives each colliding face a box
// (BuildFaceCollision) and is not descended into. From a room root this is the activation walk
// of the collision layer.
//
// CollisionUpdate: the same, and every polygon of the subtree, the faces of cubes included,
// recomputes its rectangle and plane (UpdateBoundingBox, CalcHesseNormal); below a cube only the
// polygons are refreshed.
namespace qorvex {

class TLevel_RootObject;

void CreateCollision(TLevel_RootObject& Node);
void CollisionUpdate(TLevel_RootObject& Node);

}  // namespace qorvex
