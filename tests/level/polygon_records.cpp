/*
 * Builds a polygon's stored record byte by byte, so that tests can compare the engine's reading
 * and writing with bytes the engine's polygon code did not produce. The small helpers append their
 * values to a shared RecordBytes and return it for chaining; PolygonPart uses them to lay down the
 * class part, and PolygonNodeRecord wraps such a part into a whole node. The surface part in
 * between does come from the engine's own WriteData. LoadNode and SaveNode run a node through its
 * real stream code.
 */
#include "polygon_records.h"

#include <vector>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "support/record_bytes.h"

namespace qorvex::test {

namespace {

RecordBytes& Flag(RecordBytes& B, bool Value) { return B.Int8(Value ? 1 : 0); }
// The cast changes the type and keeps the bits: 200 becomes -56, which is the same byte.
RecordBytes& Byte(RecordBytes& B, uint8_t Value) { return B.Int8(static_cast<int8_t>(Value)); }
RecordBytes& Vec(RecordBytes& B, const TVec3f& V) { return B.Single(V.x).Single(V.y).Single(V.z); }
RecordBytes& Vec(RecordBytes& B, const TVec3d& V) { return B.Double(V.x).Double(V.y).Double(V.z); }
RecordBytes& Vec(RecordBytes& B, const TVec4f& V) {
  return B.Single(V.x).Single(V.y).Single(V.z).Single(V.w);
}

// A 32-bit count and then the entries; an empty array is just the count 0. The Vec overload chosen
// by T decides between 4-byte and 8-byte components.
template <class T>
RecordBytes& Array(RecordBytes& B, const std::vector<T>& Entries) {
  B.Int32(static_cast<int32_t>(Entries.size()));
  for (const T& Entry : Entries) Vec(B, Entry);
  return B;
}

}  // namespace

// The order of the lines is the order in the record and does not follow the version numbers: for
// Version 3 the normals go between the corners and TexCoords1, and the record ends after
// UseNormalArray.
std::string PolygonPart(const TLevel_Polygon& P, int32_t Version) {
  RecordBytes B;
  B.Int32(Version);
  Array(B, P.Vertices);                                       // row 2
  if (Version >= 3) Array(B, P.Normals);                      // row 3
  Array(B, P.TexCoords1);                                     // rows 4 to 7
  Array(B, P.TexCoords2);
  Array(B, P.LightmapCoords);
  Array(B, P.TexCoords3);
  if (Version >= 12) Array(B, P.Colors);                      // row 8
  if (Version >= 2) Byte(B, P.ReflectionType);                // row 9
  if (Version >= 3) Flag(B, P.UseNormalArray);                // row 10
  if (Version >= 4) {                                         // row 11
    // The inner call runs first, so UseAfterReflectClip is written before UseBeforeReflectClip.
    Flag(Flag(B, P.UseAfterReflectClip), P.UseBeforeReflectClip);
    Vec(B, P.MirrorMatrixScale);
  }
  if (Version >= 5) Vec(B, P.MirrorMatrixTranslate);          // row 12
  if (Version >= 6) B.Int16(P.ReflectionTexWidth).Int16(P.ReflectionTexHeight);
  if (Version >= 7) Flag(B, P.DoScaleReflection);             // row 14
  if (Version >= 8) Flag(B, P.UseCalReflectMatrix);
  if (Version >= 9) Flag(B, P.InverseClipPlane);
  if (Version >= 14) Flag(B, P.TwoSidedReflection);           // row 17
  if (Version >= 16) B.Double(P.ReflectClipOffset);           // row 18
  if (Version >= 10) {                                        // row 19
    for (uint8_t Value : {P.ReflectGenFlags, P.ReflectGenSMode, P.ReflectGenTMode,
                          P.ReflectGenRMode, P.ReflectGenQMode}) {
      Byte(B, Value);
    }
  }
  if (Version >= 11) Byte(B, P.SoundMaterialType);           // row 20
  if (Version >= 13) {                                        // row 21
    for (const std::string* Script :
         {&P.BeforeTexture1Script, &P.AfterTexture1Script, &P.BeforeHeightMapScript,
          &P.AfterHeightMapScript, &P.BeforeNormalMapScript, &P.AfterNormalMapScript,
          &P.BeforeReflectionScript, &P.AfterReflectionScript, &P.Texture2Script,
          &P.BeforeLightmapScript, &P.AfterLightmapScript}) {
      B.String(*Script);
    }
  }
  if (Version >= 15) B.String(P.BeforeMirrorScript).String(P.AfterMirrorScript);  // row 22
  return B.Bytes();
}

std::string PolygonNodeRecord(int32_t TypeID, const std::string& Part) {
  TMemoryStream Surface;
  TStreamWriter Writer(Surface);
  TLevel_SimpleObject().WriteData(Writer);
  return RecordBytes()
      .Int32(2)
      .String("polygon")
      .Int32(TypeID)
      .Int8(1)
      .Raw(Surface.Bytes())
      .Raw(Part)
      .Int32(2)
      .Int32(0)
      .Bytes();
}

bool LoadNode(TLevel_RootObject& Node, const std::string& Bytes) {
  TMemoryStream Stream(Bytes);
  return Node.LoadFromStream(Stream);
}

std::string SaveNode(const TLevel_RootObject& Node) {
  TMemoryStream Stream;
  Node.SaveToStream(Stream);
  return std::string(Stream.Bytes());
}

}  // namespace qorvex::test
