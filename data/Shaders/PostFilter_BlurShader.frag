#version 110
// Blur: five taps along blur_offset (one pass horizontal, one vertical), written with the
// colour's alpha so each pass adds a soft glow over the kept frame.
uniform sampler2D frame;
uniform vec4 blur_offset;

void main() {
  vec2 st = gl_TexCoord[0].st;
  vec2 step = blur_offset.xy;
  vec3 sum = texture2D(frame, st - 2.0 * step).rgb * 0.1 + texture2D(frame, st - step).rgb * 0.2 +
             texture2D(frame, st).rgb * 0.4 + texture2D(frame, st + step).rgb * 0.2 +
             texture2D(frame, st + 2.0 * step).rgb * 0.1;
  gl_FragColor = vec4(sum, gl_Color.a);
}
