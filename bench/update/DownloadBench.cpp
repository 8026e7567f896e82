// SPDX-License-Identifier: GPL-3.0-or-later
// What a download costs when the server never ends its reply: a chunked
// answer without a length, cut at the feed's 1 MB cap and the archive's
// 256 MB cap. The figures are the time until the cut and the process's peak
// resident memory; run one benchmark per process (--benchmark_filter) for a
// peak of its own.
#include "UpdateServer.h"
#include "core/update/Feed.h"
#include "platform/linux/QtHttpGetter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void endlessReplyCutAtItsCap(benchmark::State& state) {
    const qint64 cap = state.range(0) << 20;
    UpdateServer server;
    server.route("/endless", {200, "{", UpdateServer::Route::Mode::endlessChunked});
    QtHttpGetter network;
    const double before = peakResidentMB();
    for (auto _ : state) {
        const HttpGetter::Reply reply =
            network.get({.url = QUrl(QString::fromStdString(server.url("/endless"))),
                         .userAgent = {},
                         .idleTimeout = 60,
                         .totalTimeout = 600,
                         .maxBytes = cap,
                         .allowed = UpdateRules::allowedAddress});
        if (reply.outcome != HttpGetter::Reply::Outcome::tooLarge)
            state.SkipWithError("the reply was not cut at its cap");
    }
    state.counters["capMB"] = double(state.range(0));
    state.counters["peakResidentMB"] = peakResidentMB();
    state.counters["peakGrowthMB"] = peakResidentMB() - before;
}
BENCHMARK(endlessReplyCutAtItsCap)->Arg(1)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
