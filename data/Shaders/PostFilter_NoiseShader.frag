#version 110
// Noise: the frame darkened by the random texture, shifted by aRandom each frame.
uniform sampler2D frame;
uniform sampler2D random_tex;
uniform float aRandom;

void main() {
  float noise = texture2D(random_tex, gl_TexCoord[1].st + vec2(aRandom, aRandom * 0.7)).r;
  gl_FragColor = vec4(texture2D(frame, gl_TexCoord[0].st).rgb * (0.25 + 0.75 * noise), 1.0);
}
