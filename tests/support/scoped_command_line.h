#pragma once
// The command line of the process (ParamStrings) for one test; the previous one comes back.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/param_strings.h"

namespace qorvex::test {

class ScopedCommandLine {
 public:
  explicit ScopedCommandLine(const std::vector<std::string>& Parameters)
      : saved_(std::exchange(ParamStrings, std::make_unique<TParamStringsContainer>(Parameters))) {}
  ~ScopedCommandLine() { ParamStrings = std::move(saved_); }
  ScopedCommandLine(const ScopedCommandLine&) = delete;
  ScopedCommandLine& operator=(const ScopedCommandLine&) = delete;

 private:
  std::unique_ptr<TParamStringsContainer> saved_;
};

}  // namespace qorvex::test
