/*
 * Parses an MD3 file into frames, tags and surfaces, then draws it as keyframes blended on the
 * CPU. Loading fills local containers and moves them into the model only after the whole file has
 * passed its checks, which is why drawing can use the triangle indices untested. Advance steps the
 * pair of frames, BlendFactor says how far the model is between them, and Draw blends one surface
 * after another into a shared scratch buffer. Attached models are drawn recursively under their
 * tag's matrix. A skin must be loaded after the mesh, because its lines are matched to surface
 * names and a new mesh drops the textures.
 */
#include "engine/md3_model.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/engine_options.h"
#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "core/package_folder_lookup.h"
#include "core/stream.h"
#include "core/stream_reader.h"
#include "core/texture_filter.h"
#include "engine/model_text.h"
#include "engine/shader.h"
#include "platform/picture.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

using TNormalTable = std::array<TVec3f, kMD3NormalSteps * kMD3NormalSteps>;

// The function-local static is filled once, even when several threads arrive first together, so
// the trigonometry for 65,536 entries is not repeated per vertex. The first byte picks the row:
// bytes (0, j) give (0, 0, 1) for every j, because sin lng is 0.
const TNormalTable& NormalTable() {
  static const TNormalTable table = [] {
    TNormalTable result{};
    // Dividing by 255 makes byte 255 a full turn, so it gives the same direction as byte 0 apart
    // from rounding.
    constexpr double step = 2.0 * std::numbers::pi / 255.0;
    for (int i = 0; i < kMD3NormalSteps; ++i) {
      for (int j = 0; j < kMD3NormalSteps; ++j) {
        const double lat = step * j, lng = step * i;
        result[static_cast<size_t>(i * kMD3NormalSteps + j)] = {
            static_cast<float>(std::cos(lat) * std::sin(lng)), static_cast<float>(std::sin(lat) * std::sin(lng)),
            static_cast<float>(std::cos(lng))};
      }
    }
    return result;
  }();
  return table;
}

// True when count records of recordSize bytes fit into room bytes (no overflow for any count).
bool Fits(int64_t count, int64_t recordSize, int64_t room) {
  // The division rounds down, so a partial record does not count: 111 bytes of room hold one
  // 56-byte frame, and a count of 2 fails.
  return count >= 0 && room >= 0 && count <= room / recordSize;
}

// A fixed-size, zero-padded name field; the name ends at the first zero byte.
std::string ReadName(TStreamReader& reader, int length) {
  // The whole field is consumed even when the name is shorter, which leaves the stream at the next
  // field. A short read shrinks the string, and a field without a zero byte is kept at full
  // length.
  std::string bytes(static_cast<size_t>(length), '\0');
  bytes.resize(static_cast<size_t>(reader.Stream().Read(bytes.data(), length)));
  return bytes.substr(0, bytes.find('\0'));
}

TVec3f ReadVec3f(TStreamReader& reader) {
  TVec3f v;
  v.x = reader.ReadSingle();
  v.y = reader.ReadSingle();
  v.z = reader.ReadSingle();
  return v;
}

// The reads must stay in file order. They add up to 4 + 4 + 64 + 9 * 4 = 108 bytes, which leaves
// the stream at the first frame, where LoadFromStream reads on without seeking.
TMD3Header ReadHeader(TStreamReader& reader) {
  TMD3Header header;
  header.Ident = ReadName(reader, 4);
  header.Version = reader.ReadInt32();
  header.Name = ReadName(reader, kMD3NameLength);
  header.Flags = reader.ReadInt32();
  header.NumFrames = reader.ReadInt32();
  header.NumTags = reader.ReadInt32();
  header.NumSurfaces = reader.ReadInt32();
  header.NumSkins = reader.ReadInt32();
  header.OfsFrames = reader.ReadInt32();
  header.OfsTags = reader.ReadInt32();
  header.OfsSurfaces = reader.ReadInt32();
  header.OfsEnd = reader.ReadInt32();
  return header;
}

// Consumes 3 * 12 + 4 + 16 = 56 bytes, so consecutive calls walk through the frame table.
TMD3Frame ReadFrame(TStreamReader& reader) {
  TMD3Frame frame;
  frame.MinBounds = ReadVec3f(reader);
  frame.MaxBounds = ReadVec3f(reader);
  frame.LocalOrigin = ReadVec3f(reader);
  frame.Radius = reader.ReadSingle();
  frame.Name = ReadName(reader, kMD3FrameNameLength);
  return frame;
}

