/*
 * Plays one sound through one OpenAL source, either from a single buffer decoded whole or as a
 * stream fed through a small queue. Open does the sample decoding before it takes the device
 * mutex, then creates the OpenAL objects and attaches the voice; from then on the device's render
 * step calls Service, which refills streams and notices ends. The control calls go through
 * TAttached, which holds the mutex and makes the context current, or finds the voice detached.
 * playing_ is kept apart from the source's state because a starved stream's source stops while the
 * voice plays on.
 */
#include "platform/sound_voice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qorvex {

namespace {

constexpr int kStreamBuffers = 3;
// At 44100 Hz a buffer of 4096 frames lasts about 93 ms, so a full queue of three holds about 279
// ms.
constexpr int64_t kMinBufferFrames = 4096;

std::atomic<uint64_t> lastGeneration{0};

// One counter serves all voices, so no two starts share a number and an end report can be matched
// to the start it belongs to. The first number given is 1.
uint64_t NextGeneration() { return ++lastGeneration; }

ALenum PcmFormat(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

}  // namespace

TSoundVoice::TSoundVoice(TSoundDevice& device, TSoundVoiceOptions options)
    : device_(&device), options_(options) {}

TSoundVoice::TAttached::TAttached(TSoundVoice& voice) {
  if (!voice.device_) return;
  lock_ = std::unique_lock(voice.device_->Mutex());
  // Close detaches voices under the mutex: look again now that it is held.
  if (!voice.device_) {
    lock_.unlock();
    return;
  }
  voice.device_->MakeCurrent();
}

// Freeing the objects and leaving the device's list happen under one lock, so the render step
// never meets a half-destroyed voice. After a device Close both are already done.
TSoundVoice::~TSoundVoice() {
  const TAttached attached(*this);
  if (!attached) return;
  ReleaseAl();
  device_->Detach(this);
}

std::unique_ptr<TSoundVoice> TSoundVoice::OpenFile(TSoundDevice& device,
                                                   const std::filesystem::path& path,
                                                   TSoundVoiceOptions options) {
  if (!device.IsOpen()) return nullptr;
  // Positional doubles as the decoder's mono flag: OpenAL places only mono buffers in space.
  return Open(device, TSoundDecoder::OpenFile(path, options.Positional), options);
}

std::unique_ptr<TSoundVoice> TSoundVoice::OpenBytes(TSoundDevice& device, std::string_view bytes,
                                                    TSoundVoiceOptions options) {
  if (!device.IsOpen()) return nullptr;
  return Open(device, TSoundDecoder::OpenBytes(std::string(bytes), options.Positional), options);
}

std::unique_ptr<TSoundVoice> TSoundVoice::Open(TSoundDevice& device,
                                               std::unique_ptr<TSoundDecoder> decoder,
                                               TSoundVoiceOptions options) {
  if (!decoder) return nullptr;
  std::unique_ptr<TSoundVoice> voice(new TSoundVoice(device, options));
  voice->sampleRate_ = decoder->SampleRate();
  voice->channels_ = decoder->Channels();
  voice->lengthFrames_ = decoder->Frames();
  // Samples decode here, outside the device mutex, and upload below.
  std::vector<int16_t> pcm;
  if (!options.Stream) {
    const int64_t frameBytes = int64_t{2} * voice->channels_;
    // Refuses an oversized sound before decoding it. Dividing the cap avoids overflow on a huge
    // frame count, and an unknown length of 0 passes on to the check in the loop.
    if (voice->lengthFrames_ > kMaxSampleBytes / frameBytes) return nullptr;
    constexpr int64_t kChunk = 16384;
    int64_t frames = 0;
    for (;;) {
      // Each read gets room for a whole chunk. A sound of 40000 frames arrives as 16384, 16384 and
      // 7232; the short read ends the loop and the resize below trims the rest.
      pcm.resize(static_cast<size_t>((frames + kChunk) * voice->channels_));
      const int64_t got = decoder->Read(pcm.data() + frames * voice->channels_, kChunk);
      frames += got;
      // MPEG lengths are estimates: the cap holds for what is actually decoded.
      if (frames * frameBytes > kMaxSampleBytes) return nullptr;
      if (got < kChunk) break;
    }
    pcm.resize(static_cast<size_t>(frames * voice->channels_));
    voice->lengthFrames_ = frames;
  } else {
    // A buffer must outlast two render slices, since the queue is refilled only between slices. A
    // 384000 Hz file on an 8000 Hz output uses 12288 frames a slice, so it gets 24577; at equal
    // rates the result is 513 and the minimum applies.
    const int64_t perSlice = (int64_t{2} * TSoundDevice::kRenderSlice * voice->sampleRate_) /
                                 std::max(device.OutputRate(), 1) +
                             1;
    voice->bufferFrames_ = std::max(kMinBufferFrames, perSlice);
    voice->scratch_.resize(static_cast<size_t>(voice->bufferFrames_ * voice->channels_));
    voice->decoder_ = std::move(decoder);
  }

  // The lock is declared after voice so that it is released first on an early return: the voice's
  // destructor takes the same mutex. The device may have closed during decoding, hence the second
  // IsOpen.
  const std::lock_guard lock(device.Mutex());
  if (!device.IsOpen()) return nullptr;
  device.MakeCurrent();
  // Clears an older error, so that the checks below see only what these calls raise.
  alGetError();
  alGenSources(1, &voice->source_);
  if (alGetError() != AL_NO_ERROR) {
    voice->source_ = 0;
    return nullptr;
  }
  if (options.Stream) {
    voice->freeBuffers_.resize(kStreamBuffers);
    alGenBuffers(kStreamBuffers, voice->freeBuffers_.data());
  } else {
    alGenBuffers(1, &voice->sampleBuffer_);
    alBufferData(voice->sampleBuffer_, PcmFormat(voice->channels_), pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), voice->sampleRate_);
    alSourcei(voice->source_, AL_BUFFER, static_cast<ALint>(voice->sampleBuffer_));
    alSourcei(voice->source_, AL_LOOPING, options.Loop ? AL_TRUE : AL_FALSE);
  }
  if (alGetError() != AL_NO_ERROR) {
    voice->ReleaseAl();
    return nullptr;
  }
  voice->ApplyPlacement();
  alSourcef(voice->source_, AL_GAIN, 1.0f);
  voice->generation_ = NextGeneration();
  device.Attach(voice.get());
  return voice;
}

