#include "scene/Shaders.h"

#include <string>

#include "scene/SceneTypes.h"

namespace scene {

namespace {

const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;  // model to eye space for normals
uniform vec4 uClipPlane;  // world plane; points with a negative distance are cut
out vec3 vEyePosition;
out vec3 vEyeNormal;
out vec2 vUV;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec4 eye = uView * world;
  vEyePosition = eye.xyz;
  vEyeNormal = uNormalMatrix * aNormal;
  vUV = aUV;
  gl_ClipDistance[0] = dot(world, uClipPlane);
  gl_Position = uProjection * eye;
}
)";

const char* kSurfaceFragment = R"(#version 330 core
const int kMaxLights = 8;
in vec3 vEyePosition;
in vec3 vEyeNormal;
in vec2 vUV;
uniform vec4 uAmbient;
uniform vec4 uDiffuse;
uniform vec4 uSpecular;
uniform vec4 uEmission;
uniform float uShininess;
uniform vec4 uSceneAmbient;
uniform int uLightCount;
uniform vec3 uLightPosition[kMaxLights];  // eye space
uniform vec4 uLightAmbient[kMaxLights];
uniform vec4 uLightDiffuse[kMaxLights];
uniform vec4 uLightSpecular[kMaxLights];
uniform vec3 uLightAttenuation[kMaxLights];  // constant, linear, quadratic
uniform int uTextureMode;  // 0 none, 1 modulate, 2 replace
uniform sampler2D uTexture;
uniform vec4 uTextureTransform;  // scale xy, offset zw
uniform float uBrightness;
uniform bool uReflectionMap;
uniform bool uUnlit;
uniform bool uCel;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vEyeNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toEye = normalize(-vEyePosition);
  vec4 color;
  if (uUnlit) {
    color = uDiffuse;
  } else {
    vec3 rgb = uEmission.rgb + uSceneAmbient.rgb * uAmbient.rgb;
    for (int i = 0; i < uLightCount; ++i) {
      vec3 toLight = uLightPosition[i] - vEyePosition;
      float d = length(toLight);
      vec3 l = toLight / max(d, 1e-6);
      vec3 att = uLightAttenuation[i];
      float a = 1.0 / max(att.x + att.y * d + att.z * d * d, 1e-6);
      float diffuse = max(dot(n, l), 0.0);
      if (uCel) diffuse = diffuse > 0.5 ? 1.0 : diffuse > 0.15 ? 0.6 : 0.3;
      vec3 c = uLightAmbient[i].rgb * uAmbient.rgb + diffuse * uLightDiffuse[i].rgb * uDiffuse.rgb;
      if (diffuse > 0.0 && uShininess > 0.0)
        c += pow(max(dot(n, normalize(l + toEye)), 0.0), uShininess) * uLightSpecular[i].rgb * uSpecular.rgb;
      rgb += a * c;
    }
    color = vec4(rgb, uDiffuse.a);
  }
  if (uTextureMode != 0) {
    vec2 uv = vUV;
    if (uReflectionMap) {
      vec3 r = reflect(-toEye, n);
      float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
      uv = r.xy / max(m, 1e-6) + 0.5;
    }
    vec4 t = texture(uTexture, uv * uTextureTransform.xy + uTextureTransform.zw);
    t.rgb *= uBrightness;
    color = uTextureMode == 2 ? vec4(t.rgb, t.a * uDiffuse.a) : color * t;
  }
  fragColor = vec4(clamp(color.rgb, 0.0, 1.0), clamp(color.a, 0.0, 1.0));
}
)";

const char* kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uClipPlane;
uniform vec2 uPixel;  // width of one pixel in normalized device units, times the outline width
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec4 clip = uProjection * uView * world;
  vec3 n = uNormalMatrix * aNormal;
  vec2 dir = (mat3(uProjection) * n).xy;
  float len = length(dir);
  if (len > 1e-6) clip.xy += dir / len * uPixel * clip.w;
  gl_ClipDistance[0] = dot(world, uClipPlane);
  gl_Position = clip;
}
)";

const char* kOutlineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

GLuint Compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw Error(std::string("shader: ") + log);
  }
  return shader;
}

GLuint Link(const char* vertex, const char* fragment) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    throw Error(std::string("shader link: ") + log);
  }
  return program;
}

}  // namespace

GLuint MakeSurfaceProgram() {
  return Link(kSurfaceVertex, kSurfaceFragment);
}
GLuint MakeOutlineProgram() {
  return Link(kOutlineVertex, kOutlineFragment);
}

}  // namespace scene