// Consumes 64 + 12 + 3 * 12 = 112 bytes; the record holds no frame number, so a tag's frame
// follows from its position alone.
TMD3Tag ReadTag(TStreamReader& reader) {
  TMD3Tag tag;
  tag.Name = ReadName(reader, kMD3NameLength);
  tag.Origin = ReadVec3f(reader);
  for (TVec3f& axis : tag.Axis) axis = ReadVec3f(reader);
  return tag;
}

// The parts of a surface, offsets from the surface's start.
struct SurfaceLayout {
  int32_t NumShaders = 0, NumTriangles = 0;
  int32_t OfsTriangles = 0, OfsShaders = 0, OfsSt = 0, OfsXyzNormal = 0, OfsEnd = 0;
};

// The offset is tested first so that end - offset is not negative. With end 200 and offset 188,
// the 12 bytes left hold one triangle but not two; an empty part may start exactly at end.
bool PartFits(int64_t offset, int64_t count, int64_t recordSize, int64_t end) {
  return offset >= 0 && offset <= end && Fits(count, recordSize, end - offset);
}

// Reads the surface starting at start; false when it breaks a rule of the header comment.
bool ReadSurface(TStreamReader& reader, int64_t base, int64_t start, int64_t fileSize, int32_t numFrames,
                 TMD3Surface& surface, int64_t& next) {
  // LoadFromStream has only shown that the headers would fit if packed together. The parts of
  // earlier surfaces push this one further back, so its own header is checked again.
  if (!Fits(1, kMD3SurfaceHeaderSize, fileSize - start)) return false;
  TStream& stream = reader.Stream();
  // Offsets count from the start of the model, which need not be the start of the stream, hence
  // base in every seek.
  stream.SetPosition(base + start);
  SurfaceLayout layout;
  surface.Ident = ReadName(reader, 4);
  surface.Name = ReadName(reader, kMD3NameLength);
  surface.Flags = reader.ReadInt32();
  surface.NumFrames = reader.ReadInt32();
  layout.NumShaders = reader.ReadInt32();
  surface.NumVerts = reader.ReadInt32();
  layout.NumTriangles = reader.ReadInt32();
  layout.OfsTriangles = reader.ReadInt32();
  layout.OfsShaders = reader.ReadInt32();
  layout.OfsSt = reader.ReadInt32();
  layout.OfsXyzNormal = reader.ReadInt32();
  layout.OfsEnd = reader.ReadInt32();
  // The frame counts must agree because the model's frame numbers index the vertices of every
  // surface.
  if (reader.Overrun() || surface.NumFrames != numFrames) return false;
  const int64_t end = layout.OfsEnd;
  // A positive end makes the next surface start after this one, so the walk cannot stall or run
  // backwards.
  if (end <= 0 || end > fileSize - start) return false;
  // Multiplied in 64 bits, since 70,000 vertices in 70,000 frames already exceed 32 bits. With no
  // frames the product is 0 even for a negative vertex count; the texture coordinate check below
  // still rejects that.
  const int64_t vertexRecords = int64_t{surface.NumVerts} * numFrames;
  if (!PartFits(layout.OfsShaders, layout.NumShaders, kMD3ShaderSize, end) ||
      !PartFits(layout.OfsTriangles, layout.NumTriangles, kMD3TriangleSize, end) ||
      !PartFits(layout.OfsSt, surface.NumVerts, kMD3TexCoordSize, end) ||
      !PartFits(layout.OfsXyzNormal, vertexRecords, kMD3VertexSize, end)) {
    return false;
  }

  stream.SetPosition(base + start + layout.OfsShaders);
  // Memory is reserved only after PartFits has accepted the counts, so a false count cannot ask
  // for far more than the file could fill.
  surface.Shaders.resize(static_cast<size_t>(layout.NumShaders));
  for (TMD3Shader& shader : surface.Shaders) {
    shader.Name = ReadName(reader, kMD3NameLength);
    shader.ShaderIndex = reader.ReadInt32();
  }
  stream.SetPosition(base + start + layout.OfsTriangles);
  surface.Triangles.resize(static_cast<size_t>(layout.NumTriangles));
  for (TMD3Triangle& triangle : surface.Triangles) {
    for (int32_t& index : triangle) {
      index = reader.ReadInt32();
      // Draw hands these indices to OpenGL and uses one itself without testing them again, so a
      // bad one must fail the load here.
      if (index < 0 || index >= surface.NumVerts) return false;
    }
  }
  stream.SetPosition(base + start + layout.OfsSt);
  surface.TexCoords.resize(static_cast<size_t>(surface.NumVerts));
  for (TVec2f& st : surface.TexCoords) {
    st.x = reader.ReadSingle();
    st.y = reader.ReadSingle();
  }
  stream.SetPosition(base + start + layout.OfsXyzNormal);
  surface.Vertices.resize(static_cast<size_t>(vertexRecords));
  for (TMD3Vertex& vertex : surface.Vertices) {
    vertex.X = reader.ReadInt16();
    vertex.Y = reader.ReadInt16();
    vertex.Z = reader.ReadInt16();
    vertex.Normal[0] = reader.ReadUInt8();
    vertex.Normal[1] = reader.ReadUInt8();
  }
  next = start + end;
  return !reader.Overrun();
}

