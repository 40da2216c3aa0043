// One small refused request on each carrier, and one parse of each typical address, for
// callgrind to count their instructions (scripts/callgrind.sh). The calls of the named functions
// below are what the count collects: everything before them (the bridge, the request text, the
// first request that fills the caches of the statics) is left out.
#include <cstdio>

#include "base/url.hpp"
#include "request_fixture.hpp"
#include "typical_addresses.hpp"

using namespace fendrel;

// Not inlined, so that callgrind's --toggle-collect finds them by name.
extern "C" [[gnu::noinline]] void fendrel_scheme_small_request(const bridge::SchemeHandler& handler,
                                                               base::HttpRequest request,
                                                               base::HttpResponse& response) {
    handler.handle(std::move(request),
                   bridge::HttpResponder([&](base::HttpResponse r) { response = std::move(r); }));
}

extern "C" [[gnu::noinline]] void fendrel_message_small_request(
    const bridge::MessageHandler& handler, std::string_view text) {
    handler.handle(text, benchmarks::kRemotePage);
}

extern "C" [[gnu::noinline]] bool fendrel_parse_typical_addresses() {
    bool all = true;
    for (std::string_view text : benchmarks::kTypicalAddresses) {
        all = base::Url::parse(text).has_value() && all;
    }
    return all;
}

int main() {
    benchmarks::Bridge b;
    const bridge::SchemeHandler scheme("main", b.dispatcher, b.windows);
    const bridge::MessageHandler message("main", b.dispatcher, b.channels, b.windows);
    const std::string text = benchmarks::small_page_message(b);
    base::HttpResponse response;
    // The warm-up goes round the named functions, so that each is counted once.
    scheme.handle(benchmarks::small_scheme_request(b),
                  bridge::HttpResponder([&](base::HttpResponse r) { response = std::move(r); }));
    message.handle(text, benchmarks::kRemotePage);
    response = {};
    (void)b.webview->take_scripts();

    fendrel_scheme_small_request(scheme, benchmarks::small_scheme_request(b), response);
    fendrel_message_small_request(message, text);
    if (!fendrel_parse_typical_addresses()) {
        std::fprintf(stderr, "a typical address did not parse\n");
        return 1;
    }
    const bool refused = response.headers.get("Sorel-Response") == "error";
    const bool answered = b.webview->take_scripts().size() == 1;
    if (!refused || !answered) {
        std::fprintf(stderr, "the small request was not %s\n", refused ? "answered" : "refused");
        return 1;
    }
    // The script divides by this.
    std::printf("%zu\n", std::size(benchmarks::kTypicalAddresses));
    return 0;
}
