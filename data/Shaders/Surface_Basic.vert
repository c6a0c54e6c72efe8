#version 110
// Surface_Basic: texture 1 modulated by the surface colour.
void main() {
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
  gl_Position = ftransform();
}
