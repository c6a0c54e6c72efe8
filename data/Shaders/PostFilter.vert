#version 110
// Post filters: the copied frame on unit 0 and the random texture on unit 1 (repeating twice
// each way); the colour's alpha is the blur's blending weight.
void main() {
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_TexCoord[1] = gl_MultiTexCoord1;
  gl_FrontColor = gl_Color;
  gl_Position = ftransform();
}
