// TScriptGLGuard: keeps the GL calls of map scripts ("Qor_OpenGL") inside the frame they were
// made in. One per process, main thread.
//
// The routines act only between BeginFrame and EndFrame (the render window's frame hooks), never
// while a display list is being compiled, and only with enumerants and stack moves that cannot
// unbalance the engine's own pairs or leave client arrays enabled. Each routine asks its Allow...
// check first and makes its GL call only when the answer is true; a refused call does nothing
// and leaves no GL error.
//
// The outermost BeginFrame of an armed guard (a program that uses the unit was compiled or
// loaded) snapshots what scripts can change; the outermost EndFrame closes a begin a script left
// open and restores what a script changed since to its snapshot value. State that no script
// changed keeps the engine's value.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qorvex {

// The capabilities that scripts may switch, besides GL_LIGHTi and GL_CLIP_PLANEi.
std::span<const GLenum> ScriptGLCapabilities();
// Those that belong to the active texture unit.
std::span<const GLenum> ScriptGLUnitCapabilities();
// GL_CLIP_PLANE0 up to GL_CLIP_PLANE0 + kScriptGLClipPlanes - 1.
inline constexpr int kScriptGLClipPlanes = 6;

class TScriptGLGuard {
 public:
  // The frame bracket; nesting counted, only the outermost pair snapshots and restores.
  void BeginFrame();
  void EndFrame();
  // A script run returned (ended, failed or suspended): a begin still open is closed.
  void RunEnded();
  // A program that uses "Qor_OpenGL" was compiled or loaded.
  void Arm() { Armed_ = true; }
  bool Armed() const { return Armed_; }

  // The checks, one per kind of routine. A true answer records what the call will change.
  bool AllowMatrixMode(int32_t Mode);
  // glLoadIdentity, glTranslatef, glRotatef, glScalef on the current stack.
  bool AllowMatrixChange();
  bool AllowOrtho(float Left, float Right, float Bottom, float Top, float ZNear, float ZFar);
  bool AllowPushMatrix();
  bool AllowPopMatrix();
  bool AllowBegin(int32_t Mode);
  bool AllowEnd();
  bool AllowVertex() const;
  bool AllowTexCoord(int32_t Target);  // GL_TEXTURE0 + unit
  bool AllowColor();
  bool AllowCapability(int32_t Cap, bool Enable);
  bool AllowBlendFunc(int32_t SFactor, int32_t DFactor);

 private:
  // What the context offers, queried once per context.
  struct TLimits {
    const void* Context = nullptr;
    bool Usable = false;  // a compatibility context of GL 2.0 or later
    // ScriptGLCapabilities, then GL_LIGHT0 up, then the clip planes.
    std::vector<GLenum> Capabilities;
    int32_t Lights = 0;
    int32_t TextureUnits = 0;   // fixed-function units
    int32_t TextureCoords = 0;  // coordinate sets and texture matrix stacks
    int32_t ModelViewDepth = 0;
    int32_t ProjectionDepth = 0;
    int32_t TextureDepth = 0;
  };
  // One matrix stack: model-view, projection, then each unit's texture stack.
  struct TStack {
    GLint Depth = 0;
    std::array<GLfloat, 16> Top{};
    bool Touched = false;
    std::vector<GLint> ScriptPushes;  // depths of the entries this frame's scripts pushed
  };
  struct TUnitState {
    std::vector<GLboolean> Enabled;  // ScriptGLUnitCapabilities, fixed-function units only
    std::vector<bool> Touched;
    std::array<GLfloat, 4> TexCoord{};
    bool TexCoordTouched = false;
  };

  void QueryLimits();
  void Snapshot();
  void Restore();
  void ResetFrame();
  // Between the frame hooks, armed at its start, and outside a display list.
  bool MayCall() const;
  bool MayCallOutsideBegin() const { return !BeginOpen_ && MayCall(); }
  // The current matrix stack's index in Stacks_; -1 when scripts may not use it.
  int CurrentStack() const;
  GLint StackDepth(int Stack) const;
  int32_t MaxStackDepth(int Stack) const;
  void SelectStack(int Stack) const;
  int ActiveUnit() const;

  bool Armed_ = false;
  int Depth_ = 0;
  bool Snapshotted_ = false;
  bool BeginOpen_ = false;
  TLimits Limits_;

  GLint MatrixMode_ = GL_MODELVIEW;
  bool MatrixModeTouched_ = false;
  std::vector<TStack> Stacks_;
  std::vector<GLboolean> Global_;  // by Limits_.Capabilities
  std::vector<bool> GlobalTouched_;
  std::vector<TUnitState> Units_;
  std::array<GLint, 4> Blend_{};  // source and destination RGB, source and destination alpha
  bool BlendTouched_ = false;
  std::array<GLfloat, 4> Color_{};
  bool ColorTouched_ = false;
  // Ambient, diffuse, specular and emission of the front, then the back face.
  std::array<std::array<GLfloat, 4>, 8> Material_{};
  bool MaterialTouched_ = false;
};

TScriptGLGuard& ScriptGLGuard();

}  // namespace qorvex
