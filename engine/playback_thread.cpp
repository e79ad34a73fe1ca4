// The playback thread of one run: prepares the output, runs the open kind's
// decode loop, takes each filled block through the write path, and drains and
// releases everything at the end.
#include <algorithm>
#include <cstring>

#include "engine/player_engine.h"
#include "engine/write_path_limits.h"
#include "platform/thread_priority.h"

using cadenzo::engine::DecodeResult;
using cadenzo::platform::CriticalSectionScope;
using cadenzo::platform::setCurrentThreadPriority;
using cadenzo::platform::sleepMs;
using cadenzo::platform::WaveHeader;

int32_t PlayerEngine::runBits() const {
  // Streams always play at 16 bits.
  const LocalDecoder* decoder = openDecoder();
  return decoder != nullptr ? decoder->bitsPerSample() : 16;
}

// MPEG equalizes inside its decoder, and so do plug-ins that say they do;
// every other source gets the preamp.
bool PlayerEngine::runAppliesPreamp() const {
  if (sourceKind_ != SOURCE_STREAM) {
    const LocalDecoder* decoder = openDecoder();
    return decoder != nullptr && !decoder->equalizesItself();
  }
  switch (streamKind_) {
    case cadenzo::engine::StreamKind::kVorbis: return true;
    case cadenzo::engine::StreamKind::kPlugin:
      return streamPluginIndex_ >= 0 && !streamPlugins_[static_cast<size_t>(streamPluginIndex_)]->equalizesItself();
    default: return false;
  }
}

void PlayerEngine::runLocal() {
  outputLost_ = 0;
  setState(PLAY_STARTING);
  if (!prepareOutput()) {
    // A stop that arrived while the output was being prepared is no error.
    const bool stopped = stopRequested();
    finishRun(false, !stopped);
    return;
  }
  setState(PLAY_PLAYING);
  LocalDecoder* decoder = openDecoder();
  for (;;) {
    const DecodeResult result = decoder->decodeLoop(*this);
    if (result == cadenzo::engine::kDecodeStopped) {
      finishRun(false, outputLost_.load() != 0);
      return;
    }
    if (result == cadenzo::engine::kDecodeError) {
      finishRun(false, true);
      return;
    }
    if (finishRun(true, false)) return;
    // A seek arrived while the end drained: decode on from the new position.
  }
}

// mapStop holds commandLock while it joins this thread. Waiting on the lock
// blindly could deadlock, so poll for it and give up once a stop is asked.
bool PlayerEngine::enterCommandLockUnlessStopped() {
  while (!commandLock_.tryEnter()) {
    if (stopRequested()) return false;
    sleepMs(1);
  }
  return true;
}

bool PlayerEngine::prepareOutput() {
  if (stopRequested() || !enterCommandLockUnlessStopped()) return false;
  CriticalSectionScope command(commandLock_, cadenzo::platform::AdoptHold{});
  if (stopRequested()) return false;
  if (!openOutput(format_.channels, format_.sampleRate)) return false;
  if (LocalDecoder* decoder = openDecoder()) {
    decoder->beginRun();
  } else {
    streamMpeg_.create();
  }
  stopRequested_ = 0;
  wantedPriority_ = -1;
  return true;
}

// Under commandLock. The device waits, paused, for the prebuffer; the effects
// start afresh for the format.
bool PlayerEngine::openOutput(int32_t channels, int32_t sampleRate) {
  if (!output_.open(channels, sampleRate, runBits())) {
    noteRunFailure(MAP_ERROR_OUTPUT_UNAVAILABLE, "the audio output cannot be opened");
    return false;
  }
  blockBytes_ = output_.blockSize();
  output_.setPaused(true);
  outputChannels_ = channels;
  outputRate_ = sampleRate;
  bassBoost_.start(channels, sampleRate);
  echo_.start(channels, sampleRate);
  reverb_.start(channels, sampleRate);
  if (channels == 2) chorus_.start(sampleRate);
  prebuffering_ = 1;
  setCurrentThreadPriority(cadenzo::platform::kPriorityBelowNormal);
  return true;
}

PlayerEngine::FormatSwitch PlayerEngine::switchOutputFormat(int32_t channels, int32_t sampleRate) {
  flushBlock();
  if (drainOutput() != Drain::kPlayed || !enterCommandLockUnlessStopped()) return FormatSwitch::kInterrupted;
  CriticalSectionScope command(commandLock_, cadenzo::platform::AdoptHold{});
  if (stopRequested() || seekPending()) return FormatSwitch::kInterrupted;
  // The reopened output counts its frames from zero: what it has played so
  // far moves into the base, on the source's time line.
  basePosition_ += static_cast<int64_t>(outputToSourceFrames(samplesSinceSeek_));
  samplesSinceSeek_ = 0;
  if (!openOutput(channels, sampleRate)) return FormatSwitch::kFailed;
  // The link goes on from where the last one ended: no fade-in.
  output_.setFadeFramesLeft(0);
  return FormatSwitch::kSwitched;
}

