// The shader and reflection steps of TLevel_Polygon::Render: texture 1's height and normal maps
// and the reflection textures for a linked shader, the projective reflection of mirrors, and the
// geometry and sampler units handed to the shader.
#include <epoxy/gl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/engine_options.h"
#include "core/render_view.h"
#include "core/resource_names.h"
#include "core/script_event.h"
#include "level/polygon.h"
#include "level/polygon_texture_units.h"
#include "level/surface_shader.h"
#include "level/surface_textures.h"

namespace qorvex {

namespace {

void ActivateUnit(int Unit) { glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(Unit)); }

// The sub-texture Role of texture 1 ("<Texture1Name>/SUBTEXTURE.<Role>") on the active unit,
// wrapped as texture 1.
void BindTexture1Map(TLevel_Polygon& P, std::string_view Role) {
  if (P.Texture1Pool == nullptr) return;  // texture 1 is a menu texture
  std::string Name = P.Texture1Name;
  Name.append(kSubTextureSeparator).append(kSubTextureMarker).append(Role);
  TglBitmap2D* Map = BindSurfaceTexture(*P.Texture1Pool, Name);
  if (Map == nullptr) return;
  const GLenum Wrap = P.ClampTexture1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  Map->SetWrapOfBound(Wrap, Wrap, Wrap);
}

// Texture on Unit, enabled, between the two reflection scripts.
void BindReflection(TLevel_Polygon& P, int Unit, GLuint Texture) {
  ActivateUnit(Unit);
  glEnable(GL_TEXTURE_2D);
  RunScriptEvent(&P, P.BeforeReflectionScript);
  glBindTexture(GL_TEXTURE_2D, Texture);
  RunScriptEvent(&P, P.AfterReflectionScript);
}

// The unit of a projected reflection: Planned when the shader step gave it one, else Fallback
// with the first reflection texture bound on it.
int ReflectionUnit(TLevel_Polygon& P, int Planned, int Fallback) {
  if (Planned > 0) {
    ActivateUnit(Planned);
    return Planned;
  }
  BindReflection(P, Fallback, P.ReflectionTexture);
  return Fallback;
}

// Texture matrix that maps a world position to where the drawing view's camera shows it in the
// frame, as texture coordinates 0 to 1: the view's own projection, whose ratio need not be the
// viewport's. A projection that cannot exist (no field of view, no depth range) is left out
// rather than sent as a GL error.
void LoadReflectionTextureMatrix() {
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glTranslated(0.5, 0.5, 0);
  glScaled(0.5, 0.5, 0);
  const TRenderView View = DrawingView();
  if (const std::optional<double> Top = ProjectionTop(View))
    glFrustum(-*Top * View.Aspect, *Top * View.Aspect, -*Top, *Top, View.Near, View.Far);
  glMultMatrixf(View.Matrix.data());
  glMatrixMode(GL_MODELVIEW);
}

// Generation, texture matrix, filters and clamping of the reflection on the active unit.
void ProjectReflection(const TLevel_Polygon& P) {
  EnableTexGen(P.ReflectGenFlags, {P.ReflectGenSMode, P.ReflectGenTMode, P.ReflectGenRMode, P.ReflectGenQMode},
               true);
  if ((P.ReflectGenFlags & 0x0F) == 0) LoadReflectionTextureMatrix();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

TVec4d Direction(const TVec3d& V) { return Vec3dToVec4d(V, 0); }

}  // namespace

void UseShaderMaps(TLevel_Polygon& P, TUnitPlan& Plan) {
  const TSurfaceShader& Shader = *P.LinkedShaderObject;
  Plan.HeightUnit = 0;
  if (Shader.HasTexture1Height()) {
    ActivateUnit(1);
    RunScriptEvent(&P, P.BeforeHeightMapScript);
    BindTexture1Map(P, kSubTextureHeightMap);
    RunScriptEvent(&P, P.AfterHeightMapScript);
    Plan.HeightUnit = 1;
  }
  if (Shader.HasTexture1Normal()) {
    Plan.NormalUnit = Plan.HeightUnit == 1 ? 2 : 1;
    ActivateUnit(Plan.NormalUnit);
    RunScriptEvent(&P, P.BeforeNormalMapScript);
    BindTexture1Map(P, kSubTextureNormalMap);
    RunScriptEvent(&P, P.AfterNormalMapScript);
  }
  int NextUnit = 1 + Plan.HeightUnit + (Plan.NormalUnit > 0 ? 1 : 0);
  if (P.ReflectionTexture != 0 && Shader.HasTexture1Reflect()) {
    Plan.ReflectUnit = NextUnit++;
    BindReflection(P, Plan.ReflectUnit, P.ReflectionTexture);
  }
  if (P.ReflectionTexture2 != 0 && Shader.HasTexture1Reflect2()) {
    Plan.Reflect2Unit = NextUnit;
    BindReflection(P, Plan.Reflect2Unit, P.ReflectionTexture2);
  }
}

void UseProjectiveReflection(TLevel_Polygon& P, TUnitPlan& Plan) {
  const bool Texture1 = Plan.Tex1Unit == 0;
  Plan.ReflectUnit = ReflectionUnit(P, Plan.ReflectUnit, Texture1 ? 1 : 0);
  ProjectReflection(P);
  if (P.ReflectionType != 4) return;
  // Without a shader the second unit shows the first reflection texture.
  Plan.Reflect2Unit = ReflectionUnit(P, Plan.Reflect2Unit, Texture1 ? 2 : 1);
  ProjectReflection(P);
}

void SetShaderGeometry(TLevel_Polygon& P, const TUnitPlan& Plan) {
  TSurfaceShader& Shader = *P.LinkedShaderObject;
  // Fewer than three vertices, or vertices 1 and 2 equal: zero tangent and binormal.
  TVec3d Tangent{};
  if (P.Vertices.size() >= 3) Tangent = Vec3dNormalize(Vec3dSub(P.Vertices[2], P.Vertices[1]));
  const TVec3d BiNormal = Vec3dCross(Tangent, P.Normal);
  Shader.SetGeometryVectors(Direction(P.Normal), Direction(Tangent), Direction(BiNormal));
  // An absent texture 1 or reflection reaches its sampler as unit 0, like every other absent map.
  Shader.SetTextureUnits(std::max(Plan.Tex1Unit, 0), Plan.HeightUnit, Plan.NormalUnit, std::max(Plan.ReflectUnit, 0),
                         Plan.Reflect2Unit, 0, 0, 0, 0);
  if (Shader.HasReflecMatrix()) Shader.SetMatrix("qor_Object_Prop_ReflecMatrix", DrawingView().Matrix);
  Shader.SetReflection(P.ReflectionType);
}

void DisableReflectionTexGen(const TLevel_Polygon& P, const TUnitPlan& Plan) {
  if ((P.ReflectGenFlags & 0x0F) == 0) return;
  if (Plan.ReflectUnit != kNoUnit) {
    ActivateUnit(Plan.ReflectUnit);
    DisableTexGen(P.ReflectGenFlags);
  }
  if (Plan.Reflect2Unit > 0) {
    ActivateUnit(Plan.Reflect2Unit);
    DisableTexGen(P.ReflectGenFlags);
  }
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace qorvex
