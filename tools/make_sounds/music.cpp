/*
 * Composes a piece bar by bar, adding each bar's tones and noises to one stereo buffer. The chords
 * repeat in order, and all random choices come from one generator, so the seed settles the whole
 * piece. Fading and then scaling come last, because they must act on the complete mix.
 */
#include "music.h"

#include <cmath>

namespace qorvex {

namespace {

double Semitones(double frequency, int semitones) { return frequency * std::pow(2.0, semitones / 12.0); }

}  // namespace

TSynthBuffer ComposePiece(const TPiece& piece, int rate) {
  TSynthBuffer out(rate, 2, piece.seconds);
  TRandomGenerator random(piece.seed);
  const double beat = 60.0 / piece.beatsPerMinute;
  const double bar = 4 * beat;
  // Rounded up so that the music reaches the end: 30 s at 84 beats per minute are 10.5 bars, so 11
  // are written and the buffer cuts the surplus.
  const auto bars = static_cast<size_t>(std::ceil(piece.seconds / bar));
  for (size_t b = 0; b < bars; ++b) {
    const TChord& chord = piece.progression[b % piece.progression.size()];
    const double start = static_cast<double>(b) * bar;
    const int third = chord.minor ? 3 : 4;
    const int tones[] = {chord.root, chord.root + third, chord.root + 7};
    // Pad: the triad held over the bar, spread across the stereo field.
    for (int i = 0; i < 3; ++i) {
      out.Add(TTone{start, bar, Semitones(piece.key, tones[i]), 0.1, TWave::Triangle,
                    TEnvelope{0.4, 0.5, 0.7, 0.6}, (i - 1) * 0.5, 1});
    }
    // Bass on beats one and three.
    for (int i = 0; i < 2; ++i) {
      out.Add(TTone{start + 2 * i * beat, 1.5 * beat, Semitones(piece.key / 2, chord.root), 0.3,
                    TWave::Sine, TEnvelope{0.01, 0.3, 0.4, 0.2}, 0, 1});
    }
    // Arpeggio in eighths, an octave up, the pattern drawn from the seed.
    for (int i = 0; i < 8; ++i) {
      const int tone = tones[random.NextBelow(3)] + 12 * static_cast<int>(random.NextBelow(2));
      const double pan = random.NextFraction() - 0.5;
      out.Add(TTone{start + i * beat / 2, beat / 2, Semitones(piece.key * 2, tone), 0.12, piece.lead,
                    TEnvelope{0.01, 0.2, 0.2, 0.15}, pan, 1});
    }
    // The noise draws from the arpeggio's generator, so switching the beat on also changes the
    // arpeggio from the second bar on.
    if (piece.beat) {
      for (int i = 0; i < 4; ++i) {
        if (i % 2 == 0) {
          out.Add(TTone{start + i * beat, 0.12, 110, 0.35, TWave::Sine, TEnvelope{0.002, 0.12, 0, 0.03}, 0, 0.5});
        }
        out.Add(TNoise{start + (i + 0.5) * beat, 0.03, 0.12, TEnvelope{0.001, 0.03, 0, 0.02}, 5000, 11000, 0.3},
                random);
      }
    }
  }
  out.Fade(1.0, 2.5);
  out.Normalize(0.8);
  return out;
}

}  // namespace qorvex
