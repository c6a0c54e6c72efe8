#include "level/node_factory.h"

#include "level/circle.h"
#include "level/cube.h"
#include "level/level_object.h"
#include "level/light.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/position_marker.h"
#include "level/root_object.h"
#include "level/sheet.h"
#include "level/simple_object.h"
#include "level/sound_ermitter.h"
#include "level/split_plane.h"

namespace qorvex {

namespace {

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
    {1000, &CreateUnder<TLevel_Object>},
    {1001, &CreateUnder<TLevel_Cube>},
    {1002, &CreateUnder<TLevel_Sheet>},
    {1004, &CreateUnder<TLevel_Circle>},
    {5000, &CreateUnder<TLevel_PositionMarker>},
    {5001, &CreateUnder<TLevel_Light>},
    {5004, &CreateUnder<TLevel_SoundErmitter>},
};

}  // namespace

std::span<const TNodeFactoryRow> NodeFactoryRows() { return kNodeFactory; }

TLevel_RootObject* CreateNodeOfType(int32_t TypeID, TLevel_RootObject& Parent) {
  for (const TNodeFactoryRow& Row : kNodeFactory) {
    if (Row.TypeID == TypeID) return Row.Create(Parent);
  }
  return nullptr;
}

}  // namespace qorvex
