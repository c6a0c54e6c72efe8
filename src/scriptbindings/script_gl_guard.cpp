/*
 * Brackets a frame so that GL state changed by scripts is put back at its end. BeginFrame reads
 * the context's limits and takes a snapshot; during the frame each Allow check validates a call
 * and marks the state it will change; EndFrame restores the marked parts and clears the marks. The
 * marks and saved values sit in parallel arrays, so their index order must agree between the
 * snapshot, the checks and the restore. GL answers no queries inside an open begin, which is why
 * BeginOpen_ is tested before a check asks GL anything.
 */
#include "scriptbindings/script_gl_guard.h"

#include <algorithm>

#include "platform/gl_texture_support.h"

namespace qorvex {

namespace {

// A capability found neither here, nor among the lights and clip planes added per context, nor in
// the per-unit list is refused.
constexpr GLenum kCapabilities[] = {
    GL_ALPHA_TEST,         GL_BLEND,
    GL_COLOR_LOGIC_OP,     GL_COLOR_MATERIAL,
    GL_COLOR_SUM,          GL_CULL_FACE,
    GL_DEPTH_TEST,         GL_DITHER,
    GL_FOG,                GL_LIGHTING,
    GL_LINE_SMOOTH,        GL_LINE_STIPPLE,
    GL_MULTISAMPLE,        GL_NORMALIZE,
    GL_POINT_SMOOTH,       GL_POINT_SPRITE,
    GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE,
    GL_POLYGON_OFFSET_POINT, GL_POLYGON_SMOOTH,
    GL_POLYGON_STIPPLE,    GL_RESCALE_NORMAL,
    GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE,
    GL_SAMPLE_COVERAGE,    GL_SCISSOR_TEST,
    GL_STENCIL_TEST,       GL_VERTEX_PROGRAM_POINT_SIZE,
    GL_VERTEX_PROGRAM_TWO_SIDE,
};

// The position in this list is also the index into a unit's Enabled and Touched.
constexpr GLenum kUnitCapabilities[] = {
    GL_TEXTURE_1D,    GL_TEXTURE_2D,    GL_TEXTURE_3D,    GL_TEXTURE_CUBE_MAP,
    GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q,
};

// GL_SRC_ALPHA_SATURATE is left out because AllowBlendFunc accepts it as a source factor only.
constexpr GLenum kBlendFactors[] = {
    GL_ZERO,           GL_ONE,
    GL_SRC_COLOR,      GL_ONE_MINUS_SRC_COLOR,
    GL_DST_COLOR,      GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA,      GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_ALPHA,      GL_ONE_MINUS_DST_ALPHA,
    GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR,
    GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA,
};

// With the two faces these make the 8 entries of Material_, faces in the outer loop and parameters
// in the inner one: entry 5 is the back face's diffuse colour.
constexpr GLenum kMaterialParams[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION};
constexpr GLenum kFaces[] = {GL_FRONT, GL_BACK};

constexpr int kModelView = 0;
constexpr int kProjection = 1;
// Texture stacks follow the two fixed ones by unit, so unit 3 has index 5.
constexpr int kFirstTextureStack = 2;

GLint GetInteger(GLenum Name) {
  GLint Value = 0;
  glGetIntegerv(Name, &Value);
  return Value;
}

bool IsBlendFactor(int32_t Factor) {
  return std::find(std::begin(kBlendFactors), std::end(kBlendFactors),
                   static_cast<GLenum>(Factor)) != std::end(kBlendFactors);
}

bool IsCompatibilityContext() {
  const int Version = epoxy_gl_version();
  if (Version < 20) return false;
  if (Version >= 32) {
    return (GetInteger(GL_CONTEXT_PROFILE_MASK) & GL_CONTEXT_CORE_PROFILE_BIT) == 0;
  }
  return Version < 31 || epoxy_has_gl_extension("GL_ARB_compatibility");
}

}  // namespace

std::span<const GLenum> ScriptGLCapabilities() { return kCapabilities; }
std::span<const GLenum> ScriptGLUnitCapabilities() { return kUnitCapabilities; }

TScriptGLGuard& ScriptGLGuard() {
  static TScriptGLGuard Guard;
  return Guard;
}

void TScriptGLGuard::QueryLimits() {
  const void* Context = CurrentGLContext();
  // The limits are cached by context pointer. An unusable context is remembered too, so it is not
  // examined again each frame.
  if (Context == Limits_.Context) return;
  Limits_ = {};
  Limits_.Context = Context;
  if (Context == nullptr || !IsCompatibilityContext()) return;
  Limits_.Usable = true;
  Limits_.Lights = GetInteger(GL_MAX_LIGHTS);
  // The order fixes the indices of Global_ and GlobalTouched_: 29 listed names come first, so with
  // 8 lights GL_LIGHT0 is entry 29, GL_CLIP_PLANE0 is entry 37 and there are 43 in all.
  Limits_.Capabilities.assign(std::begin(kCapabilities), std::end(kCapabilities));
  for (int32_t Light = 0; Light < Limits_.Lights; ++Light) {
    Limits_.Capabilities.push_back(static_cast<GLenum>(GL_LIGHT0 + Light));
  }
  for (int Plane = 0; Plane < kScriptGLClipPlanes; ++Plane) {
    Limits_.Capabilities.push_back(static_cast<GLenum>(GL_CLIP_PLANE0 + Plane));
  }
  Limits_.TextureUnits = GetInteger(GL_MAX_TEXTURE_UNITS);
  Limits_.TextureCoords = GetInteger(GL_MAX_TEXTURE_COORDS);
  Limits_.ModelViewDepth = GetInteger(GL_MAX_MODELVIEW_STACK_DEPTH);
  Limits_.ProjectionDepth = GetInteger(GL_MAX_PROJECTION_STACK_DEPTH);
  Limits_.TextureDepth = GetInteger(GL_MAX_TEXTURE_STACK_DEPTH);
}

void TScriptGLGuard::BeginFrame() {
  // The depth is counted even when the guard is not armed, so that EndFrame stays paired. Arming
  // in the middle of a frame takes effect at the next outermost BeginFrame.
  if (Depth_++ > 0 || !Armed_) return;
  QueryLimits();
  // Without a snapshot MayCall refuses everything for this frame.
  if (!Limits_.Usable) return;
  Snapshot();
  Snapshotted_ = true;
}

void TScriptGLGuard::EndFrame() {
  // An EndFrame without a BeginFrame is ignored, so the depth never drops below zero.
  if (Depth_ == 0 || --Depth_ > 0) return;
  // A render handler that released the context leaves nothing to restore.
  if (Snapshotted_ && CurrentGLContext() == Limits_.Context) Restore();
  ResetFrame();
}

void TScriptGLGuard::RunEnded() {
  if (!BeginOpen_) return;
  glEnd();
  BeginOpen_ = false;
}

// Clears the marks but keeps the saved values, which the next Snapshot overwrites. Dropping
// ScriptPushes means a script cannot pop in a later frame what it pushed in this one.
void TScriptGLGuard::ResetFrame() {
  Snapshotted_ = false;
  BeginOpen_ = false;
  MatrixModeTouched_ = false;
  BlendTouched_ = false;
  ColorTouched_ = false;
  MaterialTouched_ = false;
  for (TStack& Stack : Stacks_) {
    Stack.Touched = false;
    Stack.ScriptPushes.clear();
  }
  std::fill(GlobalTouched_.begin(), GlobalTouched_.end(), false);
  for (TUnitState& Unit : Units_) {
    std::fill(Unit.Touched.begin(), Unit.Touched.end(), false);
    Unit.TexCoordTouched = false;
  }
}

void TScriptGLGuard::Snapshot() {
  MatrixMode_ = GetInteger(GL_MATRIX_MODE);
  // Kept because the loop over the units below switches the active one.
  const GLint Active = GetInteger(GL_ACTIVE_TEXTURE);

  Stacks_.resize(static_cast<size_t>(kFirstTextureStack + Limits_.TextureCoords));
  Stacks_[kModelView].Depth = GetInteger(GL_MODELVIEW_STACK_DEPTH);
  glGetFloatv(GL_MODELVIEW_MATRIX, Stacks_[kModelView].Top.data());
  Stacks_[kProjection].Depth = GetInteger(GL_PROJECTION_STACK_DEPTH);
  glGetFloatv(GL_PROJECTION_MATRIX, Stacks_[kProjection].Top.data());

  Global_.clear();
  for (GLenum Cap : Limits_.Capabilities) Global_.push_back(glIsEnabled(Cap));
  GlobalTouched_.assign(Global_.size(), false);

  glGetIntegerv(GL_BLEND_SRC_RGB, &Blend_[0]);
  glGetIntegerv(GL_BLEND_DST_RGB, &Blend_[1]);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &Blend_[2]);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &Blend_[3]);
  glGetFloatv(GL_CURRENT_COLOR, Color_.data());
  size_t Index = 0;
  for (GLenum Face : kFaces) {
    for (GLenum Param : kMaterialParams) glGetMaterialfv(Face, Param, Material_[Index++].data());
  }

  // The two limits can differ. With 4 fixed-function units and 8 coordinate sets there are 8
  // entries, and the last 4 keep an empty Enabled list.
  Units_.resize(static_cast<size_t>(std::max(Limits_.TextureUnits, Limits_.TextureCoords)));
  for (size_t Unit = 0; Unit < Units_.size(); ++Unit) {
    TUnitState& State = Units_[Unit];
    // The enables, coordinates and texture matrix read below all belong to the active unit, so it
    // has to be selected first.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + Unit));
    const bool FixedFunction = static_cast<int32_t>(Unit) < Limits_.TextureUnits;
    State.Enabled.clear();
    for (GLenum Cap : kUnitCapabilities) {
      if (FixedFunction) State.Enabled.push_back(glIsEnabled(Cap));
    }
    State.Touched.assign(State.Enabled.size(), false);
    if (static_cast<int32_t>(Unit) < Limits_.TextureCoords) {
      glGetFloatv(GL_CURRENT_TEXTURE_COORDS, State.TexCoord.data());
      TStack& Stack = Stacks_[kFirstTextureStack + Unit];
      Stack.Depth = GetInteger(GL_TEXTURE_STACK_DEPTH);
      glGetFloatv(GL_TEXTURE_MATRIX, Stack.Top.data());
    }
  }
  glActiveTexture(static_cast<GLenum>(Active));
}

