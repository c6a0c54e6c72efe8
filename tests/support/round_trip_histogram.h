#pragma once
// TRoundTripHistogram: round trips in log-spaced buckets, eight per power of two of microseconds
// (a bucket spans at most 1/8 of its value), so a sample costs no allocation and the quantiles
// are within 12.5 %. The maximum is kept exact.
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>

namespace qorvex::test {

class TRoundTripHistogram {
 public:
  void Add(std::chrono::nanoseconds RoundTrip) {
    const uint64_t Micros = static_cast<uint64_t>(std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::microseconds>(RoundTrip).count()));
    ++buckets_[BucketOf(Micros)];
    ++count_;
    if (RoundTrip.count() > maxNanos_) maxNanos_ = RoundTrip.count();
  }
  void Merge(const TRoundTripHistogram& Other) {
    for (std::size_t Index = 0; Index < kBuckets; ++Index) buckets_[Index] += Other.buckets_[Index];
    count_ += Other.count_;
    if (Other.maxNanos_ > maxNanos_) maxNanos_ = Other.maxNanos_;
  }
  uint64_t Count() const { return count_; }
  double MaxMs() const { return static_cast<double>(maxNanos_) / 1e6; }
  // The upper edge of the bucket holding the Fraction quantile, in ms; 0 without samples.
  double QuantileMs(double Fraction) const {
    if (count_ == 0) return 0;
    const uint64_t Rank = static_cast<uint64_t>(Fraction * static_cast<double>(count_ - 1)) + 1;
    uint64_t Seen = 0;
    for (std::size_t Index = 0; Index < kBuckets; ++Index) {
      Seen += buckets_[Index];
      if (Seen >= Rank) return std::min(static_cast<double>(UpperMicros(Index)) / 1e3, MaxMs());
    }
    return MaxMs();
  }

 private:
  static constexpr unsigned kSubBits = 3;
  static constexpr uint64_t kSub = 1u << kSubBits;
  static constexpr std::size_t kBuckets = 64 * kSub;

  // Below kSub one bucket per microsecond; above, the power of two and the next kSubBits bits.
  static std::size_t BucketOf(uint64_t Micros) {
    if (Micros < kSub) return static_cast<std::size_t>(Micros);
    const unsigned Power = static_cast<unsigned>(std::bit_width(Micros)) - 1;
    return static_cast<std::size_t>((Power - kSubBits + 1) * kSub +
                                    ((Micros >> (Power - kSubBits)) & (kSub - 1)));
  }
  static uint64_t UpperMicros(std::size_t Index) {
    if (Index < kSub) return Index + 1;
    const unsigned Power = static_cast<unsigned>(Index / kSub) + kSubBits - 1;
    const uint64_t Step = uint64_t{1} << (Power - kSubBits);
    return (uint64_t{1} << Power) + (Index % kSub + 1) * Step;
  }

  std::array<uint64_t, kBuckets> buckets_{};
  uint64_t count_ = 0;
  int64_t maxNanos_ = 0;
};

}  // namespace qorvex::test
