// Surfaces: the record of versions 1 to 9 built by hand from the record table, binding, Assign
// and the two OpenGL code tables.
#include "level/simple_object.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "level/surface_codes.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::RecordBytes;

// Every stored field set to a value of its own, none of them a default.
void FillDistinct(TLevel_SimpleObject& S) {
  double Next = 0.5;
  auto D = [&] { return Next += 1.0; };
  auto V3 = [&] { return TVec3d{D(), D(), D()}; };
  auto V4 = [&] { return TVec4d{D(), D(), D(), D()}; };
  S.Color = V4();
  S.Texture1Name = "t1", S.Texture1Package = "p1", S.Texture2Name = "t2";
  S.Texture2Package = "p2", S.LightmapName = "lm", S.LightmapPackage = "plm";
  S.Texture3Name = "t3", S.Texture3Package = "p3";
  S.RotationX = D(), S.RotationY = D(), S.RotationZ = D(), S.RotationCentre = V3();
  S.DoCullFace = false, S.DoLightIntersect = false, S.DoBlending = true, S.DoTexture1 = false;
  S.DoTexture2 = true, S.DoLightmap = true;
  S.GridSizeU = 7, S.GridSizeV = 8, S.GridMode = 9;
  S.AmbientColor = V4(), S.DiffuseColor = V4(), S.SpecularColor = V4(), S.EmissionColor = V4();
  S.Shininess = D();
  S.LinkedShader = "shader", S.ShaderActive = true;
  S.ShVarFloat1 = D(), S.ShVarFloat2 = D(), S.ShVarFloat3 = D(), S.ShVarFloat4 = D();
  S.ShVarInt1 = 11, S.ShVarInt2 = 12, S.ShVarInt3 = 13, S.ShVarInt4 = 14;
  S.ShVarVec1 = V4(), S.ShVarVec2 = V4(), S.ShVarVec3 = V4(), S.ShVarVec4 = V4();
  S.BlendFunc1 = 1, S.BlendFunc2 = 2, S.Tex2BlendFunc1 = 3, S.Tex2BlendFunc2 = 6;
  S.DoCollision = false, S.IsVisible = false;
  S.TagOneI = 2, S.TagOneF = D(), S.TagOneV = V3(), S.TagOneS = "one";
  S.TagTwoI = -5, S.TagTwoF = D(), S.TagTwoV = V3(), S.TagTwoS = "two";
  S.ClampTexture1 = true, S.ClampTexture2 = true;
  S.Tex1GenFlags = 3, S.Tex2GenFlags = 12;
  S.Tex1GenSMode = 1, S.Tex1GenTMode = 2, S.Tex1GenRMode = 3, S.Tex1GenQMode = 4;
  S.Tex2GenSMode = 5, S.Tex2GenTMode = 6, S.Tex2GenRMode = 7, S.Tex2GenQMode = 8;
  S.BeforeRenderScript = "before", S.AfterRenderScript = "after", S.ReservedScript = "walk";
  S.DoPolygonOffset = true, S.PolygonOffsetFactor = -1.5f, S.PolygonOffsetUnits = -2.5f;
  S.DoLightmapOffset = true, S.LightmapOffsetFactor = -3.5f, S.LightmapOffsetUnits = -4.5f;
}

RecordBytes& Vec(RecordBytes& B, const TVec3d& V) { return B.Double(V.x).Double(V.y).Double(V.z); }
RecordBytes& Vec(RecordBytes& B, const TVec4d& V) {
  return B.Double(V.x).Double(V.y).Double(V.z).Double(V.w);
}