// Needs the mutex and the current context. OpenAL does not delete a buffer that a source still
// uses, so the source is stopped, emptied and deleted before the buffers. The ids are zeroed and
// the lists emptied, so a second call does nothing.
void TSoundVoice::ReleaseAl() {
  if (source_ != 0) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
  }
  for (const TQueued& queued : queued_) freeBuffers_.push_back(queued.buffer);
  queued_.clear();
  if (!freeBuffers_.empty()) {
    alDeleteBuffers(static_cast<ALsizei>(freeBuffers_.size()), freeBuffers_.data());
  }
  freeBuffers_.clear();
  if (sampleBuffer_ != 0) alDeleteBuffers(1, &sampleBuffer_);
  source_ = 0;
  sampleBuffer_ = 0;
  playing_ = false;
  paused_ = false;
}

void TSoundVoice::ApplyPlacement() {
  if (options_.Positional) {
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source_, AL_POSITION, position_.x, position_.y, position_.z);
    alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
    alSourcef(source_, AL_MAX_DISTANCE, maxDistance_);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // Fixed to the listener with no rolloff, the sound ignores distance and direction; direct
    // channels send stereo straight to left and right.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0, 0, 0);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  }
}

bool TSoundVoice::Play() {
  const TAttached attached(*this);
  if (!attached) return false;
  // A sample may have run out since the last slice; without this it would count as playing and not
  // start again.
  RefreshSampleState();
  // A paused voice is still playing in this sense: Play leaves it paused, and Resume is what
  // continues it.
  if (playing_) return true;
  if (!device_->HasFreeVoice(this)) return false;
  generation_ = NextGeneration();
  ended_ = false;
  paused_ = false;
  if (options_.Stream) {
    // Only a stream that has run dry starts over; one that was moved by SeekMs while stopped
    // starts from there.
    if (decoderDone_ && queued_.empty()) RewindStream(0);
    FillQueue();
  }
  alSourcePlay(source_);
  playing_ = true;
  return true;
}

