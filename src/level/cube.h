#pragma once
// TLevel_Cube (type id 1001): a placed box of six split-plane faces computed from the position,
// three half extents and three rotation angles: map geometry, skyboxes, room bounds cubes,
// marker icons and the steps of stairs. It follows the composite pattern (composite_object.h).
//
// Faces are children 0 to 5 ("Back", "Right", "Front", "Left", "Top", "Bottom"), reached by
// checked index: a record or a script may leave fewer or other children, and every operation
// skips a face that is missing or not of the class its step needs. Walks go by index.
//
// Record part (after TLevel_Object's): int32 version (1 or 2, written 2), Width, Height, Depth,
// XRot, YRot, ZRot (doubles), WireframeFaces, FacesOutward (bytes), from version 2 four
// uint16-counted texts (ReservedText1, ReservedText2, BeforeRenderScript, AfterRenderScript).
// Another version leaves the cube's fields unchanged and fails the read. Reading does not
// rebuild: the face records that follow keep their stored corners. FaceGridSize is not stored.
#include <cstdint>
#include <memory>
#include <string>

#include "level/level_object.h"

namespace qorvex {

class TLevel_Cube : public TLevel_Object {
  QORVEX_SCRIPT_CLASS("TLevel_Cube", &TLevel_Object::StaticScriptClass())

 public:
  static constexpr int32_t kRecordVersion = 2;

  // The six faces with zero extents; FaceGridSize from face 0's GridSizeU.
  TLevel_Cube();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another cube its sizes, rotations, grid size, wireframe and
  // facing through the setters. The four texts are not copied.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  // Throws EStreamError for a text longer than 65535 bytes.
  void WriteData(TStreamWriter& Writer) const override;

  // 0 one solid box (outward, every face a colliding surface without openings), 1 face by face,
  // 2 none (no face collides). A missing or non-surface face counts as not colliding.
  int GetCollisionMode() const;
  // Sets the cube's collision object by GetCollisionMode: 0 a new active oriented box posed at
  // the position with the half extents and angles, 1 inactive testing the children, 2 neither.
  void UpdateCollision() override;
  // A new active box for every colliding face (sized and centred on the face), the collision
  // object of a non-colliding face (when it has one) set inactive without child testing.
  void BuildFaceCollision();

  // Fires BeforeRenderScript, draws the faces when in the current frustum, the outline while
  // BoundsVisible is set, then fires AfterRenderScript. Render context current, main thread.
  void DoRender(double DeltaTime, double TotalTime) override;
  // Red lines 3 wide along every plane face's outline; leaves 2D texturing and blending
  // disabled and the line width 1.
  void DrawBoundingBox();

  // Binds the pool of Code into every surface face (composite_object.h); nothing while an
  // update bracket is open.
  void UpdateTextures(int Code) override;
  // Rebuilds every face from the corner table, turns it about the position and refreshes the
  // face planes; nothing while an update bracket is open.
  void ApplyPosition() override;
  // Whether the sphere about the position through the corners touches Frustum (nil: true).
  bool IsInFrustum(const TFrustum* Frustum) const override;
  // True as soon as the segment hits a polygon face, faces in order.
  bool VectorCollide(const TVec3d& From, const TVec3d& To) override;
  // SetXRot(XRot + AngleX), SetYRot(YRot + AngleY), SetZRot(ZRot + AngleZ).
  void AddRotation(double AngleX, double AngleY, double AngleZ) override;

  // True when all six faces are polygons and the point lies on the inner side of each (or on
  // the face); a NaN distance counts as outside. Meaningful for inward faces.
  bool IsPointInCube(const TVec3d& Point) const;

  // Sizes are stored as absolute values; each setter then rebuilds.
  void SetWidth(double Value);
  void SetHeight(double Value);
  void SetDepth(double Value);
  void SetXRot(double Value);
  void SetYRot(double Value);
  void SetZRot(double Value);
  void SetWireframeFaces(bool Value);
  void SetFacesOutward(bool Value);
  // Stores max(Value, 5) into the grid sizes of every plane face; no rebuild.
  void SetFaceGridSize(int32_t Value);
  // The colour of every plane face.
  void SetFacesColor(const TVec4d& Color);

  void BeginUpdate() { ++UpdateCount; }
  // Closes one bracket (never below 0); at 0 pushes every pool and rebuilds.
  void EndUpdate();

  // Child 0 to 5 whatever its class; nil when missing.
  TLevel_RootObject* GetBack() const { return Children.ItemI(0); }
  TLevel_RootObject* GetRight() const { return Children.ItemI(1); }
  TLevel_RootObject* GetFront() const { return Children.ItemI(2); }
  TLevel_RootObject* GetLeft() const { return Children.ItemI(3); }
  TLevel_RootObject* GetTop() const { return Children.ItemI(4); }
  TLevel_RootObject* GetBottom() const { return Children.ItemI(5); }

  int32_t UpdateCount = 0;
  double ZRot = 0;
  double Width = 0;
  double YRot = 0;
  double XRot = 0;
  double Height = 0;
  double Depth = 0;
  bool WireframeFaces = false;
  bool FacesOutward = false;
  int32_t FaceGridSize = 32;
  std::string ReservedText1;
  std::string ReservedText2;
  std::string BeforeRenderScript;
  std::string AfterRenderScript;

 private:
  // Face Index when it is a T, else nil.
  template <class T>
  T* Face(int Index) const {
    return dynamic_cast<T*>(Children.ItemI(Index));
  }
};

}  // namespace qorvex