// The class part of a surface record of Version, row by row from the record table.
std::string SurfacePart(const TLevel_SimpleObject& S, int32_t Version) {
  RecordBytes B;
  B.Int32(Version);
  Vec(B, S.Color);
  for (const std::string* Text : {&S.Texture1Name, &S.Texture1Package, &S.Texture2Name,
                                  &S.Texture2Package, &S.LightmapName, &S.LightmapPackage,
                                  &S.Texture3Name, &S.Texture3Package}) {
    B.String(*Text);
  }
  Vec(B.Double(S.RotationX).Double(S.RotationY).Double(S.RotationZ), S.RotationCentre);
  for (bool Flag : {S.DoCullFace, S.DoLightIntersect, S.DoBlending, S.DoTexture1, S.DoTexture2,
                    S.DoLightmap}) {
    B.Int8(Flag ? 1 : 0);
  }
  B.Int32(S.GridSizeU).Int32(S.GridSizeV).Int32(S.GridMode);
  for (const TVec4d* Colour : {&S.AmbientColor, &S.DiffuseColor, &S.SpecularColor,
                               &S.EmissionColor}) {
    Vec(B, *Colour);
  }
  B.Double(S.Shininess);
  if (Version >= 2) B.String(S.LinkedShader).Int8(S.ShaderActive ? 1 : 0);
  if (Version >= 4) {
    B.Double(S.ShVarFloat1).Double(S.ShVarFloat2).Double(S.ShVarFloat3).Double(S.ShVarFloat4);
    B.Int32(S.ShVarInt1).Int32(S.ShVarInt2).Int32(S.ShVarInt3).Int32(S.ShVarInt4);
    for (const TVec4d* V : {&S.ShVarVec1, &S.ShVarVec2, &S.ShVarVec3, &S.ShVarVec4}) Vec(B, *V);
  }
  for (uint8_t Code : {S.BlendFunc1, S.BlendFunc2, S.Tex2BlendFunc1, S.Tex2BlendFunc2}) {
    B.Int8(static_cast<int8_t>(Code));
  }
  B.Int8(S.DoCollision ? 1 : 0).Int8(S.IsVisible ? 1 : 0);
  Vec(B.Int32(S.TagOneI).Double(S.TagOneF), S.TagOneV).String(S.TagOneS);
  Vec(B.Int32(S.TagTwoI).Double(S.TagTwoF), S.TagTwoV).String(S.TagTwoS);
  if (Version >= 3) B.Int8(S.ClampTexture1 ? 1 : 0).Int8(S.ClampTexture2 ? 1 : 0);
  if (Version >= 5) B.Int8(static_cast<int8_t>(S.Tex1GenFlags)).Int8(static_cast<int8_t>(S.Tex2GenFlags));
  if (Version >= 6) {
    for (uint8_t Mode : {S.Tex1GenSMode, S.Tex1GenTMode, S.Tex1GenRMode, S.Tex1GenQMode,
                         S.Tex2GenSMode, S.Tex2GenTMode, S.Tex2GenRMode, S.Tex2GenQMode}) {
      B.Int8(static_cast<int8_t>(Mode));
    }
  }
  if (Version >= 7) B.String(S.BeforeRenderScript).String(S.AfterRenderScript).String(S.ReservedScript);
  if (Version >= 8) {
    B.Int8(S.DoPolygonOffset ? 1 : 0).Single(S.PolygonOffsetFactor).Single(S.PolygonOffsetUnits);
  }
  if (Version >= 9) {
    B.Int8(S.DoLightmapOffset ? 1 : 0).Single(S.LightmapOffsetFactor).Single(S.LightmapOffsetUnits);
  }
  return B.Bytes();
}

// A whole surface node record (header, class part, empty child list).
std::string SurfaceRecord(const std::string& Part) {
  return RecordBytes()
      .Int32(2)
      .String("surface")
      .Int32(2)
      .Int8(1)
      .Raw(Part)
      .Int32(2)
      .Int32(0)
      .Bytes();
}

bool Load(TLevel_RootObject& Node, const std::string& Bytes) {
  TMemoryStream Stream(Bytes);
  return Node.LoadFromStream(Stream);
}

