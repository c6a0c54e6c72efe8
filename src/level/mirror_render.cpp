// The mirror pass: the scene seen in each mirror in view, drawn into its reflection texture
// before the level's frame.
//
// Drawn in part: an update draws, clears and copies only the texels that drawing the mirror in
// this view samples (reflection_area.h) when the mirror's next drawing is sure to follow an update
// in the same view: every call updates it (iReflectUpdateCount 0 now and at the call before), no
// other mirror's reflection can show it, and it stands where its last update saw it. Any doubt
// draws the whole texture. The texels outside the part keep an older reflection, which only the
// developer key's MirrorsEnabled 0 ("the last texture") can show.
#include "level/mirror_render.h"

#include <epoxy/gl.h>

#include <array>
#include <limits>
#include <memory>
#include <optional>

#include "core/engine_options.h"
#include "core/frustum.h"
#include "core/render_view.h"
#include "core/script_event.h"
#include "level/frame_to_texture_copy.h"
#include "level/level.h"
#include "level/node_walk.h"
#include "level/reflection_area.h"
#include "level/reflection_texture_size.h"
#include "platform/gl_texture_support.h"

namespace qorvex {

int32_t ReflectionFrameCounter = 0;

namespace {

// iReflectUpdateCount at the last call of RenderReflections: a count changed since then may
// have left a mirror without updates that its texture's part did not foresee.
int32_t ReflectUpdateCountSeen = 0;

}  // namespace

void ResetReflectionFrameCounter() {
  ReflectionFrameCounter = 0;
  ReflectUpdateCountSeen = EngineOptions.iReflectUpdateCount;
}

namespace {

// A plane that every portal of a map passes.
constexpr TVec4d kOpenClipPlane{1, 0, 0, 100000};

void SetClipPlane(const TVec4d& Plane) {
  const std::array<GLdouble, 4> Equation = {Plane.x, Plane.y, Plane.z, Plane.w};
  glClipPlane(GL_CLIP_PLANE0, Equation.data());
}

// The mirror transform of steps with DoScaleReflection: the reflection about the plane with the
// constant D, or the mirror's scale.
void MultiplyMirrorTransform(const TLevel_Polygon& Mirror, double D) {
  if (Mirror.UseCalReflectMatrix) {
    const TMatrix4d Reflection =
        Matrix4dReflection({Mirror.Normal.x, Mirror.Normal.y, Mirror.Normal.z, D});
    glMultMatrixd(Reflection.data());
  } else {
    const TVec3f& S = Mirror.MirrorMatrixScale;
    glScaled(S.x, S.y, S.z);
  }
}

// The list whose mirrors RenderReflections updates for Room.
TLevel_RootObject* MirrorList(const TLevel& Level, TLevelRoom& Room) {
  return Level.UseRenderLists != 0 ? Room.ReflectElements.get() : Room.Geometry.Get();
}

// Whether a mirror other than Mirror has a pass: drawn in its reflection, Mirror samples its
// texture where this frame's view of Mirror tells nothing about.
bool AnotherMirrorHasAPass(const TLevel& Level, const TLevel_Polygon& Mirror) {
  bool Found = false;
  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms) {
    TLevel_RootObject* List = MirrorList(Level, *Room);
    if (List == nullptr) continue;
    ForEachNode(*List, [&Found, &Mirror](TLevel_RootObject& Node) {
      const auto* Other = dynamic_cast<const TLevel_Polygon*>(&Node);
      Found = Found || (Other != nullptr && Other != &Mirror && Other->IsMirror());
    });
    if (Found) return true;
  }
  return false;
}

// The part of Mirror's first texture that this update may draw alone (see the header comment);
// none for the whole texture.
std::optional<TTexelArea> ReflectionUpdatePart(const TLevel& Level, const TLevel_Polygon& Mirror,
                                               const TRenderView& View) {
  if (EngineOptions.iReflectUpdateCount != 0 || ReflectUpdateCountSeen != 0 ||
      Mirror.ReflectionUpdatedVertices != Mirror.Vertices || AnotherMirrorHasAPass(Level, Mirror)) {
    return std::nullopt;
  }
  return SampledReflectionArea(Mirror, View, Mirror.ReflectionTexSize);
}

}  // namespace

