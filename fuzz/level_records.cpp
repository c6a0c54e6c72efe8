// Reads arbitrary bytes as a node record into a fresh root, writes the tree, and checks that the
// written record reads back whole and writes the same bytes again. Then the grass of the tree read
// grows (the tree as the one room), and every placed object runs the operations that need no GL
// and every grass field its blade pass.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "core/engine_options.h"
#include "level/cube.h"
#include "level/cylinder.h"
#include "level/gras_object.h"
#include "level/level_object.h"
#include "level/root_object.h"
#include "level/sheet.h"
#include "level/stairs.h"
#include "node_records.h"

namespace qorvex::fuzz_target::level_records {

namespace {

// The object's operations; subclasses add their own below the common ones.
void RunObjectOperations(qorvex::TLevel_Object& Object) {
  Object.ApplyPosition();
  Object.UpdateCollision();
  Object.UpdateTextures(-1);
  Object.VectorCollide({-1, -2, -3}, {4, 5, 6});
  Object.AddRotation(10, 20, 30);
  std::unique_ptr<qorvex::TLevel_RootObject> Fresh = Object.CreateLike();
  Fresh->Assign(&Object, false);
  qorvex::TMemoryStream Stream;
  qorvex::TStreamWriter Writer(Stream);
  Object.WriteData(Writer);
  if (auto* Cube = dynamic_cast<qorvex::TLevel_Cube*>(&Object)) {
    Cube->BuildFaceCollision();
    Cube->IsPointInCube(Cube->Position);
  }
  if (auto* Sheet = dynamic_cast<qorvex::TLevel_Sheet*>(&Object)) Sheet->SetSheetColor({1, 0, 0, 1});
  if (auto* Stairs = dynamic_cast<qorvex::TLevel_Stairs*>(&Object)) Stairs->SetStepCount(Stairs->StepCount - 1);
  if (auto* Cylinder = dynamic_cast<qorvex::TLevel_Cylinder*>(&Object)) {
    Cylinder->Segments /= 2;  // the next placing frees the surplus elements
    Cylinder->ApplyPosition();
  }
  if (auto* Gras = dynamic_cast<qorvex::TLevel_GrasObject*>(&Object)) Gras->SetGrasColor({0, 1, 0, 1});
}

void WalkObjects(qorvex::TLevel_RootObject& Node) {
  if (auto* Object = dynamic_cast<qorvex::TLevel_Object*>(&Node)) RunObjectOperations(*Object);
  std::vector<qorvex::TGrasQuad> Quads;
  if (auto* Gras = dynamic_cast<qorvex::TLevel_Gras*>(&Node)) Gras->BuildBladeQuads({1, 2, 3}, {30, 60, 0}, 1, Quads);
  for (int Index = 0; Index < Node.Children.Count(); ++Index) {
    WalkObjects(*Node.Children.ItemI(Index));
  }
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  qorvex::fuzz::CheckNodeRoundTrip<qorvex::TLevel_RootObject>(Data, Size);
  qorvex::TMemoryStream Input(Data, static_cast<int64_t>(Size));
  auto Root = std::make_unique<qorvex::TLevel_RootObject>();
  Root->LoadFromStream(Input);
  qorvex::EngineOptions.bRenderGras = true;
  qorvex::TLevel_RootObject* const Rooms[] = {Root.get()};
  qorvex::GenerateGrass(Rooms);
  WalkObjects(*Root);
  Root.reset();
  qorvex::FlushFreedNodes();
  return 0;
}

}  // namespace qorvex::fuzz_target::level_records
