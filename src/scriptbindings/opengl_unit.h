// The binding unit Qor_Script_inc_OpenGL, script unit "Qor_OpenGL": 19 routines that reach the
// OpenGL functions of the same names (the three ending in a capital "F" reach glTranslatef,
// glRotatef and glScalef), each behind the checks of the script GL guard (script_gl_guard.h).
#pragma once

#include "scriptbindings/binding_unit.h"

namespace qorvex {

const TScriptBindingUnit& OpenGLBindingUnit();

}  // namespace qorvex
