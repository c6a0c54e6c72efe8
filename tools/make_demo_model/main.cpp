// make_demo_model: generates the default player model "Monkey" that ships with the programs.
//   make_demo_model MODEL.qMd
// A figure of boxes in model units (z up, facing +x): feet at z = -24, hips at 0, the head's
// top at +32, so that at the game layer's scale of 1/30 it is as tall as the player's body.
// Three MD3 parts ("lower.md3" with "tag_torso", "upper.md3" with "tag_head" and "tag_weapon",
// "head.md3"), the skin "default" with generated JPEG textures, and an "animation.cfg" whose
// entries all name existing frames: walking, running, walking backwards and standing for the
// legs, standing for the torso. The package replaces MODEL.qMd only once complete. Exit code 0
// on success; 1 with a one-line message on standard error otherwise.
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>
#include <string>
#include <vector>

#include "engine/md3_writer.h"
#include "platform/picture_writer.h"

namespace qorvex {
namespace {

// Legs frames: 0 neutral, then walking, running, walking backwards (kStrideFrames each) and
// standing (kIdleFrames). Torso frames: 0 neutral, then standing (kIdleFrames).
constexpr int kStrideFrames = 4;
constexpr int kIdleFrames = 2;
constexpr int kWalkFirst = 1;
constexpr int kRunFirst = kWalkFirst + kStrideFrames;
constexpr int kBackFirst = kRunFirst + kStrideFrames;
constexpr int kIdleFirst = kBackFirst + kStrideFrames;
constexpr int kLegsFrames = kIdleFirst + kIdleFrames;
constexpr int kTorsoFrames = 1 + kIdleFrames;
constexpr float kHipHeight = -6.0f;  // legs swing about this height
constexpr float kNeckHeight = 19.0f;

struct Box {
  TVec3f min, max;
};

// A rotation of the box's corners about the y axis through (0, 0, pivotZ), by angle degrees.
struct Swing {
  float pivotZ = 0;
  float angle = 0;
};

TVec3f Swung(const TVec3f& p, const Swing& swing) {
  const double a = swing.angle * std::numbers::pi / 180.0;
  const double x = p.x, z = p.z - swing.pivotZ;
  return {static_cast<float>(x * std::cos(a) + z * std::sin(a)), p.y,
          static_cast<float>(-x * std::sin(a) + z * std::cos(a) + swing.pivotZ)};
}

// One surface made of boxes, every frame giving each box its swing.
class BoxSurface {
 public:
  BoxSurface(std::string name, int frames) {
    surface_.Name = std::move(name);
    surface_.Shaders = {surface_.Name};
    surface_.Positions.resize(static_cast<size_t>(frames));
    surface_.Normals.resize(static_cast<size_t>(frames));
  }

  // swings: one per frame.
  void Add(const Box& box, const std::vector<Swing>& swings) {
    // Each face: its normal and its four corners counter-clockwise seen from outside.
    const TVec3f a = box.min, b = box.max;
    const struct Face {
      TVec3f normal;
      TVec3f corners[4];
    } faces[] = {
        {{1, 0, 0}, {{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}}},
        {{-1, 0, 0}, {{a.x, b.y, a.z}, {a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}}},
        {{0, 1, 0}, {{b.x, b.y, a.z}, {a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}}},
        {{0, -1, 0}, {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}}},
        {{0, 0, 1}, {{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}}},
        {{0, 0, -1}, {{a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}, {a.x, a.y, a.z}}},
    };
    const TVec2f st[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Face& face : faces) {
      const int first = static_cast<int>(surface_.TexCoords.size());
      for (int corner = 0; corner < 4; ++corner) {
        surface_.TexCoords.push_back(st[corner]);
        for (size_t frame = 0; frame < swings.size(); ++frame) {
          surface_.Positions[frame].push_back(Swung(face.corners[corner], swings[frame]));
          surface_.Normals[frame].push_back(Swung(face.normal, {0, swings[frame].angle}));
        }
      }
      // Clockwise seen from outside, as MD3 models are wound: the engine culls a model's front
      // (counter-clockwise) faces.
      surface_.Triangles.push_back({first, first + 2, first + 1});
      surface_.Triangles.push_back({first, first + 3, first + 2});
    }
  }

  const TMD3MeshSurface& surface() const { return surface_; }

