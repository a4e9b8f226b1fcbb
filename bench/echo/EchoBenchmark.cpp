#include "platform/EchoService.h"
#include "platform/IpStatus.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace platform;

// Sequential echoes to a loopback address through EchoService, one request
// in flight at a time, as a ping run sends them. The time per iteration is
// the time per echo. Argument: 0 Automatic, 1 Datagram, 2 Raw socket.
static void echoLoop(benchmark::State &state, const char *loopbackText)
{
    const IpAddress loopback = *IpAddress::parse(QString::fromLatin1(loopbackText));
    const auto kind = static_cast<EchoSocketKind>(state.range(0));
    EchoService service(kind);
    const int handle = service.createHandle(loopback.family());
    if (handle == EchoService::InvalidHandle) {
        state.SkipWithError(("no echo handle: " + std::string(std::strerror(service.lastError())))
                                .c_str());
        return;
    }
    state.SetLabel(service.handleSocketKind(handle) == EchoSocketKind::Raw ? "raw" : "datagram");

    // 56 bytes, the size `ping` sends by default.
    EchoRequest request;
    request.destination = loopback;
    request.data = QByteArray(56, 0x5a);
    request.ttl = 64;
    request.timeout = std::chrono::milliseconds(1000);

    std::int64_t lost = 0;
    for (auto _ : state) {
        const EchoResult result = service.echo(handle, request);
        lost += !result.isReplyFrom(loopback);
        benchmark::DoNotOptimize(result.roundTrip);
    }
    state.counters["echoes"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lost"] = double(lost);
    service.closeHandle(handle);
}

static void BM_EchoLoopback(benchmark::State &state)
{
    echoLoop(state, "127.0.0.1");
}

static void BM_Echo6Loopback(benchmark::State &state)
{
    echoLoop(state, "::1");
}

// Every socket kind, 5000 echoes each, timed by the wall clock.
static void socketKinds(benchmark::internal::Benchmark *family)
{
    family->ArgName("kind")
        ->Arg(int(EchoSocketKind::Automatic))
        ->Arg(int(EchoSocketKind::Datagram))
        ->Arg(int(EchoSocketKind::Raw))
        ->Iterations(5000)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_EchoLoopback)->Apply(socketKinds);
BENCHMARK(BM_Echo6Loopback)->Apply(socketKinds);
