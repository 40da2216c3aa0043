// The request path of the page bridge: decoding, dispatch and the answer, for a small refused
// request on each carrier (with its allocations) and for large byte bodies, each next to a plain
// copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "allocation_counter.hpp"
#include "request_fixture.hpp"

namespace {

using namespace fendrel;
using benchmarks::Bridge;

void report_allocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(benchmarks::allocation_count() - before),
                           benchmark::Counter::kAvgIterations);
}

void SchemeRemoteRefusal(benchmark::State& state) {
    Bridge b;
    const bridge::SchemeHandler handler("main", b.dispatcher, b.windows);
    const base::HttpRequest model = benchmarks::small_scheme_request(b);
    // The copy of the request stands for the carrier building it from the platform's request,
    // so it is timed; its allocations are the carrier's, and are not counted.
    base::HttpResponse response;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        base::HttpRequest request = model;
        const std::uint64_t before = benchmarks::allocation_count();
        handler.handle(std::move(request), bridge::HttpResponder([&](base::HttpResponse r) {
                           response = std::move(r);
                       }));
        benchmark::DoNotOptimize(response.body.data());
        allocations += benchmarks::allocation_count() - before;
    }
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (response.status != 200 || response.headers.get("Sorel-Response") != "error") {
        state.SkipWithError("the request was not refused");
    }
}
BENCHMARK(SchemeRemoteRefusal);

void MessageRemoteRefusal(benchmark::State& state) {
    Bridge b;
    const bridge::MessageHandler handler("main", b.dispatcher, b.channels, b.windows);
    const std::string text = benchmarks::small_page_message(b);
    benchmark::IterationCount evaluated = 0;
    const std::uint64_t before = benchmarks::allocation_count();
    for (auto _ : state) {
        handler.handle(text, benchmarks::kRemotePage);
        evaluated += static_cast<benchmark::IterationCount>(b.webview->take_scripts().size());
    }
    report_allocations(state, before);
    if (evaluated != state.iterations()) {
        state.SkipWithError("the message was not answered");
    }
}
BENCHMARK(MessageRemoteRefusal);

// A local page sends bytes to a module that hands them back: decode, dispatch and answer, with
// the body moved all the way round.
void SchemeBytesRoundTrip(benchmark::State& state) {
    Bridge b;
    const bridge::SchemeHandler handler("main", b.dispatcher, b.windows);
    const base::HttpRequest model = b.request("http://ipc.localhost/plugin%3Abench%7Cecho",
                                              "http://sorel.localhost", "application/octet-stream");
    base::Bytes body(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        base::HttpRequest request = model;
        request.body = std::move(body);
        handler.handle(std::move(request), bridge::HttpResponder([&](base::HttpResponse r) {
                           body = std::move(r.body);
                       }));
        benchmark::DoNotOptimize(body.data());
    }
    if (body.size() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("the body did not come back");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SchemeBytesRoundTrip)->Arg(1 << 20)->Arg(16 << 20);

// The yardstick: one copy of the same bytes.
void MemcpyOfTheBody(benchmark::State& state) {
    const base::Bytes source(static_cast<std::size_t>(state.range(0)), 0x5A);
    base::Bytes target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MemcpyOfTheBody)->Arg(1 << 20)->Arg(16 << 20);

}  // namespace
