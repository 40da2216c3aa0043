/*
 * Checks which awareness function make_process_dpi_aware calls when given a set of available ones.
 * The fakes append a line to the shared calls list, and a null entry plays a function the system
 * does not have. A table row names the functions, the answer to the first context and the expected
 * list; comparing the whole list makes an extra, missing or misordered call fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/win32/system_info.hpp"

namespace fendrel::window::win32 {
namespace {

// What the stand-in system functions were asked, in order.
std::vector<std::string> calls;
bool accepts_v2 = true;

BOOL WINAPI set_context(HANDLE context) {
    const auto value = reinterpret_cast<LONG_PTR>(context);
    calls.push_back("context " + std::to_string(value));
    // Only -4 can be refused, as accepts_v2 decides. With it false the log reads -4, then -3, and
    // stops there because -3 is accepted.
    return value == -4 ? (accepts_v2 ? TRUE : FALSE) : TRUE;
}
HRESULT WINAPI set_awareness(int awareness) {
    calls.push_back("awareness " + std::to_string(awareness));
    return S_OK;
}
BOOL WINAPI set_aware() {
    calls.push_back("aware");
    return TRUE;
}

struct FallbackCase {
    const char* name;
    DpiAwarenessFunctions system;
    bool accepts_v2;
    std::vector<std::string> expected;
};

class DpiAwareness : public testing::TestWithParam<FallbackCase> {};

TEST_P(DpiAwareness, TakesTheNewestAwarenessTheSystemOffers) {
    const FallbackCase& c = GetParam();
    // Both globals outlive a row: an uncleared log would carry the previous row's calls into this
    // comparison.
    calls.clear();
    accepts_v2 = c.accepts_v2;
    make_process_dpi_aware(c.system);
    EXPECT_EQ(calls, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, DpiAwareness,
    testing::Values(
        // Windows 10 1703 and later: per-monitor v2.
        FallbackCase{"v2", {set_context, set_awareness, set_aware}, true, {"context -4"}},
        // Windows 10 before 1703 has the context call but not v2: per-monitor.
        FallbackCase{
            "v1", {set_context, set_awareness, set_aware}, false, {"context -4", "context -3"}},
        // Windows 8.1: the process awareness, per-monitor.
        FallbackCase{"windows_8_1", {nullptr, set_awareness, set_aware}, true, {"awareness 2"}},
        // Windows 7: system aware.
        FallbackCase{"windows_7", {nullptr, nullptr, set_aware}, true, {"aware"}},
        FallbackCase{"none", {nullptr, nullptr, nullptr}, true, {}}),
    [](const testing::TestParamInfo<FallbackCase>& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace fendrel::window::win32
