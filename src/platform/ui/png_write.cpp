/*
 * Writes a picture to disk through libpng, straight from its own pixel buffer. The size checks
 * come first, since opening the file empties an existing one. The encoding calls run in Encode,
 * which turns a libpng error into false, while its caller holds the file, structs and row table
 * and frees them on either outcome.
 */
#include "platform/ui/png_write.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace tg {
namespace {

bool Refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Encodes rows onto out. No C++ object lives in this frame, so libpng's longjmp back into it skips no
// destructor; the browser's compiler also refuses setjmp in a function that may throw.
bool Encode(png_structp png, png_infop info, std::FILE* out, png_bytep* rows, int width, int height) {
  // Gives 0 at first; a libpng error in a call below returns here with nonzero, so it must precede
  // them.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

bool WritePngFile(const Picture& picture, const std::filesystem::path& file, std::string* error) {
  if (picture.width <= 0 || picture.height <= 0) return Refuse(error, "the picture is empty");
  // The row pointers rely on this: a 2 x 3 picture needs exactly 24 bytes.
  if (picture.rgba.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4)
    return Refuse(error, "the picture's pixels do not match its size");
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.string().c_str(), "wb"));
  if (!out) return Refuse(error, "cannot write " + file.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Refuse(error, "out of memory");
  }
  std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
  // At width 2, row 2 starts at byte 16. The cast only suits libpng's row type; encoding reads the
  // pixels.
  for (size_t y = 0; y < rows.size(); ++y)
    rows[y] = const_cast<png_bytep>(picture.rgba.data() + y * static_cast<size_t>(picture.width) * 4);
  const bool encoded = Encode(png, info, out.get(), rows.data(), picture.width, picture.height);
  png_destroy_write_struct(&png, &info);
  if (!encoded) return Refuse(error, "cannot encode " + file.string());
  // Pushes out what stdio still buffers, so a failed write is reported; FileCloser ignores
  // fclose's result.
  if (std::fflush(out.get()) != 0) return Refuse(error, "cannot write " + file.string());
  return true;
}

}  // namespace tg
