/*
 * Builds the renderer's GLSL programs from source text held in string constants. The three Make
 * functions hand a vertex and a fragment source to Link, which compiles each stage through
 * Compile, links them and returns the program. Surface sources carry no #version line of their
 * own: SurfaceHeader turns the feature bits into #defines, and the same header goes before both
 * stages so that their varyings agree. The outline and edge sources are complete as they stand. A
 * GL context must be current during these calls, and a failed compile or link throws Error with
 * the driver's log.
 */
#include "scene/Shaders.h"

#include <string>

#include "scene/SceneTypes.h"

namespace scene {

namespace {

// Both stages start with "#version" and the feature #defines (see SurfaceHeader).
const char* kSurfaceVertex = R"(
const int kMaxLights = 8;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;  // model to eye space for normals
// World planes; points at a negative distance from any are cut. The first is a mirror's own
// plane, the others stand on its edges (a reflection stays inside the mirror's outline).
uniform vec4 uClipPlanes[5];
out float gl_ClipDistance[5];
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
uniform vec4 uTextureTransform;              // scale xy, offset zw
out vec4 vColor;
#ifdef CEL
out vec3 vCelLit;     // what every band gets: emission, ambient, highlights
out vec3 vCelDiffuse; // the lights' diffuse colour at full strength
out float vCelLevel;  // how much the lights face the surface, 0..1
#endif
#ifdef TEXTURE
out vec2 vUV;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec4 eye = uView * world;
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec3 toEye = normalize(-eye.xyz);
#ifdef LIT
  vec3 rgb = uEmission.rgb + uSceneAmbient.rgb * uAmbient.rgb;
  vec3 diffuseSum = vec3(0.0);
  float level = 0.0, weight = 0.0;
  for (int i = 0; i < uLightCount; ++i) {
    vec3 toLight = uLightPosition[i] - eye.xyz;
    float d = length(toLight);
    vec3 l = toLight / max(d, 1e-6);
    vec3 att = uLightAttenuation[i];
    float a = 1.0 / max(att.x + att.y * d + att.z * d * d, 1e-6);
    float facing = max(dot(n, l), 0.0);
    vec3 lightDiffuse = a * uLightDiffuse[i].rgb * uDiffuse.rgb;
    rgb += a * uLightAmbient[i].rgb * uAmbient.rgb;
    if (uShininess > 0.0 && facing > 0.0)
      rgb += a * pow(max(dot(n, normalize(l + toEye)), 0.0), uShininess) * uLightSpecular[i].rgb * uSpecular.rgb;
#ifdef CEL
    float w = dot(lightDiffuse, vec3(0.3, 0.59, 0.11)) + 1e-4;
    level += w * facing;
    weight += w;
    diffuseSum += lightDiffuse;
#else
    rgb += facing * lightDiffuse;
#endif
  }
#ifdef CEL
  vCelLit = rgb;
  vCelDiffuse = diffuseSum;
  vCelLevel = weight > 0.0 ? level / weight : 0.0;
#endif
  vColor = vec4(rgb, uDiffuse.a);
#else
  vColor = uDiffuse;
#endif
#ifdef TEXTURE
#ifdef REFLECTION
  vec3 r = reflect(-toEye, n);
  float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
  vec2 uv = r.xy / max(m, 1e-6) + 0.5;
#else
  vec2 uv = aUV;
#endif
  vUV = uv * uTextureTransform.xy + uTextureTransform.zw;
#endif
  for (int i = 0; i < 5; ++i) gl_ClipDistance[i] = dot(world, uClipPlanes[i]);
  gl_Position = uProjection * eye;
}
)";

// The cel level is the mean of the lights' facing factors, weighted by their brightness. With a
// single light it is the cosine of the angle to the light, so 0.4 falls in the 0.6 band and the
// full band ends near 60 degrees. Even a level of 0 keeps 0.3 of the diffuse colour. Banding here
// rather than per vertex keeps the band borders sharp inside a triangle. With REPLACE the lit
// colour is dropped and just its alpha survives, multiplied by the texture's.
const char* kSurfaceFragment = R"(
in vec4 vColor;
#ifdef CEL
in vec3 vCelLit;
in vec3 vCelDiffuse;
in float vCelLevel;
#endif
#ifdef TEXTURE
in vec2 vUV;
uniform sampler2D uTexture;
uniform float uBrightness;
#endif
out vec4 fragColor;
void main() {
  vec4 color = vColor;
#ifdef CEL
  float band = vCelLevel > 0.5 ? 1.0 : vCelLevel > 0.15 ? 0.6 : 0.3;
  color.rgb = vCelLit + band * vCelDiffuse;
#endif
#ifdef TEXTURE
  vec4 t = texture(uTexture, vUV);
  t.rgb *= uBrightness;
#ifdef REPLACE
  color = vec4(t.rgb, t.a * color.a);
#else
  color *= t;
#endif
#endif
  fragColor = clamp(color, 0.0, 1.0);
}
)";

// Features 25 (lit, replace, reflection) give LIT, TEXTURE, REPLACE and REFLECTION. Cel must come
// with lit, because the vertex stage fills the vCel outputs only inside its LIT part. Reflection
// has an effect only together with a texture mode, and replace wins when modulate is set too.
std::string SurfaceHeader(unsigned features) {
  // GLSL wants #version ahead of everything but comments and white space, so it comes before the
  // #defines.
  std::string header = "#version 330 core\n";
  if (features & kSurfaceLit) header += "#define LIT\n";
  if (features & kSurfaceCel) header += "#define CEL\n";
  if (features & (kSurfaceModulate | kSurfaceReplace)) header += "#define TEXTURE\n";
  if (features & kSurfaceReplace) header += "#define REPLACE\n";
  if (features & kSurfaceReflection) header += "#define REFLECTION\n";
  return header;
}

