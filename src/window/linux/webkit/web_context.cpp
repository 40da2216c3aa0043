/*
 * Builds the engine context in a fixed order and then routes what it reports. Creation sets up
 * storage, TLS policy, sandbox, spelling, cookies and schemes before the caller gets the context,
 * so no page can load with a part missing. Afterwards a scheme request is traced back to the web
 * view it came from and handed to that view's own handler, while a started download goes to
 * watch_download. Context-wide registration thus only makes a scheme name known; which code
 * answers is settled per request.
 */
#include "window/linux/webkit/web_context.hpp"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "window/linux/webkit/downloads.hpp"
#include "window/linux/webkit/scheme_request.hpp"
#include "window/linux/webkit/webkit_webview.hpp"
#include "window/spelling_languages.hpp"

namespace fendrel::window::gtk {

using platform::gtk::GObjectRef;

namespace {

constexpr const char* kCookieFile = "cookies.sqlite";

// A short text answer for requests that no scheme handler gets to see; the reason phrase follows
// from the status.
base::HttpResponse plain_response(std::uint16_t status, std::string text) {
    base::HttpResponse response;
    response.status = status;
    response.reason = std::string(base::reason_phrase(status));
    response.headers.set("Content-Type", "text/plain");
    response.body.assign(text.begin(), text.end());
    return response;
}

}  // namespace

std::filesystem::path web_data_folder(std::string_view identifier) {
    return std::filesystem::path(g_get_user_data_dir()) / std::string(identifier);
}

std::filesystem::path web_cache_folder(std::string_view identifier) {
    return std::filesystem::path(g_get_user_cache_dir()) / std::string(identifier);
}

// Fails when the data folder cannot be made or the test certificate cannot be read; the half-built
// context is then released on return. The callbacks are given the address of the heap object,
// which stays the same when the returned pointer is moved.
base::Result<std::unique_ptr<WebContext>> WebContext::create(const WebContextSetup& setup) {
    std::error_code failed;
    // A folder that already exists is no error, so later starts pass here as the first one does.
    std::filesystem::create_directories(setup.data_folder, failed);
    if (failed) {
        return std::unexpected(base::Error("cannot create the web view data folder " +
                                           setup.data_folder.string() + ": " + failed.message()));
    }

    auto context = std::make_unique<WebContext>(Private{});
    context->data_manager_ =
        GObjectRef<WebKitWebsiteDataManager>::adopt(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
            WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", setup.data_folder.c_str(),
            "base-cache-directory", setup.cache_folder.c_str(), nullptr)));
    // A page whose certificate fails the check does not load; the one exception is the host
    // allowed further down.
    webkit_website_data_manager_set_tls_errors_policy(context->data_manager_.get(),
                                                      WEBKIT_TLS_ERRORS_POLICY_FAIL);
    context->context_ = GObjectRef<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(context->data_manager_.get()));
    WebKitWebContext* engine = context->context_.get();
    // Web processes run in the engine's sandbox, in namespaces of their own; it can only be
    // turned on before the first of them starts.
    webkit_web_context_set_sandbox_enabled(engine, TRUE);
    // Text fields are spell-checked in the user's languages, as the browser on Windows does; a
    // language without a dictionary on this system is left out by the engine.
    std::vector<std::string_view> locale_names;
    // The list from GLib ends in a null pointer. The views point into GLib's strings and are used
    // up in the next step.
    for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
        locale_names.emplace_back(*name);
    }
    const std::vector<std::string> languages = spelling_languages(locale_names);
    // These pointers borrow from the strings in languages, which must stay alive and unchanged
    // until the engine has been given the list.
    std::vector<const gchar*> language_list;
    for (const std::string& language : languages) {
        language_list.push_back(language.c_str());
    }
    // The engine takes no count and reads up to this null; with two languages the array has three
    // entries.
    language_list.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(engine, language_list.data());
    webkit_web_context_set_spell_checking_enabled(engine, languages.empty() ? FALSE : TRUE);

    // Without a storage file the engine keeps cookies in memory only, and they would be gone at
    // the next start.
    WebKitCookieManager* cookies =
        webkit_website_data_manager_get_cookie_manager(context->data_manager_.get());
    webkit_cookie_manager_set_persistent_storage(cookies, (setup.data_folder / kCookieFile).c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(engine);
    for (const auto& [name, reach] : setup.schemes) {
        webkit_web_context_register_uri_scheme(engine, name.c_str(), &on_scheme_request,
                                               context.get(), nullptr);
        // HTTPS pages call the request scheme: it must count as secure and answer CORS.
        webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
        // The engine then refuses to show or frame it in any other document, redirects included.
        if (reach == SchemeReach::own_documents) {
            webkit_security_manager_register_uri_scheme_as_display_isolated(security, name.c_str());
        }
    }

    // The exception holds for this certificate on this host alone. An unreadable file stops
    // creation, so a test run does not go on without it.
    if (setup.trusted_certificate) {
        platform::gtk::OwnedError error;
        const auto certificate = GObjectRef<GTlsCertificate>::adopt(g_tls_certificate_new_from_file(
            setup.trusted_certificate->pem_file.c_str(), error.out()));
        if (!certificate) {
            return std::unexpected(base::Error("cannot read the test certificate " +
                                               setup.trusted_certificate->pem_file.string() + ": " +
                                               error.message()));
        }
        webkit_web_context_allow_tls_certificate_for_host(engine, certificate.get(),
                                                          setup.trusted_certificate->host.c_str());
    }

    context->download_started_ = platform::gtk::connect_signal(engine, "download-started",
                                                               &on_download_started, context.get());
    return context;
}

WebContext::~WebContext() = default;

// Each request ends in one of three ways: 404 when no live web view claims the scheme, 400 when
// the request cannot be read, or a handler that owns the answer.
void WebContext::on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
    // Null when the request has no view, or when the view's WebkitWebview is gone and has cleared
    // its entry.
    WebkitWebview* webview = WebkitWebview::of(webkit_uri_scheme_request_get_web_view(request));
    const ShellScheme* scheme = webview != nullptr
                                    ? webview->scheme(webkit_uri_scheme_request_get_scheme(request))
                                    : nullptr;
    if (scheme == nullptr) {
        finish_scheme_request(request, plain_response(404, ""));
        return;
    }
    auto http = read_scheme_request(request);
    if (!http) {
        finish_scheme_request(request, plain_response(400, http.error().message()));
        return;
    }
    // The handler may answer after this function has returned, and from another thread, through
    // the one-shot answer it is given.
    scheme->handle(std::move(*http), scheme_answer(request));
}

void WebContext::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    watch_download(download);
}

}  // namespace fendrel::window::gtk
