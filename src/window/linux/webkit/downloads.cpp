/*
 * Steers downloads through the engine's signals. When a destination is wanted, an unused path in
 * the download folder is picked and the view's gate decides whether the download starts, is
 * refused or waits for the user. The path and a quiet mark are kept as data on the download
 * itself, so the handlers for failure and completion can name the file and know whether to stay
 * silent. WebKit emits "finished" after "failed" as well, which is why on_failed leaves the mark
 * behind.
 */
#include "window/linux/webkit/downloads.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/linux/glib_owners.hpp"
#include "window/download_gate.hpp"
#include "window/download_path.hpp"
#include "window/linux/question_dialog.hpp"
#include "window/linux/webkit/webkit_webview.hpp"

namespace fendrel::window::gtk {

namespace {

// What the shell keeps on each download: its file, and whether it ended without a notice.
constexpr const char* kTargetKey = "fendrel-target";
constexpr const char* kQuietKey = "fendrel-quiet";

std::filesystem::path download_folder() {
    // GLib gives null when the user has no download directory configured; the folder is then
    // Downloads under the home directory.
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return downloads != nullptr ? std::filesystem::path(downloads)
                                : std::filesystem::path(g_get_home_dir()) / "Downloads";
}

// The engine writes a download under its name with this added until it is complete.
constexpr std::string_view kEngineTemporarySuffix = ".wkdownload";

// The longest name a download may have in `folder`, its temporary name included.
std::size_t name_limit(const std::filesystem::path& folder) {
    // pathconf gives -1 both for no limit and for a failure, such as a missing folder;
    // kMaxFileNameBytes alone counts then.
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t folder_limit =
        limit > 0 ? std::min(kMaxFileNameBytes, static_cast<std::size_t>(limit))
                  : kMaxFileNameBytes;
    // The suffix takes 11 bytes, so a limit of 255 leaves 244 for the name itself.
    return folder_limit - kEngineTemporarySuffix.size();
}

// Empty until on_decide_destination has stored a name, as for a download that fails before that.
std::optional<std::filesystem::path> target_of(WebKitDownload* download) {
    const auto* target =
        static_cast<const char*>(g_object_get_data(G_OBJECT(download), kTargetKey));
    return target != nullptr ? std::optional<std::filesystem::path>(target) : std::nullopt;
}

// Ends a download the user or the shell refused: the engine reports it as cancelled, and no
// notice follows.
void refuse(WebKitDownload* download) {
    // The mark goes on before the cancel, so that on_failed finds it however soon the engine
    // reports.
    g_object_set_data(G_OBJECT(download), kQuietKey, GINT_TO_POINTER(1));
    webkit_download_cancel(download);
}

void start_into(WebKitDownload* download, const std::filesystem::path& target) {
    platform::gtk::OwnedError error;
    // The engine takes the destination as a URI, and the conversion can fail, for instance on a
    // path that is not absolute.
    const platform::gtk::OwnedString uri(g_filename_to_uri(target.c_str(), nullptr, error.out()));
    if (!uri) {
        std::fprintf(stderr, "Download refused: no address for %s: %s\n", target.c_str(),
                     error.message().c_str());
        refuse(download);
        return;
    }
    webkit_download_set_destination(download, uri.get());
}

void notify(WebKitDownload* download, const std::string& text,
            std::optional<std::filesystem::path> folder) {
    if (WebkitWebview* webview = WebkitWebview::of(webkit_download_get_web_view(download))) {
        webview->show_notice(text, std::move(folder));
    }
}

void answer_gate(WebkitWebview& asked, bool allowed) {
    asked.download_gate().answered(allowed);
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
    const std::filesystem::path folder = download_folder();
    std::error_code ignored;
    // The overload with an error code keeps a failure from throwing through the engine's C signal
    // code.
    std::filesystem::create_directories(folder, ignored);
    const auto target = unused_download_path(
        folder, suggested != nullptr ? suggested : "",
        [](const std::filesystem::path& path) {
            // A path that cannot be checked counts as taken, so it is not chosen on a guess.
            std::error_code error;
            return std::filesystem::exists(path, error) || error;
        },
        name_limit(folder));
    if (!target) {
        // With no path to store, the suggested name is kept for the failure notice. The quiet mark
        // stays unset here, unlike in refuse().
        g_object_set_data_full(G_OBJECT(download), kTargetKey,
                               g_strdup(suggested != nullptr ? suggested : ""), g_free);
        webkit_download_cancel(download);  // reported as a failure, with its notice
        return TRUE;
    }
    // The download owns this copy and frees it with g_free when the data is replaced or the
    // download goes.
    g_object_set_data_full(G_OBJECT(download), kTargetKey, g_strdup(target->c_str()), g_free);

    WebkitWebview* webview = WebkitWebview::of(webkit_download_get_web_view(download));
    // Without a webview there is no gate to consult and no window to ask over.
    if (webview == nullptr) {
        start_into(download, *target);
        return TRUE;
    }
    const char* address = webkit_uri_request_get_uri(webkit_download_get_request(download));
    switch (webview->download_gate().begin(
        webview->started_by_user(address != nullptr ? address : ""))) {
        case DownloadVerdict::proceed:
            start_into(download, *target);
            break;
        case DownloadVerdict::refuse:
            refuse(download);
            break;
        // The callback outlives this handler, so it holds its own reference to the download and
        // its own copy of the path.
        case DownloadVerdict::ask:
            // The download waits for the answer (the engine holds it until a destination is set
            // or it is cancelled); the gate hears of it while the view is there.
            ask_user(webview->toplevel(),
                     download_question(webview->site(), target->filename().string()),
                     [held = platform::gtk::GObjectRef<WebKitDownload>::retain(download),
                      target = *target, gate = webview->guarded(&answer_gate)](bool allowed) {
                         gate(allowed);
                         if (allowed) {
                             start_into(held.get(), target);
                         } else {
                             refuse(held.get());
                         }
                     });
            break;
    }
    // TRUE stops further handlers of the signal from choosing a destination, also while the
    // question is still open.
    return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
    // Read before it is set below: only an earlier mark tells a refusal from a real failure.
    const bool quiet = g_object_get_data(G_OBJECT(download), kQuietKey) != nullptr;
    g_object_set_data(G_OBJECT(download), kQuietKey, GINT_TO_POINTER(1));  // no "finished" notice
    if (quiet) {
        return;
    }
    const auto target = target_of(download);
    const std::string name = target ? target->filename().string() : std::string("the file");
    notify(download,
           download_failed_notice(name, error != nullptr ? error->message : "unknown error"),
           std::nullopt);
}

void on_finished(WebKitDownload* download, gpointer) {
    if (g_object_get_data(G_OBJECT(download), kQuietKey) != nullptr) {
        return;
    }
    const auto target = target_of(download);
    if (!target) {
        return;
    }
    // For /tmp/a.pdf the notice names a.pdf and gets /tmp as the folder to open.
    notify(download, download_finished_notice(target->filename().string()), target->parent_path());
}

}  // namespace

void watch_download(WebKitDownload* download) {
    // Backs up the check for an unused path, as a file of that name may appear between the check
    // and the write.
    webkit_download_set_allow_overwrite(download, FALSE);
    using platform::gtk::connect_object_signal;
    connect_object_signal(download, "decide-destination", &on_decide_destination);
    connect_object_signal(download, "failed", &on_failed);
    connect_object_signal(download, "finished", &on_finished);
}

}  // namespace fendrel::window::gtk
