// make_sounds: synthesizes the shipped sounds and writes the playlist packages.
//   make_sounds FOLDER
// Writes "MenuSounds.qPl" (menu sounds, menu, intro and game music), "PlayerSounds.qPl" (steps
// per floor) and "AmbientSounds.qPl" (an ambient sound for emitters) into FOLDER, each replacing
// its file only once complete. Every sound is generated here (tones, chords and noise from fixed
// seeds, so every build decodes to the same samples) and stored in the package's "Sounds" folder,
// named by its entries as "VFS:\\" + file name. Exit code 0; 1 with a one-line message on
// standard error; 2 for wrong arguments.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "music.h"
#include "platform/disk_path.h"
#include "platform/sound_encoder.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "synth.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
namespace names = default_playlists;

// Half of this rate, 11025 Hz, is the highest frequency the samples can hold; the upper cuts of
// the step and ambient noises, at most 9000 Hz, stay below it.
constexpr int kEffectRate = 22050;
constexpr int kMusicRate = 22050;

// How a playlist plays (playlist.h).
struct TPlayStyle {
  // The order of the fields matters, since the styles below fill them by position: kGameMusicStyle
  // {1, 0, 0, true, 5} means endAction 1, mode3D 0, kind 0, random order and volume group 5.
  uint8_t endAction = 0;
  uint8_t mode3D = 0;
  uint8_t kind = 1;
  bool randomOrder = false;
  uint8_t volumeGroup = 0;
};

constexpr TPlayStyle kMenuSoundStyle{0, 0, 1, false, 1};
constexpr TPlayStyle kMenuMusicStyle{1, 0, 0, false, 2};
constexpr TPlayStyle kIntroMusicStyle{0, 0, 0, false, 2};
constexpr TPlayStyle kGameMusicStyle{1, 0, 0, true, 5};
constexpr TPlayStyle kStepStyle{0, 1, 1, true, 3};
constexpr TPlayStyle kAmbientStyle{0, 1, 1, false, 4};

// A package being written under a temporary name beside its target.
class TPackageWriter {
 public:
  // The temporary file lies in the target's own folder, so the rename in Finish stays within one
  // directory.
  TPackageWriter(const fs::path& folder, std::string_view fileName)
      : target_(folder / fileName), temporary_(folder / (std::string(fileName) + "~new")) {
    manager_.Sleep = [](int) {};  // the record dates need not differ
    if (!manager_.NewPackage(SystemPath(temporary_)))
      throw std::runtime_error("cannot write " + temporary_.string());
  }
  // finished_ is still false here when an exception ended the work early. The package is closed
  // first, because Windows may refuse to remove an open file, and remove reports through an error
  // code, since an exception leaving a destructor would end the program.
  ~TPackageWriter() {
    if (!finished_) {
      manager_.CloseAll();
      std::error_code error;
      fs::remove(temporary_, error);
    }
  }

  TQorSound_PlayList& PlayList(std::string_view name, const TPlayStyle& style) {
    TQorSound_PlayList* playList = manager_.AddPlayList(name, false);
    playList->EndAction = style.endAction;
    playList->Mode3D = style.mode3D;
    playList->Kind = style.kind;
    playList->RandomOrder = style.randomOrder;
    playList->VolumeGroup = style.volumeGroup;
    return *playList;
  }

  // Encodes the sound as "Sounds\" + fileName and appends its entry.
  void Entry(TQorSound_PlayList& playList, std::string_view entryName, const std::string& fileName,
             TSoundEncoding encoding, const TSynthBuffer& sound) {
    TMemoryStream bytes(EncodeSound(encoding, sound.Rate(), sound.Channels(), sound.Samples()));
    // PCM shrinks under zlib; compressed formats do not.
    const uint8_t code = encoding == TSoundEncoding::Wav ? ccMax : ccStored;
    // The sound is stored before its entry is added, so a failed store throws before an entry
    // could name a file the package lacks.
    if (!manager_.AddSound(fileName, bytes, code)) throw std::runtime_error("cannot store " + fileName);
    playList.AddEntry("VFS:\\\\" + fileName, entryName);
  }

  // The order matters: save, close so that the file is released, then rename over the target,
  // which replaces an older file. finished_ is set last, so when saving or renaming throws, the
  // destructor still removes the temporary file.
  void Finish() {
    if (!manager_.SaveAll()) throw std::runtime_error("cannot write " + temporary_.string());
    manager_.CloseAll();
    fs::rename(temporary_, target_);
    finished_ = true;
  }

