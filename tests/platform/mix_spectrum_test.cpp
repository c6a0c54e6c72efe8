/*
 * Checks the spectrum of a sound device's mixed output against tones of known frequency and
 * amplitude. Play starts a generated tone on a device the test drives by hand, and Measure renders
 * a fifth of a second of sound before it reads the bins. The spectrum must be switched on before a
 * tone is measured; switched off, it gives zeros.
 */
#include "platform/mix_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sound_voice.h"
#include "support/sound_fixtures.h"
#include "support/sound_loopback.h"

namespace qorvex {
namespace {

using test::kLoopbackRate;

class MixSpectrumTest : public testing::Test {
 protected:
  void SetUp() override {
    device_ = test::OpenManualDevice(kLoopbackRate, 8);
    ASSERT_NE(device_, nullptr);
    spectrum_ = std::make_unique<TMixSpectrum>(*device_);
  }
  void TearDown() override {
    // Both objects were made on the device, so they go before it.
    voice_.reset();
    spectrum_.reset();
  }

  void Play(double frequency, double amplitude) {
    test::SoundSignal tone;
    tone.rate = kLoopbackRate;
    tone.channels = 2;
    tone.frequency = frequency;
    tone.amplitude = amplitude;
    voice_ = TSoundVoice::OpenBytes(*device_,
                                    test::SoundFileBytes(test::SoundFileFormat::Wav, tone), {});
    ASSERT_NE(voice_, nullptr);
    voice_->Play();
  }

  TMixSpectrum::TBins Measure() {
    test::RenderSpan(*device_, 0.2);
    TMixSpectrum::TBins bins;
    spectrum_->GetSpectrum(bins);
    return bins;
  }

  static int Peak(const TMixSpectrum::TBins& bins) {
    return static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
  }

  std::unique_ptr<TSoundDevice> device_;
  std::unique_ptr<TMixSpectrum> spectrum_;
  std::unique_ptr<TSoundVoice> voice_;
};

TEST_F(MixSpectrumTest, ASineOnABinReadsItsAmplitudeThere) {
  spectrum_->SetActive(true);
  // This frequency fits exactly 46 whole periods into kFrames samples, which centres the tone on
  // bin 46.
  Play(46.0 * kLoopbackRate / TMixSpectrum::kFrames, 0.5);
  const auto bins = Measure();
  EXPECT_EQ(Peak(bins), 46);
  EXPECT_NEAR(bins[46], 0.5, 0.05 * 0.5);
  for (int i = 0; i < TMixSpectrum::kBins; ++i) {
    // The two bins on either side may hold some of the peak's spread.
    if (std::abs(i - 46) > 2) {
      EXPECT_LT(bins[static_cast<size_t>(i)], 0.01) << i;
    }
  }
}

TEST_F(MixSpectrumTest, AThousandHertzSinePeaksAtBinFortySix) {
  spectrum_->SetActive(true);
  Play(1000, 0.5);
  // A round frequency need not fall on a bin centre, so a neighbouring bin is accepted.
  EXPECT_NEAR(Peak(Measure()), 46, 1);
}

TEST_F(MixSpectrumTest, SilenceAndASwitchedOffUnitGiveZeros) {
  spectrum_->SetActive(true);
  for (float value : Measure()) EXPECT_EQ(value, 0.0f);
  spectrum_->SetActive(false);
  Play(1000, 0.5);
  for (float value : Measure()) EXPECT_EQ(value, 0.0f);
}

}  // namespace
}  // namespace qorvex