std::string Save(const TLevel_RootObject& Node) {
  TMemoryStream Stream;
  Node.SaveToStream(Stream);
  return std::string(Stream.Bytes());
}

#define EXPECT_SAME(Field) EXPECT_EQ(A.Field, B.Field) << #Field
// Every field that the record stores and Assign copies, except the four package names.
void ExpectSameCopiedFields(const TLevel_SimpleObject& A, const TLevel_SimpleObject& B) {
  EXPECT_SAME(Color); EXPECT_SAME(Texture1Name); EXPECT_SAME(Texture2Name);
  EXPECT_SAME(LightmapName); EXPECT_SAME(Texture3Name); EXPECT_SAME(ClampTexture1);
  EXPECT_SAME(ClampTexture2); EXPECT_SAME(GridSizeU); EXPECT_SAME(GridSizeV);
  EXPECT_SAME(GridMode); EXPECT_SAME(RotationX); EXPECT_SAME(RotationY); EXPECT_SAME(RotationZ);
  EXPECT_SAME(RotationCentre); EXPECT_SAME(DoCullFace); EXPECT_SAME(DoLightIntersect);
  EXPECT_SAME(DoBlending); EXPECT_SAME(DoTexture1); EXPECT_SAME(DoTexture2);
  EXPECT_SAME(DoLightmap); EXPECT_SAME(AmbientColor); EXPECT_SAME(DiffuseColor);
  EXPECT_SAME(SpecularColor); EXPECT_SAME(EmissionColor); EXPECT_SAME(Shininess);
  EXPECT_SAME(LinkedShader); EXPECT_SAME(ShaderActive); EXPECT_SAME(ShVarFloat1);
  EXPECT_SAME(ShVarFloat2); EXPECT_SAME(ShVarFloat3); EXPECT_SAME(ShVarFloat4);
  EXPECT_SAME(ShVarInt1); EXPECT_SAME(ShVarInt2); EXPECT_SAME(ShVarInt3); EXPECT_SAME(ShVarInt4);
  EXPECT_SAME(ShVarVec1); EXPECT_SAME(ShVarVec2); EXPECT_SAME(ShVarVec3); EXPECT_SAME(ShVarVec4);
  EXPECT_SAME(BlendFunc1); EXPECT_SAME(BlendFunc2); EXPECT_SAME(Tex2BlendFunc1);
  EXPECT_SAME(Tex2BlendFunc2); EXPECT_SAME(Tex1GenFlags); EXPECT_SAME(Tex2GenFlags);
  EXPECT_SAME(Tex1GenSMode); EXPECT_SAME(Tex1GenTMode); EXPECT_SAME(Tex1GenRMode);
  EXPECT_SAME(Tex1GenQMode); EXPECT_SAME(Tex2GenSMode); EXPECT_SAME(Tex2GenTMode);
  EXPECT_SAME(Tex2GenRMode); EXPECT_SAME(Tex2GenQMode); EXPECT_SAME(DoCollision);
  EXPECT_SAME(IsVisible); EXPECT_SAME(DoPolygonOffset); EXPECT_SAME(PolygonOffsetFactor);
  EXPECT_SAME(PolygonOffsetUnits); EXPECT_SAME(DoLightmapOffset);
  EXPECT_SAME(LightmapOffsetFactor); EXPECT_SAME(LightmapOffsetUnits);
  EXPECT_SAME(BeforeRenderScript); EXPECT_SAME(AfterRenderScript); EXPECT_SAME(ReservedScript);
  EXPECT_SAME(TagOneI); EXPECT_SAME(TagOneF); EXPECT_SAME(TagOneV); EXPECT_SAME(TagOneS);
  EXPECT_SAME(TagTwoI); EXPECT_SAME(TagTwoF); EXPECT_SAME(TagTwoV); EXPECT_SAME(TagTwoS);
}
#undef EXPECT_SAME