void TScriptGLGuard::Restore() {
  // Must come first: inside an open begin GL would reject the queries and most of the calls that
  // follow.
  RunEnded();
  // Scripts never change the active unit; the restore does, so the engine's is put back last.
  const GLint Active = GetInteger(GL_ACTIVE_TEXTURE);
  bool StackTouched = false;
  for (size_t Index = 0; Index < Stacks_.size(); ++Index) {
    const TStack& Stack = Stacks_[Index];
    if (!Stack.Touched) continue;
    StackTouched = true;
    const int Which = static_cast<int>(Index);
    SelectStack(Which);
    // If the snapshot saw depth 1 and scripts left the stack at 3, two entries are popped. The
    // matrix is then loaded as well, since a script may have changed the saved entry before
    // pushing.
    for (GLint Depth = StackDepth(Which); Depth > Stack.Depth; --Depth) glPopMatrix();
    glLoadMatrixf(Stack.Top.data());
  }
  // SelectStack has changed the mode as well, so a touched stack is reason enough to put it back.
  if (StackTouched || MatrixModeTouched_) glMatrixMode(static_cast<GLenum>(MatrixMode_));

  const auto SetCapability = [](GLenum Cap, GLboolean On) {
    if (On == GL_TRUE) {
      glEnable(Cap);
    } else {
      glDisable(Cap);
    }
  };
  for (size_t Index = 0; Index < Global_.size(); ++Index) {
    if (GlobalTouched_[Index]) SetCapability(Limits_.Capabilities[Index], Global_[Index]);
  }
  for (size_t Unit = 0; Unit < Units_.size(); ++Unit) {
    const TUnitState& State = Units_[Unit];
    for (size_t Index = 0; Index < State.Touched.size(); ++Index) {
      if (!State.Touched[Index]) continue;
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + Unit));
      SetCapability(kUnitCapabilities[Index], State.Enabled[Index]);
    }
    if (State.TexCoordTouched) {
      // This call names its unit itself and needs no switch of the active one.
      glMultiTexCoord4fv(static_cast<GLenum>(GL_TEXTURE0 + Unit), State.TexCoord.data());
    }
  }

  if (BlendTouched_) {
    // A script's blend call sets colour and alpha factors alike, so the engine's four are put back
    // separately.
    glBlendFuncSeparate(static_cast<GLenum>(Blend_[0]), static_cast<GLenum>(Blend_[1]),
                        static_cast<GLenum>(Blend_[2]), static_cast<GLenum>(Blend_[3]));
  }
  // While colour tracking is on, by a script's switch or the engine's, a colour sets materials.
  if (MaterialTouched_ || ColorTouched_) {
    // The capabilities are already restored here. With GL_COLOR_MATERIAL off again the materials
    // take these values and the colour set afterwards leaves them alone; with it on, the tracked
    // ones follow the restored colour.
    size_t Index = 0;
    for (GLenum Face : kFaces) {
      for (GLenum Param : kMaterialParams) glMaterialfv(Face, Param, Material_[Index++].data());
    }
  }
  if (ColorTouched_) glColor4fv(Color_.data());
  glActiveTexture(static_cast<GLenum>(Active));
}

