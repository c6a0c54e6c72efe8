// Writes seeds for fuzz_map_package into the folder given as the first argument: map packages
// written by SaveMapPackage (two rooms with a bounds cube, a surface and a start marker, a
// portal, linked path nodes with their route table, a script, in-game menu bytes and a lightmap
// pool), the same map without extras, and an empty level.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "level/cube.h"
#include "level/map_package_writer.h"
#include "level/path_node.h"
#include "level/plane.h"
#include "level/position_marker.h"
#include "script/script_tree.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::map_package {

namespace {

using namespace qorvex;

void AddRoom(TLevel& Level, const std::string& Name, double X, const std::string& Portal) {
  TLevelRoom* Room = Level.AddRoom();
  Room->Root->Name = Name;
  auto* Bounds = TLevel_RootObject::Create<TLevel_Cube>(*Room->Geometry);
  Bounds->SetWidth(8);
  Bounds->SetHeight(8);
  Bounds->SetDepth(8);
  Bounds->SetPosition({X, 0, 0});
  auto* Floor = TLevel_RootObject::Create<TLevel_Plane>(*Room->Geometry);
  Floor->Texture1Package = "Floors";
  Floor->LightmapName = "lm0";
  auto* Start = TLevel_RootObject::Create<TLevel_PositionMarker>(*Room->Positions);
  Start->SetPosition({X, 0, 1});
  Start->SetDirection({1, 0, 0});
  Room->PortalNames = {Portal};
}

void BuildLevel(TLevel& Level) {
  AddRoom(Level, "Hall", 0, "Door");
  AddRoom(Level, "Gallery", 10, "Door");
  TLevel_Portal* Door = Level.Portals->Add();
  Door->Name = "Door";
  Door->RoomAName = "Hall";
  Door->RoomBName = "Gallery";
  Door->Position = {4, 0, 0};
  std::vector<TLevel_PathNode*> Nodes;
  for (int i = 0; i < 3; ++i) {
    Nodes.push_back(TLevel_PathNode::Create(*Level.PathNodes));
    Nodes.back()->SetPosition({i * 4.0, 0, 0});
  }
  Nodes[0]->Links.Add(Nodes[1]);
  Nodes[1]->Links.Add(Nodes[0]);
  Nodes[1]->Links.Add(Nodes[2]);
  for (TLevel_PathNode* Node : Nodes) Level.PathNodeTable->BuildRoutesFrom(Node, Level.PathNodes.get());
  auto Script = std::make_unique<TQorScript_Tree_Entry>();
  Script->Name = "Start";
  Script->Source = "procedure Main; begin end;";
  Level.ScriptTree->RootEntry().AddChild(std::move(Script));
}

// A texture pool package with one (undecodable) texture.
std::string LightmapPool() {
  TFileEngine Package;
  OpenEmptyPackage(Package);
  Package.RootFolder->AddTextFile("ENTRYNAME", "HallLightmaps", 1, false, ccStored);
  TFolderListEntry* Textures = nullptr;
  TFolderListEntry* Texture = nullptr;
  Package.RootFolder->AddFolder("textures", 1, Textures);
  Textures->AddFolder("lm0", 1, Texture);
  Texture->AddTextFile("DATA", "BM", 1, false, ccStored);
  TMemoryStream Bytes;
  Package.SaveToStream(&Bytes);
  return std::string(Bytes.Bytes());
}

std::string MapBytes(TLevel& Level, const TMapPackageExtras& Extras, const std::string& Folder) {
  const std::string Path = Folder + "/map.tmp";
  if (!SaveMapPackage(Level, Extras, Path)) return {};
  TMemoryStream Bytes;
  Bytes.LoadFromFile(Path);
  std::filesystem::remove(Path);
  return std::string(Bytes.Bytes());
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc < 2) return fuzz::WriteSeedFiles(argc, argv, {});
  TLevel Full;
  BuildLevel(Full);
  TMapPackageExtras Extras;
  Extras.IngameMenus = std::string("menus", 5);
  Extras.Lightmaps = {{"Hall", LightmapPool()}};
  TLevel Empty;
  return fuzz::WriteSeedFiles(argc, argv,
                              {MapBytes(Full, Extras, argv[1]), MapBytes(Full, {}, argv[1]),
                               MapBytes(Empty, {}, argv[1])});
}

}  // namespace qorvex::fuzz_seeds::map_package
