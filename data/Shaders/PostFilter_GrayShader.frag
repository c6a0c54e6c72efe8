#version 110
// Gray: each pixel becomes its luminance.
uniform sampler2D frame;

void main() {
  float light = dot(texture2D(frame, gl_TexCoord[0].st).rgb, vec3(0.3, 0.59, 0.11));
  gl_FragColor = vec4(light, light, light, 1.0);
}