// A stop is not an end: ended_ is cleared and the end callback is not called.
void TSoundVoice::Stop() {
  const TAttached attached(*this);
  if (!attached) return;
  if (options_.Stream) {
    ClearQueue();
    RewindStream(0);
  } else {
    alSourceRewind(source_);
  }
  playing_ = false;
  paused_ = false;
  ended_ = false;
}

void TSoundVoice::Pause() {
  const TAttached attached(*this);
  if (!attached || !playing_ || paused_) return;
  alSourcePause(source_);
  paused_ = true;
}

void TSoundVoice::Resume() {
  const TAttached attached(*this);
  if (!attached || !paused_) return;
  alSourcePlay(source_);
  paused_ = false;
}

bool TSoundVoice::IsPlaying() {
  const TAttached attached(*this);
  if (!attached) return false;
  RefreshSampleState();
  return playing_;
}

// Streams are left out because their source also stops when starved; Service judges those. A
// sample's end only clears playing_: it neither sets ended_ nor calls the end callback.
void TSoundVoice::RefreshSampleState() {
  if (options_.Stream || !playing_ || paused_) return;
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) playing_ = false;
}

bool TSoundVoice::IsPaused() {
  const TAttached attached(*this);
  return attached && paused_;
}

bool TSoundVoice::HasEnded() {
  const TAttached attached(*this);
  return attached && ended_;
}

