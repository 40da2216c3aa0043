// Writes the seed corpus of every fuzz target: the conformance data's URLs, media types and URL
// patterns, and the requests, messages and window descriptions the unit tests use, framed as each
// target reads its input. Run at build time; the corpus is never committed.
//
//   fendrel_fuzz_seeds <output folder> <conformance folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/product.hpp"
#include "seeds/bridge_seeds.hpp"
#include "support/framing.hpp"
#include "window/window_config.hpp"

namespace fendrel::fuzz {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One target's folder; seeds are numbered in the order written, so a rerun overwrites them.
class Corpus {
  public:
    // Clears the target's folder before anything is written, so seeds of an earlier, longer run
    // cannot linger beside the new ones. Whatever else is in that folder goes too, so the output
    // root should hold nothing but corpora. Missing parent folders are created.
    Corpus(const fs::path& root, std::string_view target) : folder_(root / target) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    void add(std::string_view seed) {
        // Binary mode keeps line ends and control bytes as they are on Windows. The count goes up
        // after the name is formed: the first file is seed-0, and size() is then 1.
        std::ofstream out(folder_ / ("seed-" + std::to_string(count_++)), std::ios::binary);
        out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
    }

    std::size_t size() const { return count_; }
    const fs::path& folder() const { return folder_; }

  private:
    fs::path folder_;
    std::size_t count_ = 0;
};

// The UTF-16 code unit of the JSON escape (backslash, "u", four hex digits) at `at`, if any.
std::optional<unsigned> escaped_unit(std::string_view text, std::size_t at) {
    // The length test comes first, so any position is allowed, even one past the end.
    // replace_unpaired_surrogates relies on this when it looks six characters ahead.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return std::nullopt;
    }
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        // Each digit moves the earlier ones up by four bits. For the digits 00e9 the value goes 0,
        // 0, 14, then 14 * 16 + 9 = 233, which is 0xE9.
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return unit;
}

// JSON texts written for UTF-16 engines may hold unpaired surrogate escapes, which UTF-8 cannot
// carry: each becomes U+FFFD, as a UTF-16 to UTF-8 conversion would make it.
std::string replace_unpaired_surrogates(std::string_view text) {
    // The result is still JSON text with its escapes in place. Each branch writes as many
    // characters as it reads, so the reserved size is exactly what is needed.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        const auto unit = escaped_unit(text, i);
        if (!unit) {
            // Another escape: both characters go on, so that an escaped backslash followed by
            // "u" is not read as an escape.
            out += text.substr(i, 2);
            // Skips the second character of the escape, on top of the loop's own step. In an
            // escaped backslash followed by "uD800", both backslashes are consumed together and
            // the rest passes as ordinary letters.
            ++i;
            continue;
        }
        const bool high = *unit >= 0xD800 && *unit <= 0xDBFF;
        const bool low = *unit >= 0xDC00 && *unit <= 0xDFFF;
        const auto next = escaped_unit(text, i + 6);
        // A high unit directly followed by a low one is a valid pair, such as D83D with DE00, and
        // both escapes are copied unchanged. The index moves on by 11 and the loop adds the
        // twelfth.
        if (high && next && *next >= 0xDC00 && *next <= 0xDFFF) {
            out += text.substr(i, 12);
            i += 11;
        } else if (high || low) {
            // Reached by a low unit with no high one before it, and by a high unit not followed by
            // a low one. Only this escape is consumed: after D800 D83D DE00 the first becomes
            // FFFD, and the next round still finds the valid pair.
            out += "\\uFFFD";
            i += 5;
        } else {
            out += text.substr(i, 6);
            i += 5;
        }
    }
    return out;
}

// The cases of a conformance file; none, with a note, when the file is absent.
std::optional<json> read_conformance(const fs::path& folder, std::string_view name) {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "seed writer: %s is absent, its seeds are skipped\n",
                     (folder / name).string().c_str());
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The surrogates must be replaced before parsing, as the parser rejects an unpaired one and a
    // single such escape would cost the whole file. The last argument turns exceptions off, so a
    // syntax error gives a discarded value, tested next.
    json cases = json::parse(replace_unpaired_surrogates(text), nullptr, false);
    if (cases.is_discarded()) {
        std::fprintf(stderr, "seed writer: %s is not JSON\n", (folder / name).string().c_str());
        return std::nullopt;
    }
    return cases;
}

