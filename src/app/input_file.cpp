/*
 * Loads a file into a string under a byte limit and gives a short reason for each refusal. Checks
 * on kind and size come first, but the count of bytes actually read decides last.
 */
#include "app/input_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tagalong {
namespace {

// Uses the largest unit that divides evenly: 2048 gives "2 KiB", 1536 gives "1536 bytes".
std::string SizeText(size_t bytes) {
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % (size_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadInputFile(const std::filesystem::path& file, std::string& text, std::string& why, size_t maxBytes) {
  const std::string tooLarge = "is larger than " + SizeText(maxBytes);
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (std::filesystem::is_directory(status)) {
    why = "is a directory";
    return false;
  }
  if (std::filesystem::is_regular_file(status)) {
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > maxBytes) {
      why = tooLarge;
      return false;
    }
  }
  // Cleared so that an errno left by an earlier call is not reported here.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = std::string("cannot be read: ") + (errno ? std::strerror(errno) : "no such file");
    return false;
  }
  // A pipe or a file still growing has no trustworthy size: read one byte past the limit at most.
  text.assign(maxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eofbit and failbit, so only badbit means failure.
  if (in.bad()) {
    why = "cannot be read";
    return false;
  }
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > maxBytes) {
    why = tooLarge;
    return false;
  }
  return true;
}

}  // namespace tagalong
