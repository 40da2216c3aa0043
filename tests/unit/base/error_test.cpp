/*
 * Checks that an error made with std::unexpected reaches the caller in its Result with message and
 * code intact, and names this source file.
 */
#include "base/error.hpp"

#include <gtest/gtest.h>

namespace fendrel::base {
namespace {

Result<int> fail_here() {
    return std::unexpected(Error("broken", 0x80070002LL));
}

TEST(Error, KeepsMessageCodeAndOrigin) {
    auto result = fail_here();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "broken");
    EXPECT_EQ(result.error().code(), 0x80070002LL);
    EXPECT_NE(result.error().diagnostic().find("error_test.cpp"), std::string::npos);
}

}  // namespace
}  // namespace fendrel::base
