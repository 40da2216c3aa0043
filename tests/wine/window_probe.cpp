// Inspects the running fendrel.exe from another process, as a user's system would see it: finds
// its main window, checks its placement, minimum size and icon, and closes it. Prints one line
// per check and exits non-zero when a check fails. With --shown it only waits for the window to
// show; with --close it waits and closes it, as the user's close box does.
//
//   window_probe [expected DPI | --shown | --close]
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok) {
        ++failures;
    }
}

std::string rect_text(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

long round_away(double value) {
    return static_cast<long>(std::lround(value));
}

// Polls until the state is there or the time is up; true when it came. The shell works on its
// own thread, so what it was asked to do shows some time later, and later still under load.
template <class Predicate>
bool wait_until(Predicate state, DWORD timeout_ms = 20000) {
    const DWORD start = GetTickCount();
    while (!state()) {
        if (GetTickCount() - start >= timeout_ms) {
            return false;
        }
        Sleep(50);
    }
    return true;
}

// Polls until the state has held for half a second on end: Wine's X11 driver may report an
// earlier state late and flip the window back after a first matching sample.
template <class Predicate>
bool wait_until_steady(Predicate state, DWORD timeout_ms = 20000) {
    const DWORD start = GetTickCount();
    DWORD held_since = 0;
    bool holding = false;
    while (GetTickCount() - start < timeout_ms) {
        if (!state()) {
            holding = false;
        } else if (!holding) {
            holding = true;
            held_since = GetTickCount();
        } else if (GetTickCount() - held_since >= 500) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

RECT client_on_screen(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

HWND wait_for_window(DWORD timeout_ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeout_ms) {
        if (HWND window = FindWindowW(L"Fendrel Window", nullptr);
            window != nullptr && IsWindowVisible(window)) {
            return window;
        }
        Sleep(100);
    }
    return nullptr;
}

using GetDpiForWindowFn = UINT WINAPI(HWND);
using AdjustForDpiFn = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);

UINT dpi_of(HWND window) {
    auto* get = reinterpret_cast<GetDpiForWindowFn*>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return get != nullptr ? get(window) : 96;
}

RECT frame_at(DWORD style, DWORD ex_style, UINT dpi) {
    RECT frame{};
    auto* adjust = reinterpret_cast<AdjustForDpiFn*>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjust != nullptr) {
        adjust(&frame, style, FALSE, ex_style, dpi);
    } else {
        AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    }
    return frame;
}

// --shown and --close: the window as the user meets it, nothing measured. The caller may start
// the probe beside a script that builds first: it waits three minutes.
int wait_and_maybe_close(bool close) {
    const HWND window = wait_for_window(180000);
    if (window == nullptr) {
        std::printf("FAILED: no window of fendrel.exe showed within three minutes\n");
        return 1;
    }
    wchar_t title[64]{};
    GetWindowTextW(window, title, 64);
    char caption[256]{};
    WideCharToMultiByte(CP_UTF8, 0, title, -1, caption, sizeof caption, nullptr, nullptr);
    std::printf("shown: \"%s\"\n", caption);
    std::fflush(stdout);
    if (close) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::string(argv[1]) == "--shown" || std::string(argv[1]) == "--close")) {
        return wait_and_maybe_close(std::string(argv[1]) == "--close");
    }
    // Physical pixels, as the shell itself sees them.
    SetProcessDPIAware();
    using SetContextFn = BOOL WINAPI(HANDLE);
    if (auto* set_context = reinterpret_cast<SetContextFn*>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")))) {
        set_context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)));
    }
    const UINT expected_dpi = argc > 1 ? static_cast<UINT>(std::atoi(argv[1])) : 96;

    const HWND window = wait_for_window(60000);
    check(window != nullptr, "a visible top-level window of class \"Fendrel Window\"");
    if (window == nullptr) {
        return 1;
    }

    wchar_t title[64]{};
    GetWindowTextW(window, title, 64);
    check(std::wstring(title) == L"Fendrel", "caption is \"Fendrel\"");
    check(GetAncestor(window, GA_ROOT) == window && GetParent(window) == nullptr,
          "the window is top-level");

    const UINT dpi = dpi_of(window);
    check(dpi == expected_dpi,
          "window DPI " + std::to_string(dpi) + ", expected " + std::to_string(expected_dpi));
    const double scale = dpi / 96.0;

    // Opened maximised: the placement says so (without a window manager the rectangle may not).
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    auto read_placement = [&] {
        placement.length = sizeof placement;
        return GetWindowPlacement(window, &placement) != FALSE;
    };
    wait_until([&] { return read_placement() && placement.showCmd == SW_SHOWMAXIMIZED; });
    check(placement.showCmd == SW_SHOWMAXIMIZED,
          "opens maximised (showCmd " + std::to_string(placement.showCmd) + ")");
    check(IsZoomed(window) != FALSE, "IsZoomed");

    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    const DWORD frame_style =
        WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_SIZEBOX | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    check((style & frame_style) == frame_style, "caption, system menu, sizing border and boxes");
    check((ex_style & (WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW)) ==
              (WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW),
          "window edge, accepts files, on the taskbar");

    // The restored rectangle: a 1280 x 800 logical client area centred on the primary monitor's
    // work area, the caption and top border counted but not the bottom border.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    RECT allowance{};
    AdjustWindowRect(&allowance, WS_OVERLAPPEDWINDOW, FALSE);
    long inner_width = round_away(1280 * scale);
    long inner_height = round_away(800 * scale);
    // On a screen too small for it the window is made to fit, its whole frame inside.
    const bool small_screen =
        inner_width + (allowance.right - allowance.left) > work.right - work.left ||
        inner_height - allowance.top + allowance.bottom > work.bottom - work.top;
    inner_width =
        std::min(inner_width, (work.right - work.left) - (allowance.right - allowance.left));
    inner_height =
        std::min(inner_height, (work.bottom - work.top) + allowance.top - allowance.bottom);
    std::printf("%s screen: work area %s\n", small_screen ? "small" : "large",
                rect_text(work).c_str());
    const long x =
        work.left +
        ((work.right - work.left) - (inner_width + (allowance.right - allowance.left))) / 2;
    // Centred without the bottom border, unless that border would then leave the work area.
    const long y = std::max(
        work.top,
        std::min(work.top + ((work.bottom - work.top) - (inner_height - allowance.top)) / 2,
                 work.bottom - (inner_height - allowance.top + allowance.bottom)));
    RECT outer{0, 0, inner_width, inner_height};
    AdjustWindowRectEx(&outer, frame_style, FALSE,
                       WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW);
    // The shell keeps the position in logical pixels between placement and creation.
    const long left = round_away(static_cast<double>(x) / scale * scale);
    const long top = round_away(static_cast<double>(y) / scale * scale);
    // The normal position is in work-area coordinates.
    RECT expected{left - work.left, top - work.top, left - work.left + (outer.right - outer.left),
                  top - work.top + (outer.bottom - outer.top)};
    // Maximising may be reported before the restored rectangle is recorded.
    wait_until(
        [&] { return read_placement() && EqualRect(&placement.rcNormalPosition, &expected); });
    check(EqualRect(&placement.rcNormalPosition, &expected) != FALSE,
          "restored rectangle " + rect_text(placement.rcNormalPosition) + ", expected " +
              rect_text(expected) + " (work area " + rect_text(work) + ")");

    // The smallest outer size keeps a 1024 x 640 logical client area at the window's DPI.
    MINMAXINFO limits{};
    limits.ptMaxTrackSize = {100000, 100000};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    const RECT frame = frame_at(style, ex_style, dpi);
    // Where the minimum does not fit the work area, it is cut to it.
    const long min_width =
        std::min(round_away(1024 * scale) + (frame.right - frame.left), work.right - work.left);
    const long min_height =
        std::min(round_away(640 * scale) + (frame.bottom - frame.top), work.bottom - work.top);
    check(limits.ptMinTrackSize.x == min_width && limits.ptMinTrackSize.y == min_height,
          "minimum track size " + std::to_string(limits.ptMinTrackSize.x) + "x" +
              std::to_string(limits.ptMinTrackSize.y) + ", expected " + std::to_string(min_width) +
              "x" + std::to_string(min_height));
    check(limits.ptMaxTrackSize.x == 100000 && limits.ptMaxTrackSize.y == 100000,
          "no maximum track size");

    // The window icon is the executable's icon at the system's icon size. (Wine answers this
    // question only inside the window's own process; the in-process tests cover it there.)
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, WM_GETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG, 5000, &answer) ==
        0) {
        std::printf("skipped: the system does not answer WM_GETICON across processes\n");
    } else {
        const auto small_icon = reinterpret_cast<HICON>(answer);
        check(small_icon != nullptr, "the window has its small icon");
        ICONINFO info{};
        BITMAP color{};
        const bool read = small_icon != nullptr && GetIconInfo(small_icon, &info) != FALSE &&
                          info.hbmColor != nullptr &&
                          GetObjectW(info.hbmColor, sizeof color, &color) != 0;
        check(read && color.bmWidth == GetSystemMetrics(SM_CXICON) &&
                  color.bmHeight == GetSystemMetrics(SM_CYICON) && color.bmBitsPixel == 32,
              "the icon is a 32-bit colour icon of the system's icon size");
        if (info.hbmColor != nullptr) {
            DeleteObject(info.hbmColor);
        }
        if (info.hbmMask != nullptr) {
            DeleteObject(info.hbmMask);
        }
    }

    // Maximised, the window's client area stays on the monitor and its caption in reach.
    RECT maximised{};
    GetWindowRect(window, &maximised);
    const RECT maximised_client = client_on_screen(window);
    check(inside(maximised_client, work) && maximised.top >= work.top + frame.top &&
              maximised.left >= work.left + frame.left,
          "maximised rectangle " + rect_text(maximised) + ", client area " +
              rect_text(maximised_client) + ", inside the work area " + rect_text(work));

    // Restoring shows that rectangle: the client area is the logical size at the window's DPI.
    // The maximised state settles first, so that no late news of it undoes the restore.
    wait_until_steady([&] { return IsZoomed(window) != FALSE; });
    ShowWindow(window, SW_RESTORE);
    RECT client{};
    wait_until_steady([&] {
        GetClientRect(window, &client);
        return IsZoomed(window) == FALSE && client.right == inner_width &&
               client.bottom == inner_height;
    });
    check(client.right == inner_width && client.bottom == inner_height,
          "restored client area " + std::to_string(client.right) + "x" +
              std::to_string(client.bottom) + ", expected " + std::to_string(inner_width) + "x" +
              std::to_string(inner_height));
    RECT restored{};
    GetWindowRect(window, &restored);
    check(inside(restored, work),
          "restored rectangle " + rect_text(restored) + " inside the work area " + rect_text(work));

    // The user closes the window; the process is expected to end with exit code 0.
    PostMessageW(window, WM_CLOSE, 0, 0);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