// count must be at least 1, because std::clamp needs its lower bound not above its upper one; both
// callers test for frames first. Frame 12 of 10 becomes 9, and -1 becomes 0.
int32_t ClampFrame(int32_t frame, size_t count) {
  return std::clamp<int32_t>(frame, 0, static_cast<int32_t>(count) - 1);
}

// The name with its extension (from the last ".") replaced: ".TGA" for anything but ".TGA".
std::string OtherTextureExtension(const std::string& name) {
  // "head.tga" becomes "head.JPG", while "head.jpg" and "head" both become "head.TGA".
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const bool isTga = dot != std::string::npos && UpperCaseAscii(name.substr(dot)) == ".TGA";
  return stem + (isTga ? ".JPG" : ".TGA");
}

// Added as unsigned numbers so that a long-running counter wraps round instead of overflowing a
// signed integer, which is undefined.
void AddRenderedVertices(size_t count) {
  RenderedVertexCount = static_cast<int32_t>(static_cast<uint32_t>(RenderedVertexCount) + static_cast<uint32_t>(count));
}

}  // namespace

const TVec3f& MD3Normal(uint8_t First, uint8_t Second) {
  return NormalTable()[static_cast<size_t>(First) * kMD3NormalSteps + Second];
}

void BlendMD3Frames(const TMD3Surface& Surface, int32_t Frame, int32_t NextFrame, float Factor,
                    TMD3BlendedVertices& Out) {
  // Negative counts become 0 before the cast, which would otherwise turn them into huge sizes.
  const size_t frames = static_cast<size_t>(std::max(Surface.NumFrames, 0));
  const size_t verts = static_cast<size_t>(std::max(Surface.NumVerts, 0));
  // The exact size match guarantees that any clamped frame has a full run of vertices behind its
  // pointer.
  if (frames == 0 || verts == 0 || Surface.Vertices.size() != frames * verts) {
    Out.Positions.clear();
    Out.Normals.clear();
    return;
  }
  // Vertices lie frame after frame, so a frame starts at its number times verts: with 3 vertices
  // per frame, frame 2 starts at entry 6.
  const TMD3Vertex* a = &Surface.Vertices[static_cast<size_t>(ClampFrame(Frame, frames)) * verts];
  const TMD3Vertex* b = &Surface.Vertices[static_cast<size_t>(ClampFrame(NextFrame, frames)) * verts];
  Out.Positions.resize(verts);
  Out.Normals.resize(verts);
  // Linear blend: from 2 to 4 with Factor 0.25 gives 2.5. Normals go through it per component and
  // are not rescaled to unit length.
  const auto mix = [Factor](float from, float to) { return from + (to - from) * Factor; };
  for (size_t i = 0; i < verts; ++i) {
    Out.Positions[i] = {mix(a[i].X * kMD3XyzScale, b[i].X * kMD3XyzScale),
                        mix(a[i].Y * kMD3XyzScale, b[i].Y * kMD3XyzScale),
                        mix(a[i].Z * kMD3XyzScale, b[i].Z * kMD3XyzScale)};
    const TVec3f& na = MD3Normal(a[i].Normal[0], a[i].Normal[1]);
    const TVec3f& nb = MD3Normal(b[i].Normal[0], b[i].Normal[1]);
    Out.Normals[i] = {mix(na.x, nb.x), mix(na.y, nb.y), mix(na.z, nb.z)};
  }
}

