// Every case of WPT's urltestdata.json (see shared/conformance/README.md) against Url::parse.
//
// Failure cases must fail. Success cases must give the expected getters (origin when given).
// This build leaves UTS #46 / Punycode out of "domain to ASCII": a success case whose domain has
// a non-ASCII code point or an "xn--" label must then fail as a parse failure with
// kUrlIdnaUnsupported; such cases are counted and reported, and any other mismatch fails.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/percent_encoding.hpp"
#include "base/url.hpp"

namespace fendrel::base {
namespace {

using nlohmann::json;

// Whether a parse may have failed for the left-out domain to ASCII: the input or base holds a
// non-ASCII code point (also percent-encoded) or an "xn--" label.
bool needs_idna(std::string_view text) {
    const std::string decoded = percent_decode(text);
    for (char ch : decoded) {
        if (static_cast<unsigned char>(ch) >= 0x80) {
            return true;
        }
    }
    std::string lower(decoded);
    for (char& ch : lower) {
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch | 0x20 : ch);
    }
    return lower.find("xn--") != std::string::npos;
}

std::string show(const json& item) {
    return item.dump(-1, ' ', true);
}

struct Totals {
    int run = 0;
    int passed = 0;                 // every expectation met
    int failed_as_expected = 0;     // among passed: failure cases that failed
    int succeeded_as_expected = 0;  // among passed: success cases with every getter right
    int known_idna = 0;             // success cases failing only for the left-out IDNA
    int relative_to_checked = 0;    // failure cases whose relativeTo was checked
    std::vector<std::string> mismatches;
};

void check_relative_to(const json& item, const std::string& input, Totals& totals) {
    const std::string kind = item["relativeTo"].get<std::string>();
    // "The input resolves against a base whose path is not opaque" / "against any base".
    std::vector<std::string> bases = {"http://example.org/dir/file", "https://example.org/dir/file",
                                      "file:///dir/file", "sc://host/dir/file"};
    if (kind == "any-base") {
        bases.push_back("sc:opaque");
    }
    int resolved = 0;
    for (const auto& base_text : bases) {
        auto base = Url::parse(base_text);
        if (base && Url::parse(input, &*base)) {
            ++resolved;
        }
    }
    const bool ok = kind == "any-base" ? resolved == static_cast<int>(bases.size()) : resolved > 0;
    if (!ok) {
        totals.mismatches.push_back("relativeTo \"" + kind + "\" does not resolve: " + show(item));
    }
    ++totals.relative_to_checked;
}

void run_case(const json& item, Totals& totals) {
    ++totals.run;
    const std::string input = item["input"].get<std::string>();
    std::optional<std::string> base_text;
    if (item.contains("base") && !item["base"].is_null()) {
        base_text = item["base"].get<std::string>();
    }
    const bool expect_failure = item.value("failure", false);

    std::optional<Url> base;
    std::optional<Error> error;
    std::optional<Url> url;
    if (base_text) {
        auto parsed_base = Url::parse(*base_text);
        if (parsed_base) {
            base = std::move(*parsed_base);
        } else {
            error = parsed_base.error();
        }
    }
    if (!error) {
        auto parsed = Url::parse(input, base ? &*base : nullptr);
        if (parsed) {
            url = std::move(*parsed);
        } else {
            error = parsed.error();
        }
    }

    if (expect_failure) {
        if (url) {
            totals.mismatches.push_back("expected failure, got " + url->href() + ": " + show(item));
            return;
        }
        // WPT also parses "about:blank" against input as the base when base is null: that
        // fails exactly when parsing input alone fails, which the parse above already did.
        if (item.contains("relativeTo")) {
            check_relative_to(item, input, totals);
        }
        ++totals.passed;
        ++totals.failed_as_expected;
        return;
    }

    if (!url) {
        const bool idna = error->message() == kUrlIdnaUnsupported &&
                          (needs_idna(input) || (base_text && needs_idna(*base_text)));
        if (idna) {
            ++totals.known_idna;
            return;
        }
        totals.mismatches.push_back("expected success, failed (" + error->message() +
                                    "): " + show(item));
        return;
    }

    std::ostringstream diff;
    auto compare = [&](const char* key, const std::string& got) {
        if (!item.contains(key)) {
            return;
        }
        const std::string want = item[key].get<std::string>();
        if (got != want) {
            diff << "\n    " << key << ": got \"" << got << "\", want \"" << want << "\"";
        }
    };
    compare("href", url->href());
    compare("protocol", url->protocol());
    compare("username", url->username());
    compare("password", url->password());
    compare("host", url->host());
    compare("hostname", url->hostname());
    compare("port", url->port());
    compare("pathname", url->pathname());
    compare("search", url->search());
    compare("hash", url->hash());
    compare("origin", url->origin());
    // The href parses again to the same URL.
    auto again = Url::parse(url->href());
    if (!again || again->href() != url->href()) {
        diff << "\n    href does not parse back to itself";
    }

    if (!diff.str().empty()) {
        totals.mismatches.push_back(show(item) + diff.str());
        return;
    }
    ++totals.passed;
    ++totals.succeeded_as_expected;
}

TEST(UrlConformance, UrlTestData) {
    const std::string path = FENDREL_CONFORMANCE_DIR "/urltestdata.json";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        GTEST_SKIP() << "conformance data not found: " << path;
    }
    const json data = json::parse(file);
    ASSERT_TRUE(data.is_array());

    Totals totals;
    for (const auto& item : data) {
        if (item.is_string()) {
            continue;  // a comment
        }
        run_case(item, totals);
    }

    const int failed = static_cast<int>(totals.mismatches.size());
    std::cout << "urltestdata.json: " << totals.run << " cases run, " << totals.passed
              << " passed (" << totals.succeeded_as_expected << " succeeded as expected, "
              << totals.failed_as_expected << " failed as expected; " << totals.relative_to_checked
              << " relativeTo checks), " << totals.known_idna
              << " known failures for the left-out domain to ASCII (UTS #46 / Punycode), " << failed
              << " mismatches\n";
    RecordProperty("cases_run", totals.run);
    RecordProperty("cases_passed", totals.passed);
    RecordProperty("failed_as_expected", totals.failed_as_expected);
    RecordProperty("known_idna_failures", totals.known_idna);
    RecordProperty("mismatches", failed);

    for (const auto& mismatch : totals.mismatches) {
        ADD_FAILURE() << mismatch;
    }
    EXPECT_EQ(totals.run, totals.passed + totals.known_idna + failed);
    EXPECT_GT(totals.run, 0);
}

}  // namespace
}  // namespace fendrel::base
