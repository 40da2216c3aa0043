#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fendrel::window::webview2 {

// A data folder as a table key: its components one by one, so that "C:\a\b", "C:/a/b" and
// "C:\a\b\" are one folder. No folder is a key of its own.
class FolderKey {
  public:
    explicit FolderKey(const std::optional<std::wstring>& folder);
    friend auto operator<=>(const FolderKey&, const FolderKey&) = default;

  private:
    std::optional<std::vector<std::wstring>> components_;
};

// One shared value per data folder, under one lock. The lock is held only inside these calls,
// never while the caller creates a value (which pumps messages).
template <class Value>
class FolderTable {
  public:
    // The value stored for the folder, or an empty Value when there is none yet. The first
    // lookup of a folder adds its entry.
    Value find(const std::optional<std::wstring>& folder) {
        const std::lock_guard lock(mutex_);
        return entries_[FolderKey(folder)];
    }

    // Stores `value` unless the entry already holds one, which then wins (another creation for
    // the same folder finished first); returns the value the entry holds.
    Value store(const std::optional<std::wstring>& folder, Value value) {
        const std::lock_guard lock(mutex_);
        Value& held = entries_[FolderKey(folder)];
        if (!held) {
            held = std::move(value);
        }
        return held;
    }

  private:
    std::mutex mutex_;
    std::map<FolderKey, Value> entries_;
};

}  // namespace fendrel::window::webview2
