// TLevel_SimpleObject's drawing state: shader, blending, culling, polygon offset and colour,
// set before the children draw and taken back afterwards.
#include <epoxy/gl.h>

#include "core/engine_options.h"
#include "core/render_view.h"
#include "core/script_event.h"
#include "level/simple_object.h"
#include "level/surface_codes.h"
#include "level/surface_shader.h"

namespace qorvex {

namespace {

// Binds the linked shader (looked up when not yet linked; nil when the name is unknown, looked
// up again next time) and hands it the surface's values.
void BindLinkedShader(TLevel_SimpleObject& S, double DeltaTime, double TotalTime) {
  if (S.LinkedShaderObject == nullptr) {
    const TSurfaceShaderSource* Source = SurfaceShaderSource();
    S.LinkedShaderObject = Source != nullptr ? Source->FindShader(S.LinkedShader) : nullptr;
  }
  TSurfaceShader* Shader = S.LinkedShaderObject;
  if (Shader == nullptr) return;
  Shader->Bind();
  Shader->SetLightRoot(EngineLightRoot);
  Shader->SetLights();
  const TRenderView View = DrawingView();
  Shader->SetRenderValues(View.Position, View.Angles, DeltaTime, TotalTime);
  Shader->SetObjectFlags(S.DoLightIntersect, S.DoTexture1, S.DoTexture2, S.DoLightmap);
  Shader->SetUserValues(S.ShVarInt1, S.ShVarInt2, S.ShVarFloat1, S.ShVarFloat2, S.ShVarFloat3, S.ShVarFloat4,
                        S.ShVarInt3, S.ShVarInt4, S.ShVarVec1, S.ShVarVec2, S.ShVarVec3, S.ShVarVec4);
}

}  // namespace

void TLevel_SimpleObject::DoRender(double DeltaTime, double TotalTime) {
  RunScriptEvent(this, BeforeRenderScript);
  if (!IsVisible) return;

  if (ShaderActive && EngineOptions.iUseShaders == 1) {
    BindLinkedShader(*this, DeltaTime, TotalTime);
  } else if (LinkedShaderObject != nullptr) {
    LinkedShaderObject->Unbind();
    LinkedShaderObject = nullptr;
  }

  if (DoBlending) {
    glEnable(GL_BLEND);
    glBlendFunc(BlendFactorToGL(BlendFunc1), BlendFactorToGL(BlendFunc2));
  } else {
    glDisable(GL_BLEND);
  }
  if (DoCullFace) {
    glEnable(GL_CULL_FACE);
  } else {
    glDisable(GL_CULL_FACE);
  }
  if (DoPolygonOffset) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(PolygonOffsetFactor, PolygonOffsetUnits);
  }
  glColor4d(Color.x, Color.y, Color.z, Color.w);

  TLevel_RootObject::DoRender(DeltaTime, TotalTime);
  RunScriptEvent(this, AfterRenderScript);
}

void TLevel_SimpleObject::AfterRender() {
  TLevel_RootObject::AfterRender();
  if (LinkedShaderObject != nullptr) LinkedShaderObject->Unbind();
  if (DoPolygonOffset || DoLightmapOffset) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0, 0);
  }
}

}  // namespace qorvex
