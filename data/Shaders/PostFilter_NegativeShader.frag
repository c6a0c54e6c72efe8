#version 110
// Negative: each colour channel inverted.
uniform sampler2D frame;

void main() {
  gl_FragColor = vec4(1.0 - texture2D(frame, gl_TexCoord[0].st).rgb, 1.0);
}