bool ReadPackageFile(const TFileListEntry* Entry, TMemoryStream& Out) {
  if (!Entry || !Entry->Folder) return false;
  Out.Clear();
  try {
    if (!Entry->Folder->ExtractFile(Entry, &Out)) return false;
  } catch (const EStreamError&) {
    return false;  // damaged compressed data or an unreadable package
  }
  // Rewinds so that the caller reads from the first byte, wherever the extraction left the
  // position.
  Out.SetPosition(0);
  return true;
}

TMD3Model::TMD3Model() = default;
TMD3Model::~TMD3Model() = default;

// Surfaces point into the texture list, so they go before it does. Fps, LastTime, TextureQuality
// and the shader settings are kept across a reload.
void TMD3Model::Clear() {
  Header = {};
  Frames.clear();
  Tags.clear();
  Surfaces.clear();
  Attached.clear();
  Textures.Clear();
  CurrentFrame = NextFrame = FirstFrame = LastFrame = 0;
  Elapsed = 0;
}

bool TMD3Model::LoadFromStream(TStream& Stream) {
  // Emptying the model first means that each failing return below leaves it empty.
  Clear();
  const int64_t base = Stream.Position();
  const int64_t fileSize = std::max<int64_t>(0, Stream.Size() - base);
  if (fileSize < kMD3HeaderSize) return false;
  TStreamReader reader(Stream);
  TMD3Header header = ReadHeader(reader);
  if (!SameTextAscii(header.Ident, kMD3Ident) || header.Version != kMD3Version) return false;
  if (header.NumFrames < 0 || header.NumTags < 0 || header.NumSurfaces < 0 || header.NumSkins < 0) return false;

  const int64_t afterHeader = fileSize - kMD3HeaderSize;
  if (!Fits(header.NumFrames, kMD3FrameSize, afterHeader)) return false;
  const int64_t framesBytes = header.NumFrames * kMD3FrameSize;
  // Dividing twice avoids the product frames * tags * 112. If 1120 bytes are left, they hold 10
  // tag records; with 4 frames, 10 / 4 allows 2 tags per frame, and 3 would need 12 records.
  // Without frames the test is skipped, as there are no tag records then.
  const int64_t tagRoom = (afterHeader - framesBytes) / kMD3TagSize;
  if (header.NumFrames > 0 && header.NumTags > tagRoom / header.NumFrames) return false;
  const int64_t tagRecords = int64_t{header.NumFrames} * header.NumTags;
  const int64_t surfacesStart = kMD3HeaderSize + framesBytes + tagRecords * kMD3TagSize;
  if (!Fits(header.NumSurfaces, kMD3SurfaceHeaderSize, fileSize - surfacesStart)) return false;

  std::vector<TMD3Frame> frames(static_cast<size_t>(header.NumFrames));
  for (TMD3Frame& frame : frames) frame = ReadFrame(reader);
  std::vector<TMD3Tag> tags(static_cast<size_t>(tagRecords));
  for (TMD3Tag& tag : tags) tag = ReadTag(reader);
  std::vector<TMD3Surface> surfaces(static_cast<size_t>(header.NumSurfaces));
  int64_t start = surfacesStart;
  for (TMD3Surface& surface : surfaces) {
    // The walk's own start is passed twice: by value as the place to read and by reference to
    // receive this surface's end, where the next one begins.
    if (!ReadSurface(reader, base, start, fileSize, header.NumFrames, surface, start)) return false;
  }
  if (reader.Overrun()) return false;

  // From here on nothing can be rejected, so the parsed parts replace the empty model together.
  Header = std::move(header);
  Frames = std::move(frames);
  Tags = std::move(tags);
  Surfaces = std::move(surfaces);
  // Tags exist per frame: without frames the header's tag count names nothing.
  Attached.assign(Frames.empty() ? 0 : static_cast<size_t>(Header.NumTags), nullptr);
  // Without frames this is -1; Advance then keeps falling back to FirstFrame, and Draw returns at
  // once.
  LastFrame = static_cast<int32_t>(Frames.size()) - 1;
  return true;
}

