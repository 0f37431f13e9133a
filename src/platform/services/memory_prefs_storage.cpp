/*
 * Entries sit in a hash map searched by string_view without building a string; the write log is
 * separate, so deleting a key leaves its records.
 */
#include "platform/services/memory_prefs_storage.h"

namespace tg {

void MemoryPrefsStorage::SetInt(std::string_view key, int32_t value) {
  auto it = entries_.find(key);
  if (it == entries_.end())
    entries_.emplace(std::string(key), value);
  else
    it->second = value;
  // Unchanged values are logged too: setting 5 twice gives two records.
  writes_.emplace_back(std::string(key), value);
}

int32_t MemoryPrefsStorage::GetInt(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? 0 : it->second;
}

bool MemoryPrefsStorage::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void MemoryPrefsStorage::DeleteKey(std::string_view key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) entries_.erase(it);
}

}  // namespace tg
