/*
 * Turns meshes, animation tables, skin pairs and lists of files into the bytes of their file
 * formats, and reads a package back into such a list. WriteMD3 checks the whole mesh, works out
 * the offsets from the record sizes, then writes everything in one forward pass. Nothing is
 * patched afterwards, so the size sums and the write calls must change together. The package
 * functions go through TFileEngine on memory streams, and SaveModelPackage touches the disk only
 * after the bytes are complete.
 */
#include "engine/md3_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "core/stream.h"
#include "core/stream_reader.h"
#include "platform/disk_path.h"

namespace qorvex {
namespace {

// Indexed by the entry's place in TQ3AnimationTable, so the order is fixed: torso from 6 and legs
// from 13, the same borders ReadAnimationConfig uses.
constexpr const char* kAnimationNames[kQ3AnimationCount] = {
    "BOTH_DEATH1",   "BOTH_DEAD1",   "BOTH_DEATH2", "BOTH_DEAD2",  "BOTH_DEATH3",  "BOTH_DEAD3",  "TORSO_GESTURE",
    "TORSO_ATTACK",  "TORSO_ATTACK2", "TORSO_DROP", "TORSO_RAISE", "TORSO_STAND",  "TORSO_STAND2", "LEGS_WALKCR",
    "LEGS_WALK",     "LEGS_RUN",     "LEGS_BACK",   "LEGS_SWIM",   "LEGS_JUMP",    "LEGS_LAND",   "LEGS_JUMPB",
    "LEGS_LANDB",    "LEGS_IDLE",    "LEGS_IDLECR", "LEGS_TURN"};

// A zero-padded name field; the name is cut to leave at least one zero byte.
void WriteName(TStreamWriter& writer, const std::string& name, int length) {
  std::string field(static_cast<size_t>(length), '\0');
  // At most length - 1 characters are copied, so a field of 64 keeps 63; length must be at least
  // 1.
  std::copy_n(name.begin(), std::min(name.size(), static_cast<size_t>(length - 1)), field.begin());
  writer.Stream().WriteBuffer(field.data(), length);
}

void WriteVec3f(TStreamWriter& writer, const TVec3f& v) {
  writer.WriteSingle(v.x);
  writer.WriteSingle(v.y);
  writer.WriteSingle(v.z);
}

// Model units become steps of 1/64: 1.5 gives 96, while 600 would give 38400 and is held at 32767.
int16_t EncodeCoordinate(float value) {
  const double scaled = std::nearbyint(static_cast<double>(value) / kMD3XyzScale);
  // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it has to be
  // caught before the cast.
  if (std::isnan(scaled)) return 0;
  return static_cast<int16_t>(std::clamp<double>(scaled, std::numeric_limits<int16_t>::min(),
                                                 std::numeric_limits<int16_t>::max()));
}

float Dot(const TVec3f& a, const TVec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The texture coordinates set the vertex count that each frame's positions and normals must match.
// WriteSurface relies on this when it indexes the normals by position. With 0 frames both outer
// lists must be empty.
void CheckSurface(const TMD3MeshSurface& surface, int frames) {
  const size_t verts = surface.TexCoords.size();
  const auto perFrame = [&](const std::vector<std::vector<TVec3f>>& lists) {
    return lists.size() == static_cast<size_t>(frames) &&
           std::all_of(lists.begin(), lists.end(), [&](const auto& list) { return list.size() == verts; });
  };
  if (!perFrame(surface.Positions) || !perFrame(surface.Normals)) {
    throw std::invalid_argument("MD3 surface " + surface.Name + ": per-frame lists do not match");
  }
}

// Bounds and radius of one frame over all surfaces.
TMD3Frame FrameOf(const TMD3Mesh& mesh, int frame) {
  TMD3Frame result;
  result.Name = "frame" + std::to_string(frame);
  bool first = true;
  for (const TMD3MeshSurface& surface : mesh.Surfaces) {
    for (const TVec3f& p : surface.Positions[static_cast<size_t>(frame)]) {
      // The first vertex seeds both corners; otherwise the record's initial bounds would be merged
      // in. A frame without vertices keeps those initial values.
      if (first) result.MinBounds = result.MaxBounds = p;
      first = false;
      result.MinBounds = {std::min(result.MinBounds.x, p.x), std::min(result.MinBounds.y, p.y),
                          std::min(result.MinBounds.z, p.z)};
      result.MaxBounds = {std::max(result.MaxBounds.x, p.x), std::max(result.MaxBounds.y, p.y),
                          std::max(result.MaxBounds.z, p.z)};
      // The radius is measured from the model's origin, not from the middle of the bounds: a
      // vertex at (3, 4, 0) gives 5.
      result.Radius = std::max(result.Radius, std::sqrt(Dot(p, p)));
    }
  }
  return result;
}

// Must equal the bytes WriteSurface puts out, since the end offsets come from it. One shader, one
// triangle and 3 vertices over 2 frames take 108 + 68 + 12 + 3 * (8 + 2 * 8) = 260 bytes.
int64_t SurfaceSize(const TMD3MeshSurface& surface, int frames) {
  return kMD3SurfaceHeaderSize + static_cast<int64_t>(surface.Shaders.size()) * kMD3ShaderSize +
         static_cast<int64_t>(surface.Triangles.size()) * kMD3TriangleSize +
         static_cast<int64_t>(surface.TexCoords.size()) * (kMD3TexCoordSize + frames * kMD3VertexSize);
}

// The offsets count from the surface's own first byte, not from the start of the file.
void WriteSurface(TStreamWriter& writer, const TMD3MeshSurface& surface, int frames) {
  const int64_t ofsShaders = kMD3SurfaceHeaderSize;
  const int64_t ofsTriangles = ofsShaders + static_cast<int64_t>(surface.Shaders.size()) * kMD3ShaderSize;
  const int64_t ofsSt = ofsTriangles + static_cast<int64_t>(surface.Triangles.size()) * kMD3TriangleSize;
  const int64_t ofsXyz = ofsSt + static_cast<int64_t>(surface.TexCoords.size()) * kMD3TexCoordSize;
  writer.Stream().WriteBuffer(kMD3Ident, 4);
  WriteName(writer, surface.Name, kMD3NameLength);
  writer.WriteInt32(0);
  writer.WriteInt32(frames);
  writer.WriteInt32(static_cast<int32_t>(surface.Shaders.size()));
  writer.WriteInt32(static_cast<int32_t>(surface.TexCoords.size()));
  writer.WriteInt32(static_cast<int32_t>(surface.Triangles.size()));
  // The triangle offset comes before the shader offset in the header, although the shader records
  // lie first in the data.
  writer.WriteInt32(static_cast<int32_t>(ofsTriangles));
  writer.WriteInt32(static_cast<int32_t>(ofsShaders));
  writer.WriteInt32(static_cast<int32_t>(ofsSt));
  writer.WriteInt32(static_cast<int32_t>(ofsXyz));
  writer.WriteInt32(static_cast<int32_t>(SurfaceSize(surface, frames)));
  for (size_t i = 0; i < surface.Shaders.size(); ++i) {
    WriteName(writer, surface.Shaders[i], kMD3NameLength);
    writer.WriteInt32(static_cast<int32_t>(i));
  }
  for (const TMD3Triangle& triangle : surface.Triangles) {
    for (int32_t index : triangle) writer.WriteInt32(index);
  }
  for (const TVec2f& st : surface.TexCoords) {
    writer.WriteSingle(st.x);
    writer.WriteSingle(st.y);
  }
  // Frames are the outer loop, so vertex v of frame f lies (f * vertex count + v) * 8 bytes past
  // ofsXyz.
  for (int frame = 0; frame < frames; ++frame) {
    const auto& positions = surface.Positions[static_cast<size_t>(frame)];
    const auto& normals = surface.Normals[static_cast<size_t>(frame)];
    for (size_t i = 0; i < positions.size(); ++i) {
      writer.WriteInt16(EncodeCoordinate(positions[i].x));
      writer.WriteInt16(EncodeCoordinate(positions[i].y));
      writer.WriteInt16(EncodeCoordinate(positions[i].z));
      const auto normal = EncodeMD3Normal(normals[i]);
      writer.WriteUInt8(normal[0]);
      writer.WriteUInt8(normal[1]);
    }
  }
}

}  // namespace

std::array<uint8_t, 2> EncodeMD3Normal(const TVec3f& Normal) {
  // The table is a latitude-longitude grid that covers the sphere twice: the second byte's angle
  // runs a full turn, and so does the first's, whose second half (lng past pi) repeats the
  // sphere with the latitude turned by pi. Take the best grid point around the direction's
  // angles in either half.
  constexpr double pi = std::numbers::pi;
  constexpr double steps = 255.0 / (2.0 * pi);
  const double length = std::sqrt(Dot(Normal, Normal));
  // The negated test also catches a NaN length, which then gives the same bytes as a zero vector.
  if (!(length > 0)) return {0, 0};
  const double lng = std::acos(std::clamp(Normal.z / length, -1.0, 1.0));
  const double lat = std::atan2(static_cast<double>(Normal.y), static_cast<double>(Normal.x));
  // Both pairs name the same direction: 2 pi - lng flips the sign of the sine, and turning lat by
  // pi flips it back. For (1, 0, 0) the first-byte centres are 64 and 191.
  const double centres[2][2] = {{lng, lat}, {2.0 * pi - lng, lat + pi}};
  std::array<uint8_t, 2> best{0, 0};
  float bestDot = -2.0f;
  for (const auto& centre : centres) {
    const int centreI = static_cast<int>(std::lround(centre[0] * steps));
    const int centreJ = static_cast<int>(std::lround(centre[1] * steps));
    // Rounding each angle alone need not give the nearest table vector, so the neighbours are
    // compared by dot product. Normal's length scales the products alike and leaves their ranking
    // as it is.
    for (int di = -2; di <= 2; ++di) {
      for (int dj = -2; dj <= 2; ++dj) {
        const int i = std::clamp(centreI + di, 0, kMD3NormalSteps - 1);
        // The first index stops at the table's ends but this one wraps, as step 255 is step 0
        // again. Adding 255 makes a negative remainder positive: -3 becomes 252.
        const int j = ((centreJ + dj) % 255 + 255) % 255;
        const float dot = Dot(MD3Normal(static_cast<uint8_t>(i), static_cast<uint8_t>(j)), Normal);
        if (dot > bestDot) {
          bestDot = dot;
          best = {static_cast<uint8_t>(i), static_cast<uint8_t>(j)};
        }
      }
    }
  }
  return best;
}

std::string WriteMD3(const TMD3Mesh& Mesh) {
  const int frames = Mesh.NumFrames;
  // The signs are tested before the casts, which would turn a negative count into a huge one. 3
  // frames with 2 tags need exactly 6 entries.
  if (frames < 0 || Mesh.NumTags < 0 || Mesh.Tags.size() != static_cast<size_t>(frames) * static_cast<size_t>(Mesh.NumTags)) {
    throw std::invalid_argument("MD3 mesh " + Mesh.Name + ": tag list does not match");
  }
  // This has to come before FrameOf, which indexes each surface's positions by frame.
  for (const TMD3MeshSurface& surface : Mesh.Surfaces) CheckSurface(surface, frames);

  const int64_t ofsFrames = kMD3HeaderSize;
  const int64_t ofsTags = ofsFrames + frames * kMD3FrameSize;
  const int64_t ofsSurfaces = ofsTags + static_cast<int64_t>(Mesh.Tags.size()) * kMD3TagSize;
  int64_t ofsEnd = ofsSurfaces;
  for (const TMD3MeshSurface& surface : Mesh.Surfaces) ofsEnd += SurfaceSize(surface, frames);

  TMemoryStream out;
  TStreamWriter writer(out);
  writer.Stream().WriteBuffer(kMD3Ident, 4);
  writer.WriteInt32(kMD3Version);
  WriteName(writer, Mesh.Name, kMD3NameLength);
  writer.WriteInt32(0);
  // This field lies at 4 + 4 + 64 + 4 = 76, the value of kMD3NumFramesOffset; a field added before
  // it would move it.
  writer.WriteInt32(frames);
  writer.WriteInt32(Mesh.NumTags);
  writer.WriteInt32(static_cast<int32_t>(Mesh.Surfaces.size()));
  writer.WriteInt32(0);
  for (int64_t offset : {ofsFrames, ofsTags, ofsSurfaces, ofsEnd}) writer.WriteInt32(static_cast<int32_t>(offset));
  for (int frame = 0; frame < frames; ++frame) {
    const TMD3Frame record = FrameOf(Mesh, frame);
    WriteVec3f(writer, record.MinBounds);
    WriteVec3f(writer, record.MaxBounds);
    WriteVec3f(writer, record.LocalOrigin);
    writer.WriteSingle(record.Radius);
    WriteName(writer, record.Name, kMD3FrameNameLength);
  }
  for (const TMD3Tag& tag : Mesh.Tags) {
    WriteName(writer, tag.Name, kMD3NameLength);
    WriteVec3f(writer, tag.Origin);
    for (const TVec3f& axis : tag.Axis) WriteVec3f(writer, axis);
  }
  for (const TMD3MeshSurface& surface : Mesh.Surfaces) WriteSurface(writer, surface, frames);
  return std::string(out.Bytes());
}

// The values go out as they stand, but ReadAnimationConfig adjusts what it reads: a count of 30
// written here comes back as 29.
std::string WriteAnimationConfig(const TQ3AnimationTable& Entries) {
  std::string text = "sex m\r\nheadoffset 0 0 0\r\nfootsteps normal\r\n";
  for (int i = 0; i < kQ3AnimationCount; ++i) {
    const TQ3Animation& entry = Entries[static_cast<size_t>(i)];
    text += std::to_string(entry.FirstFrame) + "\t" + std::to_string(entry.NumFrames) + "\t" +
            std::to_string(entry.LoopingFrames) + "\t" + std::to_string(entry.Fps) + "\t\t// " + kAnimationNames[i] +
            "\r\n";
  }
  return text;
}

std::string WriteSkinFile(const std::vector<std::pair<std::string, std::string>>& SurfaceTextures) {
  std::string text;
  // Nothing is escaped, and ParseSkinFile splits at the first comma, so a surface name must not
  // hold one.
  for (const auto& [surface, texture] : SurfaceTextures) text += surface + "," + texture + "\r\n";
  return text;
}

// A package is made by opening one: an engine without files is saved to a stream, and that image
// is opened and filled. The stream is declared before package and so outlives it.
std::string WriteModelPackage(const std::vector<TModelPackageFile>& Files) {
  TMemoryStream empty;
  TFileEngine().SaveToStream(&empty);
  empty.SetPosition(0);
  TFileEngine package;
  if (!package.OpenPackageStream(&empty, true)) throw EStreamError("cannot start a model package");
  for (const TModelPackageFile& file : Files) {
    // The search starts from the root for each file, and AddFolder runs only when the lookup
    // fails, so files with the same folder name share one folder.
    TFolderListEntry* folder = package.RootFolder.get();
    if (!file.Folder.empty() && !folder->FindFolder(file.Folder) && !folder->AddFolder(file.Folder, 0.0)) {
      throw EStreamError("cannot add folder " + file.Folder);
    }
    if (!file.Folder.empty()) folder = folder->FindFolder(file.Folder);
    if (!folder->AddTextFile(file.Name, file.Content, 0.0, false, ccMax)) throw EStreamError("cannot add " + file.Name);
  }
  TMemoryStream out;
  package.SaveToStream(&out);
  return std::string(out.Bytes());
}

void SaveModelPackage(const std::string& FileName, const std::vector<TModelPackageFile>& Files) {
  TMemoryStream(WriteModelPackage(Files)).SaveToFile(DiskPath(FileName).string());
}

std::vector<TModelPackageFile> ReadModelPackage(const std::string& FileName) {
  std::vector<TModelPackageFile> files;
  TMemoryStream bytes;
  // A file that cannot be loaded gives the same empty list as one that is no package.
  try {
    bytes.LoadFromFile(DiskPath(FileName).string());
  } catch (const EStreamError&) {
    return files;
  }
  TFileEngine package;
  if (!package.OpenPackageStream(&bytes, false)) return files;
  // The name is passed in, not taken from the entry, so that the root's files get the empty folder
  // name WriteModelPackage expects.
  const auto collect = [&](const TFolderListEntry& folder, const std::string& folderName) {
    for (int i = 0; i < folder.Files.Count(); ++i) {
      TModelPackageFile file{folderName, folder.Files.GetEntry(i)->Name, {}};
      if (folder.ReadFileAsString(file.Name, file.Content)) files.push_back(std::move(file));
    }
  };
  collect(*package.RootFolder, "");
  for (int i = 0; i < package.RootFolder->Folders.Count(); ++i) {
    const TFolderListEntry& folder = *package.RootFolder->Folders.GetEntry(i);
    collect(folder, folder.Name);
  }
  return files;
}

}  // namespace qorvex
