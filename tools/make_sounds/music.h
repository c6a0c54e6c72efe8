#pragma once
// Generated music for the shipped playlists: a chord progression played as a pad, a bass on the
// strong beats, an arpeggio whose pattern comes from the piece's seed and, when asked, a light
// beat; faded in and out.
#include <cstdint>
#include <vector>

#include "synth.h"

namespace qorvex {

struct TChord {
  int root;  // semitones above the piece's key
  bool minor;
};

struct TPiece {
  double seconds = 30;
  double beatsPerMinute = 90;
  double key = 220;  // Hz
  std::vector<TChord> progression;  // one chord per bar of four beats, repeated
  uint32_t seed = 1;
  TWave lead = TWave::Soft;
  bool beat = false;
};

TSynthBuffer ComposePiece(const TPiece& piece, int rate);

}  // namespace qorvex