TVec4d MirrorClipPlane(const TLevel_Polygon& Mirror, const TVec3d& CameraPos) {
  const bool Behind = Mirror.DistanceFromPlane(CameraPos) < 0;
  const bool Inverted = Mirror.InverseClipPlane != (Mirror.TwoSidedReflection && Behind);
  TVec4d Plane = Inverted ? Mirror.GetInversedClipPlane()
                          : TVec4d{Mirror.Normal.x, Mirror.Normal.y, Mirror.Normal.z,
                                   Mirror.HesseDeterminate};
  if (Mirror.ReflectClipOffset != 0) {
    const double Scale = 1 + (Inverted ? -Mirror.ReflectClipOffset : Mirror.ReflectClipOffset);
    Plane.x *= Scale;
    Plane.y *= Scale;
    Plane.z *= Scale;
  }
  return Plane;
}

TVec3d MirrorEye(const TLevel_Polygon& Mirror, const TVec3d& CameraPos) {
  TVec3d Eye = CameraPos;
  if (Mirror.DoScaleReflection && Mirror.UseCalReflectMatrix) {
    return Vec3dSub(Eye, Vec3dScale(Mirror.Normal, 2 * Mirror.DistanceFromPlane(Eye)));
  }
  if (Mirror.DoScaleReflection) {
    const TVec3f& S = Mirror.MirrorMatrixScale;
    if (S.x != 0) Eye.x /= S.x;
    if (S.y != 0) Eye.y /= S.y;
    if (S.z != 0) Eye.z /= S.z;
  }
  if (!Mirror.UseCalReflectMatrix && Mirror.Vertices.size() >= 2) {
    const TVec3d& V = Mirror.Vertices[0];
    const TVec3f& T = Mirror.MirrorMatrixTranslate;
    Eye = Vec3dSub(Eye, {V.x * T.x, V.y * T.y, V.z * T.z});
  }
  return Eye;
}

void TLevel::SaveMirrorStates() {
  for (TLevel_Portal* Portal : Portals->Items()) Portal->Visited = 0;
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    Room->MirrorSavedState = Room->LevelRoomState;
    Room->MirrorSavedEntry = Room->Entry;
    Room->LevelRoomState = 0;
  }
}

void TLevel::RestoreMirrorStates() {
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    Room->LevelRoomState = Room->MirrorSavedState;
    Room->Entry = Room->MirrorSavedEntry;
  }
}

void TLevel::RenderReflections(TLevelRoom& Room, bool WithDisplayLists, double DeltaTime,
                               double TotalTime) {
  const TRenderView View = DrawingView();
  if (View.Frustum != nullptr) View.Frustum->CalculateFromGL();
  TLevel_RootObject* List = MirrorList(*this, Room);
  bool Drew = false;
  if (List != nullptr) {
    const TMirrorContext Context{Room, View, WithDisplayLists, DeltaTime, TotalTime};
    ForEachNode(*List, [&](TLevel_RootObject& Node) {
      auto* Mirror = dynamic_cast<TLevel_Polygon*>(&Node);
      if (Mirror == nullptr || !Mirror->IsMirror()) return;
      Drew = RenderMirror(*Mirror, false, Context) || Drew;
      if (Mirror->ReflectionType != 4 || EngineOptions.iUseShaders != 1) return;
      // The second texture holds the view from the other side.
      Mirror->DoScaleReflection = !Mirror->DoScaleReflection;
      Mirror->InverseClipPlane = !Mirror->InverseClipPlane;
      Drew = RenderMirror(*Mirror, true, Context) || Drew;
      Mirror->DoScaleReflection = !Mirror->DoScaleReflection;
      Mirror->InverseClipPlane = !Mirror->InverseClipPlane;
    });
  }
  if (Drew) {
    ReflectionFrameCounter = 0;
  } else if (ReflectionFrameCounter < std::numeric_limits<int32_t>::max()) {
    ++ReflectionFrameCounter;
  }
  ReflectUpdateCountSeen = EngineOptions.iReflectUpdateCount;
}

