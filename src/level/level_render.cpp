// One frame of the level: fog, skybox, the visible rooms' geometry, the actors, then the
// blended surfaces and post-scene effects.
#include <epoxy/gl.h>

#include <optional>

#include "core/engine_options.h"
#include "core/frustum.h"
#include "core/render_view.h"
#include "level/level.h"
#include "level/node_walk.h"
#include "level/position_marker.h"
#include "level/simple_object.h"

namespace qorvex {

namespace {

constexpr GLbitfield kAllBuffers =
    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

// Effects among a blended list's entries (smoke generators) draw only while Shown.
void ShowEffects(TLevel_RootObject& List) {
  ForEachNode(List, [](TLevel_RootObject& Each) {
    if (auto* Marker = dynamic_cast<TLevel_PositionMarker*>(&Each)) Marker->Shown = 1;
  });
}

}  // namespace

void TLevel::DrawSkyBox(bool Rotate, bool LoadIdentity, double DeltaTime, double TotalTime,
                        bool NoDepth, double Scale) {
  const auto* Back = dynamic_cast<const TLevel_SimpleObject*>(SkyBox->GetBack());
  if (Back == nullptr || !Back->IsVisible) return;
  glPushMatrix();
  if (NoDepth) glDisable(GL_DEPTH_TEST);
  // Dropping the current matrix removes the viewer's position, so the sky keeps its distance
  // however far the view moves.
  if (LoadIdentity) glLoadIdentity();
  if (Rotate) {
    // OpenGL applies the last rotation to the vertices first, so the sky turns about y, then x,
    // then z. Scale weakens or strengthens the turn: an angle of 90 with Scale 0.5 turns by 45
    // degrees.
    const TVec3d Angles = DrawingView().Angles;
    glRotated(Scale * Angles.z, 0, 0, 1);
    glRotated(Scale * Angles.x, 1, 0, 0);
    glRotated(Scale * Angles.y, 0, 1, 0);
  }
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
  SkyBox->DoRender(DeltaTime, TotalTime);
  SkyBox->AfterRender();
  if (NoDepth) glEnable(GL_DEPTH_TEST);
  glPopMatrix();
}

void TLevel::Render(const TRenderView& View, bool WithDisplayLists, double DeltaTime,
                    double TotalTime) {
  // Must stand before the drawing calls, since DrawSkyBox takes its angles from DrawingView rather
  // than from a parameter.
  const TDrawingViewScope Drawing(View);
  Fog->DoRender(DeltaTime, TotalTime);
  glClear(kAllBuffers);
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    if (Room->LevelRoomState > 1 || (UseRenderLists == 0 && Room->Enabled != 0)) {
      RenderReflections(*Room, WithDisplayLists, 0.0, TotalTime);
    }
  }
  // The reflection pass may have drawn into these buffers, so they are cleared again before the
  // visible frame starts.
  glClear(kAllBuffers);
  glMatrixMode(GL_MODELVIEW);
  DrawSkyBox(true, true, DeltaTime, TotalTime, true, 1.0);
  // The view matrix has to be loaded before CalculateFromGL, which derives the frustum from the
  // current OpenGL matrices.
  glLoadMatrixf(View.Matrix.data());
  if (View.Frustum != nullptr) View.Frustum->CalculateFromGL();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);

  const bool Lists = UseRenderLists != 0;
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    if (Lists && Room->LevelRoomState == kRoomVisible) {
      // Hidden for now so that a walk from Root does not draw them among the opaque surfaces; the
      // last loop shows them again.
      TLevelRoom::SetSubtreeVisible(Room->PostSceneElements.get(), false);
      TLevelRoom::SetSubtreeVisible(Room->BlendedElements.get(), false);
      if (WithDisplayLists && View.Frustum != nullptr) {
        Room->CallDisplayListSeen(RoomFrustum(*Room, *View.Frustum, View.Position));
      } else {
        Room->RenderGeometry(WithDisplayLists, DeltaTime, TotalTime);
      }
      // BuildDisplayList leaves these surfaces out of the recording, so their unblended ones are
      // drawn here. Without display lists the walk from Root covers them.
      if (WithDisplayLists) {
        TLevelRoom::ShowSurfacesByBlending(Room->ShaderElements.get(), false);
        TLevelRoom::ShowSurfacesByBlending(Room->ReflectElements.get(), false);
        Room->ShaderElements->DoRender(DeltaTime, TotalTime);
        Room->ReflectElements->DoRender(DeltaTime, TotalTime);
      }
    } else if (!Lists && Room->Enabled != 0) {
      Room->RenderGeometry(WithDisplayLists, DeltaTime, TotalTime);
    }
  }

  // The callback runs between the opaque and the blended pass, so what it draws can show through
  // blended surfaces.
  if (OnRender) OnRender(this, nullptr, DeltaTime, TotalTime, false);

  if (!Lists) return;
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    // Blending mixes with what is already in the buffer, so the result depends on the drawing
    // order.
    Room->BlendedElements->Children.SortByDistance(View.Position, -1);
    if (Room->LevelRoomState <= 1) continue;
    TLevelRoom::ShowSurfacesByBlending(Room->BlendedElements.get(), true);
    ShowEffects(*Room->BlendedElements);
    TLevelRoom::SetSubtreeVisible(Room->PostSceneElements.get(), true);
    // Kept outside the if because RenderBlendedSeen gets a pointer to it; a nil pointer stands for
    // a view without a frustum.
    std::optional<TFrustum> Seen;
    if (View.Frustum != nullptr) Seen = RoomFrustum(*Room, *View.Frustum, View.Position);
    Room->RenderBlendedSeen(Seen ? &*Seen : nullptr, true, DeltaTime, TotalTime);
    Room->PostSceneElements->DoRender(DeltaTime, TotalTime);
  }
}

}  // namespace qorvex
