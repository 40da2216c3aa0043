#pragma once

#include "base/error.hpp"

// The calling thread's single-threaded apartment with OLE (drag and drop, the browser's COM
// objects), entered once by start-up and left when its owner goes.
namespace fendrel::platform::win32 {

class OleApartment {
  public:
    // Fails when the thread already chose a multithreaded apartment.
    static base::Result<OleApartment> enter();

    OleApartment(OleApartment&& other) noexcept;
    OleApartment& operator=(OleApartment&&) = delete;
    OleApartment(const OleApartment&) = delete;
    OleApartment& operator=(const OleApartment&) = delete;
    ~OleApartment();

  private:
    OleApartment() = default;
    bool entered_ = false;
};

}  // namespace fendrel::platform::win32
