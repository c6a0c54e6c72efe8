/*
 * Holds a GLSL shader from its stored source to its use in drawing. LoadFromStream fills the name
 * and the source lines; the first Bind without a program calls Build, which compiles both stages,
 * links them and has Variables look up the uniforms. The value setters and the Has queries then go
 * through Variables. GL calls need a current context; DeleteObjects checks for one itself, so the
 * destructor can run without it.
 */
#include "engine/shader.h"

#include <cstdio>

#include "core/stream_reader.h"
#include "platform/gl_texture_support.h"

namespace qorvex {

namespace {

// Each line gets its break back, since in GLSL a line break ends a "//" comment or a preprocessor
// directive. Lines stay in step with the line numbers in the compiler's messages.
std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// The info log of a shader or program object, without trailing line breaks.
std::string InfoLog(GLuint Object, bool IsProgram) {
  GLint length = 0;
  if (IsProgram) {
    glGetProgramiv(Object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(Object, GL_INFO_LOG_LENGTH, &length);
  }
  // No log gives length 0; returning here also keeps a negative value out of the size conversion
  // below.
  if (length <= 0) return {};
  std::string log(static_cast<size_t>(length), '\0');
  GLsizei written = 0;
  if (IsProgram) {
    glGetProgramInfoLog(Object, length, &written, log.data());
  } else {
    glGetShaderInfoLog(Object, length, &written, log.data());
  }
  // The queried length counts the closing null character but the written count does not, so this
  // cuts it off.
  log.resize(static_cast<size_t>(written));
  while (!log.empty() && (log.back() == '\n' || log.back() == '\r' || log.back() == '\0')) log.pop_back();
  return log;
}

// Parts are separated by a line break and labelled, as in "vertex shader: ..." followed by
// "program: ...". An empty text adds nothing, so an empty log means that no stage had a message.
void AppendLog(std::string& Log, const char* Part, const std::string& Text) {
  if (Text.empty()) return;
  if (!Log.empty()) Log += '\n';
  Log += Part;
  Log += ": ";
  Log += Text;
}

// Compiles Source into Shader; the compile status, with the compiler's messages added to Log.
bool Compile(GLuint Shader, const std::vector<std::string>& Source, const char* Part, std::string& Log) {
  const std::string text = JoinLines(Source);
  const GLchar* data = text.c_str();
  const GLint length = static_cast<GLint>(text.size());
  // GL copies the source during this call, so the local string may go away afterwards. The
  // explicit length is used instead of a search for the closing null.
  glShaderSource(Shader, 1, &data, &length);
  glCompileShader(Shader);
  GLint status = GL_FALSE;
  glGetShaderiv(Shader, GL_COMPILE_STATUS, &status);
  AppendLog(Log, Part, InfoLog(Shader, false));
  return status == GL_TRUE;
}

void ReportFailure(const std::string& Name, const std::string& Log) {
  std::string line = Log.empty() ? std::string("no message") : Log;
  // Line breaks become spaces so that each failure stays a single line on stderr; BuildLog itself
  // keeps its breaks.
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "Shader \"%s\" failed to build: %s\n", Name.c_str(), line.c_str());
}

}  // namespace

// Breaks are CR, LF or the pair CR LF, and empty lines are kept: "a", CR LF, LF, "b" gives "a", ""
// and "b". A break at the very end adds no further empty line, and empty text gives no lines.
std::vector<std::string> SplitSourceLines(std::string_view Text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < Text.size()) {
    const size_t end = Text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(Text.substr(start));
      break;
    }
    lines.emplace_back(Text.substr(start, end - start));
    // The bound is checked before the next character is read, as a CR may be the last one.
    const bool crLf = Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n';
    start = end + (crLf ? 2 : 1);
  }
  return lines;
}

bool IsGLSLSupported() { return CurrentTextureCapabilities().glsl; }

TEngine_Shader::TEngine_Shader() : Variables(std::make_unique<TEngine_ShaderVariables>(*this)) {}

TEngine_Shader::~TEngine_Shader() { DeleteObjects(); }

// Without a context the names are only forgotten, not deleted. Either way the shader returns to
// its unbuilt state, in which the next Bind builds it again.
void TEngine_Shader::DeleteObjects() {
  if (IsGLContextCurrent()) {
    if (Program != 0) glDeleteProgram(Program);
    if (VertexShader != 0) glDeleteShader(VertexShader);
    if (FragmentShader != 0) glDeleteShader(FragmentShader);
  }
  Program = VertexShader = FragmentShader = 0;
  Linked_ = false;
}

void TEngine_Shader::LoadFromStream(TStream& Stream) {
  Name.clear();
  VertexSource.clear();
  FragmentSource.clear();
  TStreamReader reader(Stream);
  const int32_t version = reader.ReadInt32();
  // A stream too short for the version, or another version, leaves the shader empty, because name
  // and sources were cleared first.
  if (reader.Overrun() || version != kShaderEntryVersion) return;
  Name = reader.ReadString();
  VertexSource = SplitSourceLines(reader.ReadString());
  FragmentSource = SplitSourceLines(reader.ReadString());
  // A record without a name (no look-up reaches it) leaves the shader empty.
  if (Name.empty()) {
    VertexSource.clear();
    FragmentSource.clear();
  }
}

