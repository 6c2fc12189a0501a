// The authentication requests through the whole bridge: auth_challenge and
// generate_token (and the seed request for comparison), time per call, beside the
// environment check that each of them runs.
#include <benchmark/benchmark.h>

#include <string>

#include "auth/UAntiDebug.h"
#include "bridge/UWebViewBridge.h"
#include "platform/DebugOutput.h"

namespace {

void Silence() {
  static const bool silenced = [] {
    Platform::SetDebugOutputSink([](const std::string&) {});
    return true;
  }();
  (void)silenced;
}

void RunMessage(benchmark::State& state, const std::string& message) {
  Silence();
  for (auto _ : state) {
    std::string reply;
    if (!HandleBridgeMessage(message, reply) || reply.find("\"ok\":true") == std::string::npos)
      state.SkipWithError("request failed");
    benchmark::DoNotOptimize(reply);
  }
}

void BM_AuthChallenge(benchmark::State& state) {
  RunMessage(state,
             R"({"type":"auth_challenge","Webdata":{"challenge":{"timestamp":"1700000000123","random":"f3a9c1d2e4b5"},)"
             R"("clientType":"desktop","identifier":"device-0123456789"}})");
}

void BM_GenerateToken(benchmark::State& state) {
  RunMessage(state, R"({"type":"generate_token","requestId":"bench","identifier":"device-0123456789"})");
}

void BM_AuthSeedRequest(benchmark::State& state) {
  RunMessage(state, R"({"type":"auth_seed_request","requestId":"bench"})");
}

// The environment check alone, which every one of the three requests runs once.
void BM_EnvironmentCheck(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(IsEnvironmentSafe());
}

BENCHMARK(BM_AuthChallenge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateToken)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AuthSeedRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnvironmentCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
