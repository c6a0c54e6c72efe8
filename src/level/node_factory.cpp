/*
 * Maps a stored type id to a new level node by scanning a constant table of ids and function
 * pointers. One template supplies the creator for each row, which gives unrelated constructors a
 * common signature. The scan keeps no state, and reading the new node's record is left to the
 * caller.
 */
#include "level/node_factory.h"

#include "level/circle.h"
#include "level/cube.h"
#include "level/cylinder.h"
#include "level/gras.h"
#include "level/gras_object.h"
#include "level/lens_flare.h"
#include "level/level_object.h"
#include "level/light.h"
#include "level/path_node.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/position_marker.h"
#include "level/root_object.h"
#include "level/sheet.h"
#include "level/simple_object.h"
#include "level/smoke_generator.h"
#include "level/sound_ermitter.h"
#include "level/split_plane.h"
#include "level/stairs.h"

namespace qorvex {

namespace {

// Goes through the root class's template even where T has its own Create. A path node made here
// therefore skips TLevel_PathNode::Create and has UniqueID 0 until ReadData sets one.
template <class T>
TLevel_RootObject* CreateUnder(TLevel_RootObject& Parent) {
  return TLevel_RootObject::Create<T>(Parent);
}

constexpr TNodeFactoryRow kNodeFactory[] = {
    {1, &CreateUnder<TLevel_RootObject>},
    {2, &CreateUnder<TLevel_SimpleObject>},
    {3, &CreateUnder<TLevel_Polygon>},
    {4, &CreateUnder<TLevel_Plane>},
    {5, &CreateUnder<TLevel_SplitPlane>},
    {6, &CreateUnder<TLevel_Gras>},
    {1000, &CreateUnder<TLevel_Object>},
    {1001, &CreateUnder<TLevel_Cube>},
    {1002, &CreateUnder<TLevel_Sheet>},
    {1003, &CreateUnder<TLevel_Stairs>},
    {1004, &CreateUnder<TLevel_Circle>},
    {1005, &CreateUnder<TLevel_Cylinder>},
    {1006, &CreateUnder<TLevel_GrasObject>},
    {5000, &CreateUnder<TLevel_PositionMarker>},
    {5001, &CreateUnder<TLevel_Light>},
    {5002, &CreateUnder<TLevel_LensFlare>},
    {5004, &CreateUnder<TLevel_SoundErmitter>},
    {5005, &CreateUnder<TLevel_PathNode>},
    {5050, &CreateUnder<TSmokeGenerator>},
};

}  // namespace

std::span<const TNodeFactoryRow> NodeFactoryRows() { return kNodeFactory; }

TLevel_RootObject* CreateNodeOfType(int32_t TypeID, TLevel_RootObject& Parent) {
  // The first match wins, so a second row with the same id would not be reached.
  for (const TNodeFactoryRow& Row : kNodeFactory) {
    if (Row.TypeID == TypeID) return Row.Create(Parent);
  }
  return nullptr;
}

}  // namespace qorvex
