#pragma once
// Key-value preference storage with 32-bit integer entries under text keys.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tg {

// Why changes are not reaching lasting storage, by kind, for a notice in the player's words.
enum class SaveTrouble { None, NoSpace, Busy, Denied, Failing };

class PrefsStorage {
 public:
  virtual ~PrefsStorage() = default;
  // Creates or overwrites the entry.
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  // 0 when the key has no entry.
  virtual int32_t GetInt(std::string_view key) const = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  // No effect when there is no entry.
  virtual void DeleteKey(std::string_view key) = 0;
  // Makes every earlier write durable. The engine calls it once per frame and at exit.
  virtual void Flush() {}
  // None while changes reach lasting storage (always, for a store that has none to reach). Else
  // the kind of trouble: the store keeps every change in memory and keeps trying.
  virtual SaveTrouble saveTrouble() const { return SaveTrouble::None; }
};

// Reaching for the store with none there (no engine alive on the thread, or one without a store).
struct NoPrefsStore : std::logic_error {
  using std::logic_error::logic_error;
};

}  // namespace tg