TEST(SimpleObjectTest, NewSurfaceHasTheDefaults) {
  TLevel_SimpleObject S;
  EXPECT_EQ(S.TypeID, 2);
  EXPECT_EQ(S.Color, (TVec4d{1, 1, 1, 1}));
  EXPECT_EQ(S.GridSizeU, 32);
  EXPECT_EQ(S.GridMode, 1);
  EXPECT_EQ(S.BlendFunc1, 4);
  EXPECT_EQ(S.BlendFunc2, 5);
  EXPECT_TRUE(S.DoCullFace && S.DoLightIntersect && S.DoTexture1 && S.DoCollision && S.IsVisible);
  EXPECT_FALSE(S.DoBlending || S.DoTexture2 || S.DoLightmap || S.ShaderActive);
  EXPECT_EQ(S.CreateLike()->TypeID, 2);
}

TEST(SimpleObjectTest, GoldenVersion9ReadsEveryFieldAndWritesBack) {
  TLevel_SimpleObject Expected;
  FillDistinct(Expected);
  const std::string Golden = SurfaceRecord(SurfacePart(Expected, 9));
  TLevel_SimpleObject Read;
  ASSERT_TRUE(Load(Read, Golden));
  ExpectSameCopiedFields(Read, Expected);
  EXPECT_EQ(Read.Texture1Package, "p1");
  EXPECT_EQ(Read.Texture2Package, "p2");
  EXPECT_EQ(Read.LightmapPackage, "plm");
  EXPECT_EQ(Read.Texture3Package, "p3");
  EXPECT_EQ(Save(Read), Golden);
}

// Each row is read exactly from its first version: the record of version V holds the distinct
// values for its rows, and the fields of later rows keep the defaults.
TEST(SimpleObjectTest, EachVersionReadsItsRowsInTableOrder) {
  TLevel_SimpleObject Filled;
  FillDistinct(Filled);
  const TLevel_SimpleObject Defaults;
  for (int32_t Version = 1; Version <= 9; ++Version) {
    SCOPED_TRACE(Version);
    TLevel_SimpleObject Read;
    ASSERT_TRUE(Load(Read, SurfaceRecord(SurfacePart(Filled, Version))));
    TLevel_SimpleObject Expected;
    FillDistinct(Expected);
    if (Version < 2) Expected.LinkedShader = "", Expected.ShaderActive = false;
    if (Version < 3) Expected.ClampTexture1 = Expected.ClampTexture2 = false;
    if (Version < 4) {
      for (double* F : {&Expected.ShVarFloat1, &Expected.ShVarFloat2, &Expected.ShVarFloat3,
                        &Expected.ShVarFloat4}) {
        *F = 0;
      }
      Expected.ShVarInt1 = Expected.ShVarInt2 = Expected.ShVarInt3 = Expected.ShVarInt4 = 0;
      Expected.ShVarVec1 = Expected.ShVarVec2 = Expected.ShVarVec3 = Expected.ShVarVec4 = {};
    }
    if (Version < 5) Expected.Tex1GenFlags = Expected.Tex2GenFlags = 0;
    if (Version < 6) {
      for (uint8_t* Mode : {&Expected.Tex1GenSMode, &Expected.Tex1GenTMode, &Expected.Tex1GenRMode,
                            &Expected.Tex1GenQMode, &Expected.Tex2GenSMode, &Expected.Tex2GenTMode,
                            &Expected.Tex2GenRMode, &Expected.Tex2GenQMode}) {
        *Mode = 0;
      }
    }
    if (Version < 7) Expected.BeforeRenderScript = Expected.AfterRenderScript = Expected.ReservedScript = "";
    if (Version < 8) {
      Expected.DoPolygonOffset = Defaults.DoPolygonOffset;
      Expected.PolygonOffsetFactor = Expected.PolygonOffsetUnits = 0;
    }
    if (Version < 9) {
      Expected.DoLightmapOffset = Defaults.DoLightmapOffset;
      Expected.LightmapOffsetFactor = Expected.LightmapOffsetUnits = 0;
    }
    ExpectSameCopiedFields(Read, Expected);
  }
}

