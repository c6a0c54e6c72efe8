#version 110
// Surface_Basic: texture 1 modulated by the surface colour; the colour alone when the surface
// draws without texture 1.
uniform sampler2D qor_Object_Texture_1;
uniform int qor_Object_Prop_DoTexture1;

void main() {
  vec4 color = gl_Color;
  if (qor_Object_Prop_DoTexture1 == 1) color *= texture2D(qor_Object_Texture_1, gl_TexCoord[0].st);
  gl_FragColor = color;
}
