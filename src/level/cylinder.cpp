/*
 * Builds a cylinder out of child surfaces, two circle caps and a ring of side planes, and keeps
 * them in step with the fields. RebuildElements settles how many children there are; ApplyPosition
 * then shapes the caps, reads their rim vertices for the side corners and derives the normals from
 * those corners, so its steps depend on their order. The constructor, Assign and the rotation
 * setters all end in ApplyPosition, while ReadData only fills the fields and leaves the placing to
 * a later call. A caller that writes a field directly has to call ApplyPosition itself.
 */
#include "level/cylinder.h"

#include <array>
#include <string>

#include "level/circle.h"
#include "level/composite_object.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/record_fields.h"
#include "level/split_plane.h"

namespace qorvex {

namespace {

// The lower bound of 2 also keeps PlaceElements from dividing by S - 1 = 0.
int32_t ClampedSegments(int32_t Value) {
  return ClampInt(Value, TLevel_Cylinder::kMinSegments, kMaxSegmentCount);
}

// The stored fields after the version, in record order.
template <class TCylinder, class TFields>
void CylinderRecord(TCylinder& C, TFields& Field) {
  // Reading and writing both walk this list, so moving an entry changes the stored layout for both
  // at once.
  Field(C.TopCap), Field(C.BottomCap), Field(C.Radius), Field(C.SpareValue), Field(C.Angle);
  Field(C.Segments), Field(C.FacesOutward), Field(C.HalfHeight);
  Field(C.ZRot), Field(C.YRot), Field(C.XRot);
  Field(C.Texture2Scale), Field(C.LightmapScale), Field(C.Texture1Scale);
}

// A cap's polygon shown and colliding by Shown.
void ShowCap(TLevel_Circle& Cap, bool Shown) {
  TLevel_Polygon* Polygon = Cap.GetPolygon();
  if (Polygon == nullptr) return;
  Polygon->SetIsVisible(Shown);
  Polygon->DoCollision = Shown;
}

void TurnCap(TLevel_Circle& Cap, double AngleX, double AngleY, double AngleZ) {
  Cap.SetXRot(AngleX);
  Cap.SetYRot(AngleY);
  Cap.SetZRot(AngleZ);
}

// The cap's vertices when its polygon holds a centre and Segments + 1 rim points; nil otherwise.
const std::vector<TVec3d>* RimOf(TLevel_Circle& Cap, int32_t Segments) {
  const TLevel_Polygon* Polygon = Cap.GetPolygon();
  // With 16 segments this asks for 18 vertices: index 0 is the centre and 1 to 17 the rim, which
  // covers the highest index PlaceElements uses, S + 1.
  if (Polygon == nullptr || Polygon->Vertices.size() != static_cast<size_t>(Segments) + 2) return nullptr;
  return &Polygon->Vertices;
}

}  // namespace

TLevel_Cylinder::TLevel_Cylinder() {
  TypeID = 1005;
  RebuildElements();
  ApplyPosition();
}

std::unique_ptr<TLevel_RootObject> TLevel_Cylinder::CreateLike() const {
  return std::make_unique<TLevel_Cylinder>();
}

void TLevel_Cylinder::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_Object::Assign(Source, WithParent);
  const auto* Cylinder = dynamic_cast<const TLevel_Cylinder*>(Source);
  if (Cylinder == nullptr) return;
  BottomCap = Cylinder->BottomCap;
  TopCap = Cylinder->TopCap;
  ZRot = Cylinder->ZRot;
  Radius = Cylinder->Radius;
  YRot = Cylinder->YRot;
  XRot = Cylinder->XRot;
  SpareValue = Cylinder->SpareValue;
  Angle = Cylinder->Angle;
  Segments = ClampedSegments(Cylinder->Segments);
  Texture2Scale = Cylinder->Texture2Scale;
  LightmapScale = Cylinder->LightmapScale;
  Texture1Scale = Cylinder->Texture1Scale;
  FacesOutward = Cylinder->FacesOutward;
  HalfHeight = Cylinder->HalfHeight;
  RebuildElements();
  ApplyPosition();
}

void TLevel_Cylinder::ReadData(TLevelRecordReader& Reader) {
  TLevel_Object::ReadData(Reader);
  if (Reader.Failed()) return;
  if (!Reader.ReadVersion(kRecordVersion)) return;
  TRecordFieldReader Fields(Reader);
  CylinderRecord(*this, Fields);
  Segments = ClampedSegments(Segments);
  // With the counts equal, the next ApplyPosition rebuilds only if the children do not number
  // Segments + 2; 16 segments with 18 loaded children are kept as they are.
  BuiltSegmentCount = Segments;
}

