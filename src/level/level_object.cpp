/*
 * Gives a positioned node its record part, its copying and moving, and the hand-down of texture
 * names and pools to the surfaces it holds. Reading and writing share one field visitor, so both
 * keep the same order. A move goes through SetPosition, which stores the point and lets the
 * virtual ApplyPosition rebuild the children, whereas ReadData fills the field directly. A pool
 * setter stores its pointer first and then calls the virtual UpdateTextures with the slot's code,
 * so an override finds the new pool already in place.
 */
#include "level/level_object.h"

#include "level/composite_object.h"
#include "level/polygon.h"
#include "level/record_fields.h"
#include "level/simple_object.h"

namespace qorvex {

namespace {

constexpr int32_t kObjectVersion = 2;

// The object's stored fields after its version, in record order.
template <class Object, class Visitor>
void VisitObjectFields(Object& Self, Visitor& Field, int32_t Version) {
  Field(Self.Position);
  // Version 1 records end after the position, so reading one leaves DistanceFactor at the value it
  // already has.
  if (Version >= 2) Field(Self.DistanceFactor);
}

}  // namespace

TLevel_Object::TLevel_Object() { TypeID = 1000; }

std::unique_ptr<TLevel_RootObject> TLevel_Object::CreateLike() const {
  return std::make_unique<TLevel_Object>();
}

void TLevel_Object::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_RootObject::Assign(Source, WithParent);
  const auto* Object = dynamic_cast<const TLevel_Object*>(Source);
  // A source of another class gives only what the inherited Assign copies.
  if (Object == nullptr) return;
  SetPosition(Object->Position);
  SetTexture3Pool(Object->Texture3Pool);
  SetTexture2Pool(Object->Texture2Pool);
  SetLightmapPool(Object->LightmapPool);
  SetTexture1Pool(Object->Texture1Pool);
}

void TLevel_Object::ReadData(TLevelRecordReader& Reader) {
  TLevel_RootObject::ReadData(Reader);
  int32_t Version = 0;
  if (!Reader.Read(Version)) return;
  if (Version != 1 && Version != 2) {
    // The layout behind an unknown version cannot be known, so the reader is failed before a field
    // is touched.
    Reader.Fail();
    return;
  }
  TRecordFieldReader Field(Reader);
  VisitObjectFields(*this, Field, Version);
}

void TLevel_Object::WriteData(TStreamWriter& Writer) const {
  TLevel_RootObject::WriteData(Writer);
  Writer.WriteInt32(kObjectVersion);
  TRecordFieldWriter Field(Writer);
  VisitObjectFields(*this, Field, kObjectVersion);
}

// Forward points to a virtual setter, so a nested object's override is honoured at every depth.
// Children that are neither surface nor object are skipped.
void TLevel_Object::NameTextures(std::string TLevel_SimpleObject::*Field,
                                 void (TLevel_Object::*Forward)(const std::string&),
                                 const std::string& TextureName) {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    TLevel_RootObject* Child = Children.ItemI(Index);
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(Child)) {
      Surface->*Field = TextureName;
    } else if (auto* Object = dynamic_cast<TLevel_Object*>(Child)) {
      (Object->*Forward)(TextureName);
    }
  }
}

void TLevel_Object::SetTexture1Name(const std::string& TextureName) {
  NameTextures(&TLevel_SimpleObject::Texture1Name, &TLevel_Object::SetTexture1Name, TextureName);
}

void TLevel_Object::SetTexture2Name(const std::string& TextureName) {
  NameTextures(&TLevel_SimpleObject::Texture2Name, &TLevel_Object::SetTexture2Name, TextureName);
}

void TLevel_Object::SetTexture3Name(const std::string& TextureName) {
  NameTextures(&TLevel_SimpleObject::Texture3Name, &TLevel_Object::SetTexture3Name, TextureName);
}

void TLevel_Object::SetLightmapName(const std::string& TextureName) {
  NameTextures(&TLevel_SimpleObject::LightmapName, &TLevel_Object::SetLightmapName, TextureName);
}

void TLevel_Object::SetPosition(const TVec3d& P) {
  // Because equal positions return here, code that changes only a size or a rotation has to call
  // ApplyPosition itself.
  if (P == Position) return;
  Position = P;
  ApplyPosition();
}

void TLevel_Object::UpdateFacePlanes() {
  for (int Index = 0; Index < Children.Count(); ++Index) {
    if (auto* Face = dynamic_cast<TLevel_Polygon*>(Children.ItemI(Index))) {
      Face->UpdateBoundingBox();
      Face->CalcHesseNormal();
    }
  }
}

void TLevel_Object::SetTexture1Pool(TLevel_TexturePoolEntry* Pool) {
  Texture1Pool = Pool;
  UpdateTextures(1);
}

void TLevel_Object::SetTexture2Pool(TLevel_TexturePoolEntry* Pool) {
  Texture2Pool = Pool;
  UpdateTextures(2);
}

void TLevel_Object::SetLightmapPool(TLevel_TexturePoolEntry* Pool) {
  LightmapPool = Pool;
  UpdateTextures(3);
}

void TLevel_Object::SetTexture3Pool(TLevel_TexturePoolEntry* Pool) {
  Texture3Pool = Pool;
  UpdateTextures(4);
}

void TLevel_Object::MoveBy(const TVec3d& Delta) { SetPosition(Vec3dAdd(Position, Delta)); }

void TLevel_Object::RotateAbout(const TVec3d& Center, double AngleX, double AngleY,
                                double AngleZ) {
  // The position is turned about Center first, then the same turn goes into the object's own
  // rotation. If the turned position equals the old one, only AddRotation has an effect.
  SetPosition(RotateXYZ(Position, Center, AngleX, AngleY, AngleZ));
  AddRotation(AngleX, AngleY, AngleZ);
}

bool TLevel_Object::SortPosition(TVec3d& At, double& Factor) const {
  At = Position;
  Factor = 1.0;
  return true;
}

}  // namespace qorvex
