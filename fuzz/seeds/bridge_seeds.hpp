#pragma once

#include <functional>
#include <string_view>

// Seeds of the two carriers' fuzz targets: the requests and messages of the bridge's unit tests,
// framed as the targets read them, with the harness's invoke key where a test uses the real one.
namespace fendrel::fuzz {

using SeedSink = std::function<void(std::string_view seed)>;

void write_scheme_requests(const SeedSink& add);
void write_page_messages(const SeedSink& add);

}  // namespace fendrel::fuzz