void TLevel_Cylinder::WriteData(TStreamWriter& Writer) const {
  TLevel_Object::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  TRecordFieldWriter Fields(Writer);
  CylinderRecord(*this, Fields);
}

void TLevel_Cylinder::UpdateCollision() {
  Collision->Active = false;
  Collision->TestChildren = true;
}

void TLevel_Cylinder::UpdateTextures(int Code) {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    TLevel_RootObject* Child = Children.ItemI(Index);
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(Child)) {
      BindSurfacePools(*Surface, *this, Code);
    } else if (auto* Object = dynamic_cast<TLevel_Object*>(Child)) {
      HandPoolsOn(*Object, *this, Code);
    }
  }
}

void TLevel_Cylinder::ApplyPosition() {
  // Segments is public and may hold anything by now, so it is clamped before a count or a divisor
  // is taken from it.
  Segments = ClampedSegments(Segments);
  const int32_t S = Segments;
  if (BuiltSegmentCount != S || Children.Count() != S + 2) RebuildElements();
  TLevel_Circle* Top = Cap(0);
  TLevel_Circle* Bottom = Cap(1);
  if (Top != nullptr) ShowCap(*Top, TopCap);
  if (Bottom != nullptr) ShowCap(*Bottom, BottomCap);

  const TVec3d& P = Position;
  const TVec3d T = RotateXYZ({P.x, P.y + HalfHeight, P.z}, P, XRot, YRot, ZRot);
  const TVec3d B = RotateXYZ({P.x, P.y - HalfHeight, P.z}, P, XRot, YRot, ZRot);
  for (TLevel_Circle* Circle : {Top, Bottom}) {
    if (Circle == nullptr) continue;
    Circle->SetRadius(Radius);
    // PlaceElements accepts only rims built for S segments, so the count goes to the caps before
    // it runs.
    Circle->SetSegments(S);
    Circle->SetAngle(Angle);
    Circle->SetTexture1Scale(Texture1Scale);
    Circle->SetTexture2Scale(Texture2Scale);
    Circle->SetLightmapScale(LightmapScale);
  }
  // The bottom cap first takes the top cap's rotation, so that its rim vertex k lies straight
  // below the top cap's vertex k while the elements take their corners.
  const double CapXRot = FacesOutward ? XRot : XRot - 180;
  if (Top != nullptr) {
    Top->SetPosition(T);
    TurnCap(*Top, CapXRot, YRot, ZRot);
  }
  if (Bottom != nullptr) {
    Bottom->SetPosition(B);
    TurnCap(*Bottom, CapXRot, YRot, ZRot);
  }
  if (Top != nullptr && Bottom != nullptr) PlaceElements(*Top, *Bottom);
  // Only now may the bottom cap turn to its own side, since the elements have read its rim. With
  // XRot 0 an outward cylinder ends with its top and bottom caps at 0 and -180, an inward one at
  // -180 and 0.
  if (Bottom != nullptr) TurnCap(*Bottom, FacesOutward ? XRot - 180 : XRot, YRot + Angle, ZRot);
  SetElementNormals(T, B);
  for (int32_t E = 1; E <= S; ++E) {
    auto* Split = dynamic_cast<TLevel_SplitPlane*>(Element(E));
    if (Split != nullptr && !Split->Openings.empty()) Split->Rebuild();
  }
  UpdateFacePlanes();
}

