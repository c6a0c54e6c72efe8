// TimeReporter: the usual console table, remembering each benchmark's real time per iteration
// (runs that failed are left out), so that a benchmark program can print ratios at the end.
// With repetitions the median of the repetitions counts, else the last run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qorvex::bench {

class TimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // Keyed without the repetitions' part of the name ("/repeats:9").
      benchmark::BenchmarkName key = run.run_name;
      key.repetitions.clear();
      const std::string name = key.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration) {
        times_[name] = run.GetAdjustedRealTime();
      }
    }
  }

  // Real time per iteration of name, in its benchmark's time unit; none when it did not run.
  std::optional<double> Time(const std::string& name) const {
    if (const auto median = medians_.find(name); median != medians_.end()) return median->second;
    const auto found = times_.find(name);
    if (found == times_.end()) return std::nullopt;
    return found->second;
  }

  // Time of name over time of reference; none when either did not run or the reference took 0.
  std::optional<double> Ratio(const std::string& name, const std::string& reference) const {
    const auto a = Time(name);
    const auto b = Time(reference);
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> medians_;
};

}  // namespace qorvex::bench