TEST(SimpleObjectTest, VersionOneKeepsTheNewerDefaults) {
  TLevel_SimpleObject Read;
  TLevel_SimpleObject Filled;
  FillDistinct(Filled);
  ASSERT_TRUE(Load(Read, SurfaceRecord(SurfacePart(Filled, 1))));
  EXPECT_TRUE(Read.LinkedShader.empty());
  EXPECT_FALSE(Read.ShaderActive);
  EXPECT_EQ(Read.ShVarVec4, TVec4d{});
  EXPECT_FALSE(Read.ClampTexture1 || Read.ClampTexture2);
  EXPECT_EQ(Read.Tex1GenFlags | Read.Tex2GenFlags, 0);
  EXPECT_TRUE(Read.BeforeRenderScript.empty() && Read.ReservedScript.empty());
  EXPECT_FALSE(Read.DoPolygonOffset || Read.DoLightmapOffset);
}

TEST(SimpleObjectTest, TagOneIKeepsTheLowByteAndBooleansReadAnyNonZeroByte) {
  TLevel_SimpleObject Source;
  Source.TagOneI = 44;
  std::string Part = SurfacePart(Source, 9);
  // TagOneI follows the fixed-size rows 1 to 10 and the names; patch it to 300 and DoCullFace
  // (the first of the six flags after the rotations) to the byte 2.
  TLevel_SimpleObject Probe;
  Probe.TagOneI = 0xAB;
  Probe.DoCullFace = false;
  const std::string Marked = SurfacePart(Probe, 9);
  size_t Differs = 0;
  while (Marked[Differs] == Part[Differs]) ++Differs;
  Part[Differs] = 2;  // DoCullFace
  const size_t TagAt = Marked.find('\xAB', Differs + 1);
  ASSERT_NE(TagAt, std::string::npos);
  Part.replace(TagAt, 4, RecordBytes().Int32(300).Bytes());
  TLevel_SimpleObject Read;
  ASSERT_TRUE(Load(Read, SurfaceRecord(Part)));
  EXPECT_EQ(Read.TagOneI, 44);
  EXPECT_TRUE(Read.DoCullFace);
  Read.TagOneI = 2;
  Source.TagOneI = 2;
  EXPECT_EQ(Save(Read), SurfaceRecord(SurfacePart(Source, 9)));  // int32 2, flag byte 1
}

TEST(SimpleObjectTest, RecordCutAfterRow4KeepsLaterDefaultsAndFails) {
  TLevel_SimpleObject Filled;
  FillDistinct(Filled);
  const std::string Part = SurfacePart(Filled, 9);
  // Row 4 ends after the version, colour, eight names and six doubles.
  size_t RowEnd = 4 + 32 + 6 * 8;
  for (const std::string* Text : {&Filled.Texture1Name, &Filled.Texture1Package,
                                  &Filled.Texture2Name, &Filled.Texture2Package,
                                  &Filled.LightmapName, &Filled.LightmapPackage,
                                  &Filled.Texture3Name, &Filled.Texture3Package}) {
    RowEnd += 4 + Text->size();
  }
  TLevel_SimpleObject Read;
  const std::string Header = RecordBytes().Int32(2).String("cut").Int32(2).Int8(1).Bytes();
  EXPECT_FALSE(Load(Read, Header + Part.substr(0, RowEnd)));
  EXPECT_EQ(Read.RotationCentre, Filled.RotationCentre);
  EXPECT_TRUE(Read.DoCullFace);
  EXPECT_EQ(Read.GridSizeU, 32);
}

