#pragma once
// Installs a log entry that records every line (from any thread) for one test and restores the
// standard-error line when it goes. Header-only, for the thread tests too.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/log_line.h"

namespace qorvex::test {

class LogRecorder {
 public:
  LogRecorder() {
    SetLogEntry([this](const std::string& Text) {
      const std::lock_guard<std::mutex> Guard(lock_);
      lines_.push_back(Text);
    });
  }
  ~LogRecorder() { SetLogEntry(nullptr); }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  std::vector<std::string> Lines() {
    const std::lock_guard<std::mutex> Guard(lock_);
    return lines_;
  }
  // Whether a line holds every one of Parts.
  bool Has(const std::vector<std::string>& Parts) {
    const std::lock_guard<std::mutex> Guard(lock_);
    return std::any_of(lines_.begin(), lines_.end(), [&Parts](const std::string& Line) {
      return std::all_of(Parts.begin(), Parts.end(),
                         [&Line](const std::string& Part) { return Line.find(Part) != std::string::npos; });
    });
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

}  // namespace qorvex::test