 private:
  TMD3MeshSurface surface_;
};

TMD3Tag MakeTag(const std::string& name, TVec3f origin) {
  TMD3Tag tag;
  tag.Name = name;
  tag.Origin = origin;
  tag.Axis = {TVec3f{1, 0, 0}, TVec3f{0, 1, 0}, TVec3f{0, 0, 1}};
  return tag;
}

// Swing of one leg in every legs frame; side is +1 or -1 so the legs move in opposite phase.
std::vector<Swing> LegSwings(float side) {
  std::vector<Swing> swings(kLegsFrames, Swing{kHipHeight, 0});
  const struct {
    int first;
    float amplitude;
  } strides[] = {{kWalkFirst, 25}, {kRunFirst, 45}, {kBackFirst, -25}};
  for (const auto& stride : strides) {
    for (int i = 0; i < kStrideFrames; ++i) {
      const double phase = 2.0 * std::numbers::pi * i / kStrideFrames;
      swings[static_cast<size_t>(stride.first + i)].angle = side * stride.amplitude * static_cast<float>(std::sin(phase));
    }
  }
  return swings;
}

std::string Lower() {
  BoxSurface legs("l_legs", kLegsFrames);
  legs.Add({{-4, -7, kHipHeight}, {4, 7, 0}}, std::vector<Swing>(kLegsFrames));
  legs.Add({{-3, 1, -24}, {3, 6, kHipHeight}}, LegSwings(1));
  legs.Add({{-3, -6, -24}, {3, -1, kHipHeight}}, LegSwings(-1));
  TMD3Mesh mesh;
  mesh.Name = "lower";
  mesh.NumFrames = kLegsFrames;
  mesh.NumTags = 1;
  for (int frame = 0; frame < kLegsFrames; ++frame) mesh.Tags.push_back(MakeTag("tag_torso", {0, 0, 0}));
  mesh.Surfaces = {legs.surface()};
  return WriteMD3(mesh);
}

std::string Upper() {
  // Standing: the arms hang and sway a little.
  std::vector<Swing> arms(kTorsoFrames, Swing{16, 0});
  for (int i = 0; i < kIdleFrames; ++i) arms[static_cast<size_t>(1 + i)].angle = i % 2 ? 4.0f : -4.0f;
  BoxSurface torso("u_torso", kTorsoFrames);
  torso.Add({{-4, -8, 0}, {4, 8, 18}}, std::vector<Swing>(kTorsoFrames));
  torso.Add({{-2.5f, 8, 2}, {2.5f, 11, 18}}, arms);
  torso.Add({{-2.5f, -11, 2}, {2.5f, -8, 18}}, arms);
  torso.Add({{-1.5f, -1.5f, 18}, {1.5f, 1.5f, kNeckHeight}}, std::vector<Swing>(kTorsoFrames));
  TMD3Mesh mesh;
  mesh.Name = "upper";
  mesh.NumFrames = kTorsoFrames;
  mesh.NumTags = 2;
  for (int frame = 0; frame < kTorsoFrames; ++frame) {
    mesh.Tags.push_back(MakeTag("tag_head", {0, 0, kNeckHeight}));
    mesh.Tags.push_back(MakeTag("tag_weapon", {6, -9.5f, 6}));
  }
  mesh.Surfaces = {torso.surface()};
  return WriteMD3(mesh);
}

std::string Head() {
  BoxSurface head("h_head", 1);
  head.Add({{-5, -5, 0}, {5, 5, 13}}, {Swing{}});
  head.Add({{5, -2, 5}, {7, 2, 9}}, {Swing{}});  // the snout, facing +x
  TMD3Mesh mesh;
  mesh.Name = "head";
  mesh.Surfaces = {head.surface()};
  return WriteMD3(mesh);
}

// The table as written in the file: legs frames continue the torso's numbering (after its
// kTorsoFrames frames), which the reader subtracts again.
std::string AnimationConfig() {
  constexpr int legsBase = kTorsoFrames - 1;
  TQ3AnimationTable table;
  for (int i = 0; i <= 5; ++i) table[static_cast<size_t>(i)] = {0, 1, 0, 10};
  for (int i = 6; i <= 12; ++i) table[static_cast<size_t>(i)] = {1, kIdleFrames, kIdleFrames, 2};
  const TQ3Animation walk{legsBase + kWalkFirst, kStrideFrames, kStrideFrames, 8};
  const TQ3Animation idle{legsBase + kIdleFirst, kIdleFrames, kIdleFrames, 2};
  for (int i = 13; i <= 24; ++i) table[static_cast<size_t>(i)] = idle;
  table[13] = walk;
  table[14] = walk;
  table[15] = {legsBase + kRunFirst, kStrideFrames, kStrideFrames, 12};
  table[16] = {legsBase + kBackFirst, kStrideFrames, kStrideFrames, 8};
  table[17] = walk;
  return WriteAnimationConfig(table);
}

struct Colour {
  uint8_t r, g, b;
};

// A 64 x 64 texture: the base colour with a darker border, so the boxes' edges show.
std::string Texture(Colour base) {
  constexpr int side = 64;
  Picture picture;
  picture.width = picture.height = side;
  picture.format = PixelFormat::Rgb8;
  picture.pixels.resize(PictureByteSize(PixelFormat::Rgb8, side, side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool border = x < 4 || y < 4 || x >= side - 4 || y >= side - 4;
      uint8_t* pixel = &picture.pixels[static_cast<size_t>(y * side + x) * 3];
      pixel[0] = border ? base.r / 2 : base.r;
      pixel[1] = border ? base.g / 2 : base.g;
      pixel[2] = border ? base.b / 2 : base.b;
    }
  }
  const std::vector<uint8_t> jpeg = WriteJpeg(picture, 95);
  return std::string(jpeg.begin(), jpeg.end());
}

std::vector<TModelPackageFile> MonkeyFiles() {
  const std::string texturePath = "models/players/monkey/";
  return {
      {"model", "lower.md3", Lower()},
      {"model", "upper.md3", Upper()},
      {"model", "head.md3", Head()},
      {"skins", "lower_default.skin", WriteSkinFile({{"l_legs", texturePath + "lower.jpg"}, {"tag_torso", ""}})},
      {"skins", "upper_default.skin",
       WriteSkinFile({{"u_torso", texturePath + "upper.jpg"}, {"tag_head", ""}, {"tag_weapon", ""}})},
      {"skins", "head_default.skin", WriteSkinFile({{"h_head", texturePath + "head.jpg"}})},
      {"skins", "lower.jpg", Texture({60, 80, 170})},
      {"skins", "upper.jpg", Texture({200, 60, 40})},
      {"skins", "head.jpg", Texture({150, 100, 60})},
      {"animation", "animation.cfg", AnimationConfig()},
  };
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_model MODEL.qMd\n");
    return 1;
  }
  try {
    qorvex::SaveModelPackage(argv[1], qorvex::MonkeyFiles());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_demo_model: %s\n", error.what());
    return 1;
  }
  return 0;
}
