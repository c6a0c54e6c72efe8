/*
 * Builds a flight of stairs from child cubes and keeps their sizes, angles and places matched to
 * the flight's fields. The setters and Assign change fields and then call ApplyPosition, which
 * rebuilds the cubes only when StepCount and BuiltStepCount differ, then lays out those present.
 * RebuildSteps and ReadData make the two counts agree, the first after creating cubes, the second
 * to keep those the record holds. Outlines, collision and texture updates walk the same child
 * list.
 */
#include "level/stairs.h"

#include <string>

#include "level/composite_object.h"
#include "level/cube.h"
#include "level/simple_object.h"

namespace qorvex {

namespace {

// A count outside the range moves to the nearer limit, so 1 or -5 becomes 2.
int32_t ClampedStepCount(int32_t Value) {
  return ClampInt(Value, TLevel_Stairs::kMinStepCount, kMaxSegmentCount);
}

// The stairs' stored fields after their version, in record order.
template <class Stairs, class Visitor>
void VisitStairsFields(Stairs& Self, Visitor& Field) {
  Field(Self.StepCount);
  // Reader and writer share this list, so their order cannot drift apart. Width comes before depth
  // here, unlike in the class declaration; swapping them would misread existing records.
  for (auto* Value : {&Self.StepHeight, &Self.StepWidth, &Self.StepDepth, &Self.XRot, &Self.YRot, &Self.ZRot})
    Field(*Value);
}

}  // namespace

TLevel_Stairs::TLevel_Stairs() {
  TypeID = 1003;
  // Leaves BuiltStepCount equal to StepCount, so the ApplyPosition that follows only places the
  // cubes.
  RebuildSteps();
  ApplyPosition();
}

std::unique_ptr<TLevel_RootObject> TLevel_Stairs::CreateLike() const {
  return std::make_unique<TLevel_Stairs>();
}

void TLevel_Stairs::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_Object::Assign(Source, WithParent);
  const auto* Stairs = dynamic_cast<const TLevel_Stairs*>(Source);
  // From any other kind of object only the inherited part is taken; the count, sizes and angles
  // here stay.
  if (Stairs == nullptr) return;
  // What the seven setters leave, with one placing instead of seven.
  StepCount = ClampedStepCount(Stairs->StepCount);
  StepHeight = Stairs->StepHeight;
  StepWidth = Stairs->StepWidth;
  StepDepth = Stairs->StepDepth;
  XRot = Stairs->XRot;
  YRot = Stairs->YRot;
  ZRot = Stairs->ZRot;
  ApplyPosition();
}

void TLevel_Stairs::ReadData(TLevelRecordReader& Reader) {
  TLevel_Object::ReadData(Reader);
  if (Reader.Failed()) return;
  if (!Reader.ReadVersion(kRecordVersion)) return;
  // A step count read from the record is clamped; one the record did not reach is kept.
  const bool CountStored = Reader.Data().BytesLeft() >= int64_t{sizeof(StepCount)};
  TRecordFieldReader Field(Reader);
  VisitStairsFields(*this, Field);
  if (CountStored) StepCount = ClampedStepCount(StepCount);
  // Were the counts left unequal, the next ApplyPosition would call RebuildSteps and free the
  // cubes just read.
  BuiltStepCount = StepCount;
}

void TLevel_Stairs::WriteData(TStreamWriter& Writer) const {
  TLevel_Object::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  TRecordFieldWriter Field(Writer);
  VisitStairsFields(*this, Field);
}

void TLevel_Stairs::UpdateCollision() {
  Collision->Active = false;
  Collision->TestChildren = true;
}

void TLevel_Stairs::DoRender(double DeltaTime, double TotalTime) {
  TLevel_Object::DoRender(DeltaTime, TotalTime);
  if (BoundsVisible != 0) DrawStepOutlines();
}

void TLevel_Stairs::DrawStepOutlines() {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    if (auto* Step = dynamic_cast<TLevel_Cube*>(Children.ItemI(Index))) Step->DrawBoundingBox();
  }
}

