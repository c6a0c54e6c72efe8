// TLevel_Polygon's drawing: Render with its texture passes, DrawOutline, ResetTextureUnits.
//
// Immediate mode with the modulate texture environment of the compatibility profile, so that
// level rendering can record a room's drawing into a display list. For the same reason texture
// parameters are set on the texture just bound on the active unit, never through a call that
// queries the current binding and puts it back: while a list is compiled the query answers with
// the binding from before the list, and the list would rebind the wrong texture before drawing.
//
// One Render call assigns the texture units in a local plan (TUnitPlan). Texture 1 goes on unit
// 0; the lightmap on unit 0 without texture 1, else on unit 1; a shader's maps and the mirrors'
// reflections take the units after those (polygon_shader_render.cpp). The texture-2 pass draws
// the vertices again on unit 0, blended with its own blend codes; shader surfaces and mirrors
// get their lightmap in a separate pass that multiplies it onto the result.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "core/texture_engine.h"
#include "level/polygon.h"
#include "level/polygon_texture_units.h"
#include "level/surface_codes.h"
#include "level/surface_shader.h"
#include "level/surface_textures.h"
#include "platform/processor_info.h"

namespace qorvex {

namespace {

// Vertex indices First..Last held to the list; empty when First > Last.
struct TVertexRange {
  int First = 0;
  int Last = -1;
};

TVertexRange ClampedRange(size_t Count, int32_t FirstIndex, int32_t LastIndex) {
  const int Top = static_cast<int>(std::min<size_t>(Count, INT32_MAX)) - 1;
  TVertexRange Range;
  Range.First = std::max(FirstIndex == -1 ? 0 : FirstIndex, 0);
  Range.Last = std::min(LastIndex == -1 ? Top : LastIndex, Top);
  return Range;
}

// Entry i of a per-vertex array, or Default when the array is shorter.
template <class T>
T EntryOr(const std::vector<T>& Array, int i, const T& Default) {
  return static_cast<size_t>(i) < Array.size() ? Array[static_cast<size_t>(i)] : Default;
}

constexpr TVec3f kZero3f{};
constexpr TVec4f kWhite{1, 1, 1, 1};

void SendCoord2(GLenum Unit, const TVec3f& C) { glMultiTexCoord2f(Unit, C.x, C.y); }
void SendPosition(int Unit, const TVec3d& V) {
  glMultiTexCoord3d(GL_TEXTURE0 + static_cast<GLenum>(Unit), V.x, V.y, V.z);
}

// With the texture matrix mode current.
void ResetUnit(int Unit) {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(Unit));
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}

// The menu render texture "MENU_<TagTwoI>" of an in-game-menu surface; nil for other surfaces
// or when it does not exist.
TglBitmap2D* MenuTexture(const TLevel_Polygon& P) {
  if (P.TagOneI != 2 || GlobalTextures == nullptr) return nullptr;
  return GlobalTextures->FindTexture("MENU_" + std::to_string(P.TagTwoI));
}

// Texture 1 on unit 0 with its scripts, wrap and coordinate generation.
void UseTexture1(TLevel_Polygon& P, TUnitPlan& Plan) {
  TglBitmap2D* Menu = MenuTexture(P);
  if (!((P.DoTexture1 || Menu != nullptr) && (P.Texture1Pool != nullptr || Menu != nullptr))) return;
  Plan.Tex1Unit = 0;
  glActiveTexture(GL_TEXTURE0);
  RunScriptEvent(&P, P.BeforeTexture1Script);
  TglBitmap2D* Texture = Menu;
  if (Menu != nullptr) {
    Menu->Bind();
  } else {
    Texture = BindSurfaceTexture(*P.Texture1Pool, P.Texture1Name);
  }
  if (Texture != nullptr) {
    const GLenum Wrap = P.ClampTexture1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    Texture->SetWrapOfBound(Wrap, Wrap, Wrap);
  }
  RunScriptEvent(&P, P.AfterTexture1Script);
  EnableTexGen(P.Tex1GenFlags, {P.Tex1GenSMode, P.Tex1GenTMode, P.Tex1GenRMode, P.Tex1GenQMode});
  if (P.LinkedShaderObject != nullptr) UseShaderMaps(P, Plan);
}

// Looks the lightmap up into the surface's cache, with the two lightmap scripts.
void LoadLightmap(TLevel_Polygon& P) {
  RunScriptEvent(&P, P.BeforeLightmapScript);
  P.CachedLightmap = BindSurfaceTexture(*P.LightmapPool, P.LightmapName);
  P.CachedLightmapName = P.LightmapName;
  RunScriptEvent(&P, P.AfterLightmapScript);
}

// The cached lightmap, reloaded when LightmapName changed, enabled and bound on the active unit
// with its wrap clamped; nil when the pool cannot provide it.
TglBitmap2D* BindCachedLightmap(TLevel_Polygon& P) {
  if (P.CachedLightmap == nullptr || P.CachedLightmapName != P.LightmapName) LoadLightmap(P);
  glEnable(GL_TEXTURE_2D);
  TglBitmap2D* Lightmap = P.CachedLightmap;
  if (Lightmap != nullptr) {
    Lightmap->SetTarget(GL_TEXTURE_2D);
    Lightmap->Bind();
    Lightmap->SetWrapOfBound(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  }
  return Lightmap;
}

// The lightmap in the same pass as texture 1: on unit 0 without texture 1, else on unit 1.
void UseLightmap(TLevel_Polygon& P, TUnitPlan& Plan) {
  if (P.LightmapPool == nullptr) {
    P.CachedLightmap = nullptr;
    P.CachedLightmapName.clear();
    return;
  }
  if (Plan.Tex1Unit == kNoUnit) {
    glActiveTexture(GL_TEXTURE0);
    Plan.Tex1Unit = 2;
  } else {
    Plan.HeightUnit = 2;
    glActiveTexture(GL_TEXTURE1);
  }
  if (P.CachedLightmap == nullptr) {
    LoadLightmap(P);  // bound by the pool, wrap as loaded
    return;
  }
  BindCachedLightmap(P);
}

// Texture-1 coordinate i for the height- and normal-map units of a shader.
void SendMapCoords(const TUnitPlan& Plan, const TVec3f& Tex1) {
  if (Plan.HeightUnit > 0 || Plan.NormalUnit > 0) SendCoord2(GL_TEXTURE1, Tex1);
  if (Plan.HeightUnit > 0 && Plan.NormalUnit > 0) SendCoord2(GL_TEXTURE2, Tex1);
}

// Vertex i of P in the first pass, with the coordinates its units need.
void SendFirstPassVertex(const TLevel_Polygon& P, int i, const TUnitPlan& Plan, bool VertexNormals) {
  const TVec3d& V = P.Vertices[static_cast<size_t>(i)];
  const TVec3f Tex1 = EntryOr(P.TexCoords1, i, kZero3f);
  if (VertexNormals) {
    const TVec3f N = EntryOr(P.Normals, i, kZero3f);
    glNormal3f(N.x, N.y, N.z);
  }
  if (Plan.Tex1Unit == 2) SendCoord2(GL_TEXTURE0, EntryOr(P.LightmapCoords, i, kZero3f));
  if (Plan.Tex1Unit == 0) SendCoord2(GL_TEXTURE0, Tex1);
  if (Plan.HeightUnit == 2) {
    SendCoord2(GL_TEXTURE1, EntryOr(P.LightmapCoords, i, kZero3f));
  } else if (Plan.ReflectUnit == 0) {
    if (Plan.Tex1Unit == kNoUnit) SendPosition(0, V);
    SendMapCoords(Plan, Tex1);
    if (Plan.Reflect2Unit > 0) SendPosition(Plan.Reflect2Unit, V);
  } else {
    SendMapCoords(Plan, Tex1);
    if (Plan.ReflectUnit != kNoUnit) SendPosition(Plan.ReflectUnit, V);
    if (Plan.Reflect2Unit > 0) SendPosition(Plan.Reflect2Unit, V);
  }
  glVertex3d(V.x, V.y, V.z);
}

bool HasVertexNormals(const TLevel_Polygon& P) {
  return !P.Normals.empty() && P.Normals.size() == P.Vertices.size() && !(P.Normals.front() == kZero3f);
}

// The first pass: every vertex of the range; with a Batch, each of its polygons fanned into
// triangles instead (a fan's triangles (0, i, i + 1) with the same provoking vertex), its face
// normal sent when it has no vertex normals.
void DrawFirstPass(const TLevel_Polygon& P, GLenum Mode, const TVertexRange& Range, const TUnitPlan& Plan,
                   bool VertexNormals, const std::vector<TLevel_Polygon*>* Batch) {
  if (Batch != nullptr) {
    glBegin(GL_TRIANGLES);
    for (const TLevel_Polygon* Member : *Batch) {
      const bool MemberNormals = HasVertexNormals(*Member);
      if (!MemberNormals) glNormal3d(Member->Normal.x, Member->Normal.y, Member->Normal.z);
      const int Count = static_cast<int>(std::min<size_t>(Member->Vertices.size(), INT32_MAX));
      for (int i = 1; i + 1 < Count; ++i) {
        for (const int Corner : {0, i, i + 1}) SendFirstPassVertex(*Member, Corner, Plan, MemberNormals);
      }
      RenderedVertexCount += Count;
    }
    glEnd();
    return;
  }
  if (Range.First > Range.Last) return;
  glBegin(Mode);
  for (int i = Range.First; i <= Range.Last; ++i) {
    SendFirstPassVertex(P, i, Plan, VertexNormals);
    ++RenderedVertexCount;
  }
  glEnd();
}

// The texture-2 pass on unit 0, blended with the per-vertex colours; false when the surface has
// none and no GL state was touched.
bool DrawTexture2Pass(TLevel_Polygon& P, GLenum Mode, const TVertexRange& Range, bool VertexNormals) {
  if (!P.DoTexture2 || P.Texture2Pool == nullptr) return false;
  if (BindSurfaceTexture(*P.Texture2Pool, P.Texture2Name) == nullptr) return true;
  RunScriptEvent(&P, P.Texture2Script);
  if (!P.DoBlending) glEnable(GL_BLEND);  // stays on
  EnableTexGen(P.Tex2GenFlags, {P.Tex2GenSMode, P.Tex2GenTMode, P.Tex2GenRMode, P.Tex2GenQMode});
  glBlendFunc(BlendFactorToGL(P.Tex2BlendFunc1), BlendFactorToGL(P.Tex2BlendFunc2));
  if (Range.First <= Range.Last) {
    glBegin(Mode);
    for (int i = Range.First; i <= Range.Last; ++i) {
      const TVec3d& V = P.Vertices[static_cast<size_t>(i)];
      if (VertexNormals) {
        const TVec3f N = EntryOr(P.Normals, i, kZero3f);
        glNormal3f(N.x, N.y, N.z);
      }
      const TVec4f C = EntryOr(P.Colors, i, kWhite);
      glColor4f(C.x, C.y, C.z, C.w);
      const TVec3f T = EntryOr(P.TexCoords2, i, kZero3f);
      glTexCoord2f(T.x, T.y);
      glVertex3d(V.x, V.y, V.z);
      ++RenderedVertexCount;
    }
    glEnd();
  }
  DisableTexGen(P.Tex2GenFlags);
  return true;
}

constexpr GLenum kGenCoords[4] = {GL_S, GL_T, GL_R, GL_Q};
constexpr GLenum kGenEnables[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};

// The lightmap multiplied onto what the first passes drew, for shader surfaces and mirrors; false
// when the surface has no lightmap pool and no GL state was touched.
bool DrawSeparateLightmapPass(TLevel_Polygon& P, GLenum Mode, const TVertexRange& Range) {
  if (P.LightmapPool == nullptr) {
    P.CachedLightmap = nullptr;
    P.CachedLightmapName.clear();
    return false;
  }
  if (P.LinkedShaderObject != nullptr) P.LinkedShaderObject->Unbind();
  TglBitmap2D* Lightmap = BindCachedLightmap(P);
  if (!P.DoBlending) glEnable(GL_BLEND);
  glBlendFunc(GL_ZERO, GL_SRC_COLOR);
  if (P.DoLightmapOffset) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(P.LightmapOffsetFactor, P.LightmapOffsetUnits);
  }
  if (Range.First <= Range.Last) {
    glBegin(Mode);
    for (int i = Range.First; i <= Range.Last; ++i) {
      const TVec3d& V = P.Vertices[static_cast<size_t>(i)];
      const TVec3f T = EntryOr(P.LightmapCoords, i, kZero3f);
      glTexCoord2f(T.x, T.y);
      glVertex3d(V.x, V.y, V.z);
      ++RenderedVertexCount;
    }
    glEnd();
  }
  if (Lightmap != nullptr) Lightmap->SetWrapOfBound(GL_REPEAT, GL_REPEAT, GL_REPEAT);
  return true;
}

// Render's textured passes; Batch: the first pass draws those polygons (DrawFirstPass).
void RenderTextured(TLevel_Polygon& P, GLenum Mode, const TVertexRange& Range,
                    const std::vector<TLevel_Polygon*>* Batch) {
  const int64_t Start = PerformanceCounter();
  TLevel_Polygon::ResetTextureUnits();
  TUnitPlan Plan;
  UseTexture1(P, Plan);
  const bool Mirror = P.IsMirror();
  if (Mirror) UseProjectiveReflection(P, Plan);
  if (P.DoLightmap && P.LinkedShaderObject == nullptr && !Mirror) UseLightmap(P, Plan);
  if (P.LinkedShaderObject != nullptr) SetShaderGeometry(P, Plan);

  const bool VertexNormals = HasVertexNormals(P);
  if (!VertexNormals) glNormal3d(P.Normal.x, P.Normal.y, P.Normal.z);
  DrawFirstPass(P, Mode, Range, Plan, VertexNormals, Batch);
  TLevel_Polygon::ResetTextureUnits();
  DisableTexGen(P.Tex1GenFlags);
  DisableReflectionTexGen(P, Plan);

  const bool Texture2 = DrawTexture2Pass(P, Mode, Range, VertexNormals);
  const bool Lightmap = P.DoLightmap && (P.LinkedShaderObject != nullptr || Mirror) &&
                        DrawSeparateLightmapPass(P, Mode, Range);

  // The units were reset after the first pass (the generation switches touch no unit's reset
  // state and end on unit 0): again only after a pass that used them.
  if (Texture2 || Lightmap) TLevel_Polygon::ResetTextureUnits();
  if (PerformanceFrequency > 0)
    PolygonRenderTimeMs +=
        static_cast<double>(PerformanceCounter() - Start) / static_cast<double>(PerformanceFrequency) * 1000.0;
}

}  // namespace