// An entry of the URL files can give two seeds: its input framed with the base, and its expected
// href. The setters file adds the starting href of each test.
void write_urls(Corpus& corpus, const fs::path& conformance) {
    for (std::string_view file : {"urltestdata.json", "urltestdata-javascript-only.json"}) {
        const auto cases = read_conformance(conformance, file);
        if (!cases) {
            continue;
        }
        for (const json& entry : *cases) {
            // Array elements that are not objects, such as bare strings between the cases, carry
            // no input and are passed over.
            if (!entry.is_object() || !entry.contains("input")) {
                continue;
            }
            const auto input = entry["input"].get<std::string>();
            // A base that is absent and one that is null both end up as nullopt, while an empty
            // string stays a base. The reference is bound to a temporary returned by value(),
            // whose life it extends to the end of the round.
            const json& base = entry.value("base", json());
            corpus.add(join_url_input(
                input, base.is_string() ? std::optional<std::string>(base.get<std::string>())
                                        : std::nullopt));
            // Goes in as plain text, without join_url_input. Entries without an href simply add no
            // second seed.
            if (entry.contains("href")) {
                corpus.add(entry["href"].get<std::string>());
            }
        }
    }
    if (const auto setters = read_conformance(conformance, "setters_tests.json")) {
        // This file is an object keyed by component rather than an array, so it is walked by its
        // members. Those whose value is not a list of tests are skipped.
        for (const auto& [component, tests] : setters->items()) {
            if (!tests.is_array()) {
                continue;
            }
            for (const json& test : tests) {
                if (test.is_object() && test.contains("href")) {
                    corpus.add(test["href"].get<std::string>());
                }
            }
        }
    }
}

// The media type target gets the input text itself, with no framing around it.
void write_media_types(Corpus& corpus, const fs::path& conformance) {
    for (std::string_view file : {"mime-types.json", "generated-mime-types.json"}) {
        const auto cases = read_conformance(conformance, file);
        if (!cases) {
            continue;
        }
        for (const json& entry : *cases) {
            if (entry.is_object() && entry.contains("input")) {
                corpus.add(entry["input"].get<std::string>());
            }
        }
    }
}

void write_url_patterns(Corpus& corpus, const fs::path& conformance) {
    const auto cases = read_conformance(conformance, "urlpatterntestdata.json");
    if (!cases) {
        return;
    }
    for (const json& entry : *cases) {
        const json& pattern = entry.value("pattern", json::array());
        if (!pattern.is_array() || pattern.empty()) {
            continue;
        }
        // One PatternInput is filled in stages: the pattern and its flags once per entry, the
        // input just before each join. The bases are passed as string views, so the strings behind
        // them are declared out here, where they outlive the join calls.
        PatternInput parts;
        std::string pattern_text;
        std::string pattern_base;
        if (pattern[0].is_object()) {
            // An object pattern travels as its JSON text, and the flag is what tells it from a
            // pattern given as a string.
            parts.flags |= kPatternIsInit;
            pattern_text = pattern[0].dump();
        } else if (pattern[0].is_string()) {
            pattern_text = pattern[0].get<std::string>();
        } else {
            continue;
        }
        for (std::size_t i = 1; i < pattern.size(); ++i) {
            if (pattern[i].is_string()) {
                pattern_base = pattern[i].get<std::string>();
            } else if (pattern[i].is_object() && pattern[i].value("ignoreCase", false)) {
                parts.flags |= kIgnoreCase;
            }
        }
        parts.pattern = pattern_text;
        // An empty string stands for no base, so an entry with an empty base and one with none are
        // framed alike.
        parts.pattern_base =
            pattern_base.empty() ? std::nullopt : std::optional<std::string_view>(pattern_base);

        const json& inputs = entry.value("inputs", json::array());
        std::vector<std::pair<std::string, std::string>> framed;  // input, its base
        if (inputs.is_array() && !inputs.empty()) {
            std::string base = inputs.size() > 1 && inputs[1].is_string()
                                   ? inputs[1].get<std::string>()
                                   : std::string();
            if (inputs[0].is_object()) {
                framed.emplace_back(inputs[0].dump(), base);
            } else if (inputs[0].is_string()) {
                framed.emplace_back(inputs[0].get<std::string>(), base);
            }
        }
        // A pattern without a usable input is still worth a seed, so it gets a plain URL to be
        // matched against.
        if (framed.empty()) {
            framed.emplace_back("https://example.com/", "");
        }
        // Keeps the flags that belong to the pattern. The loop starts each round from them, so
        // kInputIsInit set for one input cannot carry over to the next.
        const std::uint8_t pattern_flags = parts.flags;
        for (const auto& [input, base] : framed) {
            parts.flags = pattern_flags;
            // framed holds text only, so the kind of input is read back from its first character:
            // the dump of an object begins with an opening brace.
            if (!input.empty() && input.front() == '{') {
                parts.flags |= kInputIsInit;
            }
            parts.input = input;
            parts.input_base = base.empty() ? std::nullopt : std::optional<std::string_view>(base);
            corpus.add(join_pattern_input(parts));
        }
    }
}

