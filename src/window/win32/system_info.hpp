#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "window/min_max_size.hpp"
#include "window/os_version.hpp"
#include "window/placement.hpp"
#include "window/window_interface.hpp"
#include "window/window_start.hpp"

// Facts the window layer reads from the system: its real version, DPI and monitors.
namespace fendrel::window::win32 {

// The system's real version from RtlGetVersion (GetVersionEx answers what the manifest allows).
OsVersion real_os_version();

// The system's ways of setting the process-wide DPI awareness, newest first; null where the
// system lacks one.
struct DpiAwarenessFunctions {
    BOOL(WINAPI* set_context)(HANDLE) = nullptr;    // SetProcessDpiAwarenessContext
    HRESULT(WINAPI* set_awareness)(int) = nullptr;  // SetProcessDpiAwareness
    BOOL(WINAPI* set_aware)() = nullptr;            // SetProcessDPIAware
};

// The functions this system has.
DpiAwarenessFunctions system_dpi_awareness_functions();

// The process-wide DPI awareness, set once before any window exists: per-monitor v2, else
// per-monitor, else system aware, whichever the system offers.
void make_process_dpi_aware(const DpiAwarenessFunctions& functions);
void make_process_dpi_aware();

// The window's DPI (the system DPI where windows have none of their own).
UINT window_dpi(HWND window);

// The monitor's effective DPI: 96 when the query fails, and when the system has no such query.
UINT monitor_dpi(HMONITOR monitor);

// Asks the system to scale the window's caption and menus with its DPI, where it can.
void enable_non_client_dpi_scaling(HWND window);

// The frame rectangle around an empty client rectangle for these styles at `dpi`, through
// AdjustWindowRectExForDpi where it exists and AdjustWindowRectEx otherwise.
std::optional<Edges> frame_for_dpi(DWORD style, DWORD ex_style, UINT dpi);

Edges edges_of(const RECT& rect);
RECT rect_of(const Edges& edges);
PhysicalRect physical_rect_of(const RECT& rect);

HMONITOR primary_monitor();

// A monitor as the window seam describes it; absent when the system knows no such monitor.
std::optional<Monitor> describe_monitor(HMONITOR monitor);
std::vector<HMONITOR> all_monitors();
// The same for placement; a monitor that cannot be described is none: the window is then
// neither centred nor fitted.
std::optional<PlacementMonitor> placement_monitor(HMONITOR monitor);
// Every monitor that can be described, and the primary one, for placing a new window.
MonitorLayout monitor_layout();

}  // namespace fendrel::window::win32