void TSoundVoice::SetLoop(bool loop) {
  const TAttached attached(*this);
  if (!attached) return;
  options_.Loop = loop;
  // AL_LOOPING on a stream would repeat just the queued buffers, so FillQueue loops it through the
  // decoder. Switching looping on after the decoder has finished takes effect only after a rewind.
  if (!options_.Stream) alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void TSoundVoice::SetVolume(int volume) {
  const TAttached attached(*this);
  if (!attached) return;
  volume_ = std::clamp(volume, 0, 255);
  alSourcef(source_, AL_GAIN, static_cast<float>(volume_) / 255.0f);
}

void TSoundVoice::SetMinMaxDistance(float minDistance, float maxDistance) {
  const TAttached attached(*this);
  if (!attached) return;
  // Negative, infinite and NaN distances fall back to the defaults. The maximum is then raised to
  // the minimum if below it: 50 and 10 become 50 and 50.
  minDistance_ = std::isfinite(minDistance) && minDistance >= 0 ? minDistance : kDefaultMinDistance;
  maxDistance_ = std::isfinite(maxDistance) && maxDistance >= 0 ? maxDistance : kDefaultMaxDistance;
  maxDistance_ = std::max(maxDistance_, minDistance_);
  ApplyPlacement();
}

void TSoundVoice::SetPosition(const TSoundVector& position) {
  const TAttached attached(*this);
  if (!attached) return;
  const bool finite =
      std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
  if (!finite) return;
  position_ = position;
  ApplyPlacement();
}

int64_t TSoundVoice::TimeMs() {
  const TAttached attached(*this);
  if (!attached || sampleRate_ <= 0) return 0;
  // Multiplying first keeps the milliseconds: 66150 frames at 44100 Hz give 1500, where dividing
  // first would give 1000.
  return PositionFrames() * 1000 / sampleRate_;
}

int64_t TSoundVoice::LengthMs() {
  // The render step learns a stream's true length at its end.
  const TAttached attached(*this);
  if (!attached || sampleRate_ <= 0) return 0;
  return lengthFrames_ * 1000 / sampleRate_;
}

bool TSoundVoice::SeekMs(int64_t ms) {
  const TAttached attached(*this);
  if (!attached) return false;
  // 1500 ms at 44100 Hz is frame 66150; a negative time means the start. An unknown length of 0
  // sets no upper bound.
  int64_t frame = std::max<int64_t>(ms, 0) * sampleRate_ / 1000;
  if (lengthFrames_ > 0) frame = std::min(frame, lengthFrames_);
  if (!options_.Stream) {
    alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    return alGetError() == AL_NO_ERROR;
  }
  // Clearing the queue stops the source, so a playing stream is refilled and started again. A
  // paused one is refilled but stays silent until Resume.
  ClearQueue();
  RewindStream(frame);
  ended_ = false;
  if (playing_) {
    FillQueue();
    if (!paused_) alSourcePlay(source_);
  }
  return true;
}

uint64_t TSoundVoice::Generation() {
  const TAttached attached(*this);
  return generation_;
}

void TSoundVoice::SetEndCallback(TEndCallback callback) {
  const TAttached attached(*this);
  endCallback_ = std::move(callback);
}

void TSoundVoice::Service() {
  // A paused source does not report AL_PLAYING, so without this check a paused stream would be
  // taken for a starved one and started again.
  if (!playing_ || paused_) return;
  if (!options_.Stream) {
    RefreshSampleState();
    return;
  }
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  // OpenAL returns buffers in the order they were queued, so dropping the front entry keeps
  // queued_ in step with the source.
  for (; processed > 0 && !queued_.empty(); --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    queued_.pop_front();
    freeBuffers_.push_back(buffer);
  }
  FillQueue();
  if (state == AL_PLAYING) return;
  // The source ran out before this refill; there is data again, so it is restarted rather than
  // ended.
  if (!queued_.empty()) {
    alSourcePlay(source_);
    return;
  }
  // The end is reached only when the source has stopped and the refill found nothing more. The
  // flags are set before the callback runs.
  playing_ = false;
  ended_ = true;
  if (endCallback_) endCallback_(generation_);
}

void TSoundVoice::FillQueue() {
  while (!freeBuffers_.empty() && !decoderDone_) {
    const int64_t got = decoder_->Read(scratch_.data(), bufferFrames_);
    if (got <= 0) {
      // The decoder's end is the true length (MPEG lengths are estimates).
      if (decodeFrame_ > 0) lengthFrames_ = decodeFrame_;
      // The decodeFrame_ check stops a looping file that yields no frames from rewinding forever.
      if (options_.Loop && decodeFrame_ > 0 && decoder_->Seek(0)) {
        decodeFrame_ = 0;
        continue;
      }
      decoderDone_ = true;
      break;
    }
    const ALuint buffer = freeBuffers_.back();
    freeBuffers_.pop_back();
    // OpenAL copies the samples, so scratch_ is free for the next pass.
    alBufferData(buffer, PcmFormat(channels_), scratch_.data(),
                 static_cast<ALsizei>(got * channels_ * static_cast<int64_t>(sizeof(int16_t))),
                 sampleRate_);
    alSourceQueueBuffers(source_, 1, &buffer);
    queued_.push_back({buffer, decodeFrame_, got});
    decodeFrame_ += got;
  }
}

// Setting the buffer to 0 drops the whole queue, played or not, where unqueueing would release
// only played buffers. The source must be stopped first.
void TSoundVoice::ClearQueue() {
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  for (const TQueued& queued : queued_) freeBuffers_.push_back(queued.buffer);
  queued_.clear();
}

// Call with the queue cleared, or old buffers would play before the new position. A failed seek
// marks the decoder as done, so nothing more is queued.
void TSoundVoice::RewindStream(int64_t frame) {
  decoderDone_ = !decoder_->Seek(frame);
  decodeFrame_ = frame;
}

int64_t TSoundVoice::PositionFrames() {
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  if (!options_.Stream) return offset;
  if (queued_.empty()) return decodeFrame_;
  int64_t left = offset;
  // The offset counts from the head of the queue. With buffers of 4096 frames starting at 8192 and
  // 12288, an offset of 5000 is 904 into the second, frame 13192. Stored start frames keep this
  // right when a loop has put frame 0 behind the file's end.
  for (const TQueued& queued : queued_) {
    if (left < queued.frames) return queued.startFrame + left;
    left -= queued.frames;
  }
  return decodeFrame_;
}

}  // namespace qorvex
