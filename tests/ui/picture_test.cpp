// PNG decoding of pictures that come from outside (the ad server): what is shown, and what is refused.
#include "platform/ui/picture.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/png_file.h"

namespace tg {
namespace {

using testing::Deflated;
using testing::PngChunk;
using testing::PngFile;
using testing::PngHeader;
using testing::SimplePng;

// Takes ints so that hex bytes and 255 can be listed plainly. Each value is narrowed to a byte, so
// it must lie in 0 to 255, or it would wrap silently.
std::vector<uint8_t> Rgba(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

// The sample data is the raw row before compression: one filter byte, here 0 for no filter, then
// the samples. Such strings carry an explicit length because a plain literal would end at its
// first zero byte.
TEST(DecodePng, EveryColourTypeComesOutAsRgba) {
  struct Case {
    const char* name;
    std::string file;
    int w, h;
    std::vector<uint8_t> rgba;
  };
  // In the palette case the row is 01 00, so the first pixel is entry 1 (4, 5, 6) and the second
  // entry 0 (1, 2, 3). tRNS has a single byte, which gives entry 0 alpha 0x80 and leaves entry 1
  // opaque. With 16 bits a sample keeps its high byte: aa 01 becomes aa.
  const Case cases[] = {
      {"rgba", SimplePng(2, 1, 8, 6, std::string("\0\x10\x20\x30\x40\x50\x60\x70\x80", 9)), 2, 1,
       Rgba({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80})},
      {"grey", SimplePng(2, 1, 8, 0, std::string("\0\x11\xee", 3)), 2, 1,
       Rgba({0x11, 0x11, 0x11, 255, 0xee, 0xee, 0xee, 255})},
      {"palette with transparency",
       SimplePng(2, 1, 8, 3, std::string("\0\x01\x00", 3), {{"PLTE", "\x01\x02\x03\x04\x05\x06"}, {"tRNS", "\x80"}}), 2,
       1, Rgba({4, 5, 6, 255, 1, 2, 3, 0x80})},
      {"rgb, 16 bits", SimplePng(1, 1, 16, 2, std::string("\0\xaa\x01\xbb\x02\xcc\x03", 7)), 1, 1,
       Rgba({0xaa, 0xbb, 0xcc, 255})},
      // An empty first IDAT is allowed: the stream may be split anywhere, even before its first byte.
      {"empty first IDAT",
       PngFile(
           {{"IHDR", PngHeader(1, 1, 8, 0)}, {"IDAT", ""}, {"IDAT", Deflated(std::string("\0\x42", 2))}, {"IEND", ""}}),
       1, 1, Rgba({0x42, 0x42, 0x42, 255})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string why;
    auto picture = DecodePng(k.file, &why);
    // An assertion rather than an expectation, since the lines below dereference the picture.
    ASSERT_NE(picture, nullptr) << why;
    EXPECT_EQ(picture->width, k.w);
    EXPECT_EQ(picture->height, k.h);
    EXPECT_EQ(picture->rgba, k.rgba);
  }
}

TEST(DecodePng, DamagedHostileOrOversizedFilesAreRefusedWithAReason) {
  const std::string row = std::string("\0\x42", 2);
  // 16 MiB of zeros behind a 1 x 1 picture: a few KB on the wire.
  const std::string bomb = SimplePng(1, 1, 8, 0, row + std::string(16u << 20, '\0'));
  const std::string good = SimplePng(1, 1, 8, 0, row);
  struct Case {
    const char* name;
    std::string file;
    const char* why;
  };
  // Each case expects the reason for its own defect. The picture that is too wide has a complete
  // row, one filter byte plus kMaxPictureSide + 1 samples, so only its width is wrong. The huge
  // one carries just two bytes of data, so the size has to be judged from the header before
  // missing data is noticed.
  const Case cases[] = {
      {"not a PNG", "GIF89a\x01\x00\x01\x00", "not a PNG file"},
      {"cut short", good.substr(0, good.size() - 20), "damaged PNG file"},
      {"header CRC wrong", PngFile({{"IHDR", PngHeader(1, 1, 8, 0), true}, {"IDAT", Deflated(row)}, {"IEND", ""}}),
       "damaged PNG file"},
      {"data CRC wrong", PngFile({{"IHDR", PngHeader(1, 1, 8, 0)}, {"IDAT", Deflated(row), true}, {"IEND", ""}}),
       "damaged PNG file"},
      {"text chunk CRC wrong",
       PngFile({{"IHDR", PngHeader(1, 1, 8, 0)},
                {"tEXt", std::string("a\0b", 3), true},
                {"IDAT", Deflated(row)},
                {"IEND", ""}}),
       "damaged PNG file"},
      {"palette index past the palette",
       SimplePng(2, 1, 8, 3, std::string("\0\x00\x07", 3), {{"PLTE", "\x01\x02\x03"}}), "damaged PNG file"},
      {"far more data than the picture holds", bomb, "damaged PNG file"},
      {"wider than allowed", SimplePng(kMaxPictureSide + 1, 1, 8, 0, std::string(kMaxPictureSide + 2, '\0')),
       "larger than 2048 pixels a side"},
      {"header claims a huge picture", SimplePng(100000, 100000, 8, 6, row), "larger than 2048 pixels a side"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Fresh for each case, so a reason left by an earlier file cannot satisfy the check.
    std::string why;
    EXPECT_EQ(DecodePng(k.file, &why), nullptr);
    EXPECT_NE(why.find(k.why), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace tg