bool TLevel::RenderMirror(TLevel_Polygon& Mirror, bool Second, const TMirrorContext& Context) {
  const TRenderView& View = Context.View;
  // Textures are made at the size rule's value and made again when that changes (a resized
  // window, or a script that changed the requested size).
  const TReflectionTextureSize Size = ReflectionTextureSize(
      std::max<int16_t>(Mirror.ReflectionTexWidth, 2),
      std::max<int16_t>(Mirror.ReflectionTexHeight, 2), View.ViewportWidth, View.ViewportHeight,
      MaxTextureSizeWhileDrawing());
  const uint32_t& Texture = Second ? Mirror.ReflectionTexture2 : Mirror.ReflectionTexture;
  if (Texture == 0 || Size != Mirror.ReflectionTexSize) Mirror.CreateReflectionTextures();

  if (EngineOptions.iReflectUpdateCount > ReflectionFrameCounter || MirrorsEnabled == 0 ||
      Mirror.ReflectionVisible == 0 || Mirror.Vertices.size() < 2 ||
      (Mirror.DoCullFace && Mirror.DistanceFromPlane(View.Position) < 0)) {
    return false;
  }
  RunScriptEvent(&Mirror, Mirror.BeforeMirrorScript);
  const TReflectionTextureSize Drawn = Mirror.ReflectionTexSize;
  const TTexelArea Whole{0, 0, Drawn.Width, Drawn.Height};
  const std::optional<TTexelArea> Part = Second ? std::nullopt : ReflectionUpdatePart(*this, Mirror, View);
  const TTexelArea Area = Part.value_or(Whole);
  const bool InPart = Area != Whole;
  if (!Second) Mirror.ReflectionUpdatedVertices = Mirror.Vertices;
  // The whole frame buffer is cleared: a renderer clears it whole at the start of its scene for
  // nothing, while a clear held to a part is drawn.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (InPart) {
    glPushAttrib(GL_SCISSOR_BIT);
    glScissor(Area.X, Area.Y, Area.Width, Area.Height);
    glEnable(GL_SCISSOR_TEST);
  }
  glViewport(0, 0, Drawn.Width, Drawn.Height);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);

  const TVec4d Clip = MirrorClipPlane(Mirror, View.Position);
  SetClipPlane(Clip);
  if (Mirror.UseBeforeReflectClip) {
    glEnable(GL_CLIP_PLANE0);
  } else {
    glDisable(GL_CLIP_PLANE0);
  }
  if (Mirror.DoScaleReflection) glCullFace(GL_FRONT);
  ReflectionScaled = Mirror.DoScaleReflection;

  // The skybox turned by the camera and mirrored, without translation.
  glLoadIdentity();
  glRotated(View.Angles.x, 1, 0, 0);
  glRotated(View.Angles.y, 0, 1, 0);
  glRotated(View.Angles.z, 0, 0, 1);
  if (Mirror.DoScaleReflection) MultiplyMirrorTransform(Mirror, 0);
  glDisable(GL_CLIP_PLANE0);
  glRotated(-View.Angles.z, 0, 0, 1);
  DrawSkyBox(false, false, Context.DeltaTime, Context.TotalTime, true, 0.0);
  glRotated(View.Angles.z, 0, 0, 1);
  if (Mirror.UseBeforeReflectClip) glEnable(GL_CLIP_PLANE0);

  glLoadMatrixf(View.Matrix.data());
  if (Mirror.DoScaleReflection) MultiplyMirrorTransform(Mirror, Mirror.HesseDeterminate);
  if (!Mirror.UseCalReflectMatrix) {
    const TVec3d& V = Mirror.Vertices[0];
    const TVec3f& T = Mirror.MirrorMatrixTranslate;
    glTranslated(V.x * T.x, V.y * T.y, V.z * T.z);
  }
  SetClipPlane(Clip);
  RenderingMirror = true;

  TLevelRoom& Room = Context.Room;
  if (!Context.WithDisplayLists) {
    Mirror.SetIsVisible(false);
    Room.Root->DoRender(Context.DeltaTime / 2, Context.TotalTime);
    Mirror.SetIsVisible(true);
    if (Room.OnRender) {
      Room.OnRender(&Room, &Room, Context.DeltaTime, Context.TotalTime, Mirror.DoScaleReflection);
    }
  } else if (UseRenderLists != 0 && View.Frustum != nullptr) {
    SaveMirrorStates();
    // The mirror's view: the frustum of the mirrored camera set up above. The walk looks from
    // the mirrored eye, on whose side of each portal the reflected view lies; from the camera
    // itself a mirror seen through a portal would never show the camera's room. An update in
    // part looks through that part alone.
    TFrustum MirrorFrustum;
    MirrorFrustum.CalculateFromGLDrawable();
    const TVec3d Eye = MirrorEye(Mirror, View.Position);
    TraverseFromMirror(Room, Eye, MirrorFrustum, nullptr, kOpenClipPlane, 2);
    Room.LevelRoomState = kRoomVisible;
    bool First = true;
    for (const std::unique_ptr<TLevelRoom>& Each : Rooms) {
      if (Each->LevelRoomState != kRoomVisible) continue;
      const TFrustum Seen = RoomFrustum(*Each, MirrorFrustum, Eye);
      DrawRoomIntoMirror(*Each, Mirror, First, Context, &Seen);
      First = false;
    }
    RestoreMirrorStates();
  } else {
    DrawRoomIntoMirror(Room, Mirror, true, Context, nullptr);
  }

  RenderingMirror = false;
  ++RenderPassCount;
  glDisable(GL_CLIP_PLANE0);
  if (Mirror.DoScaleReflection) glCullFace(GL_BACK);
  if (InPart) glPopAttrib();
  RunScriptEvent(&Mirror, Mirror.AfterMirrorScript);

  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, Second ? Mirror.ReflectionTexture2 : Mirror.ReflectionTexture);
  CopyFrameAreaToTexture(Area.X, Area.Y, Area.Width, Area.Height);
  glBindTexture(GL_TEXTURE_2D, 0);
  glViewport(0, 0, View.ViewportWidth, View.ViewportHeight);
  return true;
}

