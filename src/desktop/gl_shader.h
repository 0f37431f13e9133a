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

// Compiles and links; throws std::runtime_error carrying the driver's log when either step fails.
GLuint BuildGlProgram(const std::string& vertexSource, const std::string& fragmentSource);

// A new 2D texture, left bound: linear filtering, clamped at its edges, filled from tightly packed
// rows of width pixels of the given format.
GLuint MakeGlTexture(GLint internalFormat, int width, int height, GLenum format, const void* pixels);

}  // namespace tg
