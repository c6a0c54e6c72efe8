#pragma once
// Saves variables (process-wide engine values, render flags) for one test and puts their values
// back, last saved first, when it goes.
#include <functional>
#include <vector>

namespace qorvex::test {

class ScopedValues {
 public:
  ScopedValues() = default;
  ~ScopedValues() {
    for (auto Restore = Restores_.rbegin(); Restore != Restores_.rend(); ++Restore) (*Restore)();
  }
  ScopedValues(const ScopedValues&) = delete;
  ScopedValues& operator=(const ScopedValues&) = delete;

  // Remembers the current value of each variable; each must outlive this object.
  template <class... T>
  void Save(T&... Variables) {
    (Restores_.push_back([&Variables, Saved = Variables] { Variables = Saved; }), ...);
  }

 private:
  std::vector<std::function<void()>> Restores_;
};

}  // namespace qorvex::test