 private:
  fs::path target_;
  fs::path temporary_;
  TQorSound_PlaylistManager manager_;
  bool finished_ = false;
};

// Only the ratio of the tones' amplitudes counts, because the mix is scaled to a peak of 0.7 at
// the end. A tone that runs past seconds is cut off there, since the buffer does not grow.
TSynthBuffer Effect(double seconds, const std::vector<TTone>& tones) {
  TSynthBuffer out(kEffectRate, 1, seconds);
  for (const TTone& tone : tones) out.Add(tone);
  out.Normalize(0.7);
  return out;
}

// A short note of the menu sounds.
TTone Note(double start, double length, double frequency, TWave wave = TWave::Soft, double amplitude = 0.5) {
  // The decay spans the whole length towards a sustain of 0, so the note dies away by itself: a
  // note of 0.2 s has fallen to 0.004 / 0.2 = 0.02 of its level at its end. The release then takes
  // 0.04 s more.
  return TTone{start, length, frequency, amplitude, wave, TEnvelope{0.004, length, 0.0, 0.04}, 0, 1};
}

void WriteMenuSounds(const fs::path& folder) {
  TPackageWriter package(folder, names::kMenuSoundsPackage);
  TQorSound_PlayList& sounds = package.PlayList(names::kMenuSound, kMenuSoundStyle);
  struct TMenuSound {
    std::string_view name;
    double seconds;
    std::vector<TTone> tones;
  };
  // The seconds of a sound must cover the start, length and 0.04 s release of its last note, or
  // its end is clipped: kDefOpen needs 0.1 + 0.2 + 0.04 = 0.34 s and has 0.35 s.
  const TMenuSound menuSounds[] = {
      {names::kBtnClick, 0.08, {Note(0, 0.03, 1400, TWave::Triangle), Note(0, 0.02, 2800, TWave::Sine, 0.2)}},
      {names::kBtnMouseEnter, 0.1, {Note(0, 0.05, 880, TWave::Sine, 0.3)}},
      {names::kDefOpen, 0.35, {Note(0, 0.12, 523.25), Note(0.1, 0.2, 783.99)}},
      {names::kDefClose, 0.35, {Note(0, 0.12, 783.99), Note(0.1, 0.2, 523.25)}},
      {names::kDefError,
       0.6,
       {Note(0, 0.18, 220, TWave::Triangle), Note(0, 0.18, 233.08, TWave::Triangle),
        Note(0.25, 0.25, 196, TWave::Triangle), Note(0.25, 0.25, 207.65, TWave::Triangle)}},
      {names::kDefWarning, 0.45, {Note(0, 0.12, 659.25), Note(0.2, 0.15, 659.25)}},
      {names::kMultiNewChatMsg, 0.5, {Note(0, 0.4, 1046.5, TWave::Bell), Note(0.08, 0.35, 1318.5, TWave::Bell)}},
      {names::kMultiConnecting, 0.55, {Note(0, 0.12, 392), Note(0.15, 0.12, 493.88), Note(0.3, 0.2, 587.33)}},
      {names::kMultiWillMapChange, 1.2, {Note(0, 1.0, 196, TWave::Bell), Note(0, 0.8, 293.66, TWave::Bell, 0.3)}},
      {names::kMultiNewClient,
       0.7,
       {Note(0, 0.15, 523.25), Note(0.1, 0.15, 659.25), Note(0.2, 0.15, 783.99), Note(0.3, 0.3, 1046.5)}},
      {names::kMultiDisConnected,
       0.8,
       {Note(0, 0.15, 587.33), Note(0.15, 0.15, 493.88), Note(0.3, 0.15, 392), Note(0.45, 0.3, 293.66)}},
      {names::kMultiClientLeft, 0.5, {Note(0, 0.15, 659.25), Note(0.15, 0.3, 440)}},
      {names::kMultiNoConnect,
       0.7,
       {Note(0, 0.12, 196, TWave::Triangle), Note(0.18, 0.12, 196, TWave::Triangle),
        Note(0.36, 0.25, 174.61, TWave::Triangle)}},
  };
  // Stops the build when a sound is added to one list and not to the other. It compares only the
  // counts, not the names.
  static_assert(std::size(menuSounds) == names::kMenuSoundEntries.size());
  for (const TMenuSound& sound : menuSounds) {
    package.Entry(sounds, sound.name, std::string(sound.name) + ".wav", TSoundEncoding::Wav,
                  Effect(sound.seconds, sound.tones));
  }

  // Key, progression and seed per piece; chords as semitones above the key.
  const std::vector<TChord> calm = {{0, false}, {9, true}, {5, false}, {7, false}};
  // The flag picks a minor third (3 semitones) or a major one (4), so {0, true} sounds the
  // semitones 0, 3 and 7, and {8, false} sounds 8, 12 and 15.
  const std::vector<TChord> wistful = {{0, true}, {8, false}, {3, false}, {10, false}};
  const std::vector<TChord> bright = {{0, false}, {7, false}, {9, true}, {5, false}};
  const std::vector<TChord> drive = {{0, true}, {10, false}, {8, false}, {7, false}};

  TQorSound_PlayList& menuMusic = package.PlayList(names::kMenuMusic, kMenuMusicStyle);
  package.Entry(menuMusic, "Gallery Morning", "Menu_Music_1.ogg", TSoundEncoding::Ogg,
                ComposePiece(TPiece{30, 84, 220, calm, 11, TWave::Soft, false}, kMusicRate));
  package.Entry(menuMusic, "Quiet Halls", "Menu_Music_2.ogg", TSoundEncoding::Ogg,
                ComposePiece(TPiece{30, 72, 196, wistful, 12, TWave::Bell, false}, kMusicRate));

  TQorSound_PlayList& introMusic = package.PlayList(names::kIntroMusic, kIntroMusicStyle);
  package.Entry(introMusic, "Opening", "Intro_Music.ogg", TSoundEncoding::Ogg,
                ComposePiece(TPiece{15, 66, 174.61, calm, 21, TWave::Bell, false}, kMusicRate));

  TQorSound_PlayList& gameMusic = package.PlayList(names::kGameMusic, kGameMusicStyle);
  package.Entry(gameMusic, "Walkabout", "Game_Music_1.ogg", TSoundEncoding::Ogg,
                ComposePiece(TPiece{30, 100, 246.94, bright, 31, TWave::Soft, true}, kMusicRate));
  package.Entry(gameMusic, "Night Visit", "Game_Music_2.mp3", TSoundEncoding::Mp3,
                ComposePiece(TPiece{30, 92, 207.65, drive, 32, TWave::Triangle, true}, kMusicRate));
  package.Finish();
}