bool PlayerEngine::writePcm(const uint8_t* pcm, uint32_t bytes) {
  const uint32_t frameBytes = static_cast<uint32_t>(runBits() / 8 * outputChannels_);
  if (frameBytes == 0) return false;
  while (bytes > 0) {
    uint32_t room = 0;
    uint8_t* space = blockSpace(room);
    if (space == nullptr || stopRequested() || seekPending()) return false;
    // A frame never straddles two blocks.
    const uint32_t n = std::min(room, bytes) / frameBytes * frameBytes;
    if (n == 0) {
      flushBlock();
      continue;
    }
    std::memcpy(space, pcm, n);
    produced(n);
    pcm += n;
    bytes -= n;
  }
  return true;
}

uint64_t PlayerEngine::outputToSourceFrames(uint64_t frames) const {
  const int32_t sourceRate = format_.sampleRate;
  const int32_t outputRate = outputRate_;
  if (outputRate <= 0 || sourceRate == outputRate) return frames;
  return static_cast<uint64_t>(static_cast<double>(frames) * sourceRate / outputRate);
}

bool PlayerEngine::beginStep() {
  decodeLock_.enter();
  const int32_t priority = wantedPriority_.exchange(-1);
  if (priority >= 0) setCurrentThreadPriority(priority);
  if (seekPending()) {
    seekResetStep();
    decodeLock_.leave();
    return false;
  }
  return true;
}

void PlayerEngine::endStep() { decodeLock_.leave(); }

void PlayerEngine::seekResetStep() {
  CriticalSectionScope decode(decodeLock_);
  if (playState_ == PLAY_PLAYING) prebuffering_ = 1;
  reverb_.clearHistory();
  echo_.clearHistory();
  bassBoost_.clearHistory();
  chorus_.reset();
  output_.reset();
  if (LocalDecoder* decoder = openDecoder()) decoder->resetForSeek();
  seekPending_ = 0;
  // The reset gave the current block back to the output.
  block_ = nullptr;
  blockRoom_ = 0;
}

uint8_t* PlayerEngine::blockSpace(uint32_t& room) {
  room = 0;
  if (block_ == nullptr) {
    block_ = output_.acquireBlock();
    if (block_ == nullptr) {
      outputLost_ = 1;
      return nullptr;
    }
    blockRoom_ = blockBytes_;
    if (seekPending() || stopRequested()) return nullptr;
  }
  room = blockRoom_;
  return block_->data + (blockBytes_ - blockRoom_);
}

// A seek that arrived since the block was acquired has already taken it back
// (the output was reset): drop it rather than queue audio from before the seek.
bool PlayerEngine::dropBlockForSeek() {
  if (!seekPending()) return false;
  block_ = nullptr;
  blockRoom_ = 0;
  return true;
}

void PlayerEngine::produced(uint32_t bytes) {
  if (block_ == nullptr || bytes == 0 || dropBlockForSeek()) return;
  if (bytes > blockRoom_) bytes = blockRoom_;
  if (eqEnabled_ && runAppliesPreamp()) {
    output_.applyGain(block_->data + (blockBytes_ - blockRoom_), bytes, preampGain_);
  }
  blockRoom_ -= bytes;
  if (blockRoom_ == 0) {
    WaveHeader* full = block_;
    block_ = nullptr;
    writeBlock(full, blockBytes_);
  }
}

void PlayerEngine::flushBlock() {
  if (block_ == nullptr || dropBlockForSeek()) return;
  WaveHeader* partial = block_;
  const uint32_t used = blockBytes_ - blockRoom_;
  block_ = nullptr;
  blockRoom_ = 0;
  if (used == 0) {
    partial->bytesRecorded = 0;
    output_.submitBlock(partial);  // only frees it
    return;
  }
  writeBlock(partial, used);
}

