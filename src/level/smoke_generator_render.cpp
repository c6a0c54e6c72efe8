// TSmokeGenerator's drawing: DoRender, the particle batch and the billboards.
//
// All live particles go out in one GL_QUADS batch with one bound texture; the billboard axes are
// read once per frame from the model-view matrix. Nothing here allocates, so a frame costs no
// more than its slot array.
#include <epoxy/gl.h>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "level/smoke_generator.h"
#include "level/surface_textures.h"

namespace qorvex {

namespace {

// Current colour, line, lighting, depth-buffer, accumulation and viewport state. Neither the
// enables, the blend function nor the cull mode are among them: blending and culling stay as
// RenderParticles leaves them.
constexpr GLbitfield kPushedAttributes = GL_CURRENT_BIT | GL_LINE_BIT | GL_LIGHTING_BIT |
                                         GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT |
                                         GL_VIEWPORT_BIT;
static_assert(kPushedAttributes == 0x0B45);

void EnableParticleBlending() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Vertex(const TVec3d& V) { glVertex3d(V.x, V.y, V.z); }

}  // namespace

void TSmokeGenerator::DoRender(double DeltaTime, double TotalTime) {
  RunScriptEvent(this, BeforeRenderScript);
  TLevel_PositionMarker::DoRender(DeltaTime, TotalTime);
  if (Shown == 0) return;
  {
    const TStatisticTimer Timer(SmokeTimeMs);
    if (LastEmitTime == -1) LastEmitTime = TotalTime;
    EnableParticleBlending();
    glDepthMask(GL_FALSE);
    UpdateParticles(DeltaTime, TotalTime);
    RenderParticles();
    glDepthMask(GL_TRUE);
  }
  RunScriptEvent(this, AfterRenderScript);
}

void TSmokeGenerator::RenderParticles() {
  if (TexturePool == nullptr || BindSurfaceTexture(*TexturePool, TextureName) == nullptr) return;
  glPushMatrix();
  glPushAttrib(kPushedAttributes);
  ReadCameraAxes();
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  EnableParticleBlending();
  glBegin(GL_QUADS);
  for (size_t Slot = Particles.size(); Slot-- > 0;) {
    if (Particles[Slot].Alive) DrawParticle(Particles[Slot]);
  }
  glEnd();
  glPopAttrib();
  glPopMatrix();
  // A mirror pass that mirrors the geometry culls front faces (the pushed state does not hold
  // the cull mode).
  if (RenderingMirror && ReflectionScaled) glCullFace(GL_FRONT);
}

void TSmokeGenerator::DrawParticle(const TSmokeParticle& P) const {
  glColor4d(ParticleColor.x, ParticleColor.y, ParticleColor.z, ParticleShownAlpha(P));
  const TVec3d Up = Vec3dScale(CameraUp, P.Size);
  const TVec3d Right = Vec3dScale(CameraRight, P.Size);
  const TVec3d LowerLeft = Vec3dSub(Vec3dSub(P.Position, Up), Right);
  const TVec3d UpperLeft = Vec3dSub(Vec3dAdd(P.Position, Up), Right);
  const TVec3d LowerRight = Vec3dSub(Vec3dAdd(P.Position, Right), Up);
  const TVec3d UpperRight = Vec3dAdd(Vec3dAdd(P.Position, Up), Right);
  const TVec4d& Cell = Atlas[static_cast<size_t>(ParticleAtlasCell(P))];
  glTexCoord3d(Cell.z, Cell.y, 0);
  Vertex(LowerRight);
  glTexCoord3d(Cell.z, Cell.w, 0);
  Vertex(UpperRight);
  glTexCoord3d(Cell.x, Cell.w, 0);
  Vertex(UpperLeft);
  glTexCoord3d(Cell.x, Cell.y, 0);
  Vertex(LowerLeft);
  RenderedVertexCount += 4;
}

void TSmokeGenerator::ReadCameraAxes() {
  GLfloat M[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  CameraRight = {M[0], M[4], M[8]};
  CameraUp = {M[1], M[5], M[9]};
}

}  // namespace qorvex
