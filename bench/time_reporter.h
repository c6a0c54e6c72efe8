// TimeReporter: the usual console table, remembering each benchmark's real time per iteration
// (runs that failed are left out), so that a benchmark program can print ratios at the end.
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
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

  // Real time per iteration of name, in its benchmark's time unit; none when it did not run.
  std::optional<double> Time(const std::string& name) const {
    const auto found = times_.find(name);
    if (found == times_.end()) return std::nullopt;
    return found->second;
  }

  // Time of name over time of reference; none when either did not run or the reference took 0.
  std::optional<double> Ratio(const std::string& name, const std::string& reference) const {
    const auto a = times_.find(name);
    const auto b = times_.find(reference);
    if (a == times_.end() || b == times_.end() || b->second <= 0) return std::nullopt;
    return a->second / b->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace qorvex::bench
