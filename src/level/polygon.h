#pragma once
// TLevel_Polygon (type id 3): a surface with geometry. Vertices in world coordinates with
// per-vertex normals, colours and four sets of texture coordinates; the plane through the first
// three vertices in Hesse form (Normal · p + HesseDeterminate = 0); a bounding rectangle in the
// owner's local X-Z plane; the settings of planar reflection (mirrors).
//
// The per-vertex arrays are kept as stored, each with its own length: nothing here pads or cuts
// them, so a record reads back to the same bytes. Code that indexes several arrays by vertex
// must treat a missing entry as its default. Subclasses that need entries (planes) add them in
// CompleteArrays, which runs after every read and Assign.
//
// Plane and rectangle are valid after ReadData and after CalcHesseNormal / UpdateBoundingBox;
// changing vertices directly updates neither. Degenerate geometry gives no NaN: collinear first
// vertices give the zero normal and a plane constant of 0, which no segment crosses.
//
// Record part (versions 1 to 16, written 16): the rows of PolygonRecord in polygon.cpp, each
// present from its first version on, in table order. Whatever the version, reading first sets
// UseNormalArray false, DoScaleReflection true and SoundMaterialType 0; version 1 has
// ReflectionType 0; versions 1 and 2 get a zero normal per vertex, versions below 12 a white
// colour per vertex. Every read whose version could be read ends with UpdateBoundingBox and
// CalcHesseNormal, also for a version outside 1 to 16, which then fails the read.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "level/reflection_texture_size.h"
#include "level/simple_object.h"

namespace qorvex {

class TFrustum;
class TLevel_Polygon;

// Lets an owner replace the bounding-rectangle computation: clearing Continue skips it (the
// handler has set BoundingCorners itself).
using TPolygonBoundingBoxEvent = std::function<void(TLevel_Polygon& Sender, bool& Continue)>;
// Called by DoRender; an owner draws the polygon from it.
using TPolygonRenderEvent =
    std::function<void(TLevel_Polygon& Sender, double DeltaTime, double TotalTime)>;

class TLevel_Polygon : public TLevel_SimpleObject {
  QORVEX_SCRIPT_CLASS("TLevel_Polygon", &TLevel_SimpleObject::StaticScriptClass())

 public:
  static constexpr int32_t kRecordVersion = 16;

  TLevel_Polygon();
  ~TLevel_Polygon() override;  // frees the reflection textures
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another polygon every per-vertex array and the stored reflection
  // settings up to ReflectClipOffset. Not copied: the plane, the rectangle, the reflection
  // textures, SoundMaterialType, the reflection generation settings, the events and the
  // thirteen script names.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;
  // The class data with the polygon's part as a record of Version (1 to 16), as older maps hold
  // it; fuzz seeds and tools write old records with it.
  void WriteDataOfVersion(TStreamWriter& Writer, int32_t Version) const;

  // ReflectionType := Value; 0 also makes the polygon visible again.
  virtual void SetReflectionType(uint8_t Value);
  // A mirror: ReflectionType 2 or 4, drawn with its reflection texture projected.
  bool IsMirror() const { return ReflectionType == 2 || ReflectionType == 4; }
  // Normal and HesseDeterminate from the first three vertices; nothing with fewer than three.
  virtual void CalcHesseNormal();
  // BoundingCorners: the extent of the vertices in the owner's local X-Z plane (undoing
  // RotationX/Y/Z about RotationCentre), at the height of RotationCentre, turned back. With no
  // vertices the corners lie at +-9.9E291.
  virtual void UpdateBoundingBox();
  // Whether the segment From-To crosses the polygon (an end on its plane never counts).
  // Crossing, when given, receives the crossing point with the plane.
  virtual bool SegmentHitsPolygon(const TVec3d& From, const TVec3d& To,
                                  TVec3d* Crossing = nullptr) const;

  // The surface's DoRender, then the linked shader's reflection uniform := ReflectionType,
  // OnRender when assigned and DrawOutline when BoundsVisible is set; these also for an
  // invisible polygon. A polygon draws its vertices only through OnRender or its owner.
  void DoRender(double DeltaTime, double TotalTime) override;

