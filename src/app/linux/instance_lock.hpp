#pragma once

#include <filesystem>

#include "base/error.hpp"

// One running program per data folder: a second one must not open the engine's files while the
// first one writes them.
namespace fendrel::app::gtk {

class InstanceLock {
  public:
    // Takes the lock file in `folder` (created when missing); fails at once when another process
    // holds it.
    static base::Result<InstanceLock> acquire(const std::filesystem::path& folder);

    InstanceLock() = default;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    bool held() const { return descriptor_ >= 0; }

  private:
    explicit InstanceLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

}  // namespace fendrel::app::gtk