// The offset is multiplied by clip.w so that the perspective divide cancels it and the outline
// keeps its width at any distance. In a viewport 800 pixels wide a pixel is 2/800 = 0.0025 units;
// a width of 3 makes uPixel.x 0.0075, and at w = 10 the vertex moves up to 0.075, which the divide
// brings back to 0.0075. A normal with no extent on screen leaves its vertex in place and avoids a
// division by zero. Clipping uses the position before the push.
const char* kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uClipPlanes[5];
out float gl_ClipDistance[5];
uniform vec2 uPixel;  // width of one pixel in normalized device units, times the outline width
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec4 clip = uProjection * uView * world;
  vec3 n = uNormalMatrix * aNormal;
  vec2 dir = (mat3(uProjection) * n).xy;
  float len = length(dir);
  if (len > 1e-6) clip.xy += dir / len * uPixel * clip.w;
  for (int i = 0; i < 5; ++i) gl_ClipDistance[i] = dot(world, uClipPlanes[i]);
  gl_Position = clip;
}
)";

const char* kOutlineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Corners given in normalized device coordinates of the picture's viewport. The pixel to read
// travels as a varying, not from gl_FragCoord: Mesa 22 can leave gl_FragCoord upside down for a
// draw that follows a clear of another framebuffer.
const char* kEdgeVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform vec2 uSize;  // the picture's pixels
out vec2 vPixel;
void main() {
  vPixel = (aCorner * 0.5 + 0.5) * uSize;
  gl_Position = vec4(aCorner, 0.0, 1.0);
}
)";

// Edge smoothing after the picture is drawn: the pixel and its four direct neighbours, read
// unfiltered; where the pixel's brightness stands out from the neighbours' mean, it moves
// towards that mean, so stair steps become ramps while flat areas and even gradients stay as
// they are. Five plain reads a pixel, one brightness and no branch: a software rasteriser runs
// every branch anyway, and filtered reads (FXAA's nine, or five between pixels) cost it twice
// as much; the neighbours' spread (five brightnesses, eight comparisons) cost a seventh more.
const char* kEdgeFragment = R"(#version 330 core
uniform sampler2D uPicture;
in vec2 vPixel;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(vPixel);
  ivec2 last = textureSize(uPicture, 0) - 1;
  vec3 m = texelFetch(uPicture, p, 0).rgb;
  vec3 mean = 0.25 * (texelFetch(uPicture, ivec2(max(p.x - 1, 0), p.y), 0).rgb +
                      texelFetch(uPicture, ivec2(min(p.x + 1, last.x), p.y), 0).rgb +
                      texelFetch(uPicture, ivec2(p.x, max(p.y - 1, 0)), 0).rgb +
                      texelFetch(uPicture, ivec2(p.x, min(p.y + 1, last.y)), 0).rgb);
  vec3 towards = mean - m;
  // Across a straight edge a quarter of the step reaches the mean: a step of 0.25 or more moves
  // the pixel half way, one below 0.05 not at all.
  float edge = clamp(abs(dot(towards, vec3(0.299, 0.587, 0.114))) * 10.0 - 0.125, 0.0, 0.5);
  fragColor = vec4(m + edge * towards, 1.0);
}
)";

GLShader Compile(GLenum type, const char* source) {
  GLShader shader(glCreateShader(type));
  const GLuint id = shader.Id();
  // One string with null lengths: the source must end in a zero byte.
  glShaderSource(id, 1, &source, nullptr);
  glCompileShader(id);
  GLint ok = 0;
  glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zero-filled, so the message is still a valid string if the driver writes no log; a longer
    // log is cut to fit.
    char log[2048] = {};
    glGetShaderInfoLog(id, sizeof log, nullptr, log);
    throw Error(std::string("shader: ") + log);
  }
  return shader;
}

// Attribute locations are fixed by the layout qualifiers in the sources, so nothing has to be
// bound before linking.
GLProgram Link(const char* vertex, const char* fragment) {
  GLShader vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
  GLProgram program(glCreateProgram());
  glAttachShader(program.Id(), vs.Id());
  glAttachShader(program.Id(), fs.Id());
  glLinkProgram(program.Id());
  // Both stages can compile and still fail here, for example when a fragment input has no matching
  // vertex output.
  GLint ok = 0;
  glGetProgramiv(program.Id(), GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program.Id(), sizeof log, nullptr, log);
    throw Error(std::string("shader link: ") + log);
  }
  // A linked program keeps its own executable, so it no longer needs the two shader objects.
  return program;
}

}  // namespace

GLProgram MakeSurfaceProgram(unsigned features) {
  std::string header = SurfaceHeader(features);
  // The joined strings are temporaries that live until Link returns, which keeps their c_str()
  // pointers valid. Nothing is cached: each call compiles anew.
  return Link((header + kSurfaceVertex).c_str(), (header + kSurfaceFragment).c_str());
}
GLProgram MakeOutlineProgram() {
  return Link(kOutlineVertex, kOutlineFragment);
}
// The pass reads one texture and must draw into a different target. For a black pixel beside a
// straight white edge the mean is 0.25, the edge factor reaches its cap of 0.5 and the pixel
// becomes 0.125. At the picture's border the missing neighbour is replaced by the pixel itself.
GLProgram MakeEdgeSmoothingProgram() {
  return Link(kEdgeVertex, kEdgeFragment);
}

}  // namespace scene
