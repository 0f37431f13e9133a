#pragma once
// Shader programs and textures. Sources are written in the subset shared by GLSL 3.30 core and GLSL ES 3.00; the
// version line is added here, in one place, so a phone build changes only kGlslVersion.
#include <string>

#include <epoxy/gl.h>

namespace tg {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslVersion = "#version 300 es\n";  // WebGL 2
#else
inline constexpr const char* kGlslVersion = "#version 330 core\n";
#endif

// GLSL: where a vertex at world is drawn for a material's drawnOver (Material): moved that far toward
// eye along its sight line, so it lands on the same pixel but nearer, though never within 2 m of the
// eye (past the near plane, with depth to spare). Both renderers' vertex stages use it, so the id
// picture shows what the screen shows.
// PressedDown: a vertex at world lowered to a material's ceiling (Material) when it stands above it.
inline constexpr const char* kDrawnOverGlsl = R"(
vec4 DrawnOver(vec4 world, vec3 eye, float drawnOver) {
  vec3 toEye = eye - world.xyz;
  float d = length(toEye);
  if (drawnOver <= 0.0 || d < 1e-4) return world;
  return vec4(world.xyz + toEye * (min(drawnOver, max(d - 2.0, 0.5 * d)) / d), world.w);
}
vec4 PressedDown(vec4 world, float ceiling) { return vec4(world.x, min(world.y, ceiling), world.z, world.w); }
)";

// A material's ceiling as the shaders take it: finite, however high.
inline float CeilingUniform(float ceiling) { return ceiling < 1e30f ? ceiling : 1e30f; }

// Compiles and links; throws std::runtime_error carrying the driver's log when either step fails.
GLuint BuildGlProgram(const std::string& vertexSource, const std::string& fragmentSource);

// A new 2D texture, left bound: linear filtering, clamped at its edges, filled from tightly packed
// rows of width pixels of the given format.
GLuint MakeGlTexture(GLint internalFormat, int width, int height, GLenum format, const void* pixels);

}  // namespace tg