void TLevel::DrawRoomIntoMirror(TLevelRoom& Room, TLevel_Polygon& Mirror, bool WithActors,
                                const TMirrorContext& Context, const TFrustum* Seen) {
  const double DeltaTime = Context.DeltaTime, TotalTime = Context.TotalTime;
  if (Seen != nullptr) {
    Room.CallDisplayListSeen(*Seen);
  } else if (Room.DisplayList != 0) {
    glCallList(Room.DisplayList);
  }
  if (EngineOptions.bReflectSmoke && Room.Positions) Room.Positions->DoRender(DeltaTime, TotalTime);
  TLevelRoom::ShowSurfacesByBlending(Room.ShaderElements.get(), false);
  TLevelRoom::ShowSurfacesByBlending(Room.ReflectElements.get(), false);
  Mirror.SetIsVisible(false);
  Room.ShaderElements->DoRender(DeltaTime, TotalTime);
  Room.ReflectElements->DoRender(DeltaTime, TotalTime);
  TLevelRoom& MirrorRoom = Context.Room;
  if (WithActors && MirrorRoom.OnRender) {
    MirrorRoom.OnRender(&MirrorRoom, &MirrorRoom, DeltaTime, TotalTime, Mirror.DoScaleReflection);
  }
  TLevelRoom::ShowSurfacesByBlending(Room.BlendedElements.get(), true);
  Mirror.SetIsVisible(false);
  // Smoke reaches a reflection through the Positions group only.
  Room.RenderBlendedSeen(Seen, false, DeltaTime, TotalTime);
  Mirror.SetIsVisible(true);
}

}  // namespace qorvex