void TLevel_Cylinder::PlaceElements(TLevel_Circle& Top, TLevel_Circle& Bottom) {
  const int32_t S = Segments;
  const std::vector<TVec3d>* TopRim = RimOf(Top, S);
  const std::vector<TVec3d>* BottomRim = RimOf(Bottom, S);
  // Without two matching rims, every element keeps the corners and coordinates it had.
  if (TopRim == nullptr || BottomRim == nullptr) return;
  for (int32_t E = 1; E <= S; ++E) {
    TLevel_Plane* Plane = Element(E);
    if (Plane == nullptr) continue;
    // Rim indexes of the element's first and second edge. An inward cylinder's caps are turned
    // over, which mirrors their rims; its elements take the same rim segments in reverse order
    // and start each at the segment's other end, so that they wind the other way round and face
    // the axis: a round room shows its walls from inside with back faces culled.
    const auto K1 = static_cast<size_t>(FacesOutward ? E : S + 1 - E);
    // For S = 16, outward element 1 takes rim points 1 and 2 and element 16 takes 16 and 17;
    // inward element 1 takes 16 and 17 and element 16 takes 1 and 2.
    const auto K2 = static_cast<size_t>(FacesOutward ? E + 1 : S + 2 - E);
    Plane->SetCorner1((*TopRim)[K1]);
    Plane->SetCorner2((*BottomRim)[K1]);
    Plane->SetCorner3((*BottomRim)[K2]);
    Plane->SetCorner4((*TopRim)[K2]);
    // s runs over S - 1, not S; both sets take t from texture 1's scale.
    const double From = static_cast<double>(E - 1) / (S - 1);
    // For S = 16 and scale 1, element 1 spans s from 0 to 1/15 and element 16 from 1 to 16/15.
    const double To = static_cast<double>(E) / (S - 1);
    const auto Coords = [&](double ScaleS) {
      const auto S0 = static_cast<float>(From * ScaleS);
      const auto S1 = static_cast<float>(To * ScaleS);
      const auto T = static_cast<float>(Texture1Scale.y);
      return std::array<TVec3f, 4>{{{S0, 0, 0}, {S0, T, 0}, {S1, T, 0}, {S1, 0, 0}}};
    };
    const std::array<TVec3f, 4> Coords1 = Coords(Texture1Scale.x);
    const std::array<TVec3f, 4> Coords2 = Coords(Texture2Scale.x);
    // Corners 1 … 4 take the coordinates in order for both facings.
    for (size_t Corner = 0; Corner < 4; ++Corner) {
      Plane->TexCoords1[Corner] = Coords1[Corner];
      Plane->TexCoords2[Corner] = Coords2[Corner];
    }
    // Each element turns one step further about y: 360 degrees over 16 segments gives 22.5 each,
    // so element 5 stands at YRot + 90.
    SetSurfaceRotation(*Plane, XRot, Angle / S * (E - 1) + YRot, ZRot, Position);
  }
}

void TLevel_Cylinder::SetElementNormals(const TVec3d& T, const TVec3d& B) {
  const double Sign = FacesOutward ? -1 : 1;
  for (int32_t E = 1; E <= Segments; ++E) {
    TLevel_Plane* Plane = Element(E);
    if (Plane == nullptr) continue;
    Plane->UseNormalArray = true;
    // Corners 1 and 4 lie on the top rim, 2 and 3 on the bottom, so each is measured to its own
    // cap's centre. In an unrotated cylinder of radius 1 a vertex 1 along x from the axis yields
    // (-1, 0, 0), which the outward sign makes (1, 0, 0).
    const TVec3d Centres[4] = {T, B, B, T};
    for (size_t Corner = 0; Corner < 4; ++Corner) {
      const TVec3d ToCentre = Vec3dNormalize(Vec3dSub(Centres[Corner], Plane->Vertices[Corner]));
      Plane->Normals[Corner] = Vec3dToVec3f(Vec3dScale(ToCentre, Sign));
    }
  }
}

void TLevel_Cylinder::AddRotation(double AngleX, double AngleY, double AngleZ) {
  // Each setter runs a full ApplyPosition, so the last of the three places the cylinder with all
  // angles in.
  SetCylinderXRot(XRot + AngleX);
  SetCylinderYRot(YRot + AngleY);
  SetCylinderZRot(ZRot + AngleZ);
}

void TLevel_Cylinder::SetCylinderXRot(double Value) {
  XRot = Value;
  ApplyPosition();
}

void TLevel_Cylinder::SetCylinderYRot(double Value) {
  YRot = Value;
  ApplyPosition();
}

void TLevel_Cylinder::SetCylinderZRot(double Value) {
  ZRot = Value;
  ApplyPosition();
}

void TLevel_Cylinder::RebuildElements() {
  Segments = ClampedSegments(Segments);
  bool Created = false;
  if (Children.Count() < 2) {
    Children.Clear(true);
    TLevel_RootObject::Create<TLevel_Circle>(*this)->Name = "Cylinder_Top";
    TLevel_RootObject::Create<TLevel_Circle>(*this)->Name = "Cylinder_Bottom";
    Created = true;
  }
  // Children 0 and 1 are the caps; element n is child n + 1.
  for (int32_t N = Children.Count() - 1; N <= Segments; ++N) {
    // Going from 16 to 20 segments, the 18 children present start N at 17, so elements 17 to 20
    // are added and the names continue.
    TLevel_RootObject::Create<TLevel_SplitPlane>(*this)->Name = "Cylinder_Element_" + std::to_string(N);
    Created = true;
  }
  while (Children.Count() > Segments + 2) Children.DeleteI(Children.Count() - 1, true);
  BuiltSegmentCount = Segments;
  if (Created) UpdateTextures(-1);
}

TLevel_Circle* TLevel_Cylinder::Cap(int Index) const {
  return dynamic_cast<TLevel_Circle*>(Children.ItemI(Index));
}

TLevel_Plane* TLevel_Cylinder::Element(int32_t E) const {
  return dynamic_cast<TLevel_Plane*>(Children.ItemI(E + 1));
}

}  // namespace qorvex