// One step on a floor; variant 0..2 changes the pitch and the noise.
TSynthBuffer Step(std::string_view floor, int variant) {
  // The seed depends on the variant alone, so each run gives the same three versions of a step,
  // and the floors share their random sequences. The pitch factors are 0.94, 1 and 1.06.
  TRandomGenerator random(1000 + static_cast<uint32_t>(variant));
  const double pitch = 1.0 + 0.06 * (variant - 1);
  TSynthBuffer out(kEffectRate, 1, 0.4);
  const TEnvelope hit{0.002, 0.1, 0.0, 0.03};
  if (floor == names::kStepGras) {
    // Four rustles start 0.03 s apart and last 0.1 s each with their release, so they overlap into
    // one brush that ends at 0.19 s. They draw on from one generator and so differ from each
    // other.
    for (int i = 0; i < 4; ++i) {
      out.Add(TNoise{0.03 * i, 0.06, 0.5, TEnvelope{0.01, 0.06, 0, 0.04}, 1500 * pitch, 7000, 0}, random);
    }
  } else if (floor == names::kStepMetal) {
    for (const double partial : {520.0, 1340.0, 2210.0}) {
      out.Add(TTone{0, 0.3, partial * pitch, 0.25, TWave::Sine, TEnvelope{0.001, 0.3, 0, 0.05}, 0, 1});
    }
    out.Add(TNoise{0, 0.02, 0.6, hit, 2000, 9000, 0}, random);
  } else if (floor == names::kStepWater) {
    out.Add(TNoise{0, 0.22, 0.6, TEnvelope{0.01, 0.22, 0, 0.06}, 400, 3000 * pitch, 0}, random);
    // Two drops over the splash, each gliding upwards: at pitch 1 the first rises from 320 to 800
    // Hz, the second from 420 to 924 Hz.
    out.Add(TTone{0.05, 0.06, 320 * pitch, 0.3, TWave::Sine, TEnvelope{0.005, 0.06, 0, 0.02}, 0, 2.5});
    out.Add(TTone{0.14, 0.05, 420 * pitch, 0.2, TWave::Sine, TEnvelope{0.005, 0.05, 0, 0.02}, 0, 2.2});
  } else if (floor == names::kStepWood) {
    out.Add(TTone{0, 0.1, 180 * pitch, 0.5, TWave::Sine, hit, 0, 0.9});
    out.Add(TTone{0, 0.06, 420 * pitch, 0.3, TWave::Triangle, hit, 0, 1});
    out.Add(TNoise{0, 0.01, 0.4, hit, 1000, 6000, 0}, random);
  } else {
    // Any floor name not matched above ends here, so a new playlist gets this dull thud until it
    // has a branch of its own. At pitch 1 the tone sinks from 90 to 63 Hz.
    out.Add(TNoise{0, 0.1, 0.8, hit, 40, 700 * pitch, 0}, random);
    out.Add(TTone{0, 0.07, 90 * pitch, 0.5, TWave::Sine, hit, 0, 0.7});
  }
  out.Normalize(0.6);
  return out;
}

