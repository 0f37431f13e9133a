// The settings file parser and the command line over arbitrary bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tagalong;
  const std::string text(reinterpret_cast<const char*>(data), size);
  GameSettings settings;
  try {
    ParseSettings(text, "fuzz.json", settings);
    ValidateSettings(settings);
  } catch (const SettingsError& e) {
    fuzz::CheckMessage(e.what());
  }

  // The same bytes as arguments, split at NUL; options that read files are left out, since they would
  // read whatever the input names.
  std::vector<std::string> words = {"tagalong"};
  for (size_t start = 0; start <= text.size() && words.size() < 16;) {
    const size_t end = std::min(text.find('\0', start), text.size());
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& w : words)
    if (w != "--settings" && w != "--script") argv.push_back(w.c_str());
  try {
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  } catch (const SettingsError& e) {
    fuzz::CheckMessage(e.what());
  }
  int w = 0, h = 0;
  if (ParseWindowSize(text, w, h) && (w < 64 || w > 8192 || h < 64 || h > 8192)) std::abort();
  return 0;
}
