#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/services/prefs_storage.h"

namespace tg {

struct StringHashTransparent {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using PrefsMap = std::unordered_map<std::string, int32_t, StringHashTransparent, std::equal_to<>>;

// Entries in memory only. Also the test double: it counts and logs every write.
class MemoryPrefsStorage final : public PrefsStorage {
 public:
  void SetInt(std::string_view key, int32_t value) override;
  int32_t GetInt(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;

  const PrefsMap& entries() const { return entries_; }
  // Every SetInt, in order: (key, value).
  const std::vector<std::pair<std::string, int32_t>>& writes() const { return writes_; }
  void ClearWriteLog() { writes_.clear(); }
  void Clear() { entries_.clear(); }

 private:
  PrefsMap entries_;
  std::vector<std::pair<std::string, int32_t>> writes_;
};

}  // namespace tg
