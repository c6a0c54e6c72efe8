#pragma once
// TLevel_GrasObject (type id 1006): a placed grass field. It owns one TLevel_Gras child
// "GrasRender" and drives its Origin and bounds from its position, HalfWidth and HalfDepth; the
// blades it already grew stay when it moves or changes size. GroundPath names the floor plane
// whose lightmap colours the blades: a room's root name, then child names, joined by "->".
//
// The grass is child 0, reached by checked index: a record or a script may leave any node there,
// and then the operations that need the grass do nothing.
//
// Record part (after TLevel_Object's): int16 version 1, HalfWidth and HalfDepth (doubles),
// GroundPath (int32 count and the bytes; empty when the count cannot be read). Another version
// reads nothing more and fails the read. Reading does not move the grass child: its own record
// that follows stores Origin and bounds.
//
// After a map is read, GenerateGrass grows the grass of every grass object of the level's rooms.
#include <memory>
#include <string>

#include "level/gras.h"
#include "level/level_object.h"

namespace qorvex {

class TLevel_GrasObject : public TLevel_Object {
 public:
  static constexpr int16_t kRecordVersion = 1;

  // Type id 1006, a white grass child "GrasRender", half sizes 1.
  TLevel_GrasObject();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another grass object its half sizes through the setters.
  // GroundPath is not copied.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;

  // No collision shape: Active and TestChildren cleared.
  void UpdateCollision() override;
  // The children draw; while BoundsVisible is set, then a green quad over the field's extent at
  // the object's height (texturing, blending and culling off). Render context current.
  void DoRender(double DeltaTime, double TotalTime) override;
  // Binds the pool of Code into every surface child; other children are passed over.
  void UpdateTextures(int Code) override;
  // The grass's Origin := Position and bounds := -+HalfWidth, -+HalfDepth (as singles).
  void ApplyPosition() override;
  // The frustum's box test about Position with half sizes (HalfWidth, 0, HalfDepth); true
  // without a frustum.
  bool IsInFrustum(const TFrustum* Frustum) const override;
  // Grass never stops a segment.
  bool VectorCollide(const TVec3d& From, const TVec3d& To) override;

  // Child 0 when it is grass; a new grass child "GrasRender" when the object has no child; nil
  // when child 0 is another class.
  TLevel_Gras* GetGras();

  // Each stores the value, then ApplyPosition.
  virtual void SetHalfDepth(double Value);
  virtual void SetHalfWidth(double Value);
  // The grass's Color.
  virtual void SetGrasColor(const TVec4d& Color);

  double HalfWidth = 1.0;
  double HalfDepth = 1.0;
  std::string GroundPath;
};

// Grows the grass of every TLevel_GrasObject in the trees of Rooms (roots included; not searched
// below a grass object): GetGras().Generate(Rooms, GroundPath, "->"). Rooms in level order.
void GenerateGrass(TRoomRoots Rooms);

}  // namespace qorvex
