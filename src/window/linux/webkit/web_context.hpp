#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "platform/linux/glib_owners.hpp"
#include "window/webview_handlers.hpp"

// The engine's context for one data folder: persistent cookies and storage, the shell's schemes
// served by the web view that asked, TLS errors never bypassed, downloads into the user's
// download folder. One per process, shared by every web view.
namespace fendrel::window::gtk {

struct WebContextSetup {
    std::filesystem::path data_folder;
    std::filesystem::path cache_folder;
    // The shell's schemes, served to the web view each request comes from.
    struct Scheme {
        std::string name;
        SchemeReach reach;
    };
    std::vector<Scheme> schemes;
    // A test build only: a certificate the engine trusts for one host.
    struct TrustedCertificate {
        std::filesystem::path pem_file;
        std::string host;
    };
    std::optional<TrustedCertificate> trusted_certificate;
};

class WebContext {
    struct Private {};

  public:
    explicit WebContext(Private) {}
    static base::Result<std::unique_ptr<WebContext>> create(const WebContextSetup& setup);

    WebContext(const WebContext&) = delete;
    WebContext& operator=(const WebContext&) = delete;
    ~WebContext();

    WebKitWebContext* get() const { return context_.get(); }

  private:
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);

    platform::gtk::GObjectRef<WebKitWebsiteDataManager> data_manager_;
    platform::gtk::GObjectRef<WebKitWebContext> context_;
    platform::gtk::SignalConnection download_started_;  // goes before the context
};

// The web view data and cache folders of the application `identifier` under the user's data and
// cache homes ($XDG_DATA_HOME, $XDG_CACHE_HOME or their defaults).
std::filesystem::path web_data_folder(std::string_view identifier);
std::filesystem::path web_cache_folder(std::string_view identifier);

}  // namespace fendrel::window::gtk
