#version 110
// Distort: the frame read through a small wave that aRandom moves each frame.
uniform sampler2D frame;
uniform float aRandom;

void main() {
  vec2 st = gl_TexCoord[0].st;
  float phase = aRandom * 6.2831853;
  vec2 wave = vec2(sin(st.t * 40.0 + phase), cos(st.s * 40.0 + phase)) * 0.004;
  gl_FragColor = vec4(texture2D(frame, st + wave).rgb, 1.0);
}
