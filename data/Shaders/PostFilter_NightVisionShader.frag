#version 110
// Night vision: the luminance lifted and tinted green, with the random texture's grain shifted
// by aRandom each frame.
uniform sampler2D frame;
uniform sampler2D random_tex;
uniform float aRandom;

void main() {
  float light = dot(texture2D(frame, gl_TexCoord[0].st).rgb, vec3(0.3, 0.59, 0.11)) + 60.0 / 255.0;
  float grain = 0.7 + 0.3 * texture2D(random_tex, gl_TexCoord[1].st + vec2(aRandom * 0.7, aRandom)).r;
  vec3 green = vec3(light * 0.25, (light + 4.0 / 255.0) * 0.6, (light + 4.0 / 255.0) * 0.11);
  gl_FragColor = vec4(green * grain, 1.0);
}
