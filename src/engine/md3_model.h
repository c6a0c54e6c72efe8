#pragma once
// TMD3Model: one Quake 3 MD3 mesh with its own skin textures, frame animation and child models
// hung on its tags (a player is three of them, see q3_player.h).
//
// File layout (little-endian; ident "IDP3", version 15):
//   header    108 bytes: ident[4], version, name[64], flags, frame, tag, surface and skin counts,
//             offsets of frames, tags, surfaces and the end
//   frames    count x 56: bounds min[3] max[3], local origin[3], radius, name[16]
//   tags      frames x tags x 112: name[64], origin[3], axes[3][3]
//   surfaces  each: header 108 bytes (ident[4], name[64], flags, frame, shader, vertex and
//             triangle counts, offsets of triangles, shaders, texture coordinates, vertices and
//             the end, all from the surface's start), shaders 68 (name[64], index), triangles 12
//             (three int32 indices), texture coordinates 8 (s, t), vertices frames x count x 8
//             (int16 x, y, z in 1/64 units; normal bytes latitude-longitude, see MD3Normal)
// Frames and tags are read directly after the header and the first surface directly after the
// tags, whatever the header's offsets say; each next surface starts at its predecessor's end.
//
// The reader checks every count and offset against the file before it reads or allocates: a
// bad ident or version, a negative count, frames or tags that do not fit, a surface header or
// part outside the file or outside its surface, an end offset that does not move forward, a
// surface frame count other than the header's or a triangle index outside the vertices leave
// the model empty. Loading never touches OpenGL; only LoadSkin creates textures.
//
// Ownership: the model owns its texture list and the textures in it; Attached models and the
// Shader are borrowed and must outlive their use here (the attach graph must be acyclic).
// Main thread only; Draw, DrawWithChildren and LoadSkin need the render context current.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/texture_engine.h"
#include "core/vector_math.h"

namespace qorvex {

class TStream;
class TMemoryStream;
class TFileEngine;
class TFileListEntry;
class TFolderListEntry;
class TEngine_Shader;

inline constexpr char kMD3Ident[] = "IDP3";
inline constexpr int32_t kMD3Version = 15;
inline constexpr int kMD3NameLength = 64;
inline constexpr int kMD3FrameNameLength = 16;
inline constexpr int64_t kMD3HeaderSize = 108;
inline constexpr int64_t kMD3FrameSize = 56;
inline constexpr int64_t kMD3TagSize = 112;
inline constexpr int64_t kMD3SurfaceHeaderSize = 108;
inline constexpr int64_t kMD3ShaderSize = 68;
inline constexpr int64_t kMD3TriangleSize = 12;
inline constexpr int64_t kMD3TexCoordSize = 8;
inline constexpr int64_t kMD3VertexSize = 8;
inline constexpr float kMD3XyzScale = 1.0f / 64.0f;
inline constexpr int kMD3NormalSteps = 256;

// The process-wide normal table, built on first use: for the first normal byte i and the second
// byte j, with lat = 2 pi j / 255 and lng = 2 pi i / 255, (cos lat sin lng, sin lat sin lng,
// cos lng). Thread-safe to build.
const TVec3f& MD3Normal(uint8_t First, uint8_t Second);

struct TMD3Header {
  std::string Ident;
  int32_t Version = 0;
  std::string Name;
  int32_t Flags = 0;
  int32_t NumFrames = 0;
  int32_t NumTags = 0;
  int32_t NumSurfaces = 0;
  int32_t NumSkins = 0;
  int32_t OfsFrames = 0;
  int32_t OfsTags = 0;
  int32_t OfsSurfaces = 0;
  int32_t OfsEnd = 0;
};

struct TMD3Frame {
  TVec3f MinBounds;
  TVec3f MaxBounds;
  TVec3f LocalOrigin;
  float Radius = 0;
  std::string Name;
};

struct TMD3Tag {
  std::string Name;
  TVec3f Origin;
  std::array<TVec3f, 3> Axis{};
};

struct TMD3Shader {
  std::string Name;
  int32_t ShaderIndex = 0;
};

struct TMD3Vertex {
  int16_t X = 0, Y = 0, Z = 0;
  std::array<uint8_t, 2> Normal{};
};

using TMD3Triangle = std::array<int32_t, 3>;

struct TMD3Surface {
  std::string Ident;
  std::string Name;
  int32_t Flags = 0;
  int32_t NumFrames = 0;
  int32_t NumVerts = 0;
  std::vector<TMD3Shader> Shaders;
  std::vector<TMD3Triangle> Triangles;  // every index in 0 .. NumVerts - 1
  std::vector<TVec2f> TexCoords;        // NumVerts
  std::vector<TMD3Vertex> Vertices;     // NumFrames x NumVerts, frame after frame
  TglBitmap2D* Texture = nullptr;       // in the model's texture list
  bool Textured = false;
};

// One frame pair of a surface blended: positions in model units and normals, per vertex.
struct TMD3BlendedVertices {
  std::vector<TVec3f> Positions;
  std::vector<TVec3f> Normals;
};

// Blends Frame towards NextFrame by Factor (0 gives Frame); both frames are clamped to the
// surface's frames. Out is emptied for a surface without frames or vertices.
void BlendMD3Frames(const TMD3Surface& Surface, int32_t Frame, int32_t NextFrame, float Factor,
                    TMD3BlendedVertices& Out);

// The content of a package file, position 0; false (Out empty) when Entry is nil, the content
// is above its package's extract limit or damaged.
bool ReadPackageFile(const TFileListEntry* Entry, TMemoryStream& Out);

class TMD3Model {
 public:
  TMD3Model();
  ~TMD3Model();
  TMD3Model(const TMD3Model&) = delete;
  TMD3Model& operator=(const TMD3Model&) = delete;