  // Drawing (polygon_render.cpp), render context current. Render sends vertices FirstIndex to
  // LastIndex (-1: the first, the last; the range is held to the vertex list) as Mode with the
  // textures of the surface, or without Textured as a line loop in the current colour; an entry
  // missing from a per-vertex array is sent as its default. DrawOutline draws the edges as green
  // lines.
  virtual void Render(GLenum Mode, bool Textured, int32_t FirstIndex, int32_t LastIndex);
  // Render(GL_TRIANGLE_FAN, true, -1, -1) whose first pass draws, as one list of triangles, each
  // polygon of Batch fanned from its first vertex with its own normals and coordinates: for
  // polygons that share every drawing state of this one (surface_batch.h).
  void RenderBatch(const std::vector<TLevel_Polygon*>& Batch);
  virtual void DrawOutline();
  // Render with the textures runs none of the polygon's texture, map, reflection and lightmap
  // scripts.
  bool DrawRunsNoScript() const;
  // Render can put nothing into what Seen sees and runs nothing: the vertices' box lies wholly
  // outside Seen, no script runs while drawing, and neither a shader nor a reflection is drawn.
  // Seen in the coordinates the vertices are drawn in.
  bool DrawMissesView(const TFrustum& Seen) const;
  // Units 4 down to 1 (those below iMultiTexCount), then 0: identity texture matrix, texture 0,
  // GL_TEXTURE_2D off. Unit 0 stays active.
  static void ResetTextureUnits();
  // Reflection textures (polygon_reflection.cpp). Create frees the existing ones, raises
  // ReflectionTexWidth and ReflectionTexHeight to at least 2 and makes ReflectionTexture, and
  // with ReflectionType 4 and iUseShaders 1 also ReflectionTexture2, each a copy of the frame
  // buffer's corner at ReflectionTextureSize of the fields, the viewport and the maximum texture
  // size; that size is kept in ReflectionTexSize. Free deletes both and takes their bytes out of
  // iLoadedTextureMemory; without a current context only the count changes.
  void CreateReflectionTextures();
  void FreeReflectionTextures();

  // The polygon's plane with the normal reversed, as a clip-plane equation. A polygon without
  // vertices takes the origin as its first vertex.
  TVec4d GetInversedClipPlane() const;
  // Normal · P + HesseDeterminate: positive on the side the normal points to.
  double DistanceFromPlane(const TVec3d& P) const;
  // True when an end lies on the plane or the ends lie on opposite sides.
  bool SegmentCrossesPlane(const TVec3d& P0, const TVec3d& P1) const;

  TVec3d Normal;
  double HesseDeterminate = 0;
  bool UseNormalArray = false;
  uint8_t ReflectionType = 0;  // 0 none; 2 and 4 mirrors drawn projectively
  bool UseAfterReflectClip = true;
  bool UseBeforeReflectClip = true;
  bool InverseClipPlane = false;
  bool TwoSidedReflection = false;
  bool UseCalReflectMatrix = true;
  TVec3f MirrorMatrixScale{1, -1, 1};
  TVec3f MirrorMatrixTranslate;
  int16_t ReflectionTexWidth = 256;
  int16_t ReflectionTexHeight = 256;
  bool DoScaleReflection = true;
  uint32_t ReflectionTexture = 0;   // GL texture name, 0 while none exists
  uint32_t ReflectionTexture2 = 0;  // the second one (type 4 with shaders)
  uint8_t ReflectionVisible = 0;    // run time only: the mirror is in view this frame
  // Run time only: the vertices at the last update of ReflectionTexture, empty before the
  // first; an update draws in part only for a mirror that stands still (mirror_render.cpp).
  std::vector<TVec3d> ReflectionUpdatedVertices;
  TReflectionTextureSize ReflectionTexSize;  // run time only: the size the textures were made at
  double ReflectClipOffset = 0;
  uint8_t SoundMaterialType = 0;  // 1 water, 2 metal, 4 grass, 6 wood, else the default
  uint8_t ReflectGenFlags = 0;    // bit 0 S, bit 1 T, bit 2 R, bit 3 Q
  uint8_t ReflectGenSMode = 0, ReflectGenTMode = 0, ReflectGenRMode = 0, ReflectGenQMode = 0;
  TPolygonBoundingBoxEvent OnUpdateBoundingBox;
  TPolygonRenderEvent OnRender;
  std::string BeforeTexture1Script, AfterTexture1Script;
  std::string BeforeHeightMapScript, AfterHeightMapScript;
  std::string BeforeNormalMapScript, AfterNormalMapScript;
  std::string BeforeReflectionScript, AfterReflectionScript;
  std::string BeforeMirrorScript, AfterMirrorScript;
  std::string Texture2Script;
  std::string BeforeLightmapScript, AfterLightmapScript;
  std::array<TVec3d, 4> BoundingCorners{};
  std::vector<TVec3d> Vertices;
  std::vector<TVec3f> Normals;
  std::vector<TVec3f> TexCoords1;  // s, t used
  std::vector<TVec3f> TexCoords2;
  std::vector<TVec4f> Colors;  // colours of the texture-2 pass
  std::vector<TVec3f> LightmapCoords;
  std::vector<TVec3f> TexCoords3;  // stored, never drawn

 protected:
  // Runs after the arrays were read or copied; the polygon keeps them as they are.
  virtual void CompleteArrays() {}
};

}  // namespace qorvex