bool TScriptGLGuard::MayCall() const {
  if (Depth_ == 0 || !Snapshotted_) return false;
  // GL answers no query between begin and end; a script's begin was checked when it opened.
  return BeginOpen_ || GetInteger(GL_LIST_INDEX) == 0;
}

int TScriptGLGuard::ActiveUnit() const { return GetInteger(GL_ACTIVE_TEXTURE) - GL_TEXTURE0; }

// The answer depends on the current matrix mode and, for texture matrices, on the active unit. A
// unit beyond the coordinate sets, or another matrix mode, gives -1.
int TScriptGLGuard::CurrentStack() const {
  switch (GetInteger(GL_MATRIX_MODE)) {
    case GL_MODELVIEW:
      return kModelView;
    case GL_PROJECTION:
      return kProjection;
    case GL_TEXTURE: {
      const int Unit = ActiveUnit();
      return Unit >= 0 && Unit < Limits_.TextureCoords ? kFirstTextureStack + Unit : -1;
    }
    default:
      return -1;
  }
}

// GL reports the texture depth of the active unit only, so that unit must be current: CurrentStack
// takes it from there, and Restore calls SelectStack first.
GLint TScriptGLGuard::StackDepth(int Stack) const {
  return GetInteger(Stack == kModelView    ? GL_MODELVIEW_STACK_DEPTH
                    : Stack == kProjection ? GL_PROJECTION_STACK_DEPTH
                                           : GL_TEXTURE_STACK_DEPTH);
}

