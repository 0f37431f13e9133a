#pragma once
// Shader programs. Sources are written in the subset shared by GLSL 3.30 core and GLSL ES 3.00; the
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

}  // namespace tg
