// TMD3Model without OpenGL: reading what the writer wrote, refusing malformed files, the frame
// clock and the blending of frame pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "engine/md3_model.h"
#include "engine/md3_writer.h"
#include "model_fixture.h"
#include "support/allocation_tracker.h"

namespace qorvex {
namespace {

// The straight line between two unit normals is never longer than the arc between them, so this
// distance can be held against a limit given as an angle in radians.
float Distance(const TVec3f& a, const TVec3f& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Works for each case struct that has a name field. googletest accepts only letters, digits and
// underscores here, and a name may occur once per suite.
template <typename TCase>
std::string CaseName(const testing::TestParamInfo<TCase>& param) {
  return param.param.name;
}

// The stream ends with this call, so whatever a test reads from the model afterwards must be held
// by the model itself.
bool Load(TMD3Model& model, const std::string& bytes) {
  TMemoryStream stream(bytes);
  return model.LoadFromStream(stream);
}

TEST(MD3Model, WrittenFileReadsBack) {
  const TMD3Mesh mesh = test::SampleMesh();
  TMD3Model model;
  ASSERT_TRUE(Load(model, WriteMD3(mesh)));

  EXPECT_EQ(model.Header.NumFrames, 2);
  EXPECT_EQ(model.Header.NumTags, 2);
  EXPECT_EQ(model.Header.NumSurfaces, 2);
  EXPECT_EQ(model.Header.Name, "sample");
  ASSERT_EQ(model.Frames.size(), 2u);
  EXPECT_EQ(model.FirstFrame, 0);
  EXPECT_EQ(model.LastFrame, 1);
  EXPECT_EQ(model.TagCount(), 2);
  ASSERT_EQ(model.Tags.size(), mesh.Tags.size());
  // Tags lie frame by frame, both tags of frame 0 and then both of frame 1. Their floats are
  // compared exactly, because they are stored unrounded, unlike vertex positions.
  for (size_t i = 0; i < mesh.Tags.size(); ++i) {
    EXPECT_EQ(model.Tags[i].Name, mesh.Tags[i].Name);
    EXPECT_EQ(model.Tags[i].Origin, mesh.Tags[i].Origin);
    EXPECT_EQ(model.Tags[i].Axis, mesh.Tags[i].Axis);
  }
  ASSERT_EQ(model.Surfaces.size(), mesh.Surfaces.size());
  // One table step is 2 pi / 255 in either angle; the nearest table vector lies within it.
  const float normalStep = static_cast<float>(2 * std::acos(-1.0) / 255);
  for (size_t s = 0; s < mesh.Surfaces.size(); ++s) {
    const TMD3MeshSurface& written = mesh.Surfaces[s];
    const TMD3Surface& read = model.Surfaces[s];
    EXPECT_EQ(read.Name, written.Name);
    EXPECT_EQ(read.Triangles, written.Triangles);
    EXPECT_EQ(read.TexCoords, written.TexCoords);
    ASSERT_EQ(read.Shaders.size(), written.Shaders.size());
    // The last shader is the one compared: for "fan" it is the second, which shows that reading
    // goes on past the first record.
    EXPECT_EQ(read.Shaders.back().Name, written.Shaders.back());
    for (int frame = 0; frame < 2; ++frame) {
      TMD3BlendedVertices vertices;
      // Blending a frame with itself at factor 0 yields that frame's decoded vertices unmixed.
      BlendMD3Frames(read, frame, frame, 0.0f, vertices);
      ASSERT_EQ(vertices.Positions.size(), written.TexCoords.size());
      for (size_t v = 0; v < vertices.Positions.size(); ++v) {
        const TVec3f& expected = written.Positions[static_cast<size_t>(frame)][v];
        // MD3 stores a coordinate as a 16-bit count of 1/64 units, so rounding to the nearest
        // costs at most 1/128. For example 13.7 becomes 877 / 64 = 13.703125, which is 0.0031 off.
        EXPECT_NEAR(vertices.Positions[v].x, expected.x, 1.0f / 128);
        EXPECT_NEAR(vertices.Positions[v].y, expected.y, 1.0f / 128);
        EXPECT_NEAR(vertices.Positions[v].z, expected.z, 1.0f / 128);
        EXPECT_LE(Distance(vertices.Normals[v], written.Normals[static_cast<size_t>(frame)][v]), normalStep)
            << "surface " << s << " frame " << frame << " vertex " << v;
      }
    }
  }
}

// Tries each pair of angle bytes and requires that none decodes closer to the normal than the
// encoder's choice. Distances are compared rather than bytes, since at the poles many pairs decode
// to practically the same vector; 1e-6 absorbs float rounding between such equals.
TEST(MD3Model, NormalsEncodeToTheNearestTableVector) {
  // Both poles, two axes and two slanted vectors, all of unit length: 0.36 + 0.2304 + 0.4096 = 1.
  const TVec3f samples[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0.6f, 0.48f, 0.64f}, {-0.36f, -0.48f, -0.8f}};
  for (const TVec3f& normal : samples) {
    const auto bytes = EncodeMD3Normal(normal);
    const float found = Distance(MD3Normal(bytes[0], bytes[1]), normal);
    for (int i = 0; i < kMD3NormalSteps; ++i) {
      for (int j = 0; j < kMD3NormalSteps; ++j) {
        ASSERT_LE(found, Distance(MD3Normal(static_cast<uint8_t>(i), static_cast<uint8_t>(j)), normal) + 1e-6f)
            << normal.x << " " << normal.y << " " << normal.z;
      }
    }
  }
}

// Field offsets of a written file.
constexpr int64_t kVersion = 4, kNumTags = 80, kNumSurfaces = 84, kNumSkins = 88;
// These count from the start of a surface, so a row adds kFirstSurface to reach the field in the
// file. The offsets stored in the fields count from the surface start as well.
constexpr int64_t kSurfNumShaders = 76, kSurfNumVerts = 80, kSurfNumTriangles = 84, kSurfOfsTriangles = 88,
                  kSurfOfsShaders = 92, kSurfOfsSt = 96, kSurfOfsXyz = 100, kSurfOfsEnd = 104;
// The sample mesh's first surface starts after the header, 2 frames and 2 x 2 tags.
constexpr int64_t kFirstSurface = kMD3HeaderSize + 2 * kMD3FrameSize + 4 * kMD3TagSize;

// One row overwrites four bytes of an otherwise good file, so a refusal can come only from that
// field.
struct Damage {
  const char* name;
  int64_t offset;  // into the file; -1 patches the first triangle's first index
  int32_t value;
};

class MD3Malformed : public testing::TestWithParam<Damage> {};

// Loads a good file and then a damaged one into the same model. A failed load has to return false
// and also drop the earlier content, header included, so that no mix of two files remains.
TEST_P(MD3Malformed, LeavesTheModelEmpty) {
  const Damage& damage = GetParam();
  std::string bytes = WriteMD3(test::SampleMesh());
  int64_t offset = damage.offset;
  if (offset < 0) offset = kFirstSurface + kMD3SurfaceHeaderSize + kMD3ShaderSize;  // after "quad"'s one shader
  // Comparing as std::string compares the text; two char pointers would compare addresses. This
  // row ignores its offset and value.
  if (std::string(damage.name) == "ident") {
    std::memcpy(bytes.data(), "IDP4", 4);
  } else {
    std::memcpy(bytes.data() + offset, &damage.value, 4);
  }
  TMD3Model model;
  ASSERT_TRUE(Load(model, WriteMD3(test::SampleMesh())));  // full before, so emptying shows
  // Built ahead of the tracker, so that only allocations made by the load itself are counted.
  TMemoryStream stream(bytes);
  test::AllocationTracker tracker;
  EXPECT_FALSE(model.LoadFromStream(stream));
  // No single allocation may exceed the file's size. A loader that sized an array from a damaged
  // count before checking it against the bytes present would break this limit.
  EXPECT_LE(tracker.largest(), bytes.size());
  EXPECT_TRUE(model.IsEmpty());
  EXPECT_TRUE(model.Tags.empty());
  EXPECT_EQ(model.TagCount(), 0);
  EXPECT_EQ(model.Header.NumFrames, 0);
}

// The largest int32; multiplied by a record size of two bytes or more it no longer fits 32 bits.
const int32_t kHuge = 0x7FFFFFFF;
// 1,048,576 records of less than 2048 bytes still fit a 32-bit product, so overflow does not give
// these rows away: the count has to be measured against the bytes available.
const int32_t kBig = 1 << 20;

// Several values sit right at a limit. "quad" has vertices 0 to 3, so index 4 is the first bad
// one. -12 puts the triangles one record of three indices before the surface. An end of 0 would
// make the next surface start at the same place again, and -108 would lead backwards.
// "surfaceFrames" makes a surface disagree with the header's 2 frames.
INSTANTIATE_TEST_SUITE_P(
    Rows, MD3Malformed,
    testing::Values(
        Damage{"ident", 0, 0}, Damage{"version14", kVersion, 14}, Damage{"framesHuge", kMD3NumFramesOffset, kHuge},
        Damage{"framesBig", kMD3NumFramesOffset, kBig}, Damage{"framesNegative", kMD3NumFramesOffset, -1},
        Damage{"framesOneMore", kMD3NumFramesOffset, 3}, Damage{"tagsHuge", kNumTags, kHuge},
        Damage{"tagsBig", kNumTags, kBig}, Damage{"tagsNegative", kNumTags, -2},
        Damage{"surfacesHuge", kNumSurfaces, kHuge}, Damage{"surfacesOneMore", kNumSurfaces, 3},
        Damage{"surfacesNegative", kNumSurfaces, -1}, Damage{"skinsNegative", kNumSkins, -1},
        Damage{"shadersHuge", kFirstSurface + kSurfNumShaders, kHuge},
        Damage{"shadersNegative", kFirstSurface + kSurfNumShaders, -1},
        Damage{"vertsHuge", kFirstSurface + kSurfNumVerts, kHuge},
        Damage{"vertsBig", kFirstSurface + kSurfNumVerts, kBig},
        Damage{"vertsNegative", kFirstSurface + kSurfNumVerts, -1},
        Damage{"trianglesHuge", kFirstSurface + kSurfNumTriangles, kHuge},
        Damage{"trianglesNegative", kFirstSurface + kSurfNumTriangles, -1},
        Damage{"trianglesPastEnd", kFirstSurface + kSurfOfsTriangles, kBig},
        Damage{"trianglesBeforeStart", kFirstSurface + kSurfOfsTriangles, -12},
        Damage{"shadersPastEnd", kFirstSurface + kSurfOfsShaders, kHuge},
        Damage{"texCoordsPastEnd", kFirstSurface + kSurfOfsSt, kBig},
        Damage{"verticesPastEnd", kFirstSurface + kSurfOfsXyz, kBig},
        Damage{"endPastFile", kFirstSurface + kSurfOfsEnd, kBig}, Damage{"endStandsStill", kFirstSurface + kSurfOfsEnd, 0},
        Damage{"endBackwards", kFirstSurface + kSurfOfsEnd, -108},
        Damage{"surfaceFrames", kFirstSurface + kMD3SurfaceNumFramesOffset, 1}, Damage{"indexAtVertexCount", -1, 4},
        Damage{"indexNegative", -1, -1}),
    CaseName<Damage>);

// A cut file is refused, while a complete file without frames loads successfully and still counts
// as empty.
TEST(MD3Model, ShortFilesAndNoFramesAreHandled) {
  const std::string bytes = WriteMD3(test::SampleMesh());
  // The MD3 header takes 108 bytes: 107 cuts its last byte, 108 leaves nothing behind it, 300 ends
  // inside the first tag (bytes 220 to 331), and the last size lacks a single byte.
  for (size_t size : {size_t{0}, size_t{4}, size_t{107}, size_t{108}, size_t{300}, bytes.size() - 1}) {
    TMD3Model model;
    EXPECT_FALSE(Load(model, bytes.substr(0, size))) << size;
    EXPECT_TRUE(model.IsEmpty());
  }
  TMD3Mesh still;
  still.NumFrames = 0;
  std::string noFrames = WriteMD3(still);
  // Over a thousand million tags, yet 0 frames times this count is 0 records. Space must follow
  // the product and not the tag count alone, and TagCount() has to report 0 in spite of the
  // header.
  const int32_t manyTags = 0x3F800000;
  std::memcpy(noFrames.data() + kNumTags, &manyTags, 4);  // tags of no frames take no room
  TMD3Model model;
  TMemoryStream stream(noFrames);
  test::AllocationTracker tracker;
  ASSERT_TRUE(model.LoadFromStream(stream));
  EXPECT_LE(tracker.largest(), noFrames.size());
  EXPECT_TRUE(model.IsEmpty());
  // The last frame is the frame count less one, hence -1 here.
  EXPECT_EQ(model.LastFrame, -1);
  EXPECT_EQ(model.TagCount(), 0);
  EXPECT_EQ(model.CurrentTag(0), nullptr);
  // Without tags there is no match and nothing to store; the call just has to return.
  model.AttachModel("tag_torso", &model);
}

TEST(MD3Model, IdentIgnoresCaseAndReadsFromTheStreamPosition) {
  std::string bytes = WriteMD3(test::SampleMesh());
  std::memcpy(bytes.data(), "idp3", 4);
  // The six bytes in front shift the whole file. Its stored offsets must be taken from the
  // position where loading began; counted from the stream's start they would land six bytes short.
  TMemoryStream stream("prefix" + bytes);
  stream.SetPosition(6);
  TMD3Model model;
  EXPECT_TRUE(model.LoadFromStream(stream));
  EXPECT_EQ(model.Surfaces.size(), 2u);
}

// Attached runs parallel to the tags of one frame: 0 is tag_torso, 1 is tag_weapon. The slot holds
// the address of the child, so the child has to outlive its use there. Unknown names and names in
// another case change nothing, and nullptr detaches.
TEST(MD3Model, AttachModelFindsTagsByExactName) {
  TMD3Model model, child;
  ASSERT_TRUE(Load(model, WriteMD3(test::SampleMesh())));
  model.AttachModel("tag_weapon", &child);
  EXPECT_EQ(model.Attached[1], &child);
  model.AttachModel("TAG_TORSO", &child);
  model.AttachModel("tag_missing", &child);
  EXPECT_EQ(model.Attached[0], nullptr);
  model.AttachModel("tag_weapon", nullptr);
  EXPECT_EQ(model.Attached[1], nullptr);
}

TEST(MD3Model, TagsAndBlendingClampTheFrames) {
  const TMD3Mesh mesh = test::SampleMesh();
  TMD3Model model;
  ASSERT_TRUE(Load(model, WriteMD3(mesh)));
  // Only the first pair spells out its type; the bare braces after it take that type.
  for (const auto& [current, expectedFrame] : {std::pair{-5, 0}, {0, 0}, {1, 1}, {7, 1}, {INT32_MAX, 1}}) {
    model.CurrentFrame = current;
    ASSERT_NE(model.CurrentTag(1), nullptr);
    // Tag 1 of frame f is entry f * 2 + 1. Frame 7 is held at 1 and gives entry 3 with origin
    // (2.5, -2.25, 10), while frame 0 gives entry 1 with (1.5, -2.25, 0), so a wrong frame shows.
    EXPECT_EQ(model.CurrentTag(1)->Origin, mesh.Tags[static_cast<size_t>(expectedFrame * 2 + 1)].Origin) << current;
  }
  EXPECT_EQ(model.CurrentTag(2), nullptr);
  EXPECT_EQ(model.CurrentTag(-1), nullptr);

  TMD3BlendedVertices low, high, outside;
  // Factor 1 from frame 0 to 1 must equal frame 1 exactly, and so must the pair far outside the
  // range, which is held to 0 and 1.
  BlendMD3Frames(model.Surfaces[0], 0, 1, 1.0f, low);
  BlendMD3Frames(model.Surfaces[0], 1, 1, 0.0f, high);
  BlendMD3Frames(model.Surfaces[0], INT32_MIN, INT32_MAX, 1.0f, outside);
  EXPECT_EQ(low.Positions, high.Positions);
  EXPECT_EQ(outside.Positions, high.Positions);
}

TEST(MD3Model, SurfaceWithoutVerticesBlendsToNothing) {
  TMD3Mesh mesh;
  mesh.NumFrames = 2;
  // The two last groups carry one empty list per frame, matching NumFrames.
  mesh.Surfaces.push_back({"bare", {}, {}, {}, {{}, {}}, {{}, {}}});
  TMD3Model model;
  ASSERT_TRUE(Load(model, WriteMD3(mesh)));
  TMD3BlendedVertices vertices;
  // Leftovers from an earlier blend, which the next one must clear even if it has no vertices to
  // write.
  vertices.Positions.resize(3);
  BlendMD3Frames(model.Surfaces[0], 0, 1, 0.5f, vertices);
  EXPECT_TRUE(vertices.Positions.empty());
  EXPECT_TRUE(vertices.Normals.empty());
}

TEST(MD3Model, BlendingMixesPositionsAndNormals) {
  TMD3Model model;
  ASSERT_TRUE(Load(model, WriteMD3(test::SampleMesh())));
  // "fan" is used because its normals differ between the frames; those of "quad" are the same in
  // both.
  const TMD3Surface& fan = model.Surfaces[1];
  TMD3BlendedVertices a, b, half;
  BlendMD3Frames(fan, 0, 0, 0.0f, a);
  BlendMD3Frames(fan, 1, 1, 0.0f, b);
  BlendMD3Frames(fan, 0, 1, 0.5f, half);
  for (size_t i = 0; i < a.Positions.size(); ++i) {
    EXPECT_FLOAT_EQ(half.Positions[i].x, (a.Positions[i].x + b.Positions[i].x) / 2);
    EXPECT_FLOAT_EQ(half.Positions[i].z, (a.Positions[i].z + b.Positions[i].z) / 2);
    // The expected value is the plain mean: blended normals are not brought back to unit length.
    EXPECT_NEAR(half.Normals[i].y, (a.Normals[i].y + b.Normals[i].y) / 2, 1e-6);
  }
}

struct AdvanceCase {
  const char* name;
  int32_t fps;
  // Points on a running clock, not steps: 0.1 and 0.19 together would exceed a fifth of a second,
  // yet that row expects no step.
  std::vector<double> times;
  int32_t current, next;  // after the times
};

class MD3Advance : public testing::TestWithParam<AdvanceCase> {};

// Plays frames 2 to 4, starting on 2 with 3 to follow.
TEST_P(MD3Advance, StepsFrames) {
  const AdvanceCase& c = GetParam();
  TMD3Model model;
  model.FirstFrame = 2;
  model.LastFrame = 4;
  model.CurrentFrame = 2;
  model.NextFrame = 3;
  model.Fps = c.fps;
  for (double time : c.times) model.Advance(time);
  EXPECT_EQ(model.CurrentFrame, c.current);
  EXPECT_EQ(model.NextFrame, c.next);
}

// At 5 frames a second a frame lasts 0.2 s. A call moves on by one frame at most, so 2.0 s in one
// go still gives 3 and 4. Four steps run (3, 4), (4, 2), (2, 3), (3, 4).
INSTANTIATE_TEST_SUITE_P(
    Rows, MD3Advance,
    testing::Values(AdvanceCase{"Fps0StandsStill", 0, {0.5, 1.0, 7.0}, 2, 3},
                    AdvanceCase{"Fps5WaitsForAFifth", 5, {0.1, 0.19}, 2, 3},
                    AdvanceCase{"Fps5StepsOnce", 5, {0.1, 0.25}, 3, 4},
                    AdvanceCase{"Fps5OneStepPerCall", 5, {2.0}, 3, 4},
                    AdvanceCase{"Fps5WrapsPastLast", 5, {0.2, 0.4}, 4, 2},
                    AdvanceCase{"Fps5CyclesAround", 5, {0.2, 0.4, 0.6, 0.8}, 3, 4}),
    CaseName<AdvanceCase>);

// The factor is Elapsed times Fps, held to 0 to 1: 0.05 * 10 = 0.5, 3 * 10 becomes 1 and -1 * 10
// becomes 0.
TEST(MD3Model, AdvanceKeepsElapsedForTheBlend) {
  TMD3Model model;
  model.Fps = 10;
  model.LastFrame = 5;
  model.NextFrame = 1;
  model.Advance(0.05);
  EXPECT_FLOAT_EQ(model.Elapsed, 0.05f);
  EXPECT_FLOAT_EQ(model.BlendFactor(), 0.5f);
  model.Elapsed = 3.0f;
  EXPECT_FLOAT_EQ(model.BlendFactor(), 1.0f);
  model.Elapsed = -1.0f;
  EXPECT_FLOAT_EQ(model.BlendFactor(), 0.0f);
}

// After the step the current frame is INT32_MAX, and adding one to it would be signed overflow.
// The range end therefore has to be recognised before the addition, which leads back to frame 7.
TEST(MD3Model, AdvanceAtTheLargestFrameDoesNotOverflow) {
  TMD3Model model;
  model.Fps = 1;
  model.FirstFrame = 7;
  model.LastFrame = INT32_MAX;
  model.NextFrame = INT32_MAX;
  model.Advance(1.0);
  EXPECT_EQ(model.CurrentFrame, INT32_MAX);
  EXPECT_EQ(model.NextFrame, 7);
}

}  // namespace
}  // namespace qorvex
