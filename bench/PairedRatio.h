#pragma once
// A subject against its floor on a machine whose speed drifts from one second to the
// next: the two run in turn, one iteration of each per pair (which goes first swaps
// every pair), and each pair gives the ratio subject / floor of the thread's CPU time
// (the work of this thread, system calls included, whatever the neighbours do). The
// report is the median of those ratios with the 10th and 90th percentiles, and the
// median of the wall-time ratios beside it.
//   BENCHMARK(BM_X_VsFloor)->Iterations(PairedRatio::Pairs(40))->Unit(benchmark::kMillisecond);
//   void BM_X_VsFloor(benchmark::State& state) { RunPairedRatio(state, subject, floor); }
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace PairedRatio {

// The pairs to run: the given count, or PELLOKIN_BENCH_PAIRS where it is set (the
// smoke runs under ctest, bench/smoke-run.sh, take a few).
inline benchmark::IterationCount Pairs(benchmark::IterationCount usual) {
  const char* text = std::getenv("PELLOKIN_BENCH_PAIRS");
  const long long pairs = text != nullptr ? std::atoll(text) : 0;
  return pairs > 0 ? pairs : usual;
}

inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct TTimes {
  double Cpu = 0;
  double Wall = 0;
};

template <typename Work>
TTimes Measure(Work& work) {
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuSeconds();
  work();
  TTimes times;
  times.Cpu = ThreadCpuSeconds() - cpuStart;
  times.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return times;
}

// The q-quantile (0..1) of sorted values, by linear interpolation between neighbours.
inline double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<size_t>(std::floor(at));
  const size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

}  // namespace PairedRatio

// Each benchmark iteration is one pair; the counters carry the ratios.
template <typename Subject, typename Floor>
void RunPairedRatio(benchmark::State& state, Subject subject, Floor floor) {
  std::vector<double> cpuRatios;
  std::vector<double> wallRatios;
  bool subjectFirst = true;
  for (auto _ : state) {
    PairedRatio::TTimes subjectTimes;
    PairedRatio::TTimes floorTimes;
    if (subjectFirst) {
      subjectTimes = PairedRatio::Measure(subject);
      floorTimes = PairedRatio::Measure(floor);
    } else {
      floorTimes = PairedRatio::Measure(floor);
      subjectTimes = PairedRatio::Measure(subject);
    }
    subjectFirst = !subjectFirst;
    if (floorTimes.Cpu > 0) cpuRatios.push_back(subjectTimes.Cpu / floorTimes.Cpu);
    if (floorTimes.Wall > 0) wallRatios.push_back(subjectTimes.Wall / floorTimes.Wall);
  }
  std::sort(cpuRatios.begin(), cpuRatios.end());
  std::sort(wallRatios.begin(), wallRatios.end());
  state.counters["pairs"] = static_cast<double>(cpuRatios.size());
  state.counters["ratio_p10"] = PairedRatio::Quantile(cpuRatios, 0.1);
  state.counters["ratio_median"] = PairedRatio::Quantile(cpuRatios, 0.5);
  state.counters["ratio_p90"] = PairedRatio::Quantile(cpuRatios, 0.9);
  state.counters["wall_ratio_median"] = PairedRatio::Quantile(wallRatios, 0.5);
}