// Starts from a clean state, so it may be called again to rebuild. On failure Program stays
// non-zero while Linked_ stays false; Bind relies on that pair to tell a failed build from one not
// yet tried.
bool TEngine_Shader::Build() {
  DeleteObjects();
  Program = glCreateProgram();
  VertexShader = glCreateShader(GL_VERTEX_SHADER);
  FragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
  BuildLog.clear();
  // Both are compiled, also when the vertex shader failed, so the log holds both.
  const bool vertexCompiled = Compile(VertexShader, VertexSource, "vertex shader", BuildLog);
  const bool fragmentCompiled = Compile(FragmentShader, FragmentSource, "fragment shader", BuildLog);
  if (!vertexCompiled || !fragmentCompiled) {
    ReportFailure(Name, BuildLog);
    return false;
  }
  for (GLuint* shader : {&VertexShader, &FragmentShader}) {
    glAttachShader(Program, *shader);
    // GL only marks an attached shader for deletion and frees it when the program goes. The name
    // is then set to 0 so that DeleteObjects does not delete it a second time.
    glDeleteShader(*shader);  // freed with the program
    *shader = 0;
  }
  glLinkProgram(Program);
  GLint linked = GL_FALSE;
  glGetProgramiv(Program, GL_LINK_STATUS, &linked);
  AppendLog(BuildLog, "program", InfoLog(Program, true));
  if (linked != GL_TRUE) {
    ReportFailure(Name, BuildLog);
    return false;
  }
  Linked_ = true;
  // Uniform values go to the program in use, so this one is current during the lookup; afterwards
  // none is left bound.
  glUseProgram(Program);
  Variables->LookupVariables();
  glUseProgram(0);
  return true;
}

// Builds on first use only. A failed build is not repeated each frame, and drawing goes on with
// program 0 instead.
void TEngine_Shader::Bind() {
  if (Program == 0) Build();
  glUseProgram(Linked_ ? Program : 0);
}

void TEngine_Shader::Unbind() { glUseProgram(0); }

// This and the setters below pass their values to Variables, whose lookup runs only after a
// successful link in Build, so Bind comes first.
void TEngine_Shader::SetLights() { Variables->SetLights(); }

void TEngine_Shader::SetRenderValues(const TVec3d& CameraPosition, const TVec3d& CameraView, double DeltaTime,
                                     double TotalTime) {
  Variables->SetRenderValues(CameraPosition, CameraView, DeltaTime, TotalTime);
}

void TEngine_Shader::SetObjectFlags(bool DoLighting, bool DoTexture1, bool DoTexture2, bool DoLightmap) {
  Variables->SetObjectFlags(DoLighting, DoTexture1, DoTexture2, DoLightmap);
}

void TEngine_Shader::SetUserValues(int32_t Int1, int32_t Int2, double Float1, double Float2, double Float3,
                                   double Float4, int32_t Int3, int32_t Int4, const TVec4d& Vec1, const TVec4d& Vec2,
                                   const TVec4d& Vec3, const TVec4d& Vec4) {
  Variables->SetUserValues(Int1, Int2, Float1, Float2, Float3, Float4, Int3, Int4, Vec1, Vec2, Vec3, Vec4);
}

void TEngine_Shader::SetReflection(int32_t Type) { Variables->SetReflection(Type); }

void TEngine_Shader::SetGeometryVectors(const TVec4d& Normal, const TVec4d& Tangent, const TVec4d& BiNormal) {
  Variables->SetGeometryVectors(Normal, Tangent, BiNormal);
}

void TEngine_Shader::SetTextureUnits(int32_t Texture1, int32_t Texture1Height, int32_t Texture1Normal,
                                     int32_t Texture1Reflect, int32_t Texture1Reflect2, int32_t Texture2,
                                     int32_t Texture2Height, int32_t Texture2Normal, int32_t Lightmap) {
  Variables->SetTextureUnits(Texture1, Texture1Height, Texture1Normal, Texture1Reflect, Texture1Reflect2, Texture2,
                             Texture2Height, Texture2Normal, Lightmap);
}

void TEngine_Shader::SetMatrix(std::string_view UniformName, const TMatrix4f& Matrix) {
  Variables->SetMatrix(UniformName, Matrix);
}

// These answers rest on the lookup made in Build, so they describe the linked program only once it
// has been built.
bool TEngine_Shader::HasTexture1Height() const { return Variables->Has(TShaderUniform::Texture1Height); }
bool TEngine_Shader::HasTexture1Normal() const { return Variables->Has(TShaderUniform::Texture1Normal); }
bool TEngine_Shader::HasTexture1Reflect() const { return Variables->Has(TShaderUniform::Texture1Reflect); }
bool TEngine_Shader::HasTexture1Reflect2() const { return Variables->Has(TShaderUniform::Texture1Reflect2); }
bool TEngine_Shader::HasReflecMatrix() const { return Variables->Has(TShaderUniform::ReflecMatrix); }

}  // namespace qorvex
