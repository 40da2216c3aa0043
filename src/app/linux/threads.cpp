/*
 * Starts POSIX threads with a chosen stack size and reports stack overflows by thread name. The
 * SIGSEGV handler serves the whole process, but what it reads is per thread: the alternate signal
 * stack, the stack bounds and the name. Each thread therefore sets these up before its work runs,
 * the main thread through report_stack_overflows and the others in thread_entry. The handler
 * compares the fault address with the bounds, writes a line if it lies just below the stack, then
 * restores the default action and raises the signal again.
 */
#include "app/linux/threads.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace fendrel::app::gtk {

namespace {

// Written before any overflow, read by the signal handler without allocating.
thread_local std::array<char, 64> thread_name_for_reports{};

// Room for the overflow report: the faulting thread's own stack is gone.
constexpr std::size_t kSignalStackSize = 64 * 1024;

// Each thread's alternate signal stack, freed with the thread.
struct SignalStack {
    std::vector<char> memory = std::vector<char>(kSignalStackSize);
    SignalStack() {
        stack_t stack{};
        stack.ss_sp = memory.data();
        stack.ss_size = memory.size();
        sigaltstack(&stack, nullptr);
    }
    ~SignalStack() {
        stack_t off{};
        // Turned off here because the memory is freed right after this body, and the kernel must
        // not keep its address.
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;
};

void measure_stack();

// The thread_local is built on the thread's first call and destroyed when the thread ends.
void install_signal_stack() {
    thread_local SignalStack stack;
    measure_stack();
}

// Uses write alone, which may be called in a signal handler, unlike stdio. A short write continues
// with the rest; a failed one gives up.
void write_all(const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// A fault close below the stack pointer's page is taken for an overflow; any other fault is
// left to the default action after the same re-raise.
void on_fault(int signal, siginfo_t*, void*) {
    std::array<char, 128> line{};
    std::size_t at = 0;
    // Cuts the text off at 127 bytes. The longest line fits: 9 bytes, a name of up to 63, then 27
    // make 99.
    auto put = [&](const char* text) {
        for (; *text != '\0' && at + 1 < line.size(); ++text)
            line[at++] = *text;
    };
    put("\nthread '");
    put(thread_name_for_reports[0] != '\0' ? thread_name_for_reports.data() : "<unnamed>");
    put("' has overflowed its stack\n");
    write_all(line.data(), at);
    // The default action ends the process with the signal's status.
    struct sigaction reset{};
    reset.sa_handler = SIG_DFL;
    sigaction(signal, &reset, nullptr);
    raise(signal);
}

// The lowest address of the calling thread's stack and how far below it a fault still counts
// as running off its end; measured when the thread starts, read by the signal handler.
thread_local std::uintptr_t stack_low = 0;
thread_local std::uintptr_t guard_reach = 0;

void measure_stack() {
    pthread_attr_t attributes;
    // On failure stack_low stays 0, and no fault on this thread is then taken for an overflow.
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* base = nullptr;
    std::size_t size = 0;
    std::size_t guard = 0;
    pthread_attr_getstack(&attributes, &base, &size);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
    stack_low = reinterpret_cast<std::uintptr_t>(base);
    // At least one page, even when the reported guard size is 0.
    guard_reach =
        std::max<std::uintptr_t>(guard, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)));
}

// With stack_low 0x70000000 and a reach of 0x1000, a fault at 0x6ffff000 counts and one at
// 0x6fffefff does not.
bool is_stack_guard_fault(const siginfo_t* info) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    return stack_low != 0 && address < stack_low && address + guard_reach >= stack_low;
}

void on_segv(int signal, siginfo_t* info, void* context) {
    if (is_stack_guard_fault(info)) {
        on_fault(signal, info, context);
        return;
    }
    struct sigaction reset{};
    reset.sa_handler = SIG_DFL;
    sigaction(signal, &reset, nullptr);
    // The signal is blocked while its handler runs, so this one is delivered on return, with the
    // default action in place.
    raise(signal);
}

struct ThreadStart {
    std::string name;
    std::function<void()> work;
};

void* thread_entry(void* parameter) {
    // Takes over the object that start() released, and frees it when the work is done.
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    install_signal_stack();
    if (!start->name.empty())
        name_current_thread(start->name);
    start->work();
    return nullptr;
}

}  // namespace

void name_current_thread(std::string_view name) {
    const std::size_t length = std::min(name.size(), thread_name_for_reports.size() - 1);
    std::copy_n(name.begin(), length, thread_name_for_reports.begin());
    // Ends the new name where a longer earlier one may still have characters. Names over 63 bytes
    // are cut.
    thread_name_for_reports[length] = '\0';
    // The system keeps at most 15 bytes.
    std::array<char, 16> short_name{};
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 15), short_name.begin());
    pthread_setname_np(pthread_self(), short_name.data());
}

std::string current_thread_name() {
    if (thread_name_for_reports[0] != '\0')
        return thread_name_for_reports.data();
    return "<unnamed>";
}

void report_stack_overflows() {
    install_signal_stack();
    struct sigaction action{};
    action.sa_sigaction = &on_segv;
    // SA_ONSTACK moves the handler to the alternate stack; on an exhausted stack it could not run
    // at all. SA_SIGINFO supplies the fault address.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
}

base::Result<NativeThread> NativeThread::start(std::size_t stack_size, std::string name,
                                               std::function<void()> work) {
    pthread_attr_t attributes;
    // The pthread calls return their error code and do not set errno.
    if (const int failed = pthread_attr_init(&attributes); failed != 0)
        return std::unexpected(base::Error(std::strerror(failed), failed));
    struct AttributesOwner {
        pthread_attr_t* attributes;
        ~AttributesOwner() { pthread_attr_destroy(attributes); }
    } const attributes_owner{&attributes};
    if (const int failed = pthread_attr_setstacksize(&attributes, stack_size); failed != 0)
        return std::unexpected(base::Error(std::strerror(failed), failed));

    auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(work)});
    pthread_t thread{};
    if (const int failed = pthread_create(&thread, &attributes, &thread_entry, start.get());
        failed != 0)
        return std::unexpected(base::Error(std::strerror(failed), failed));
    // Only after success: on failure the unique_ptr still frees the object. The new thread may
    // already have deleted it, which is harmless as release() does not touch it.
    start.release();  // the thread owns it now
    return NativeThread(thread);
}

NativeThread::NativeThread(NativeThread&& other) noexcept
    : thread_(other.thread_), joinable_(std::exchange(other.joinable_, false)) {}

NativeThread& NativeThread::operator=(NativeThread&& other) noexcept {
    if (this != &other) {
        // The thread held so far keeps running, detached, before its handle is overwritten.
        if (joinable_)
            pthread_detach(thread_);
        thread_ = other.thread_;
        joinable_ = std::exchange(other.joinable_, false);
    }
    return *this;
}

NativeThread::~NativeThread() {
    if (joinable_)
        pthread_detach(thread_);
}

void NativeThread::join() {
    // A second call, or one on an empty or moved-from object, does nothing.
    if (joinable_) {
        pthread_join(thread_, nullptr);
        joinable_ = false;
    }
}

}  // namespace fendrel::app::gtk
