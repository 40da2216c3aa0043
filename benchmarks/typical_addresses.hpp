#pragma once

#include <string_view>

namespace fendrel::benchmarks {

// Web addresses as pages and their requests use them: https with a path, a query or a port.
inline constexpr std::string_view kTypicalAddresses[] = {
    "https://app.fendrel.org/login",
    "https://app.fendrel.org/records/baptisms?year=1904&page=2",
    "https://www.example.com:8443/api/v2/members/1187",
    "http://ipc.localhost/plugin%3Awindow%7Ctitle",
    "https://records.parish-archive.example/search?q=smith&sort=date#results",
    "http://sorel.localhost/index.html",
    "https://cdn.fendrel.org/assets/app.3f9c2b.js",
    "https://app.fendrel.org/",
};

}  // namespace fendrel::benchmarks
