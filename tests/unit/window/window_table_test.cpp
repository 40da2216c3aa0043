#include "window/window_table.hpp"

#include <gtest/gtest.h>

#include "unit/bridge/fake_windows.hpp"

namespace fendrel::window {
namespace {

// A platform's window as the table sees it: a window with perhaps a web view.
class TableWindow final : public bridge::testing::FakeWindow {
  public:
    TableWindow(std::string label, std::shared_ptr<bridge::Webview> webview)
        : FakeWindow(std::move(label)), webview_(std::move(webview)) {}
    std::shared_ptr<bridge::Webview> webview() const { return webview_; }

  private:
    std::shared_ptr<bridge::Webview> webview_;
};

std::shared_ptr<TableWindow> window_with_webview(const std::string& label) {
    return std::make_shared<TableWindow>(
        label, std::make_shared<bridge::testing::FakeWebview>(label + "-view", label));
}

TEST(WindowTable, KeepsOneWindowPerLabel) {
    WindowTable<TableWindow> table;
    ASSERT_TRUE(table.add(window_with_webview("main")));
    const auto second = table.add(window_with_webview("main"));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message(), "a window labelled \"main\" already exists");
    EXPECT_EQ(table.all().size(), 1U);
}

TEST(WindowTable, FindsWindowsAndWebViewsUntilRemoved) {
    WindowTable<TableWindow> table;
    ASSERT_TRUE(table.add(window_with_webview("main")));
    ASSERT_TRUE(table.add(std::make_shared<TableWindow>("empty", nullptr)));
    EXPECT_EQ(table.windows().size(), 2U);
    ASSERT_EQ(table.webviews().size(), 1U);  // the window without a web view adds none
    ASSERT_TRUE(table.find_webview("main-view"));
    EXPECT_EQ(table.find_webview("main-view")->window_label(), "main");
    EXPECT_FALSE(table.find_webview("main"));  // web views go by their own label

    EXPECT_TRUE(table.remove("main"));
    EXPECT_FALSE(table.remove("main"));
    EXPECT_FALSE(table.find_window("main"));
    EXPECT_FALSE(table.find_webview("main-view"));
    EXPECT_FALSE(table.empty());
    table.remove("empty");
    EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace fendrel::window
