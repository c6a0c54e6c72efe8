// Writes node-record seeds: a small named tree, a version-1 record, a version-1 placed object,
// one tree holding a node of every class in the type-id factory (newest versions), a polygon
// record of every polygon version, a wall plane, a wall with a door and a window, a turned solid
// cube with texts and a face opening, a version-1 cube, a cube with three faces, and a group of a
// start marker and a light, and a light of every light record version (each under a group), and
// a room with a grass object on its floor.
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "core/stream_reader.h"
#include "level/circle.h"
#include "level/cube.h"
#include "level/cylinder.h"
#include "level/gras_object.h"
#include "level/light.h"
#include "lens_flare_seeds.h"
#include "level/node_factory.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/position_marker.h"
#include "level/root_object.h"
#include "level/sheet.h"
#include "level/sound_ermitter.h"
#include "level/split_plane.h"
#include "level/stairs.h"
#include "../node_records.h"
#include "smoke_generator_seeds.h"

namespace qorvex::fuzz_seeds::level_records {

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string Folder = argv[1];
  {
    qorvex::TLevel_RootObject Root;
    Root.Name = "Root";
    Root.Visible = 0;
    qorvex::TLevel_RootObject* Geometry = qorvex::TLevel_RootObject::Create(Root);
    Geometry->Name = "Geometry";
    qorvex::TLevel_RootObject::Create(*Geometry)->Name = "Wall";
    qorvex::TLevel_RootObject::Create(Root)->Name = "Lights";
    qorvex::fuzz::SaveNodeSeed(Root, Folder + "/tree");

    qorvex::TLevel_RootObject Classes;
    Classes.Name = "classes";
    for (const qorvex::TNodeFactoryRow& Row : qorvex::NodeFactoryRows()) {
      Row.Create(Classes)->Name = "type" + std::to_string(Row.TypeID);
    }
    qorvex::fuzz::SaveNodeSeed(Classes, Folder + "/classes");
  }
  {
    // Header and child list of version 1: no visible byte.
    qorvex::TMemoryStream Stream;
    qorvex::TStreamWriter Writer(Stream);
    Writer.WriteInt32(1);
    Writer.WriteString("old");
    Writer.WriteInt32(1);
    Writer.WriteInt32(1);
    Writer.WriteInt32(0);
    Stream.SaveToFile(Folder + "/version1");
  }
  {
    // A placed object of class-data version 1: a position without distance factor.
    qorvex::TMemoryStream Stream;
    qorvex::TStreamWriter Writer(Stream);
    Writer.WriteInt32(2);
    Writer.WriteString("object");
    Writer.WriteInt32(1000);
    Writer.WriteUInt8(1);
    Writer.WriteInt32(1);
    for (double Coordinate : {1.0, -2.0, 3.5}) Writer.WriteDouble(Coordinate);
    Writer.WriteInt32(2);
    Writer.WriteInt32(0);
    Stream.SaveToFile(Folder + "/object_v1");
  }
  // Surfaces of every class-data version: each row of the record as zero bytes (empty strings,
  // false flags), present from its first version on.
  struct TRow {
    int32_t FirstVersion;
    size_t Bytes;
  };
  constexpr TRow kSurfaceRows[] = {{1, 32}, {1, 32}, {1, 48}, {1, 6},  {1, 12}, {1, 136},
                                   {2, 5},  {4, 176}, {1, 6}, {1, 40}, {1, 40}, {3, 2},
                                   {5, 2},  {6, 8},  {7, 12}, {8, 9},  {9, 9}};
  for (int32_t Version = 1; Version <= 9; ++Version) {
    qorvex::TMemoryStream Stream;
    qorvex::TStreamWriter Writer(Stream);
    Writer.WriteInt32(2);
    Writer.WriteString("surface");
    Writer.WriteInt32(2);
    Writer.WriteUInt8(1);
    Writer.WriteInt32(Version);
    for (const TRow& Row : kSurfaceRows) {
      if (Row.FirstVersion > Version) continue;
      const std::string Zeros(Row.Bytes, '\0');
      Stream.WriteBuffer(Zeros.data(), static_cast<int64_t>(Zeros.size()));
    }
    Writer.WriteInt32(2);
    Writer.WriteInt32(0);
    Stream.SaveToFile(Folder + "/surface_v" + std::to_string(Version));
  }
  {
    // A mirror quad with every array filled and script names, as each record version holds
    // it, under a room root (the factory creates the polygon).
    qorvex::TLevel_RootObject Room;
    Room.Name = "Room";
    auto* Polygon = qorvex::TLevel_RootObject::Create<qorvex::TLevel_Polygon>(Room);
    Polygon->Name = "mirror";
    Polygon->Vertices = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}};
    Polygon->Normals.assign(4, qorvex::TVec3f{0, 0, 1});
    Polygon->TexCoords1 = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    Polygon->TexCoords2 = Polygon->TexCoords1;
    Polygon->LightmapCoords = Polygon->TexCoords1;
    Polygon->Colors.assign(4, qorvex::TVec4f{1, 0.5f, 0.5f, 1});
    Polygon->ReflectionType = 2;
    Polygon->ReflectClipOffset = 0.5;
    Polygon->SoundMaterialType = 2;
    Polygon->BeforeMirrorScript = "Mirror.Before";
    Polygon->Texture2Script = "Mirror.Texture2";
    for (int32_t Version = 1; Version <= qorvex::TLevel_Polygon::kRecordVersion; ++Version) {
      qorvex::TMemoryStream Stream;
      qorvex::TStreamWriter Writer(Stream);
      Room.WriteHeader(Writer);
      Writer.WriteInt32(2);  // child list version
      Writer.WriteInt32(1);
      Polygon->WriteHeader(Writer);
      Polygon->WriteDataOfVersion(Writer, Version);
      Polygon->WriteChildren(Writer);
      Stream.SaveToFile(Folder + "/polygon_v" + std::to_string(Version));
    }

    qorvex::TLevel_RootObject Wall;
    Wall.Name = "Geometry";
    auto* Plane = qorvex::TLevel_RootObject::Create<qorvex::TLevel_Plane>(Wall);
    Plane->Name = "picture place";
    Plane->TagOneI = 1;
    Plane->SetCorner2({0, 1.5, 0});
    Plane->SetCorner3({2, 1.5, 0});
    Plane->SetCorner4({2, 0, 0});
    qorvex::fuzz::SaveNodeSeed(Wall, Folder + "/plane");

    auto* Split = qorvex::TLevel_RootObject::Create<qorvex::TLevel_SplitPlane>(Wall);
    Split->Name = "wall with gaps";
    Split->SetCorner2({0, 2.5, 0});
    Split->SetCorner3({4, 2.5, 0});
    Split->SetCorner4({4, 0, 0});
    Split->AddOpening() = {0.5, 0, 1, 0};    // a door up to the top edge
    Split->AddOpening() = {2.5, 1, 1, 0.8};  // a window beside it
    Split->Rebuild();
    qorvex::fuzz::SaveNodeSeed(Wall, Folder + "/split_plane");
  }
  {
    qorvex::TLevel_Cube Cube;
    Cube.Name = "crate";
    Cube.BeginUpdate();
    Cube.SetPosition({1, 2, 3});
    Cube.SetWidth(1);
    Cube.SetHeight(0.5);
    Cube.SetDepth(2);
    Cube.SetXRot(15);
    Cube.SetYRot(30);
    Cube.SetZRot(45);
    Cube.SetFacesOutward(true);
    static_cast<qorvex::TLevel_SplitPlane*>(Cube.GetFront())->AddOpening() = {0.5, 0.2, 0.5, 0.5};
    Cube.EndUpdate();
    Cube.ReservedText1 = "reserved";
    Cube.BeforeRenderScript = "Crate.Before";
    Cube.AfterRenderScript = "Crate.After";
    qorvex::fuzz::SaveNodeSeed(Cube, Folder + "/cube");

    // Class data of version 1: no texts.
    qorvex::TMemoryStream Stream;
    qorvex::TStreamWriter Writer(Stream);
    Cube.WriteHeader(Writer);
    static_cast<const qorvex::TLevel_Object&>(Cube).TLevel_Object::WriteData(Writer);
    Writer.WriteInt32(1);
    for (double Value : {1.0, 0.5, 2.0, 15.0, 30.0, 45.0}) Writer.WriteDouble(Value);
    Writer.WriteUInt8(0);
    Writer.WriteUInt8(1);
    Cube.WriteChildren(Writer);
    Stream.SaveToFile(Folder + "/cube_v1");

    for (int Index = 5; Index >= 3; --Index) Cube.Children.DeleteI(Index, true);
    qorvex::fuzz::SaveNodeSeed(Cube, Folder + "/cube_three_faces");
  }
  {
    qorvex::TLevel_RootObject Group;
    Group.Name = "Positions";
    auto* Start = qorvex::TLevel_RootObject::Create<qorvex::TLevel_PositionMarker>(Group);
    Start->SetPosition({1, 2, 3});
    Start->SetDirection({0, 0, -1});
    Start->SetMarkerID(1);
    auto* Lamp = qorvex::TLevel_RootObject::Create<qorvex::TLevel_Light>(Group);
    Lamp->SetPosition({0, 4, 0});
    Lamp->SetDiffuseColor({1, 0.5, 0.25, 1});
    auto* Birds = qorvex::TLevel_RootObject::Create<qorvex::TLevel_SoundErmitter>(Group);
    Birds->MainEntry.ManagerName = "Ambience";
    Birds->MainEntry.PlayListName = "Birds";
    Birds->MainEntry.EntryName = "Morning";
    Birds->AfterExecScript = "Birds.Ended";
    qorvex::fuzz::SaveNodeSeed(Group, Folder + "/markers");

    // Light parts of versions 1 to 6 as zero bytes of each version's length, under a group.
    constexpr size_t kLightPartBytes[] = {72, 96, 97, 114, 146, 154};
    for (int32_t Version = 1; Version <= 6; ++Version) {
      qorvex::TMemoryStream Stream;
      qorvex::TStreamWriter Writer(Stream);
      Group.WriteHeader(Writer);
      Writer.WriteInt32(2);
      Writer.WriteInt32(1);
      Lamp->WriteHeader(Writer);
      Lamp->qorvex::TLevel_PositionMarker::WriteData(Writer);
      Writer.WriteInt32(Version);
      for (size_t Byte = 0; Byte < kLightPartBytes[Version - 1]; ++Byte) Writer.WriteUInt8(0);
      Lamp->WriteChildren(Writer);
      Stream.SaveToFile(Folder + "/light_v" + std::to_string(Version));
    }
  }
  qorvex::fuzz::SaveLensFlareSeeds(Folder);
  {
    qorvex::TLevel_Sheet Sheet;
    Sheet.Name = "panel";
    Sheet.SetPosition({1, 2, 3});
    Sheet.SetSheetWidth(2);
    Sheet.SetSheetHeight(1);
    Sheet.SetSheetXRot(10);
    Sheet.SetSheetYRot(20);
    Sheet.SetSheetZRot(30);
    static_cast<qorvex::TLevel_SplitPlane*>(Sheet.GetPlane())->AddOpening() = {0.5, 0.5, 1, 0.5};
    Sheet.ApplyPosition();
    qorvex::fuzz::SaveNodeSeed(Sheet, Folder + "/sheet");
    Sheet.Children.DeleteI(0, true);
    qorvex::TLevel_RootObject::Create(Sheet);
    qorvex::fuzz::SaveNodeSeed(Sheet, Folder + "/sheet_foreign_child");
  }
  {
    qorvex::TLevel_Circle Circle;
    Circle.Name = "table";
    Circle.SetPosition({1, 2, 3});
    Circle.SetRadius(2);
    Circle.SetSegments(6);
    Circle.SetAngle(270);
    Circle.SetXRot(10);
    Circle.SetYRot(20);
    Circle.SetZRot(30);
    Circle.SetTexture1Scale({2, 2, 0});
    qorvex::fuzz::SaveNodeSeed(Circle, Folder + "/circle");
    Circle.Children.DeleteI(0, true);
    qorvex::TLevel_RootObject::Create(Circle);
    qorvex::fuzz::SaveNodeSeed(Circle, Folder + "/circle_foreign_child");
  }
  {
    // A turned flight, one with a plain node among its steps, a sector of a cylinder, and
    // cylinders whose children do not match their count.
    qorvex::TLevel_Stairs Stairs;
    Stairs.SetPosition({1, 2, 3});
    Stairs.SetStepCount(4);
    Stairs.SetYRot(90);
    qorvex::fuzz::SaveNodeSeed(Stairs, Folder + "/stairs");
    qorvex::TLevel_RootObject::Create(Stairs);
    qorvex::fuzz::SaveNodeSeed(Stairs, Folder + "/stairs_foreign_child");
    qorvex::TLevel_Cylinder Cylinder;
    Cylinder.Segments = 6;
    Cylinder.Angle = 180;
    Cylinder.FacesOutward = false;
    Cylinder.ApplyPosition();
    qorvex::fuzz::SaveNodeSeed(Cylinder, Folder + "/cylinder");
    for (int Extra = 0; Extra < 4; ++Extra) qorvex::TLevel_RootObject::Create<qorvex::TLevel_SplitPlane>(Cylinder);
    qorvex::fuzz::SaveNodeSeed(Cylinder, Folder + "/cylinder_surplus");
    while (Cylinder.Children.Count() > 1) Cylinder.Children.DeleteI(1, true);
    qorvex::TLevel_RootObject::Create<qorvex::TLevel_Cube>(Cylinder);
    qorvex::fuzz::SaveNodeSeed(Cylinder, Folder + "/cylinder_cube_cap");
  }
  qorvex::fuzz::SaveSmokeGeneratorSeeds(Folder);
  {
    // A room with a floor and a grass object growing on it.
    qorvex::TLevel_RootObject Room;
    Room.Name = "Room1";
    qorvex::TLevel_RootObject::Create<qorvex::TLevel_Plane>(Room)->Name = "Floor";
    auto* Grass = qorvex::TLevel_RootObject::Create<qorvex::TLevel_GrasObject>(Room);
    Grass->SetPosition({1, 0, 1});
    Grass->SetHalfWidth(3);
    Grass->GroundPath = "Room1->Floor";
    Grass->GetGras()->Area = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
    qorvex::fuzz::SaveNodeSeed(Room, Folder + "/grass");
  }
  qorvex::FlushFreedNodes();
  return 0;
}

}  // namespace qorvex::fuzz_seeds::level_records
