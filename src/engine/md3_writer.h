#pragma once
// Writers for MD3 files and player-model packages, in exactly the layout TMD3Model and
// TQ3Player read (md3_model.h, q3_player.h): header, then frames, then tags, then surfaces, each
// with its own offsets. The content builder, the tests and the fuzz seeds use them; the
// programs only read models.
#include <string>
#include <utility>
#include <vector>

#include "engine/md3_model.h"
#include "engine/model_text.h"

namespace qorvex {

struct TMD3MeshSurface {
  std::string Name;
  std::vector<std::string> Shaders;
  std::vector<TMD3Triangle> Triangles;
  std::vector<TVec2f> TexCoords;               // one per vertex
  std::vector<std::vector<TVec3f>> Positions;  // per frame, one per vertex, in model units
  std::vector<std::vector<TVec3f>> Normals;    // per frame, one unit vector per vertex
};

struct TMD3Mesh {
  std::string Name;
  int NumFrames = 1;
  int NumTags = 0;
  std::vector<TMD3Tag> Tags;  // NumFrames x NumTags, frame after frame
  std::vector<TMD3MeshSurface> Surfaces;
};

// The normal bytes whose table vector (MD3Normal) lies nearest to Normal.
std::array<uint8_t, 2> EncodeMD3Normal(const TVec3f& Normal);

// The MD3 file of Mesh. Positions are rounded to 1/64 and limited to the 16-bit range; frame
// bounds and radii are computed. Raises std::invalid_argument when the per-frame or per-vertex
// lists do not match the counts.
std::string WriteMD3(const TMD3Mesh& Mesh);

// Offsets of fields inside a written file, for tests that damage one.
inline constexpr int64_t kMD3NumFramesOffset = 76;
inline constexpr int64_t kMD3SurfaceNumFramesOffset = 72;

// "animation.cfg" in the usual form: a "sex", a "headoffset" and a "footsteps" line, then one
// line per entry: first frame, count, looping frames and fps separated by tabs, "// " and the
// animation's Quake 3 name. Lines end in CR LF.
std::string WriteAnimationConfig(const TQ3AnimationTable& Entries);

// A skin file: one "surface,texture path" line per pair, ending in CR LF.
std::string WriteSkinFile(const std::vector<std::pair<std::string, std::string>>& SurfaceTextures);

struct TModelPackageFile {
  std::string Folder;  // "" for the root, else one folder name
  std::string Name;
  std::string Content;
};

// The bytes of a package holding Files (compressed), folders made as needed.
std::string WriteModelPackage(const std::vector<TModelPackageFile>& Files);
// WriteModelPackage to a disk file (system path), which is replaced only once complete. Raises
// EStreamError when it cannot be written.
void SaveModelPackage(const std::string& FileName, const std::vector<TModelPackageFile>& Files);
// The other way, for tools and tests: every file of a package in the root or one folder deep,
// in directory order; empty when the file is no package.
std::vector<TModelPackageFile> ReadModelPackage(const std::string& FileName);

}  // namespace qorvex
