// TimeReporter: the console table, remembering each benchmark's real time per iteration (runs
// that failed are left out), so that a benchmark program can print ratios at the end.
//
// Comparing benchmarks start through InitializeComparing: by default every benchmark runs 9
// repetitions, interleaved at random with the others' so that a change of the machine's speed
// during the run weighs on both sides of a ratio alike. The table then shows the repetitions'
// aggregates, and Ratio is the median of the ratios of the repetitions taken pairwise in the
// order they ran. Flags given on the command line win over the defaults.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qorvex::bench {

inline void InitializeComparing(int* argc, char** argv) {
  static char Repetitions[] = "--benchmark_repetitions=9";
  static char Interleave[] = "--benchmark_enable_random_interleaving=true";
  static std::vector<char*> Args;
  Args.assign(argv, argv + *argc);
  Args.insert(Args.begin() + 1, {Repetitions, Interleave});
  Args.push_back(nullptr);
  int Count = static_cast<int>(Args.size()) - 1;
  benchmark::Initialize(&Count, Args.data());
}

class TimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      // Single repetitions of a repeated benchmark are summed up by its aggregates.
      if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1 || run.error_occurred) shown.push_back(run);
      if (run.error_occurred) continue;
      // Keyed without the repetitions' part of the name ("/repeats:9").
      benchmark::BenchmarkName key = run.run_name;
      key.repetitions.clear();
      const std::string name = key.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration) {
        times_[name].push_back(run.GetAdjustedRealTime());
      }
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  // Real time per iteration of name, in its benchmark's time unit: the median of its
  // repetitions, else its last run; none when it did not run.
  std::optional<double> Time(const std::string& name) const {
    if (const auto median = medians_.find(name); median != medians_.end()) return median->second;
    const auto found = times_.find(name);
    if (found == times_.end()) return std::nullopt;
    return found->second.back();
  }

  // Time of name over time of reference: the median of the repetitions' ratios when both ran
  // the same number of repetitions, else the ratio of their times; none when either did not
  // run or the reference took 0.
  std::optional<double> Ratio(const std::string& name, const std::string& reference) const {
    const auto a = times_.find(name);
    const auto b = times_.find(reference);
    if (a != times_.end() && b != times_.end() && a->second.size() > 1 &&
        a->second.size() == b->second.size()) {
      std::vector<double> ratios;
      for (size_t i = 0; i < a->second.size(); ++i) {
        if (b->second[i] <= 0) return std::nullopt;
        ratios.push_back(a->second[i] / b->second[i]);
      }
      std::sort(ratios.begin(), ratios.end());
      const size_t middle = ratios.size() / 2;
      return ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    }
    const auto timeA = Time(name);
    const auto timeB = Time(reference);
    if (!timeA || !timeB || *timeB <= 0) return std::nullopt;
    return *timeA / *timeB;
  }

 private:
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

}  // namespace qorvex::bench
