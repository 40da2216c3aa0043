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

    // Asks the factory for its web view, as a platform's window does once it is in the table.
    base::Result<void> create_webview(WebviewFactory& factory) {
        WindowConfig config;
        config.label = label();
        auto made = factory.create({config, {}});
        if (!made) {
            return std::unexpected(made.error());
        }
        webview_ = *made;
        return {};
    }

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

// The web view is made once the window is in the table, where the web view layer finds it; a
// refusal is the window's failure and leaves it there, as windows already made stay.
TEST(WindowTable, AWindowGetsItsWebViewOnceInTheTable) {
    WindowTable<TableWindow> table;
    struct Factory final : WebviewFactory {
        WindowTable<TableWindow>* table = nullptr;
        bool refuse = false;
        std::vector<bool> listed;
        base::Result<std::shared_ptr<HostedWebview>> create(
            const WebviewRequest& request) override {
            listed.push_back(table->contains(request.config.label));
            if (refuse) {
                return std::unexpected(base::Error("no web view"));
            }
            return nullptr;
        }
    } factory;
    factory.table = &table;
    ASSERT_TRUE(table.add_with_webview(std::make_shared<TableWindow>("main", nullptr), factory));
    factory.refuse = true;
    const auto refused =
        table.add_with_webview(std::make_shared<TableWindow>("second", nullptr), factory);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "no web view");
    EXPECT_EQ(factory.listed, (std::vector<bool>{true, true}));
    EXPECT_TRUE(table.contains("second"));

    // A window that could not be made is not added; a label taken stays taken.
    EXPECT_FALSE(table.add_with_webview(std::unexpected(base::Error("no window")), factory));
    EXPECT_FALSE(table.add_with_webview(std::make_shared<TableWindow>("main", nullptr), factory));
    EXPECT_EQ(factory.listed.size(), 2U);

    EXPECT_FALSE(table.forget("main"));
    EXPECT_TRUE(table.forget("second"));
}

}  // namespace
}  // namespace fendrel::window