// Compares only the first TagCount() entries, the names in frame 0, so a slot number has to mean
// the same tag in every frame. With duplicate names the first one gets the model.
void TMD3Model::AttachModel(const std::string& TagName, TMD3Model* Model) {
  for (int i = 0; i < TagCount(); ++i) {
    if (Tags[static_cast<size_t>(i)].Name == TagName) {
      Attached[static_cast<size_t>(i)] = Model;
      return;
    }
  }
}

void TMD3Model::Advance(double Time) {
  if (Fps == 0) return;
  Elapsed += static_cast<float>(Time - LastTime);
  LastTime = Time;
  // A call steps one frame at most and drops the surplus time: at 10 frames per second, a gap of
  // 0.35 seconds moves on by one frame, not three.
  if (Elapsed < 1.0f / static_cast<float>(Fps)) return;
  // The old target becomes the new start just as Elapsed returns to 0, so the blend goes on from
  // the pose it was approaching. For a range of 3 to 5, NextFrame runs 3, 4, 5, 3.
  CurrentFrame = NextFrame;
  Elapsed = 0;
  const int64_t next = int64_t{NextFrame} + 1;
  NextFrame = next > LastFrame ? FirstFrame : static_cast<int32_t>(next);
}

float TMD3Model::BlendFactor() const {
  const float factor = Elapsed * static_cast<float>(Fps);
  // std::clamp would let a NaN through to every vertex, so it is replaced by 0, the unblended
  // current frame. Elapsed 0.05 at 10 frames per second gives 0.5.
  return std::isnan(factor) ? 0.0f : std::clamp(factor, 0.0f, 1.0f);
}

const TMD3Tag* TMD3Model::CurrentTag(int Index) const {
  if (Frames.empty() || Index < 0 || Index >= TagCount()) return nullptr;
  const size_t frame = static_cast<size_t>(ClampFrame(CurrentFrame, Frames.size()));
  // With 3 tags per frame, tag 1 of frame 2 is entry 2 * 3 + 1 = 7. The tag is taken as stored,
  // without blending towards NextFrame.
  return &Tags[frame * static_cast<size_t>(TagCount()) + static_cast<size_t>(Index)];
}

void TMD3Model::BindSurfaceTexture(const TMD3Surface& Surface) const {
  const bool textured = Surface.Textured && Surface.Texture;
  if (textured) {
    Surface.Texture->Bind();
  } else {
    // Off, so an untextured part does not show the texture a previous surface left bound.
    glDisable(GL_TEXTURE_2D);
  }
  // Without a shader the fixed pipeline needs only the texture state set above.
  if (!Shader) return;
  Shader->Variables->SetInt("HasTexture", textured ? 1 : 0);
  if (textured && !TextureUniform.empty()) Shader->Variables->SetInt(TextureUniform, 0);
}

void TMD3Model::Draw() {
  if (Frames.empty()) return;
  const float factor = BlendFactor();
  for (const TMD3Surface& surface : Surfaces) {
    BindSurfaceTexture(surface);
    BlendMD3Frames(surface, CurrentFrame, NextFrame, factor, blended_);
    // Leaving before the push keeps push and pop paired, and back() below needs at least one
    // triangle.
    if (surface.Triangles.empty() || blended_.Positions.empty()) continue;
    // One indexed draw from the blended arrays; the client arrays are left as they were.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // These are addresses in main memory, so no buffer object may be bound for vertices or
    // indices. OpenGL reads the arrays during the draw call, which lets the next surface reuse
    // blended_.
    glTexCoordPointer(2, GL_FLOAT, sizeof(TVec2f), surface.TexCoords.data());
    glNormalPointer(GL_FLOAT, sizeof(TVec3f), blended_.Normals.data());
    glVertexPointer(3, GL_FLOAT, sizeof(TVec3f), blended_.Positions.data());
    // Each triangle is three adjacent 32-bit integers, so the vector serves as a flat index list:
    // 2 triangles give 6 indices. None is negative, so reading them as unsigned changes nothing.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(surface.Triangles.size() * 3), GL_UNSIGNED_INT,
                   surface.Triangles.data());
    glPopClientAttrib();
    // The current coordinate and normal end as the last vertex's, as drawing vertex by vertex
    // leaves them.
    const auto last = static_cast<size_t>(surface.Triangles.back()[2]);
    glTexCoord2f(surface.TexCoords[last].x, surface.TexCoords[last].y);
    glNormal3f(blended_.Normals[last].x, blended_.Normals[last].y, blended_.Normals[last].z);
    AddRenderedVertices(surface.Triangles.size() * 3);
  }
}