void EnableTexGen(uint8_t Flags, const uint8_t (&Modes)[4], bool DisableOthers) {
  for (int k = 0; k < 4; ++k) {
    if ((Flags & (1 << k)) != 0) {
      glEnable(kGenEnables[k]);
    } else if (DisableOthers) {
      glDisable(kGenEnables[k]);
    }
  }
  if ((Flags & 0x0F) == 0) return;
  for (int k = 0; k < 4; ++k)
    glTexGeni(kGenCoords[k], GL_TEXTURE_GEN_MODE, static_cast<GLint>(TexGenModeToGL(Modes[k])));
}

void DisableTexGen(uint8_t Flags) {
  for (int k = 0; k < 4; ++k) {
    if ((Flags & (1 << k)) != 0) glDisable(kGenEnables[k]);
  }
}

void TLevel_Polygon::ResetTextureUnits() {
  // Every state change here is recorded into the room's display list and replayed each frame:
  // only the calls that leave a state behind.
  glMatrixMode(GL_TEXTURE);
  for (int Unit = 4; Unit >= 1; --Unit) {
    if (iMultiTexCount > Unit) ResetUnit(Unit);
  }
  ResetUnit(0);
  glMatrixMode(GL_MODELVIEW);
}

void TLevel_Polygon::Render(GLenum Mode, bool Textured, int32_t FirstIndex, int32_t LastIndex) {
  if (!IsVisible) return;
  const TVertexRange Range = ClampedRange(Vertices.size(), FirstIndex, LastIndex);
  if (!Textured) {
    if (Range.First > Range.Last) return;
    glBegin(GL_LINE_LOOP);
    for (int i = Range.First; i <= Range.Last; ++i) {
      const TVec3d& V = Vertices[static_cast<size_t>(i)];
      glVertex3d(V.x, V.y, V.z);
    }
    glEnd();
    return;
  }
  RenderTextured(*this, Mode, Range, nullptr);
}

void TLevel_Polygon::RenderBatch(const std::vector<TLevel_Polygon*>& Batch) {
  if (!IsVisible) return;
  RenderTextured(*this, GL_TRIANGLE_FAN, ClampedRange(Vertices.size(), -1, -1), &Batch);
}

void TLevel_Polygon::DrawOutline() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor3d(0, 1, 0);
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  const size_t Count = Vertices.size();
  for (size_t i = 0; i < Count; ++i) {
    const TVec3d& A = Vertices[i];
    const TVec3d& B = Vertices[(i + 1) % Count];
    glVertex3d(A.x, A.y, A.z);
    glVertex3d(B.x, B.y, B.z);
  }
  glEnd();
  glLineWidth(1.0f);
  glPopMatrix();
}

}  // namespace qorvex
