#include "platform/process.hpp"

#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "platform/thread_report.hpp"
#include "platform/win32/system_error.hpp"
#include "platform/win32/system_function.hpp"
#include "platform/win32/unique_handle.hpp"

namespace fendrel::platform {

namespace {

using SetThreadDescriptionFn = HRESULT WINAPI(HANDLE, PCWSTR);

// Stack the system keeps back for the exception handler once the rest has overflowed.
constexpr ULONG kOverflowReportStack = 32 * 1024;

void reserve_overflow_report_stack() {
    ULONG size = kOverflowReportStack;
    SetThreadStackGuarantee(&size);
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // No allocation and no formatting library here: the stack is nearly gone.
    std::array<char, 128> line{};
    const std::size_t length = thread_report::overflow_line(line);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(length), &written,
              nullptr);
    // The system then ends the process with its stack-overflow status.
    return EXCEPTION_CONTINUE_SEARCH;
}

struct ThreadStart {
    std::string name;
    std::function<void()> work;
};

DWORD WINAPI thread_entry(void* parameter) {
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    reserve_overflow_report_stack();
    if (!start->name.empty()) {
        name_current_thread(start->name);
    }
    start->work();
    return 0;
}

}  // namespace

struct Thread::Handle {
    win32::UniqueKernelHandle thread;
};

void name_current_thread(std::string_view name) {
    thread_report::keep_name(name);
    // Older systems have no thread descriptions; the kept name still serves the reports.
    if (auto* describe =
            win32::find_function<SetThreadDescriptionFn>(L"kernel32.dll", "SetThreadDescription")) {
        describe(GetCurrentThread(), win32::to_wide(name).c_str());
    }
}

void report_stack_overflows() {
    AddVectoredExceptionHandler(1, &on_exception);
    reserve_overflow_report_stack();
}

void exit_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(code));
}

base::Result<Thread> Thread::start(std::size_t stack_size, std::string name,
                                   std::function<void()> work) {
    auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(work)});
    win32::UniqueKernelHandle handle(CreateThread(nullptr, stack_size, &thread_entry, start.get(),
                                                  STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!handle) {
        const DWORD code = GetLastError();
        return std::unexpected(base::Error(win32::system_error_text(code), code));
    }
    start.release();  // the thread owns it now
    return Thread(HandleOwner(std::make_unique<Handle>(Handle{std::move(handle)}).release()));
}

// Closing the handle leaves the thread running.
void Thread::ReleaseHandle::operator()(Handle* handle) const {
    const std::unique_ptr<Handle> owned(handle);
}

void Thread::join() {
    if (handle_) {
        WaitForSingleObject(handle_->thread.get(), INFINITE);
        handle_.reset();
    }
}

}  // namespace fendrel::platform

// The C++ library's default terminate handler names the exception's type, for which it links a
// demangler of about 45 KB into this statically linked program. Start-up installs a handler of
// its own at once, so the default one, defined here in its place, only ends the process.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx
