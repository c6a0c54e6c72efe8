/*
 * Builds small meshes, tags, pictures and package streams in memory, so that model tests know the
 * exact input they compare with. SampleMesh combines a rectangle from RectSurface with a fan that
 * has more vertices and two shaders, and gives both frames different values. The meshes are plain
 * data: a test passes them to the model writer and loads the resulting bytes. Position and normal
 * lists must hold one entry per frame, each as long as the texture coordinates.
 */
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/memory_stream.h"
#include "platform/picture_writer.h"
#include "support/picture_patterns.h"
#include "support/tool_run.h"

namespace qorvex::test {

// The name serves as the only shader's name too. Corners run left bottom, right bottom, right top,
// left top, which is counter-clockwise seen from +z, and the texture's v is 1 at the bottom.
TMD3MeshSurface RectSurface(const std::string& name, const std::vector<Rect>& frames) {
  TMD3MeshSurface surface;
  surface.Name = name;
  surface.Shaders = {name};
  surface.TexCoords = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  surface.Triangles = {{0, 1, 2}, {0, 2, 3}};
  for (const Rect& r : frames) {
    surface.Positions.push_back({{r.left, r.bottom, 0}, {r.right, r.bottom, 0}, {r.right, r.top, 0}, {r.left, r.top, 0}});
    surface.Normals.push_back(std::vector<TVec3f>(4, TVec3f{0, 0, 1}));
  }
  return surface;
}

std::vector<TMD3Tag> IdentityTags(const std::vector<TVec3f>& origins) {
  std::vector<TMD3Tag> tags;
  for (size_t i = 0; i < origins.size(); ++i) {
    TMD3Tag tag;
    tag.Name = "tag_" + std::to_string(i);
    tag.Origin = origins[i];
    tag.Axis = {TVec3f{1, 0, 0}, TVec3f{0, 1, 0}, TVec3f{0, 0, 1}};
    tags.push_back(tag);
  }
  return tags;
}

TMD3Mesh SampleMesh() {
  TMD3Mesh mesh;
  mesh.Name = "sample";
  mesh.NumFrames = 2;
  mesh.NumTags = 2;
  for (int frame = 0; frame < 2; ++frame) {
    for (int t = 0; t < 2; ++t) {
      TMD3Tag tag;
      tag.Name = t == 0 ? "tag_torso" : "tag_weapon";
      // Tag and frame both enter the origin, so no two of the four tags share one.
      tag.Origin = {1.5f * t + frame, -2.25f, 10.0f * frame};
      const float c = std::cos(0.3f * (frame + t)), s = std::sin(0.3f * (frame + t));
      tag.Axis = {TVec3f{c, s, 0}, TVec3f{-s, c, 0}, TVec3f{0, 0, 1}};
      mesh.Tags.push_back(tag);
    }
  }
  mesh.Surfaces.push_back(RectSurface("quad", {{-1, -2, 3, 4}, {-1.5f, -2.5f, 3.5f, 4.5f}}));
  TMD3MeshSurface fan;
  fan.Name = "fan";
  fan.Shaders = {"textures/fan", "textures/fan_glow"};
  constexpr int kCorners = 7;
  for (int i = 0; i < kCorners; ++i) fan.TexCoords.push_back({i / 7.0f, 1 - i / 9.0f});
  // Seven corners give five triangles around corner 0, from (0, 1, 2) to (0, 5, 6).
  for (int i = 1; i + 1 < kCorners; ++i) fan.Triangles.push_back({0, i, i + 1});
  for (int frame = 0; frame < 2; ++frame) {
    std::vector<TVec3f> positions, normals;
    for (int i = 0; i < kCorners; ++i) {
      const float a = 0.9f * i + frame;
      positions.push_back({20 * std::cos(a), -13.7f * std::sin(a), 0.5f * i - frame * 30});
      const float lng = 0.4f * i + 0.2f, lat = 1.1f * i + 0.5f * frame;
      // Spherical coordinates, so each normal has unit length without being normalised.
      normals.push_back({std::cos(lat) * std::sin(lng), std::sin(lat) * std::sin(lng), std::cos(lng)});
    }
    fan.Positions.push_back(positions);
    fan.Normals.push_back(normals);
  }
  mesh.Surfaces.push_back(fan);
  return mesh;
}

std::string SolidTga(uint8_t r, uint8_t g, uint8_t b) {
  return AsString(WriteTga(SolidPicture(4, 4, PixelFormat::Rgb8, r, g, b)));
}

void OpenPackageBytes(TFileEngine& Package, const std::string& Bytes) {
  TMemoryStream stream(Bytes);
  // A fatal assertion leaves only this function, which must return void for it; the calling test
  // runs on.
  ASSERT_TRUE(Package.OpenPackageStream(&stream, true));
}

std::string DemoModelPath() { return ToolPath("Data/Models/Monkey.qMd"); }

}  // namespace qorvex::test
