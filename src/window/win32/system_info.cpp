#include "window/win32/system_info.hpp"

#include <shellscalingapi.h>

#include "platform/win32/system_error.hpp"
#include "platform/win32/system_function.hpp"
#include "platform/win32/unique_handle.hpp"

namespace fendrel::window::win32 {

namespace {

struct VersionInfo {
    ULONG size;
    ULONG major;
    ULONG minor;
    ULONG build;
    ULONG platform;
    WCHAR service_pack[128];
};
using RtlGetVersionFn = LONG WINAPI(VersionInfo*);
using SetProcessDpiAwarenessContextFn = BOOL WINAPI(HANDLE);
using SetProcessDpiAwarenessFn = HRESULT WINAPI(int);
using SetProcessDpiAwareFn = BOOL WINAPI();
using GetDpiForWindowFn = UINT WINAPI(HWND);
using GetDpiForMonitorFn = HRESULT WINAPI(HMONITOR, int, UINT*, UINT*);
using EnableNonClientDpiScalingFn = BOOL WINAPI(HWND);
using AdjustWindowRectExForDpiFn = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);

// DPI_AWARENESS_CONTEXT values, fixed by the system's ABI.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3));
constexpr int kProcessPerMonitorDpiAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE

UINT system_dpi() {
    const platform::win32::WindowDc screen(nullptr);
    const int dpi = screen.get() != nullptr ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

OsVersion real_os_version() {
    static_assert(sizeof(VersionInfo) == sizeof(RTL_OSVERSIONINFOW));
    VersionInfo info{};
    info.size = sizeof info;
    if (auto* get = platform::win32::find_function<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
        get != nullptr && get(&info) == 0) {
        return {info.major, info.minor, info.build};
    }
    return {};
}

DpiAwarenessFunctions system_dpi_awareness_functions() {
    return {
        platform::win32::find_function<SetProcessDpiAwarenessContextFn>(
            L"user32.dll", "SetProcessDpiAwarenessContext"),
        platform::win32::find_function<SetProcessDpiAwarenessFn>(L"shcore.dll",
                                                                 "SetProcessDpiAwareness"),
        platform::win32::find_function<SetProcessDpiAwareFn>(L"user32.dll", "SetProcessDPIAware")};
}

void make_process_dpi_aware(const DpiAwarenessFunctions& functions) {
    if (functions.set_context != nullptr) {
        if (!functions.set_context(kPerMonitorAwareV2)) {
            functions.set_context(kPerMonitorAware);
        }
    } else if (functions.set_awareness != nullptr) {
        functions.set_awareness(kProcessPerMonitorDpiAware);
    } else if (functions.set_aware != nullptr) {
        functions.set_aware();
    }
}

void make_process_dpi_aware() {
    make_process_dpi_aware(system_dpi_awareness_functions());
}

UINT window_dpi(HWND window) {
    if (auto* get =
            platform::win32::find_function<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow")) {
        if (const UINT dpi = get(window); dpi != 0) {
            return dpi;
        }
    }
    return system_dpi();
}

UINT monitor_dpi(HMONITOR monitor) {
    auto* get =
        platform::win32::find_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    if (get == nullptr) {
        return USER_DEFAULT_SCREEN_DPI;
    }
    UINT x = 0;
    UINT y = 0;
    if (FAILED(get(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || x == 0) {
        return USER_DEFAULT_SCREEN_DPI;
    }
    return x;
}

void enable_non_client_dpi_scaling(HWND window) {
    if (auto* enable = platform::win32::find_function<EnableNonClientDpiScalingFn>(
            L"user32.dll", "EnableNonClientDpiScaling")) {
        enable(window);  // refused for per-monitor v2 windows, which scale by themselves
    }
}

std::optional<Edges> frame_for_dpi(DWORD style, DWORD ex_style, UINT dpi) {
    RECT rect{};
    if (auto* adjust = platform::win32::find_function<AdjustWindowRectExForDpiFn>(
            L"user32.dll", "AdjustWindowRectExForDpi")) {
        if (!adjust(&rect, style, FALSE, ex_style, dpi)) {
            return std::nullopt;
        }
    } else if (!AdjustWindowRectEx(&rect, style, FALSE, ex_style)) {
        return std::nullopt;
    }
    return edges_of(rect);
}

Edges edges_of(const RECT& rect) {
    return {static_cast<std::int32_t>(rect.left), static_cast<std::int32_t>(rect.top),
            static_cast<std::int32_t>(rect.right), static_cast<std::int32_t>(rect.bottom)};
}

RECT rect_of(const Edges& edges) {
    return {edges.left, edges.top, edges.right, edges.bottom};
}

PhysicalRect physical_rect_of(const RECT& rect) {
    return {{static_cast<std::int32_t>(rect.left), static_cast<std::int32_t>(rect.top)},
            {static_cast<std::uint32_t>(std::max<LONG>(0, rect.right - rect.left)),
             static_cast<std::uint32_t>(std::max<LONG>(0, rect.bottom - rect.top))}};
}

HMONITOR primary_monitor() {
    return MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

std::optional<Monitor> describe_monitor(HMONITOR monitor) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        return std::nullopt;
    }
    Monitor described;
    if (info.szDevice[0] != L'\0') {
        described.name = platform::win32::to_utf8(info.szDevice);
    }
    described.bounds = physical_rect_of(info.rcMonitor);
    described.work_area = physical_rect_of(info.rcWork);
    described.scale_factor = scale_factor_for_dpi(monitor_dpi(monitor));
    return described;
}

std::vector<HMONITOR> all_monitors() {
    std::vector<HMONITOR> monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, RECT*, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

std::optional<PlacementMonitor> placement_monitor(HMONITOR monitor) {
    const auto described = describe_monitor(monitor);
    if (!described) {
        return std::nullopt;
    }
    return PlacementMonitor{described->bounds, described->work_area, described->scale_factor};
}

MonitorLayout monitor_layout() {
    MonitorLayout layout;
    for (HMONITOR monitor : all_monitors()) {
        if (auto described = placement_monitor(monitor)) {
            layout.monitors.push_back(*described);
        }
    }
    layout.primary = placement_monitor(primary_monitor());
    return layout;
}

}  // namespace fendrel::window::win32