  int32_t CurrentFrame = 0;
  int32_t FirstFrame = 0;
  int32_t LastFrame = 0;
  int32_t NextFrame = 0;
  int32_t Fps = 0;     // 0: no animation
  float Elapsed = 0;   // seconds since the last frame step
  double LastTime = 0;
  TMD3Header Header;
  float TextureQuality = 1.0f;
  std::vector<TMD3Frame> Frames;
  std::vector<TMD3Tag> Tags;  // Frames x tag count, frame after frame
  std::vector<TMD3Surface> Surfaces;
  std::vector<TMD3Model*> Attached;  // one per tag, nil when nothing hangs there
  // With a Shader set (and bound by the caller), Draw sets its integer uniforms "HasTexture" (1
  // for a textured surface, else 0) and, for a textured surface, TextureUniform (unit 0).
  TEngine_Shader* Shader = nullptr;
  std::string TextureUniform;
  TDGL_Framework_TextureEngine Textures;

  int TagCount() const { return static_cast<int>(Attached.size()); }
  bool IsEmpty() const { return Surfaces.empty() && Frames.empty(); }

  // Replaces the mesh by the MD3 file at Stream's position (see the header comment); the model
  // is left empty (and false returned) when the file is not a valid MD3. Frames run 0 .. count
  // - 1 afterwards; attached models and skin textures are dropped.
  bool LoadFromStream(TStream& Stream);
  // Loads the textures that the skin file SkinFile of Folder names for this model's surfaces
  // (Folder belongs to Package).
  // Nothing happens when Folder is nil or the file (exact name) is missing; a texture that
  // cannot be read leaves its surface untextured.
  void LoadSkin(TFileEngine& Package, TFolderListEntry* Folder, const std::string& SkinFile);
  // Hangs Model (nil detaches) on the tag named TagName (exact); an unknown tag changes nothing.
  void AttachModel(const std::string& TagName, TMD3Model* Model);

  void Advance(double Time);
  // Elapsed x Fps, limited to 0..1.
  float BlendFactor() const;
  // The tag of the current frame (clamped); nil when there is none.
  const TMD3Tag* CurrentTag(int Index) const;
  // The current frame blended towards the next one, every surface as one triangle list;
  // RenderedVertexCount grows by one per corner. A model without frames draws nothing.
  void Draw();
  // Draw, then every attached model at its tag (with its own children). With Root and
  // RotateFirstLevel the tags of this level are turned by Yaw (radians) about their middle axis.
  void DrawWithChildren(bool Root, bool RotateFirstLevel, float Yaw);

 private:
  void Clear();
  void BindSurfaceTexture(const TMD3Surface& Surface) const;
  bool LoadSkinTexture(TFolderListEntry& Folder, const std::string& TextureFile, TMD3Surface& Surface);

  TMD3BlendedVertices blended_;  // scratch for Draw
};

}  // namespace qorvex