void PlayerEngine::writeBlock(WaveHeader* block, uint32_t length) {
  const uint32_t frameBytes = static_cast<uint32_t>(runBits() / 8 * outputChannels_);
  if (frameBytes == 0) return;
  const OutputOptions options = outputOptions();
  if (sourceKind_ != SOURCE_STREAM) {
    if (atStart_) {
      // A track that starts from its beginning is never faded in.
      output_.setFadeFramesLeft(0);
      if (options.suppressZeroSamples) {
        const uint32_t silent = output_.measureSilence(true, block->data, length);
        if (silent == length) {
          block->bytesRecorded = 0;
          output_.submitBlock(block);
          basePosition_ += silent / frameBytes;
          sleepMs(1);
          return;
        }
        std::memmove(block->data, block->data + silent, length - silent);
        length -= silent;
        basePosition_ += silent / frameBytes;
      }
      atStart_ = 0;
    } else if (options.suppressZeroSamples) {
      if (tailReached()) {
        block->bytesRecorded = 0;
        output_.submitBlock(block);
        return;
      }
      const uint64_t reached = outputToSourceFrames(samplesSinceSeek_) + static_cast<uint64_t>(basePosition_);
      if (cadenzo::engine::inTailWindow(reached, totalSamples_, format_.sampleRate)) {
        const uint32_t trailing = output_.measureSilence(false, block->data, length);
        const uint32_t tenMs = static_cast<uint32_t>(runBits() / 8 * outputRate_ * outputChannels_ / 100);
        if (trailing > tenMs) {
          tailReached_ = 1;
          length -= trailing;
        }
      }
    }
  }
  block->bufferLength = length;
  block->bytesRecorded = length;
  runEffects(block->data, length);
  post(WM_MAP_LEVELS, static_cast<uintptr_t>(output_.peakLeft()), output_.peakRight());
  output_.submitBlock(block);
  samplesSinceSeek_ += length / frameBytes;
  if (prebuffering_ && playState_ == PLAY_PLAYING) {
    const int64_t threshold =
        cadenzo::engine::prebufferThresholdFrames(options.bufferLen, outputRate_, options.prebuffer);
    if (static_cast<int64_t>(output_.queuedSamples()) >= threshold || output_.queuedCount() == output_.blockCount()) {
      output_.setPaused(false);
      prebuffering_ = 0;
      setCurrentThreadPriority(options.priority);
    }
  }
}

void PlayerEngine::runEffects(uint8_t* data, uint32_t length) {
  // The effects work on 8 and 16-bit samples; wider PCM passes untouched.
  const int32_t bits = runBits();
  if (bits != 8 && bits != 16) return;
  if (outputChannels_ == 2) {
    chorus_.process(bits, data, length);
    surround_.process(bits, data, length);
  }
  bassBoost_.process(bits, data, length);
  echo_.process(bits, data, length);
  reverb_.process(bits, data, length);
}

// Waits until everything queued has played; a source shorter than the
// prebuffer threshold starts the device here.
PlayerEngine::Drain PlayerEngine::drainOutput() {
  while (!output_.allPlayed()) {
    if (prebuffering_ && playState_ == PLAY_PLAYING) {
      output_.setPaused(false);
      prebuffering_ = 0;
    }
    sleepMs(1);
    if (seekPending()) return Drain::kSeek;
    if (stopRequested()) return Drain::kStop;
    post(WM_MAP_LEVELS, static_cast<uintptr_t>(output_.peakLeft()), output_.peakRight());
  }
  return Drain::kPlayed;
}

bool PlayerEngine::finishRun(bool drain, bool error) {
  if (drain) {
    flushBlock();
    if (drainOutput() == Drain::kSeek) return false;
  }
  output_.finishPlayback();
  echo_.stop();
  reverb_.stop();
  bassBoost_.stop();
  chorus_.stop();
  if (LocalDecoder* decoder = openDecoder()) decoder->endRun();
  streamMpeg_.destroy();
  if (!outputOptions().alwaysOpenDev || error) output_.close();
  if (sourceKind_ == SOURCE_STREAM) {
    streamReader_.stop();
    streamPhase_ = STREAM_READY;
  }
  // Under the decode lock, like a seek, so a seek arriving now cannot leave the
  // position and the rewound file out of step.
  CriticalSectionScope decode(decodeLock_);
  block_ = nullptr;
  blockRoom_ = 0;
  resetRunPosition();
  if (sourceKind_ == SOURCE_STREAM) {
    closeStreamDecoders();
    std::lock_guard<std::mutex> lock(notifyMutex_);
    streamTitle_.clear();
  } else if (LocalDecoder* decoder = openDecoder()) {
    decoder->rewindAfterRun(*this);
  }
  decode.release();
  // Kept before the state is announced, so the window reads it with the flag.
  if (error) setLastError(runErrorReason());
  post(WM_MAP_LEVELS, 0, 0);
  setState(PLAY_STOPPED, error ? 1 : 0);
  return true;
}

void PlayerEngine::noteRunFailure(int32_t code, const char* text) {
  if (!runFailure_.isSet()) runFailure_ = {code, text};
}

cadenzo::engine::ErrorReason PlayerEngine::runErrorReason() const {
  if (outputLost_ != 0) return {MAP_ERROR_OUTPUT_UNAVAILABLE, "the audio output went away"};
  if (runFailure_.isSet()) return runFailure_;
  if (sourceKind_ != SOURCE_STREAM) return {MAP_ERROR_DECODE_FAILED, "read or decode error"};
  cadenzo::engine::ErrorReason network = streamReader_.lastFailure();
  if (network.isSet()) return network;
  // The server ended the data normally, but before a whole first read.
  return {MAP_ERROR_NO_DATA, "the stream ended before any audio"};
}
