// The script parser over arbitrary bytes: refusals are one safe line, accepted commands are in range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"
#include "fuzz_support.h"

// Feeds the raw bytes to ParseScript and aborts on a command that breaks a bound. A ScriptError
// counts as a normal refusal once CheckMessage passes its text; another exception type would
// escape and end the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tagalong;
  using K = ScriptCommand::Kind;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    for (const ScriptCommand& c : ParseScript(text, "fuzz.script")) {
      // A NaN x or y fails too, since comparisons with NaN are false; seconds needs isfinite
      // because infinity would pass the >= 0 test.
      const bool ok = c.line > 0 && std::abs(c.x) <= 1.0f && std::abs(c.y) <= 1.0f && std::isfinite(c.seconds) &&
                      c.seconds >= 0.0 && c.frames >= 0 &&
                      ((c.kind != K::Press && c.kind != K::Text && c.kind != K::Until) || !c.target.empty());
      if (!ok) std::abort();
    }
  } catch (const ScriptError& e) {
    fuzz::CheckMessage(e.what());
  }
  return 0;
}