// A value of each kind the window description reads, as the unit tests give them.
json sample_value(window::WindowFieldKind kind) {
    using K = window::WindowFieldKind;
    // There is no default case, which lets a compiler warn when a new kind has no sample. A kind
    // not listed falls through to the null below the switch.
    switch (kind) {
        case K::flag:
            return false;
        case K::optional_flag:
            return true;
        case K::number:
            return 1024.5;
        case K::optional_number:
            return 640;
        case K::text:
            return "Fendrel";
        case K::optional_text:
            return "main";
        case K::url:
            return "https://app.fendrel.org/login";
        case K::optional_absolute_url:
            return "http://proxy.example:8080";
        case K::optional_path:
            return "C:\\Users\\me\\data";
        case K::prevent_overflow:
            return json{{"width", 10}, {"height", 20}};
        case K::theme:
            return "dark";
        case K::title_bar_style:
            return "overlay";
        case K::position:
            return json{{"x", 12.5}, {"y", -4}};
        case K::window_effects:
            // The outer braces hold name and value pairs and make an object. The inner list holds
            // two plain strings, so the JSON library makes it an array, not a member called
            // "mica".
            return json{{"effects", {"mica", "blur"}},
                        {"state", "active"},
                        {"radius", 8},
                        {"color", "#102030"}};
        case K::color:
            return json::array({16, 32, 48, 255});
        case K::background_throttling:
            return "suspend";
        case K::data_store_identifier:
            return json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        case K::scroll_bar_style:
            return "fluentOverlay";
    }
    return nullptr;
}

void write_window_configs(Corpus& corpus) {
    // Written by hand for what the generated seeds below do not cover: two spellings of one field
    // together, an unknown key, a number given as a string, nulls, an array in place of an object,
    // and text cut off after its first brace.
    for (std::string_view text :
         {"{}", R"({"label":"main","min-width":1024,"minWidth":1024})", R"({"labell":"x"})",
          R"({"width":"800"})", R"({"url":"index.html","title":"T"})", "[]", "{",
          R"({"preventOverflow":true,"theme":null,"color":null})",
          R"({"backgroundColor":"#11223344","windowEffects":null})"}) {
        corpus.add(text);
    }

    json every = json::object();
    // Gives one seed per accepted name of a field, each an object with that single member, so
    // every spelling is tried alone. The combined object takes only field.key, so no field appears
    // in it twice. New fields are picked up from window_fields() without a change here, provided
    // sample_value knows their kind.
    for (const window::WindowField& field : window::window_fields()) {
        const json value = sample_value(field.kind);
        for (std::string_view name : field.names()) {
            corpus.add(json{{name, value}}.dump());
        }
        every[std::string(field.key)] = value;
    }
    corpus.add(every.dump());
    // Adds a description with the product's own values, if there is a main window configuration.
    // That configuration has to set both minimum sizes, as they are dereferenced without a test.
    if (auto main_window = app::main_window_config()) {
        corpus.add(json{{"label", main_window->label},
                        {"url", "https://app.fendrel.org/login"},
                        {"title", main_window->title},
                        {"width", main_window->width},
                        {"height", main_window->height},
                        {"minWidth", *main_window->min_width},
                        {"minHeight", *main_window->min_height},
                        {"center", main_window->center},
                        {"maximized", main_window->maximized}}
                       .dump());
    }
}

}  // namespace
}  // namespace fendrel::fuzz

int main(int argc, char** argv) {
    using namespace fendrel::fuzz;
    // Exactly two folders are expected; anything else prints the usage and exits with 2 before a
    // folder is touched.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> <conformance folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path conformance = argv[2];
    // Pairs a writer with the name that becomes its folder under the output root, so the names
    // must be distinct: a second target of the same name would delete the first one's seeds.
    struct Target {
        std::string_view name;
        std::function<void(Corpus&)> write;
    };
    // The bridge writers know only a sink, so their lambdas wrap Corpus::add in one. The writers
    // that read conformance files capture that folder by reference, which holds because the table
    // is used up within main.
    const Target targets[] = {
        {"scheme_request", [](Corpus& c) { write_scheme_requests([&](auto s) { c.add(s); }); }},
        {"page_message", [](Corpus& c) { write_page_messages([&](auto s) { c.add(s); }); }},
        {"url", [&](Corpus& c) { write_urls(c, conformance); }},
        {"media_type", [&](Corpus& c) { write_media_types(c, conformance); }},
        {"window_config", [](Corpus& c) { write_window_configs(c); }},
        {"url_pattern", [&](Corpus& c) { write_url_patterns(c, conformance); }},
    };
    // Each folder is cleared only when its turn comes. A conformance file that is absent or not
    // JSON does not fail the run: its seeds are missing from the printed count, and the exit code
    // is still 0.
    for (const Target& target : targets) {
        Corpus corpus(root, target.name);
        target.write(corpus);
        std::printf("seed writer: %zu seeds in %s\n", corpus.size(), corpus.folder().c_str());
    }
    return 0;
}
