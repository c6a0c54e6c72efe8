/*
 * Offers scripts a set of fixed-function OpenGL calls, each behind a question to one shared guard.
 * A wrapper first asks the guard whether the call is allowed with these arguments, and only then
 * passes it to GL; a refused call is skipped without an error from the wrapper. Registering the
 * unit also arms the guard, so programs that do not bind it leave the guard unarmed from here.
 */
#include "scriptbindings/opengl_unit.h"

#include <epoxy/gl.h>

#include "scriptbindings/script_gl_guard.h"

namespace qorvex {

namespace {

TScriptGLGuard& Guard() { return ScriptGLGuard(); }

void MatrixMode(int32_t Mode) {
  if (Guard().AllowMatrixMode(Mode)) glMatrixMode(static_cast<GLenum>(Mode));
}
void LoadIdentity() {
  if (Guard().AllowMatrixChange()) glLoadIdentity();
}
void Translate(float X, float Y, float Z) {
  if (Guard().AllowMatrixChange()) glTranslatef(X, Y, Z);
}
void Rotate(float Angle, float X, float Y, float Z) {
  if (Guard().AllowMatrixChange()) glRotatef(Angle, X, Y, Z);
}
void Scale(float X, float Y, float Z) {
  if (Guard().AllowMatrixChange()) glScalef(X, Y, Z);
}
void Begin(int32_t Mode) {
  if (Guard().AllowBegin(Mode)) glBegin(static_cast<GLenum>(Mode));
}
void End() {
  if (Guard().AllowEnd()) glEnd();
}
void Vertex2(float X, float Y) {
  if (Guard().AllowVertex()) glVertex2f(X, Y);
}
void Vertex3(float X, float Y, float Z) {
  if (Guard().AllowVertex()) glVertex3f(X, Y, Z);
}
void TexCoord2(float S, float T) {
  // glTexCoord works on texture unit 0, so the guard is asked about that unit, whereas the
  // multi-texture variant below passes on the script's own target.
  if (Guard().AllowTexCoord(GL_TEXTURE0)) glTexCoord2f(S, T);
}
void MultiTexCoord2(int32_t Target, float S, float T) {
  if (Guard().AllowTexCoord(Target)) glMultiTexCoord2f(static_cast<GLenum>(Target), S, T);
}
void Enable(int32_t Cap) {
  // Enable and Disable share one check, and the flag tells the guard which way the capability is
  // about to change.
  if (Guard().AllowCapability(Cap, true)) glEnable(static_cast<GLenum>(Cap));
}
void Disable(int32_t Cap) {
  if (Guard().AllowCapability(Cap, false)) glDisable(static_cast<GLenum>(Cap));
}
void PushMatrix() {
  if (Guard().AllowPushMatrix()) glPushMatrix();
}
void PopMatrix() {
  if (Guard().AllowPopMatrix()) glPopMatrix();
}
void Ortho(float Left, float Right, float Bottom, float Top, float ZNear, float ZFar) {
  if (Guard().AllowOrtho(Left, Right, Bottom, Top, ZNear, ZFar)) {
    glOrtho(Left, Right, Bottom, Top, ZNear, ZFar);
  }
}
void Color3(float R, float G, float B) {
  if (Guard().AllowColor()) glColor3f(R, G, B);
}
void Color4(float R, float G, float B, float A) {
  if (Guard().AllowColor()) glColor4f(R, G, B, A);
}
void BlendFunc(int32_t SFactor, int32_t DFactor) {
  if (Guard().AllowBlendFunc(SFactor, DFactor)) {
    glBlendFunc(static_cast<GLenum>(SFactor), static_cast<GLenum>(DFactor));
  }
}

// Binding the unit arms the guard: from then on frames snapshot what scripts may change.
bool RegisterOpenGLUnit(const TUnitRegisterTarget& Target, const std::string& UnitName,
                        bool RunMode) {
  const bool Bound = RegisterBindingUnit<&OpenGLBindingUnit>(Target, UnitName, RunMode);
  // Arming waits for a successful binding; after a failed one, scripts have no access through this
  // unit, and false is returned with the guard untouched.
  if (Bound) Guard().Arm();
  return Bound;
}

}  // namespace

const TScriptBindingUnit& OpenGLBindingUnit() {
  // The class list is empty because these are free functions without a Self object.
  // RegisterOpenGLUnit stands in for the plain RegisterBindingUnit used by the level units;
  // putting the plain one here would still bind the names but never arm the guard.
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_OpenGL", "Qor_OpenGL",
      {
          Free<&MatrixMode>("glMatrixMode", "Mode"),
          Free<&LoadIdentity>("glLoadIdentity"),
          Free<&Translate>("glTranslateF", "X, Y, Z"),
          Free<&Rotate>("glRotateF", "Angle, X, Y, Z"),
          Free<&Scale>("glScaleF", "X, Y, Z"),
          Free<&Begin>("glBegin", "Mode"),
          Free<&End>("glEnd"),
          Free<&Vertex2>("glVertex2f", "X, Y"),
          Free<&Vertex3>("glVertex3f", "X, Y, Z"),
          Free<&TexCoord2>("glTexCoord2f", "S, T"),
          Free<&MultiTexCoord2>("glMultiTexCoord2f", "Target, S, T"),
          Free<&Enable>("glEnable", "Cap"),
          Free<&Disable>("glDisable", "Cap"),
          Free<&PushMatrix>("glPushMatrix"),
          Free<&PopMatrix>("glPopMatrix"),
          Free<&Ortho>("glOrtho", "Left, Right, Bottom, Top, ZNear, ZFar"),
          Free<&Color3>("glColor3f", "R, G, B"),
          Free<&Color4>("glColor4f", "R, G, B, A"),
          Free<&BlendFunc>("glBlendFunc", "SFactor, DFactor"),
      },
      {}, &RegisterOpenGLUnit);
  return Unit;
}

}  // namespace qorvex
