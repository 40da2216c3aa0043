// The URL parser on typical web addresses (an https address with a path, a query or a port, as
// pages and their requests use them) and on every input of the conformance data.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base/url.hpp"
#include "typical_addresses.hpp"

namespace {

using fendrel::base::Url;
using fendrel::benchmarks::kTypicalAddresses;

void ParseTypicalAddresses(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view text : kTypicalAddresses) {
            auto url = Url::parse(text);
            benchmark::DoNotOptimize(url);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(kTypicalAddresses));
}
BENCHMARK(ParseTypicalAddresses);

// Every input of the conformance data with its base, parsed as the conformance test does.
struct ConformanceInput {
    std::string input;
    std::optional<Url> base;
};

std::vector<ConformanceInput> read_conformance_inputs() {
    std::ifstream file(FENDREL_CONFORMANCE_DIR "/urltestdata.json");
    const auto cases = nlohmann::json::parse(file, nullptr, false);
    std::vector<ConformanceInput> inputs;
    if (!cases.is_array()) {
        return inputs;
    }
    for (const auto& item : cases) {
        if (!item.is_object()) {
            continue;
        }
        ConformanceInput entry{item.value("input", std::string()), std::nullopt};
        if (const auto base = item.find("base"); base != item.end() && base->is_string()) {
            auto parsed = Url::parse(base->get<std::string>());
            if (!parsed) {
                continue;  // the case expects the base itself to fail
            }
            entry.base = std::move(*parsed);
        }
        inputs.push_back(std::move(entry));
    }
    return inputs;
}

void ParseConformanceInputs(benchmark::State& state) {
    const std::vector<ConformanceInput> inputs = read_conformance_inputs();
    if (inputs.empty()) {
        state.SkipWithError("urltestdata.json could not be read");
        return;
    }
    for (auto _ : state) {
        for (const ConformanceInput& entry : inputs) {
            auto url = Url::parse(entry.input, entry.base ? &*entry.base : nullptr);
            benchmark::DoNotOptimize(url);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(ParseConformanceInputs);

}  // namespace
