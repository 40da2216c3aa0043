/*
 * Pairs each successful OleInitialize with one OleUninitialize, with `entered_` marking the object
 * that owes the closing call.
 */
#include "platform/win32/ole_apartment.hpp"

#include <ole2.h>
#include <windows.h>

#include <utility>

#include "platform/win32/system_error.hpp"

namespace fendrel::platform::win32 {

base::Result<OleApartment> OleApartment::enter() {
    // S_FALSE (entered before on this thread) still takes a matching OleUninitialize.
    if (const HRESULT result = OleInitialize(nullptr); FAILED(result)) {
        return std::unexpected(com_error("OleInitialize failed", result));
    }
    OleApartment apartment;
    apartment.entered_ = true;
    return apartment;
}

// The source gives up its flag, so its destructor does nothing and the apartment is left once.
OleApartment::OleApartment(OleApartment&& other) noexcept
    : entered_(std::exchange(other.entered_, false)) {}

// Must run on the thread that entered, as OLE is initialized per thread.
OleApartment::~OleApartment() {
    if (entered_) {
        OleUninitialize();
    }
}

}  // namespace fendrel::platform::win32
