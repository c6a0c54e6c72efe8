#pragma once
// Limits the size of files the process writes (RLIMIT_FSIZE) for one scope, with SIGXFSZ
// ignored, so a write past the limit fails instead of ending the process. Header only.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace qorvex::test {

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(uintmax_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limited = before_;
    Limited.rlim_cur = static_cast<rlim_t>(Bytes);
    setrlimit(RLIMIT_FSIZE, &Limited);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, handler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*handler_)(int) = SIG_DFL;
};

}  // namespace qorvex::test
