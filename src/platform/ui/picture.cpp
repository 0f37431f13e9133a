#include "platform/ui/picture.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

namespace tg {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// What libpng and zlib may hold besides the pixels: row buffers, the inflate window, one chunk. The
// pixels themselves are bounded by the header check before any is decoded.
constexpr size_t kDecoderBudgetBytes = 4u << 20;
// No ancillary chunk we keep (tRNS) comes near this; anything larger is refused, not buffered.
constexpr png_alloc_size_t kMaxChunkBytes = 64u << 10;

// Everything the libpng callbacks reach. Plain data only: libpng leaves an error by longjmp.
struct Reader {
  const unsigned char* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  size_t allocated = 0;  // bytes libpng holds now
  char why[160] = {};
  bool damaged = true;  // false: a sound file we refuse (too large, a format we do not draw)
  bool oversized = false;
};

struct Block {
  size_t size;
  alignas(std::max_align_t) unsigned char bytes[1];
};

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  auto* r = static_cast<Reader*>(png_get_mem_ptr(png));
  if (size > kDecoderBudgetBytes || r->allocated + size > kDecoderBudgetBytes) return nullptr;  // "out of memory"
  auto* b = static_cast<Block*>(std::malloc(offsetof(Block, bytes) + size));
  if (!b) return nullptr;
  b->size = size;
  r->allocated += size;
  return b->bytes;
}

void Free(png_structp png, png_voidp p) {
  if (!p) return;
  auto* b = reinterpret_cast<Block*>(static_cast<unsigned char*>(p) - offsetof(Block, bytes));
  static_cast<Reader*>(png_get_mem_ptr(png))->allocated -= b->size;
  std::free(b);
}

void Read(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (n > r->size - r->at) png_error(png, "file ends early");
  std::memcpy(out, r->data + r->at, n);
  r->at += n;
}

void SayTooLarge(Reader& r) {
  std::snprintf(r.why, sizeof r.why, "PNG picture larger than %d pixels a side", kMaxPictureSide);
  r.damaged = false;
}

[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  if (!r->oversized) std::snprintf(r->why, sizeof r->why, "%s", message ? message : "unknown error");
  std::longjmp(png_jmpbuf(png), 1);
}

// libpng says why it refuses a header in warnings, then fails with "Invalid IHDR data".
void Warn(png_structp png, png_const_charp message) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  if (message && std::strstr(message, "exceeds user limit")) {
    r->oversized = true;
    SayTooLarge(*r);
  }
}

std::shared_ptr<const Picture> Refuse(std::string* error, const std::string& why) {
  if (error) *error = why;
  return nullptr;
}

bool DecodePalette(png_structp png, png_infop info, Reader& r, std::vector<unsigned char>& pixels,
                   std::vector<png_bytep>& rows, int& w, int& h);

// Decodes into pixels (w x h RGBA, sized here once the header passed). Returns false with r.why set.
// No C++ object lives in this frame, so libpng's longjmp out of it skips no destructor.
bool Decode(png_structp png, png_infop info, Reader& r, std::vector<unsigned char>& pixels,
            std::vector<png_bytep>& rows, int& w, int& h) {
  if (setjmp(png_jmpbuf(png))) return false;
  // A damaged chunk is a damaged file, whether libpng needs the chunk or not.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_benign_errors(png, 0);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, 64);
  // Text, colour profiles and the like are skipped unread (their CRCs still checked): none is shown.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_check_for_invalid_index(png, 1);
  png_set_read_fn(png, &r, Read);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxPictureSide) ||
      height > static_cast<png_uint_32>(kMaxPictureSide)) {
    SayTooLarge(r);
    return false;
  }
  const int type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) return DecodePalette(png, info, r, pixels, rows, w, h);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
    std::snprintf(r.why, sizeof r.why, "PNG pixel format not supported");
    r.damaged = false;
    return false;
  }
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  pixels.resize(static_cast<size_t>(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  // The rest of the file too: its CRCs, and the palette indices the rows used.
  png_read_end(png, nullptr);
  return true;
}

// Palette pictures are read as indices and coloured here, so that an index past the palette is a
// refusal, never a colour read from past the table.
bool DecodePalette(png_structp png, png_infop info, Reader& r, std::vector<unsigned char>& pixels,
                   std::vector<png_bytep>& rows, int& w, int& h) {
  png_colorp palette = nullptr;
  int entries = 0;
  if (!png_get_PLTE(png, info, &palette, &entries) || entries <= 0) {
    std::snprintf(r.why, sizeof r.why, "palette missing");
    return false;
  }
  png_bytep alpha = nullptr;
  int alphas = 0;
  if (!png_get_tRNS(png, info, &alpha, &alphas, nullptr)) alphas = 0;
  png_set_packing(png);  // one byte per index at every depth
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != width) {
    std::snprintf(r.why, sizeof r.why, "PNG pixel format not supported");
    r.damaged = false;
    return false;
  }
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  const size_t count = static_cast<size_t>(width) * height;
  pixels.resize(count * 4);
  // The indices in the last quarter of the RGBA buffer, coloured front to back: a pixel's colour is
  // written at or before its own index, never over one still to be read.
  unsigned char* indices = pixels.data() + count * 3;
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = indices + static_cast<size_t>(y) * width;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  for (size_t i = 0; i < count; ++i) {
    const unsigned index = indices[i];
    if (index >= static_cast<unsigned>(entries)) {
      std::snprintf(r.why, sizeof r.why, "palette index %u past the palette's %d colours", index, entries);
      return false;
    }
    unsigned char* out = pixels.data() + i * 4;
    out[0] = palette[index].red;
    out[1] = palette[index].green;
    out[2] = palette[index].blue;
    out[3] = static_cast<int>(index) < alphas ? alpha[index] : 255;
  }
  return true;
}

}  // namespace

std::shared_ptr<const Picture> DecodePng(std::string_view bytes, std::string* error) {
  if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0)
    return Refuse(error, "not a PNG file");
  Reader r;
  r.data = reinterpret_cast<const unsigned char*>(bytes.data());
  r.size = bytes.size();
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &r, Fail, Warn, &r, Allocate, Free);
  if (!png) return Refuse(error, "out of memory for PNG decoding");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Refuse(error, "out of memory for PNG decoding");
  }
  std::vector<unsigned char> pixels;
  std::vector<png_bytep> rows;
  int w = 0, h = 0;
  const bool ok = Decode(png, info, r, pixels, rows, w, h);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return Refuse(error, r.damaged ? std::string("damaged PNG file: ") + r.why : std::string(r.why));
  auto picture = std::make_shared<Picture>();
  picture->width = w;
  picture->height = h;
  picture->rgba = std::move(pixels);
  return picture;
}

}  // namespace tg
