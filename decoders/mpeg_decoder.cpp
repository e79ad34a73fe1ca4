/*
 * Decodes one MPEG frame per call with libmad and hands out its PCM, keeping what does not fit for
 * the next call. Data runs from the input through mad_frame_decode, the optional equalizer and
 * mad_synth_frame to writePcm; leftovers stay in synth_.pcm, counted by pending_. The holder owns
 * the decoder of the current run and keeps the equalizer settings beyond it, so a fresh decoder
 * starts with them. Gains cross threads as relaxed atomics, which lets decode run without the
 * holder's mutex.
 */
#include "decoders/mpeg_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "decoders/mpeg_pcm.h"

namespace cadenzo::decoders {
namespace {

constexpr int32_t kNeutralCode = 31;
constexpr double kMaxBoostDb = 18.0;  // 2^28 × 10^(18/20) still fits a signed 32-bit gain

// Equalizer band (1..10) of each synthesis sub-band.
constexpr int kBandOfSubband[32] = {1, 2, 3, 4, 5,  6,  7,  7,  8,  8,  8,  8,  9,  9,  9,  9,
                                    9, 9, 9, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};

// Code 0 is +20 dB and code 63 is -20 dB. The formula would give code 31 about +0.32 dB, so it is
// mapped to exactly 0.
double levelDb(int32_t code) { return code == kNeutralCode ? 0.0 : 20.0 - code * 40.0 / 63.0; }

}  // namespace

std::array<int32_t, 32> subbandGains(const EqualizerSettings& settings) {
  std::array<int32_t, 32> gains{};
  const double preampDb = levelDb(settings.preamp);
  for (int k = 0; k < 32; ++k) {
    // Band and preamp add up in dB: code 0 for both makes 40 dB, which is cut to 18 so that the
    // cast below cannot overflow.
    const double db = std::min(levelDb(settings.bands[kBandOfSubband[k] - 1]) + preampDb, kMaxBoostDb);
    gains[k] = static_cast<int32_t>(std::trunc(std::pow(10.0, db * 0.05) * double(MAD_F_ONE) + 0.5));
  }
  return gains;
}

MpegDecoder::MpegDecoder() {
  mad_stream_init(&stream_);
  mad_frame_init(&frame_);
  mad_synth_init(&synth_);
  for (auto& gain : gains_) gain.store(MAD_F_ONE, std::memory_order_relaxed);
}

MpegDecoder::~MpegDecoder() {
  mad_synth_finish(&synth_);
  mad_frame_finish(&frame_);
  mad_stream_finish(&stream_);
}

int32_t MpegDecoder::channels() const { return synth_.pcm.channels; }

void MpegDecoder::applyEqualizer(const EqualizerSettings& settings) {
  const std::array<int32_t, 32> gains = subbandGains(settings);
  for (int k = 0; k < 32; ++k) gains_[k].store(gains[k], std::memory_order_relaxed);
  eqOn_.store(settings.enable, std::memory_order_relaxed);
}

void MpegDecoder::equalize() {
  // Reduced precision (16 fraction bits of the sample, 12 of the gain) keeps
  // the product in 28-bit fixed point. Samples above full scale can still
  // push it past 32 bits, so it is formed in 64 bits and saturated.
  int64_t gain[32];
  // Unity, 2^28, becomes 4096 here. A sample of 0.5 (2^27) is reduced to 32768 below, and 32768 ×
  // 4096 is 2^27 again.
  for (int k = 0; k < 32; ++k) gain[k] = (int64_t{gains_[k].load(std::memory_order_relaxed)} + 32768) >> 16;
  const int channels = MAD_NCHANNELS(&frame_.header);
  const int slots = MAD_NSBSAMPLES(&frame_.header);
  for (int ch = 0; ch < channels; ++ch) {
    for (int slot = 0; slot < slots; ++slot) {
      mad_fixed_t* s = frame_.sbsample[ch][slot];
      for (int k = 0; k < 32; ++k) {
        const int64_t v = ((int64_t{s[k]} + 2048) >> 12) * gain[k];
        s[k] = static_cast<mad_fixed_t>(
            std::clamp<int64_t>(v, std::numeric_limits<mad_fixed_t>::min(), std::numeric_limits<mad_fixed_t>::max()));
      }
    }
  }
}

void MpegDecoder::writePcm(uint8_t* out, uint32_t firstFrame, uint32_t frames, int32_t bits, int32_t channels) const {
  const mad_pcm& pcm = synth_.pcm;
  const mad_fixed_t* left = &pcm.samples[0][firstFrame];
  // A mono frame is doubled for stereo output; a stereo frame for mono output is averaged further
  // down.
  if (pcm.channels != 2) {
    writeMadSamples(out, left, channels == 2 ? left : nullptr, frames, bits);
    return;
  }
  const mad_fixed_t* right = &pcm.samples[1][firstFrame];
  if (channels == 2) {
    writeMadSamples(out, left, right, frames, bits);
    return;
  }
  mad_fixed_t mixed[sizeof pcm.samples[0] / sizeof pcm.samples[0][0]];
  for (uint32_t i = 0; i < frames; ++i) {
    // The sum is formed in 64 bits, since two samples far above full scale could overflow 32.
    mixed[i] = static_cast<mad_fixed_t>((int64_t{left[i]} + right[i]) >> 1);
  }
  writeMadSamples(out, mixed, nullptr, frames, bits);
}

MpegDecoder::Result MpegDecoder::decode(const uint8_t* input, uint32_t inputLength, uint8_t* output,
                                        uint32_t outputRoom, int32_t bits, int32_t channels, bool halfRate,
                                        uint32_t& bytesUsed, uint32_t& bytesWritten) {
  bytesUsed = 0;
  bytesWritten = 0;
  bits = mpegPcmBits(bits);
  channels = channels == 1 ? 1 : 2;
  const uint32_t frameBytes = uint32_t(channels) * uint32_t(bits) / 8;
  uint32_t room = outputRoom;

  if (pending_ > 0) {
    const uint32_t m = std::min(room / frameBytes, pending_);
    // Leftovers are the tail of the synthesised frame: with 1152 samples and 152 pending, writing
    // resumes at index 1000.
    writePcm(output, synth_.pcm.length - pending_, m, bits, channels);
    bytesWritten = m * frameBytes;
    pending_ -= m;
    // Return before touching the input, because the next synthesis would overwrite the samples
    // still waiting. bytesUsed stays 0.
    if (pending_ > 0) return kOutputFull;
    room -= bytesWritten;
  }
  if (inputLength == 0) return kFrameDone;

  // libmad reads only inside [input, input + inputLength): a frame is decoded
  // only when MAD_BUFFER_GUARD bytes follow it there, else MAD_ERROR_BUFLEN.
  mad_stream_buffer(&stream_, input, inputLength);
  // On failure bytesUsed is 0, so the caller has to move on itself; bytesWritten may still count
  // leftovers written above.
  if (mad_frame_decode(&frame_, &stream_) != 0) {
    if (stream_.error == MAD_ERROR_BUFLEN) return kNeedInput;
    return MAD_RECOVERABLE(stream_.error) ? kRecoverable : kUnrecoverable;
  }
  // The equalizer changes the sub-band samples that synthesis reads, so it has to run between
  // decoding and mad_synth_frame.
  if (eqOn_.load(std::memory_order_relaxed) != 0) equalize();
  // Set after decoding because mad_frame_decode overwrites the frame's options with the stream's.
  if (halfRate) {
    frame_.options |= MAD_OPTION_HALFSAMPLERATE;
  } else {
    frame_.options &= ~MAD_OPTION_HALFSAMPLERATE;
  }
  mad_synth_frame(&synth_, &frame_);

  const uint32_t length = synth_.pcm.length;
  const uint32_t m = std::min(room / frameBytes, length);
  writePcm(output + bytesWritten, 0, m, bits, channels);
  bytesWritten += m * frameBytes;
  bytesUsed = static_cast<uint32_t>(stream_.next_frame - input);
  pending_ = length - m;
  return pending_ > 0 ? kOutputFull : kFrameDone;
}

MpegDecoderHolder::MpegDecoderHolder() {
  settings_.enable = 0;
  // Neutral has to be set explicitly: a code of 0 would mean +20 dB.
  settings_.preamp = kNeutralCode;
  for (int32_t& band : settings_.bands) band = kNeutralCode;
}

void MpegDecoderHolder::create() {
  auto fresh = std::make_unique<MpegDecoder>();
  std::lock_guard<std::mutex> lock(mutex_);
  // Settings are applied and the decoder published under one lock, so a concurrent setEqualizer
  // either comes first and is picked up here, or finds the new decoder.
  fresh->applyEqualizer(settings_);
  decoder_ = std::move(fresh);
}

void MpegDecoderHolder::renew() {
  destroy();
  create();
}

void MpegDecoderHolder::destroy() {
  // Declared before the lock, so it is destroyed after the mutex is released and setEqualizer does
  // not wait for the decoder's teardown.
  std::unique_ptr<MpegDecoder> old;
  std::lock_guard<std::mutex> lock(mutex_);
  old = std::move(decoder_);
}

void MpegDecoderHolder::setEqualizer(const EqualizerSettings& settings) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_ = settings;
  if (decoder_) decoder_->applyEqualizer(settings_);
}

}  // namespace cadenzo::decoders
