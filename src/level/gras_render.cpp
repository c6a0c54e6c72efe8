// TLevel_Gras's drawing: the blade quads of the frame as one GL_QUADS batch.
#include <epoxy/gl.h>

#include "core/engine_options.h"
#include "core/render_view.h"
#include "level/gras.h"
#include "level/surface_textures.h"

namespace qorvex {

namespace {

// Binds texture 1 on unit 0 with its wrap mode; 2D texturing stays off when it cannot be bound.
void BindBladeTexture(TLevel_Gras& Gras) {
  glActiveTexture(GL_TEXTURE0);
  if (!Gras.DoTexture1 || Gras.Texture1Pool == nullptr ||
      BindSurfaceTexture(*Gras.Texture1Pool, Gras.Texture1Name) == nullptr) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  const GLint Wrap = Gras.ClampTexture1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, Wrap);
}

}  // namespace

void TLevel_Gras::DoRender(double DeltaTime, double TotalTime) {
  if (!IsVisible || !EngineOptions.bRenderGras) return;
  TLevel_SimpleObject::DoRender(DeltaTime, TotalTime);
  BindBladeTexture(*this);
  const TRenderView View = DrawingView();
  BuildBladeQuads(View.Position, View.Angles, TotalTime, FrameQuads_);

  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBegin(GL_QUADS);
  for (const TGrasQuad& Quad : FrameQuads_) {
    glColor4d(Quad.Color.x, Quad.Color.y, Quad.Color.z, Quad.Color.w);
    for (const TGrasCorner& Corner : Quad.Corners) {
      glTexCoord2d(Corner.S, Corner.T);
      glVertex3d(Corner.Position.x, Corner.Position.y, Corner.Position.z);
    }
  }
  glEnd();
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
}

}  // namespace qorvex