void TMD3Model::DrawWithChildren(bool Root, bool RotateFirstLevel, float Yaw) {
  Draw();
  for (int i = 0; i < TagCount(); ++i) {
    TMD3Model* child = Attached[static_cast<size_t>(i)];
    const TMD3Tag* tag = CurrentTag(i);
    if (!child || !tag) continue;
    // Columns: the tag's three axes, then its origin.
    GLfloat matrix[16] = {tag->Axis[0].x, tag->Axis[0].y, tag->Axis[0].z, 0,
                          tag->Axis[1].x, tag->Axis[1].y, tag->Axis[1].z, 0,
                          tag->Axis[2].x, tag->Axis[2].y, tag->Axis[2].z, 0,
                          tag->Origin.x,  tag->Origin.y,  tag->Origin.z,  1};
    if (Root && RotateFirstLevel) {
      // Replaces only the x and z parts of the first and third axes; their y parts, the middle
      // axis and the origin stay the tag's. Yaw 0 gives x and z parts of (1, 0) and (0, 1), a
      // quarter turn (0, 1) and (-1, 0).
      matrix[0] = std::cos(Yaw);
      matrix[2] = std::sin(Yaw);
      matrix[8] = -std::sin(Yaw);
      matrix[10] = std::cos(Yaw);
    }
    glPushMatrix();
    glMultMatrixf(matrix);
    // The child draws inside this matrix, so its own tags are relative to it. Passing false leaves
    // deeper levels unturned by Yaw of their own; they inherit the turn through the matrix.
    child->DrawWithChildren(false, false, 0.0f);
    glPopMatrix();
  }
}

bool TMD3Model::LoadSkinTexture(TFolderListEntry& Folder, const std::string& TextureFile, TMD3Surface& Surface) {
  const TFileListEntry* entry = FindFileNoCase(&Folder, TextureFile);
  // Skin files may name a picture that is stored in the other format, so the name is tried again
  // with the swapped extension. If that fails too, ReadPackageFile rejects the nil entry.
  if (!entry) entry = FindFileNoCase(&Folder, OtherTextureExtension(TextureFile));
  TMemoryStream data;
  if (!ReadPackageFile(entry, data)) return false;
  TglBitmap2D* texture = Textures.AddTextureFromStream("MODEL-" + std::to_string(Textures.Count()), data, TextureQuality);
  if (!texture) return false;
  texture->SetFilter(TextureFilter.MinFilter, TextureFilter.MagFilter);
  texture->Upload();
  // Assigned last, after the upload, so that a failure or exception further up leaves the surface
  // with what it had.
  Surface.Texture = texture;
  Surface.Textured = true;
  return true;
}

void TMD3Model::LoadSkin(TFileEngine& /*Package*/, TFolderListEntry* Folder, const std::string& SkinFile) {
  if (!Folder) return;
  TMemoryStream skinData;
  if (!ReadPackageFile(Folder->FindFile(SkinFile), skinData)) return;
  for (const TSkinLine& line : ParseSkinFile(skinData.Bytes())) {
    // The search does not stop at the first match: every surface with that name gets the texture,
    // and a later line for the same surface replaces an earlier one.
    for (TMD3Surface& surface : Surfaces) {
      if (!SameText1252(surface.Name, line.Surface)) continue;
      // Caught per surface, so one undecodable picture does not keep the remaining lines from
      // loading.
      try {
        LoadSkinTexture(*Folder, line.TextureFile, surface);
      } catch (const EPictureError&) {
        // A picture that cannot be decoded leaves the surface as it was.
      }
    }
  }
}

}  // namespace qorvex