void WritePlayerSounds(const fs::path& folder) {
  TPackageWriter package(folder, names::kPlayerSoundsPackage);
  for (const std::string_view floor : names::kStepPlaylists) {
    TQorSound_PlayList& steps = package.PlayList(floor, kStepStyle);
    for (int variant = 0; variant < 3; ++variant) {
      // The name serves both the entry and its file; the floor in front keeps the files of
      // different floors apart within the one package.
      const std::string name = std::string(floor) + "_" + std::to_string(variant + 1);
      package.Entry(steps, name, name + ".wav", TSoundEncoding::Wav, Step(floor, variant));
    }
  }
  package.Finish();
}

// Wind and a drone in D; the loop's ends meet without a seam.
TSynthBuffer Ambient(double seconds, bool loop, uint32_t seed) {
  TRandomGenerator random(seed);
  // A loop is rendered one second longer than asked, because MakeSeamless folds that second into
  // the start and drops it: 8 s are made from 9 s.
  const double overlap = loop ? 1.0 : 0.0;
  TSynthBuffer out(kEffectRate, 1, seconds + overlap);
  const double length = seconds + overlap;
  // With a sustain of 1 the noise holds its full level after the attack. Its length fills the
  // whole buffer, so the release falls past the end and is not heard; the intro and outro get
  // their ending from Fade below.
  out.Add(TNoise{0, length, 0.5, TEnvelope{loop ? 0.001 : 1.5, 0.001, 1, loop ? 0.001 : 1.5}, 80, 600, 0},
          random);
  for (const double frequency : {146.83, 220.0, 293.66}) {
    out.Add(TTone{0, length, frequency, 0.12, TWave::Sine, TEnvelope{loop ? 0.001 : 1.0, 0.001, 1, 0.001}, 0, 1});
  }
  if (!loop) out.Add(TTone{0.5, 1.2, 1174.66, 0.15, TWave::Bell, TEnvelope{0.005, 1.2, 0, 0.3}, 0, 1});
  // A loop must not be faded, as its ends would drop towards silence at each repeat. Normalize
  // follows either step because both change the levels.
  if (loop) out.MakeSeamless(overlap);
  else out.Fade(0.02, 1.0);
  out.Normalize(0.6);
  return out;
}

void WriteAmbientSounds(const fs::path& folder) {
  TPackageWriter package(folder, names::kAmbientSoundsPackage);
  TQorSound_PlayList& ambient = package.PlayList(names::kAmbient, kAmbientStyle);
  package.Entry(ambient, names::kAmbientIntro, "Ambient_Intro.wav", TSoundEncoding::Wav, Ambient(3, false, 41));
  package.Entry(ambient, names::kAmbientLoop, "Ambient_Loop.wav", TSoundEncoding::Wav, Ambient(8, true, 42));
  package.Entry(ambient, names::kAmbientOutro, "Ambient_Outro.wav", TSoundEncoding::Wav, Ambient(3, false, 43));
  package.Finish();
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds FOLDER\n");
    return 2;
  }
  try {
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    // Each package is finished by itself, so when a later one fails, those written before it stay
    // replaced while the failing one leaves its old file in place.
    qorvex::WriteMenuSounds(folder);
    qorvex::WritePlayerSounds(folder);
    qorvex::WriteAmbientSounds(folder);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_sounds: %s\n", error.what());
    return 1;
  }
  return 0;
}
