#pragma once
// Static surfaces drawn together: when a room's geometry is recorded into its display list, the
// plain textured planes of one group that share every drawing state are sent as one list of
// triangles, where the first of them stands, instead of one draw (and one round of texture-unit
// state) each. Only opaque surfaces without any script, shader, blending, offset, texture 2,
// coordinate generation, reflection, menu texture or event are batched, so what a plane draws
// is the same; what changes is the order among these opaque surfaces, and a group is batched
// only where that order cannot show: no batched plane shares its plane with a polygon drawn in
// another draw (a depth tie there would be decided by the order).
#include <functional>
#include <vector>

#include "level/root_object.h"

namespace qorvex {

class TLevel_Polygon;

// Called for each draw of RenderChildrenBatched, in order: Draw sends it; Batch holds the planes
// it draws, a batch or a childless plane without a shader drawn on its own, whose drawing lies
// on their polygons; it is empty for any other child or group, whose drawing can be anything.
using TBatchedDrawHook =
    std::function<void(const std::vector<TLevel_Polygon*>& Batch, const std::function<void()>& Draw)>;

// Parent's children drawn as TLevel_RootObject::DoRender draws them (DoRender, then AfterRender,
// in list order), the batchable planes with equal drawing state as one draw at the place of the
// first. A group whose children could run a script or an event while drawn is drawn unchanged,
// as one draw. Each draw goes through Around when it is given.
void RenderChildrenBatched(TLevel_RootObject& Parent, double DeltaTime, double TotalTime,
                           const TBatchedDrawHook& Around = nullptr);

}  // namespace qorvex
