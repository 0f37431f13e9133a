#pragma once
// PNG files put together chunk by chunk, so that a test can damage exactly one part of one.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tg::testing {

struct PngChunk {
  std::string type;  // four letters
  std::string data;
  bool badCrc = false;
};

inline std::string BigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

inline std::string PngHeader(uint32_t w, uint32_t h, int depth, int colourType) {
  return BigEndian(w) + BigEndian(h) + std::string{static_cast<char>(depth), static_cast<char>(colourType), 0, 0, 0};
}

// zlib's stream of the given filtered rows (each row starts with its filter byte).
inline std::string Deflated(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  out.resize(size);
  return out;
}

inline std::string PngFile(const std::vector<PngChunk>& chunks) {
  std::string out = "\x89PNG\r\n\x1a\n";
  for (const PngChunk& c : chunks) {
    const std::string body = c.type + c.data;
    uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    if (c.badCrc) crc ^= 1;
    out += BigEndian(static_cast<uint32_t>(c.data.size())) + body + BigEndian(crc);
  }
  return out;
}

// A w x h picture of one colour type and depth from its filtered rows.
inline std::string SimplePng(uint32_t w, uint32_t h, int depth, int colourType, const std::string& rows,
                             std::vector<PngChunk> beforeData = {}) {
  std::vector<PngChunk> chunks{{"IHDR", PngHeader(w, h, depth, colourType)}};
  chunks.insert(chunks.end(), beforeData.begin(), beforeData.end());
  chunks.push_back({"IDAT", Deflated(rows)});
  chunks.push_back({"IEND", ""});
  return PngFile(chunks);
}

}  // namespace tg::testing