int32_t TScriptGLGuard::MaxStackDepth(int Stack) const {
  return Stack == kModelView    ? Limits_.ModelViewDepth
         : Stack == kProjection ? Limits_.ProjectionDepth
                                : Limits_.TextureDepth;
}

// Index 5 makes GL_TEXTURE3 active and selects the texture matrix. For the first two stacks the
// active unit stays as it is.
void TScriptGLGuard::SelectStack(int Stack) const {
  if (Stack >= kFirstTextureStack) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + Stack - kFirstTextureStack));
    glMatrixMode(GL_TEXTURE);
  } else {
    glMatrixMode(Stack == kModelView ? GL_MODELVIEW : GL_PROJECTION);
  }
}

bool TScriptGLGuard::AllowMatrixMode(int32_t Mode) {
  if (!MayCallOutsideBegin()) return false;
  const bool Valid =
      Mode == GL_MODELVIEW || Mode == GL_PROJECTION ||
      (Mode == GL_TEXTURE && ActiveUnit() >= 0 && ActiveUnit() < Limits_.TextureCoords);
  if (Valid) MatrixModeTouched_ = true;
  return Valid;
}

bool TScriptGLGuard::AllowMatrixChange() {
  if (!MayCallOutsideBegin()) return false;
  const int Stack = CurrentStack();
  if (Stack < 0) return false;
  Stacks_[static_cast<size_t>(Stack)].Touched = true;
  return true;
}

bool TScriptGLGuard::AllowOrtho(float Left, float Right, float Bottom, float Top, float ZNear,
                                float ZFar) {
  // GL rejects a volume with two equal planes. The stack is asked for last, so refused arguments
  // do not mark it as touched.
  return Left != Right && Bottom != Top && ZNear != ZFar && AllowMatrixChange();
}

bool TScriptGLGuard::AllowPushMatrix() {
  if (!MayCallOutsideBegin()) return false;
  const int Stack = CurrentStack();
  if (Stack < 0) return false;
  const GLint Depth = StackDepth(Stack);
  if (Depth >= MaxStackDepth(Stack)) return false;
  TStack& State = Stacks_[static_cast<size_t>(Stack)];
  State.Touched = true;
  // Records the depth the stack will have after the push: at depth 1 the entry is 2.
  // AllowPopMatrix compares against this.
  State.ScriptPushes.push_back(Depth + 1);
  return true;
}

