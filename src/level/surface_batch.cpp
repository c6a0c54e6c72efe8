#include "level/surface_batch.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <typeinfo>
#include <vector>

#include "core/vector_math.h"
#include "level/cube.h"
#include "level/level_object.h"
#include "level/node_walk.h"
#include "level/plane.h"

namespace qorvex {

namespace {

// Nothing of Surface itself can run a script or an event while it is drawn.
bool RunsNothing(const TLevel_SimpleObject& Surface) {
  if (!Surface.BeforeRenderScript.empty() || !Surface.AfterRenderScript.empty()) return false;
  const auto* Polygon = dynamic_cast<const TLevel_Polygon*>(&Surface);
  if (Polygon == nullptr) return true;
  return Polygon->DrawRunsNoScript() && !Polygon->OnRender;
}

// Drawing Node and its subtree runs no script or event: surfaces and cubes without any, plain
// groups and composite objects. Other kinds of node are not looked into and count as running.
bool SubtreeRunsNothing(TLevel_RootObject& Node) {
  bool Quiet = true;
  ForEachNode(Node, [&Quiet](TLevel_RootObject& Each) {
    if (const auto* Surface = dynamic_cast<const TLevel_SimpleObject*>(&Each)) {
      Quiet = Quiet && RunsNothing(*Surface);
    } else if (const auto* Cube = dynamic_cast<const TLevel_Cube*>(&Each)) {
      Quiet = Quiet && typeid(Each) == typeid(TLevel_Cube) && Cube->BeforeRenderScript.empty() &&
              Cube->AfterRenderScript.empty();
    } else {
      Quiet = Quiet && (typeid(Each) == typeid(TLevel_RootObject) || typeid(Each) == typeid(TLevel_Object));
    }
  });
  return Quiet;
}

// A visible textured plane whose drawing is texture 1, its lightmap (already looked up), the
// object's colour and culling, and nothing else.
TLevel_Plane* BatchablePlane(TLevel_RootObject& Node) {
  if (typeid(Node) != typeid(TLevel_Plane)) return nullptr;
  auto& Plane = static_cast<TLevel_Plane&>(Node);
  const bool Texture2 = Plane.DoTexture2 && Plane.Texture2Pool != nullptr;
  const bool LightmapReady = !Plane.DoLightmap || Plane.LightmapPool == nullptr ||
                             (Plane.CachedLightmap != nullptr && Plane.CachedLightmapName == Plane.LightmapName);
  if (!Plane.IsVisible || !Plane.Textured || Plane.BoundsVisible != 0 || Plane.Vertices.size() < 3 ||
      Plane.Children.Count() != 0 ||
      Plane.ShaderActive || Plane.LinkedShaderObject != nullptr || Plane.DoBlending || Plane.DoPolygonOffset ||
      Plane.DoLightmapOffset || Texture2 || (Plane.Tex1GenFlags & 0x0F) != 0 || Plane.IsMirror() ||
      Plane.TagOneI == 2 || !LightmapReady) {
    return nullptr;
  }
  return &Plane;
}

// A plane drawn on its own whose drawing lies on its polygon: no children and no shader that
// could move its vertices.
TLevel_Plane* LonePlane(TLevel_RootObject& Node) {
  if (typeid(Node) != typeid(TLevel_Plane)) return nullptr;
  auto& Plane = static_cast<TLevel_Plane&>(Node);
  if (Plane.Children.Count() != 0 || Plane.ShaderActive || Plane.LinkedShaderObject != nullptr) return nullptr;
  return &Plane;
}

// Everything the drawing state of a batchable plane depends on.
auto StateOf(const TLevel_Plane& P) {
  const bool Lightmap = P.DoLightmap && P.LightmapPool != nullptr;
  return std::make_tuple(P.DoTexture1, P.Texture1Pool, P.Texture1Name, P.ClampTexture1, Lightmap,
                         Lightmap ? P.CachedLightmap : nullptr, P.DoCullFace, P.Color.x, P.Color.y, P.Color.z,
                         P.Color.w);
}

// Two visible polygons in one plane (either facing), where their depths can tie; also when
// either has no unit normal to tell.
bool Coplanar(const TLevel_Polygon& A, const TLevel_Polygon& B) {
  constexpr double kTolerance = 1e-6;
  if (A.Vertices.empty() || B.Vertices.empty()) return false;
  for (const TVec3d* Normal : {&A.Normal, &B.Normal}) {
    if (std::fabs(Vec3dDot(*Normal, *Normal) - 1) > 1e-3) return true;
  }
  const double Facing = Vec3dDot(A.Normal, B.Normal);
  if (std::fabs(std::fabs(Facing) - 1) > kTolerance) return false;
  return std::fabs(Vec3dDot(A.Normal, Vec3dSub(B.Vertices.front(), A.Vertices.front()))) <= kTolerance;
}

// The boxes around the vertices of A and B lie apart by more than kTolerance on some axis: the
// polygons cover no point in common, so no pixel can be drawn by both.
bool ApartInSpace(const TLevel_Polygon& A, const TLevel_Polygon& B) {
  constexpr double kTolerance = 1e-6;
  for (double TVec3d::*Axis : {&TVec3d::x, &TVec3d::y, &TVec3d::z}) {
    const auto Extent = [Axis](const TLevel_Polygon& P) {
      const auto [Least, Most] = std::minmax_element(
          P.Vertices.begin(), P.Vertices.end(),
          [Axis](const TVec3d& U, const TVec3d& V) { return U.*Axis < V.*Axis; });
      return std::make_pair((*Least).*Axis, (*Most).*Axis);
    };
    const auto [LeastA, MostA] = Extent(A);
    const auto [LeastB, MostB] = Extent(B);
    if (MostA + kTolerance < LeastB || MostB + kTolerance < LeastA) return true;
  }
  return false;
}

// Batches change the order among the group's surfaces: only where no batched polygon shares its
// plane with a visible polygon drawn in another draw and overlaps it, so that no depth tie can
// be decided the other way. Owner[i]: the batch of child i, or -1.
bool OrderIsFree(const std::vector<TLevel_RootObject*>& Children, const std::vector<int>& Owner) {
  struct TDrawn {
    const TLevel_Polygon* Polygon;
    int Draw;  // the batch, or -1 - the child's index for one drawn on its own
  };
  std::vector<TDrawn> Drawn;
  for (size_t i = 0; i < Children.size(); ++i) {
    const int Draw = Owner[i] >= 0 ? Owner[i] : -1 - static_cast<int>(i);
    ForEachNode(*Children[i], [&Drawn, Draw](TLevel_RootObject& Each) {
      const auto* Polygon = dynamic_cast<const TLevel_Polygon*>(&Each);
      if (Polygon != nullptr && Polygon->IsVisible) Drawn.push_back({Polygon, Draw});
    });
  }
  for (size_t a = 0; a < Drawn.size(); ++a) {
    for (size_t b = a + 1; b < Drawn.size(); ++b) {
      const bool Batched = Drawn[a].Draw >= 0 || Drawn[b].Draw >= 0;
      if (Batched && Drawn[a].Draw != Drawn[b].Draw && Coplanar(*Drawn[a].Polygon, *Drawn[b].Polygon) &&
          !ApartInSpace(*Drawn[a].Polygon, *Drawn[b].Polygon)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void RenderChildrenBatched(TLevel_RootObject& Parent, double DeltaTime, double TotalTime,
                           const TBatchedDrawHook& Around) {
  static const std::vector<TLevel_Polygon*> kOnItsOwn;
  const auto Send = [&Around](const std::vector<TLevel_Polygon*>& Batch, const std::function<void()>& Draw) {
    if (Around) {
      Around(Batch, Draw);
    } else {
      Draw();
    }
  };
  const auto Unchanged = [&] {
    Send(kOnItsOwn, [&] { Parent.TLevel_RootObject::DoRender(DeltaTime, TotalTime); });
  };
  const int Count = Parent.Children.Count();
  std::vector<TLevel_RootObject*> Children;
  Children.reserve(static_cast<size_t>(Count));
  for (int Index = 0; Index < Count; ++Index) {
    TLevel_RootObject* Child = Parent.Children.ItemI(Index);
    if (Child == nullptr || !SubtreeRunsNothing(*Child)) {
      Unchanged();
      return;
    }
    Children.push_back(Child);
  }

  // Batches in the order of their first planes; Owner[i]: the batch of child i, or -1; Leader[i]:
  // whether child i is its batch's first.
  std::vector<std::vector<TLevel_Polygon*>> Batches;
  std::vector<int> Owner(Children.size(), -1);
  std::vector<bool> Leader(Children.size(), false);
  for (size_t i = 0; i < Children.size(); ++i) {
    TLevel_Plane* Plane = BatchablePlane(*Children[i]);
    if (Plane == nullptr) continue;
    size_t Batch = 0;
    while (Batch < Batches.size() &&
           StateOf(static_cast<const TLevel_Plane&>(*Batches[Batch].front())) != StateOf(*Plane)) {
      ++Batch;
    }
    if (Batch == Batches.size()) {
      Batches.emplace_back();
      Leader[i] = true;
    }
    Batches[Batch].push_back(Plane);
    Owner[i] = static_cast<int>(Batch);
  }
  if (!OrderIsFree(Children, Owner)) {
    Unchanged();
    return;
  }

  for (size_t i = 0; i < Children.size(); ++i) {
    TLevel_RootObject* Child = Children[i];
    if (Owner[i] < 0) {
      TLevel_Plane* Lone = LonePlane(*Child);
      Send(Lone != nullptr ? std::vector<TLevel_Polygon*>{Lone} : kOnItsOwn, [&] {
        Child->DoRender(DeltaTime, TotalTime);
        Child->AfterRender();
      });
    } else if (Leader[i]) {
      auto& Plane = static_cast<TLevel_Plane&>(*Child);
      const std::vector<TLevel_Polygon*>& Batch = Batches[static_cast<size_t>(Owner[i])];
      Send(Batch, [&] {
        // The plane's own DoRender without its Render, which the batch replaces.
        Plane.TLevel_Polygon::DoRender(DeltaTime, TotalTime);
        Plane.RenderBatch(Batch);
        Plane.AfterRender();
      });
    }
  }
}

}  // namespace qorvex
