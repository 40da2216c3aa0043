/*
 * Starts system threads with a chosen stack reservation, names threads and reports stack
 * overflows. A thread's name is kept in a fixed thread-local buffer, which the exception handler
 * can read when hardly any stack is left. The handler is installed once for the process, but the
 * stack it needs is reserved thread by thread, so each NativeThread does that before its work
 * starts.
 */
#include "app/win32/threads.hpp"

#include <array>
#include <memory>

#include "platform/win32/system_error.hpp"
#include "platform/win32/system_function.hpp"
#include "platform/win32/unique_handle.hpp"

namespace fendrel::app::win32 {

namespace {

using SetThreadDescriptionFn = HRESULT WINAPI(HANDLE, PCWSTR);
using GetThreadDescriptionFn = HRESULT WINAPI(HANDLE, PWSTR*);

// The name as the overflow report needs it: written before any overflow, read without
// allocating.
thread_local std::array<char, 64> thread_name_for_reports{};

constexpr ULONG kOverflowReportStack = 32 * 1024;

void write_to_stderr(const char* text, std::size_t length) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}

// Windows calls this for exceptions on any thread, on the thread that raised them, so the
// thread-local name is that of the overflowing thread. Other exceptions pass through untouched.
LONG CALLBACK on_exception(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // No allocation and no formatting library here: the stack is nearly gone.
    std::array<char, 128> line{};
    // Stops at 127 characters. The fixed text takes 36 and a name at most 63, so a full line of 99
    // fits uncut.
    std::size_t at = 0;
    auto put = [&](const char* text) {
        for (; *text != '\0' && at + 1 < line.size(); ++text) {
            line[at++] = *text;
        }
    };
    put("\nthread '");
    put(thread_name_for_reports[0] != '\0' ? thread_name_for_reports.data() : "<unnamed>");
    put("' has overflowed its stack\n");
    write_to_stderr(line.data(), at);
    // The system then ends the process with its stack-overflow status.
    return EXCEPTION_CONTINUE_SEARCH;
}

struct ThreadStart {
    std::string name;
    std::function<void()> work;
};

DWORD WINAPI thread_entry(void* parameter) {
    // Takes over the block that start() released, so it is freed when the thread's work returns.
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    reserve_overflow_report_stack();
    if (!start->name.empty()) {
        name_current_thread(start->name);
    }
    start->work();
    return 0;
}

}  // namespace

void name_current_thread(std::string_view name) {
    // At most 63 bytes are kept, leaving room for the terminator; the system's description below
    // gets the full name.
    const std::size_t length = std::min(name.size(), thread_name_for_reports.size() - 1);
    std::copy_n(name.begin(), length, thread_name_for_reports.begin());
    thread_name_for_reports[length] = '\0';
    // Looked up at run time because older Windows versions lack the function; there only the local
    // copy holds the name.
    if (auto* describe = platform::win32::find_function<SetThreadDescriptionFn>(
            L"kernel32.dll", "SetThreadDescription")) {
        describe(GetCurrentThread(), platform::win32::to_wide(name).c_str());
    }
}

std::string current_thread_name() {
    // The local copy wins, so a name longer than 63 bytes is returned in its cut form. The system
    // is asked only for threads not named through name_current_thread.
    if (thread_name_for_reports[0] != '\0') {
        return thread_name_for_reports.data();
    }
    if (auto* read = platform::win32::find_function<GetThreadDescriptionFn>(
            L"kernel32.dll", "GetThreadDescription")) {
        PWSTR description = nullptr;
        if (SUCCEEDED(read(GetCurrentThread(), &description)) && description != nullptr) {
            // The system allocates the description and leaves the caller to free it with
            // LocalFree.
            const platform::win32::UniqueLocalMemory<wchar_t> owner(description);
            if (description[0] != L'\0') {
                return platform::win32::to_utf8(description);
            }
        }
    }
    return "<unnamed>";
}

void report_stack_overflows() {
    // A nonzero first argument puts the handler ahead of those already registered.
    AddVectoredExceptionHandler(1, &on_exception);
    reserve_overflow_report_stack();
}

void reserve_overflow_report_stack() {
    ULONG size = kOverflowReportStack;
    // Applies to the calling thread only, which is why thread_entry repeats it for each new
    // thread.
    SetThreadStackGuarantee(&size);
}

base::Result<NativeThread> NativeThread::start(std::size_t stack_reservation, std::string name,
                                               std::function<void()> work) {
    auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(work)});
    DWORD id = 0;
    // Without the reservation flag, the size would be read as the amount of stack to commit at the
    // start.
    platform::win32::UniqueKernelHandle handle(
        CreateThread(nullptr, stack_reservation, &thread_entry, start.get(),
                     STACK_SIZE_PARAM_IS_A_RESERVATION, &id));
    if (!handle) {
        // The code is read before any other call can replace the thread's last error.
        const DWORD code = GetLastError();
        return std::unexpected(base::Error(platform::win32::system_error_text(code), code));
    }
    // Given up only after creation succeeded; on the error path above, the block is still freed
    // here. The new thread may already have finished and deleted it, so `start` must not be used
    // from here on.
    start.release();  // the thread owns it now
    return NativeThread(std::move(handle), id);
}

void NativeThread::join() {
    // Dropping the handle makes a second join, or one on a default-constructed object, return at
    // once. A thread must not join itself, since the wait has no time limit.
    if (handle_) {
        WaitForSingleObject(handle_.get(), INFINITE);
        handle_.reset();
    }
}

}  // namespace fendrel::app::win32