// Lets a script pop only an entry that a script pushed in this frame. With pushes 2 and 3 recorded
// and a current depth of 2, the 3 is dropped and the 2 matches, so the pop is allowed. If the
// engine has pushed on top, depth 3 against a last entry of 2 is refused. The stack needs no new
// mark, as the push has set it.
bool TScriptGLGuard::AllowPopMatrix() {
  if (!MayCallOutsideBegin()) return false;
  const int Stack = CurrentStack();
  if (Stack < 0) return false;
  const GLint Depth = StackDepth(Stack);
  std::vector<GLint>& Pushes = Stacks_[static_cast<size_t>(Stack)].ScriptPushes;
  // Entries above the current depth were popped by the engine.
  while (!Pushes.empty() && Pushes.back() > Depth) Pushes.pop_back();
  if (Pushes.empty() || Pushes.back() != Depth) return false;
  Pushes.pop_back();
  return true;
}

bool TScriptGLGuard::AllowBegin(int32_t Mode) {
  // The primitive modes are consecutive from GL_POINTS to GL_POLYGON, so a range test is enough.
  if (Mode < GL_POINTS || Mode > GL_POLYGON || !MayCallOutsideBegin()) return false;
  BeginOpen_ = true;
  return true;
}

bool TScriptGLGuard::AllowEnd() {
  // With a begin open MayCall asks GL nothing, which matters here because a query would be an
  // error.
  if (!BeginOpen_ || !MayCall()) return false;
  BeginOpen_ = false;
  return true;
}

bool TScriptGLGuard::AllowVertex() const { return BeginOpen_ && MayCall(); }

bool TScriptGLGuard::AllowTexCoord(int32_t Target) {
  if (!MayCall()) return false;
  // Widened to 64 bits so that a very negative Target cannot overflow in the subtraction.
  const int64_t Unit = static_cast<int64_t>(Target) - GL_TEXTURE0;
  if (Unit < 0 || Unit >= Limits_.TextureCoords) return false;
  Units_[static_cast<size_t>(Unit)].TexCoordTouched = true;
  return true;
}

// Allowed inside a begin as well as outside, so it uses MayCall.
bool TScriptGLGuard::AllowColor() {
  if (!MayCall()) return false;
  ColorTouched_ = true;
  return true;
}

bool TScriptGLGuard::AllowCapability(int32_t Cap, bool Enable) {
  if (!MayCallOutsideBegin()) return false;
  const GLenum Name = static_cast<GLenum>(Cap);
  const std::vector<GLenum>& Global = Limits_.Capabilities;
  if (const auto Found = std::find(Global.begin(), Global.end(), Name); Found != Global.end()) {
    GlobalTouched_[static_cast<size_t>(Found - Global.begin())] = true;
    // Enabling colour tracking copies the current colour into the materials at once, so they need
    // restoring even if the script never sets a colour. Disabling changes no material.
    if (Enable && Name == GL_COLOR_MATERIAL) MaterialTouched_ = true;
    return true;
  }
  const auto* Found = std::find(std::begin(kUnitCapabilities), std::end(kUnitCapabilities), Name);
  const int Unit = ActiveUnit();
  // Units past the fixed-function ones have an empty Touched list, so this test also keeps the
  // index below in range.
  if (Found == std::end(kUnitCapabilities) || Unit < 0 || Unit >= Limits_.TextureUnits) {
    return false;
  }
  Units_[static_cast<size_t>(Unit)].Touched[static_cast<size_t>(Found - kUnitCapabilities)] = true;
  return true;
}

bool TScriptGLGuard::AllowBlendFunc(int32_t SFactor, int32_t DFactor) {
  // The factors are checked before GL is asked anything, and a refused pair leaves the mark unset.
  const bool Valid = (IsBlendFactor(SFactor) || SFactor == GL_SRC_ALPHA_SATURATE) &&
                     IsBlendFactor(DFactor);
  if (!Valid || !MayCallOutsideBegin()) return false;
  BlendTouched_ = true;
  return true;
}

}  // namespace qorvex
