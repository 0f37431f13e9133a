#pragma once
// The web build draws with WebGL 2, which is GL ES 3.0: its functions come straight from the
// toolchain's GLES 3 headers, no loader needed. This stands in for the loader's header so that the
// renderer's sources build unchanged; the two queries it answers are the only loader calls they make.
#include <GLES3/gl3.h>

inline int epoxy_gl_version() { return 30; }
inline bool epoxy_is_desktop_gl() { return false; }
