#pragma once

#include <webkit2/webkit2.h>

// Downloads of every web view: into the user's download folder under a name that fits, never
// over another file; the first one a page starts on its own put to the user; a notice when each
// one finishes or fails.
namespace fendrel::window::gtk {

// Takes charge of a download the engine has just started.
void watch_download(WebKitDownload* download);

}  // namespace fendrel::window::gtk
