#include "platform/process.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/thread_report.hpp"

namespace fendrel::platform {

namespace {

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
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;
};

// The lowest address of the calling thread's stack and how far below it a fault still counts
// as running off its end; measured when the thread starts, read by the signal handler.
thread_local std::uintptr_t stack_low = 0;
thread_local std::uintptr_t guard_reach = 0;

void measure_stack() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return;
    }
    void* base = nullptr;
    std::size_t size = 0;
    std::size_t guard = 0;
    pthread_attr_getstack(&attributes, &base, &size);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
    stack_low = reinterpret_cast<std::uintptr_t>(base);
    guard_reach =
        std::max<std::uintptr_t>(guard, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)));
}

void install_signal_stack() {
    thread_local SignalStack stack;
    measure_stack();
}

void write_all(const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

bool is_stack_guard_fault(const siginfo_t* info) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    return stack_low != 0 && address < stack_low && address + guard_reach >= stack_low;
}

// A fault just below the thread's stack is taken for an overflow and reported; every fault then
// gets the default action, which ends the process with the signal's status.
void on_segv(int signal, siginfo_t* info, void*) {
    if (is_stack_guard_fault(info)) {
        std::array<char, 128> line{};
        write_all(line.data(), thread_report::overflow_line(line));
    }
    struct sigaction reset{};
    reset.sa_handler = SIG_DFL;
    sigaction(signal, &reset, nullptr);
    raise(signal);
}

struct ThreadStart {
    std::string name;
    std::function<void()> work;
};

void* thread_entry(void* parameter) {
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    install_signal_stack();
    if (!start->name.empty()) {
        name_current_thread(start->name);
    }
    start->work();
    return nullptr;
}

base::Error system_error(int code) {
    return base::Error(std::strerror(code), code);
}

}  // namespace

struct Thread::Handle {
    explicit Handle(pthread_t started) : thread(started) {}
    pthread_t thread;
    // Detached unless joined: a thread not waited for goes on by itself.
    bool joined = false;
    ~Handle() {
        if (!joined) {
            pthread_detach(thread);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

void name_current_thread(std::string_view name) {
    thread_report::keep_name(name);
    // The main thread's name is the process's own in ps, top, pgrep and system monitors: it
    // stays the program's, and the name given is kept for reports only.
    if (gettid() == getpid()) {
        return;
    }
    // The system keeps at most 15 bytes.
    std::array<char, 16> short_name{};
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 15), short_name.begin());
    pthread_setname_np(pthread_self(), short_name.data());
}

void report_stack_overflows() {
    install_signal_stack();
    struct sigaction action{};
    action.sa_sigaction = &on_segv;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
}

void exit_process(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    // The engine's helper processes end with their connection; no destructor of ours runs.
    _exit(code);
}

base::Result<Thread> Thread::start(std::size_t stack_size, std::string name,
                                   std::function<void()> work) {
    pthread_attr_t attributes;
    if (const int failed = pthread_attr_init(&attributes); failed != 0) {
        return std::unexpected(system_error(failed));
    }
    struct AttributesOwner {
        pthread_attr_t* attributes;
        ~AttributesOwner() { pthread_attr_destroy(attributes); }
    } const attributes_owner{&attributes};
    if (const int failed = pthread_attr_setstacksize(&attributes, stack_size); failed != 0) {
        return std::unexpected(system_error(failed));
    }

    auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(work)});
    pthread_t thread{};
    if (const int failed = pthread_create(&thread, &attributes, &thread_entry, start.get());
        failed != 0) {
        return std::unexpected(system_error(failed));
    }
    start.release();  // the thread owns it now
    return Thread(HandleOwner(std::make_unique<Handle>(thread).release()));
}

void Thread::ReleaseHandle::operator()(Handle* handle) const {
    const std::unique_ptr<Handle> owned(handle);
}

void Thread::join() {
    if (handle_) {
        pthread_join(handle_->thread, nullptr);
        handle_->joined = true;
        handle_.reset();
    }
}

}  // namespace fendrel::platform