void TLevel_Stairs::UpdateTextures(int Code) {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    if (auto* Object = dynamic_cast<TLevel_Object*>(Children.ItemI(Index))) HandPoolsOn(*Object, *this, Code);
  }
}

void TLevel_Stairs::ApplyPosition() {
  if (BuiltStepCount != StepCount) RebuildSteps();
  const TVec3d& P = Position;
  // Every step ends at the same back edge, since I * StepDepth plus its half depth is always
  // FlightDepth. Unrotated with the defaults, FlightDepth is 8 * 0.07 = 0.56: step 0 spans z -0.56
  // to 0.56 around the position, step 7 is centred at 0.49 and spans 0.42 to 0.56. Each tread is
  // thus 0.14 deep.
  const double FlightDepth = StepCount * StepDepth;
  for (int Index = 0; Index < Children.Count(); ++Index) {
    auto* Step = dynamic_cast<TLevel_Cube*>(Children.ItemI(Index));
    // A skipped child still uses up its index, which leaves a gap of one step in the flight.
    if (Step == nullptr) continue;
    const double I = Index;
    // One rebuild per step: the bracket defers the cube's own ApplyPosition to EndUpdate.
    Step->BeginUpdate();
    Step->SetWidth(StepWidth);
    Step->SetHeight(StepHeight);
    Step->SetDepth(FlightDepth - I * StepDepth);
    // The bottom of each higher step lies exactly on the top of the step below, so only the lowest
    // one can be seen.
    if (auto* Bottom = dynamic_cast<TLevel_SimpleObject*>(Step->GetBottom())) Bottom->SetIsVisible(Index == 0);
    Step->SetXRot(XRot);
    Step->SetYRot(YRot);
    Step->SetZRot(ZRot);
    Step->SetPosition(RotateXYZ({P.x, P.y + 2 * I * StepHeight, P.z + I * StepDepth}, P, XRot, YRot, ZRot));
    Step->EndUpdate();
  }
  UpdateFacePlanes();
}

bool TLevel_Stairs::VectorCollide(const TVec3d& From, const TVec3d& To) {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    auto* Step = dynamic_cast<TLevel_Cube*>(Children.ItemI(Index));
    if (Step != nullptr && Step->VectorCollide(From, To)) return true;
  }
  return false;
}

void TLevel_Stairs::AddRotation(double AngleX, double AngleY, double AngleZ) {
  // Each setter places the whole flight, so the steps pass through two intermediate poses before
  // all three angles apply.
  SetXRot(XRot + AngleX);
  SetYRot(YRot + AngleY);
  SetZRot(ZRot + AngleZ);
}

void TLevel_Stairs::SetStepCount(int32_t Value) {
  StepCount = ClampedStepCount(Value);
  ApplyPosition();
}

void TLevel_Stairs::SetStepHeight(double Value) {
  StepHeight = Value;
  ApplyPosition();
}

void TLevel_Stairs::SetStepWidth(double Value) {
  StepWidth = Value;
  ApplyPosition();
}

void TLevel_Stairs::SetStepDepth(double Value) {
  StepDepth = Value;
  ApplyPosition();
}

void TLevel_Stairs::SetXRot(double Value) {
  XRot = Value;
  ApplyPosition();
}

void TLevel_Stairs::SetYRot(double Value) {
  YRot = Value;
  ApplyPosition();
}

void TLevel_Stairs::SetZRot(double Value) {
  ZRot = Value;
  ApplyPosition();
}

void TLevel_Stairs::RebuildSteps() {
  Children.Clear(true);
  // StepCount is a public field that can be written without SetStepCount, so it is clamped again
  // before cubes are created.
  StepCount = ClampedStepCount(StepCount);
  for (int32_t Index = 0; Index < StepCount; ++Index) {
    auto* Step = TLevel_RootObject::Create<TLevel_Cube>(*this);
    Step->Name = "Step " + std::to_string(Index);
    Step->SetWireframeFaces(false);
    Step->SetFacesOutward(true);
  }
  BuiltStepCount = StepCount;
  // Has to follow the loop, because it reaches the new cubes through Children.
  UpdateTextures(-1);
}

}  // namespace qorvex
