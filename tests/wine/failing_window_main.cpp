// A test build of fendrel.exe whose web views cannot be created, to prove that a window that
// fails on the ready event ends the program. Never shipped.
#include <windows.h>

#include "app/settings.hpp"
#include "app/startup.hpp"
#include "app/win32/icon_loader.hpp"
#include "app/win32/win32_shell.hpp"

namespace {

class RefusingWebviews final : public fendrel::window::WebviewFactory {
  public:
    fendrel::base::Result<std::shared_ptr<fendrel::window::HostedWebview>> create(
        const fendrel::window::WebviewRequest&) override {
        return std::unexpected(fendrel::base::Error("web view refused by the failing test build"));
    }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace fendrel;
    app::win32::ShellHooks hooks;
    hooks.make_webviews = [](const app::win32::WebviewEnvironment&) {
        return std::make_unique<RefusingWebviews>();
    };
    app::run_program([] { return app::construct_builtins(app::win32::load_default_window_icon); },
                     app::win32::shell_maker(std::move(hooks)));
}