TEST(SimpleObjectTest, UnknownVersionFails) {
  for (int32_t Version : {0, 10}) {
    TLevel_SimpleObject Read;
    EXPECT_FALSE(Load(Read, SurfaceRecord(RecordBytes().Int32(Version).Bytes())));
  }
}

TEST(SimpleObjectTest, BindingNamesThePackageAndKeepsTheTextureName) {
  TLevel_TexturePoolEntry Pool;
  Pool.PoolName = "Walls";
  TLevel_SimpleObject S;
  S.Texture1Name = "brick";
  S.BindTexture1(&Pool);
  EXPECT_EQ(S.Texture1Pool, &Pool);
  EXPECT_EQ(S.Texture1Package, "Walls");
  S.BindTexture1(nullptr);
  EXPECT_EQ(S.Texture1Pool, nullptr);
  EXPECT_TRUE(S.Texture1Package.empty());
  EXPECT_EQ(S.Texture1Name, "brick");

  TglBitmap2D Cached;
  S.CachedLightmap = &Cached;
  S.CachedLightmapName = "lm0";
  S.BindLightmap(&Pool);
  EXPECT_EQ(S.LightmapPackage, "Walls");
  EXPECT_EQ(S.CachedLightmap, nullptr);
  EXPECT_TRUE(S.CachedLightmapName.empty());
  S.BindTexture3(&Pool);
  EXPECT_EQ(S.Texture3Package, "Walls");
}

TEST(SimpleObjectTest, AssignCopiesTheStoredFieldsAndBindsThePools) {
  TLevel_TexturePoolEntry Pool;
  Pool.PoolName = "Pool";
  TLevel_SimpleObject Source;
  FillDistinct(Source);
  Source.BindTexture2(&Pool);
  Source.PictureDescription = "picture";
  Source.RunTagI1 = 5, Source.RunTagF2 = 1.5f, Source.RunTagB1 = true;
  TLevel_SimpleObject Target;
  TglBitmap2D Cached;
  Target.CachedLightmap = &Cached;
  Target.CachedLightmapName = "kept?";
  Target.Assign(&Source, false);
  ExpectSameCopiedFields(Target, Source);
  EXPECT_EQ(Target.Texture2Pool, &Pool);
  EXPECT_EQ(Target.Texture2Package, "Pool");
  EXPECT_TRUE(Target.Texture1Package.empty());  // from the (nil) pool, not the stored name
  EXPECT_TRUE(Target.PictureDescription.empty());
  EXPECT_EQ(Target.RunTagI1, 0);
  EXPECT_EQ(Target.RunTagF2, 0.0f);
  EXPECT_FALSE(Target.RunTagB1);
  EXPECT_EQ(Target.CachedLightmap, nullptr);  // BindLightmap empties it
}

TEST(SurfaceCodesTest, BlendCodesMapToFactors) {
  const GLenum Expected[] = {GL_ZERO,          GL_ONE,           GL_SRC_COLOR,
                             GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                             GL_DST_ALPHA,     GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
                             GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
  for (uint8_t Code = 0; Code < 11; ++Code) EXPECT_EQ(BlendFactorToGL(Code), Expected[Code]);
  EXPECT_EQ(BlendFactorToGL(11), static_cast<GLenum>(GL_ONE));
  EXPECT_EQ(BlendFactorToGL(255), static_cast<GLenum>(GL_ONE));
}

TEST(SurfaceCodesTest, GenerationCodesMapToModes) {
  EXPECT_EQ(TexGenModeToGL(0), static_cast<GLenum>(GL_EYE_LINEAR));
  EXPECT_EQ(TexGenModeToGL(1), static_cast<GLenum>(GL_OBJECT_LINEAR));
  EXPECT_EQ(TexGenModeToGL(2), static_cast<GLenum>(GL_SPHERE_MAP));
  EXPECT_EQ(TexGenModeToGL(200), static_cast<GLenum>(GL_SPHERE_MAP));
}

}  // namespace
}  // namespace qorvex
