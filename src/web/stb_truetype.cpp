// The font rasteriser's code: the desktop links Debian's compiled stb; the browser build compiles it here.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
