// The playback thread of a stream run: connects through the network reader,
// recognises the format from the first bytes, prepares the output, waits for
// the network prebuffer and hands over to the loop of the detected kind.
// Also the waits every stream loop shares: the prebuffer wait, the underrun
// check and the reconnect of internet radio.
//
// Everything here runs on the playback thread; the stream loops never take
// decodeLock (streams cannot seek). A stop reaches the thread through
// stopRequested() and the reader's requestStop(), which wakes a blocked
// open() or read().
#include <mad.h>

#include "engine/player_engine.h"

using cadenzo::engine::SourceFormat;
using cadenzo::engine::StreamKind;
using cadenzo::platform::sleepMs;

void PlayerEngine::runStream() {
  outputLost_ = 0;
  streamPhase_ = STREAM_CONNECTING;
  setState(PLAY_STARTING);
  // A failure that a stop request caused ends the run as a stop, not an error.
  auto fail = [this] { finishRun(false, !stopRequested() || outputLost_ != 0); };
  if (stopRequested() || !streamReader_.open()) return fail();
  streamPhase_ = STREAM_BUFFERING;

  // The one input buffer of the run, with room behind it for the zero bytes
  // libmad needs after the last frame of the data.
  uint8_t buffer[kStreamReadBytes + MAD_BUFFER_GUARD];
  uint32_t length = 0;
  // A short first read is kept: a complete file smaller than one read ends
  // the connection before the read is full.
  if (!streamReader_.read(buffer, kStreamReadBytes, length) && (length == 0 || stopRequested())) return fail();
  if (stopRequested()) return fail();
  if (!detectStream(buffer, length)) {
    noteRunFailure(MAP_ERROR_NOT_AUDIO_STREAM, "not an audio stream");
    return fail();
  }
  if (!prepareOutput() || !waitForPrebuffer(0)) return fail();
  streamPhase_ = STREAM_PLAYING;
  setState(PLAY_PLAYING);

  switch (streamKind_) {
    case StreamKind::kVorbis: runVorbisStream(buffer, length); break;
    case StreamKind::kPlugin: runPluginStream(buffer); break;
    default: runMpegStream(buffer, length); break;
  }
}

bool PlayerEngine::detectStream(const uint8_t* data, uint32_t length) {
  cadenzo::engine::SniffedStream found = cadenzo::engine::sniffStream(data, length, streamPluginList_);
  if (found.kind == StreamKind::kNone) return false;
  streamKind_ = found.kind;
  vorbisStream_ = std::move(found.vorbis);
  // A plug-in's own sample width is not used: streams play at 16 bits.
  streamPluginIndex_ = found.pluginIndex;
  setStreamFormat(found.format);
  return true;
}

void PlayerEngine::setStreamFormat(const SourceFormat& format) {
  std::lock_guard<std::mutex> lock(formatMutex_);
  // The base counts frames at the stream's rate: rescaled, the position
  // goes on where it was.
  if (format_.sampleRate > 0 && format.sampleRate != format_.sampleRate) {
    basePosition_ = static_cast<int64_t>(static_cast<double>(basePosition_) * format.sampleRate / format_.sampleRate);
  }
  format_ = format;
}

// Ends the run for a stop request; an output that went away is an error.
void PlayerEngine::finishStopped() { finishRun(false, outputLost_ != 0); }

void PlayerEngine::failUndecodable() {
  noteRunFailure(MAP_ERROR_DECODE_FAILED, "the stream cannot be decoded");
  finishRun(false, true);
}

void PlayerEngine::closeStreamDecoders() {
  vorbisStream_.reset();
  if (streamPluginIndex_ >= 0) streamPlugins_[static_cast<size_t>(streamPluginIndex_)]->closeStream();
  streamPluginIndex_ = -1;
  streamKind_ = StreamKind::kNone;
}

// True when no more data will come after the current connection: the server
// ended the data, or it is an ordinary file download (no station headers),
// which is never reconnected.
bool PlayerEngine::noReconnect() const { return streamReader_.endOfStream() || !streamReader_.hasIcyHeaders(); }

// 0 blocks means the reader's prebuffer setting.
bool PlayerEngine::waitForPrebuffer(int32_t blocks) {
  if (blocks <= 0) blocks = streamReader_.prebufferBlocks();
  while (!stopRequested()) {
    // A short stream may have arrived completely before the prebuffer filled.
    if (!streamReader_.socketOpen()) return streamReader_.endOfStream();
    if (streamReader_.filledBlockCount() >= static_cast<uint32_t>(blocks)) return true;
    sleepMs(1);
  }
  return false;
}

PlayerEngine::Underrun PlayerEngine::underrunCheck() {
  while (streamReader_.filledBlockCount() < 2) {
    // Once a download has arrived completely its last blocks are read too;
    // the read that comes up short then ends the stream.
    if (!streamReader_.socketOpen() && noReconnect()) return Underrun::kGoOn;
    if (stopRequested()) {
      finishStopped();
      return Underrun::kRunEnded;
    }
    sleepMs(1);
    if (output_.queuedCount() == 0) {
      if (!reconnect()) return Underrun::kRunEnded;
      // The device waits for the prebuffer again.
      output_.setPaused(true);
      prebuffering_ = 1;
      return Underrun::kReconnected;
    }
    if (streamReader_.filledBlockCount() > 1) return Underrun::kGoOn;
  }
  return Underrun::kGoOn;
}

// True when the stream goes on; false when the run has been finished.
bool PlayerEngine::reconnect() {
  if (stopRequested()) {
    finishStopped();
    return false;
  }
  if (noReconnect()) {
    finishRun(true, false);
    return false;
  }
  const int32_t before = playState_;
  streamPhase_ = STREAM_CONNECTING;
  setState(PLAY_STARTING);
  streamReader_.stop();
  if (stopRequested() || !streamReader_.open()) {
    finishRun(false, !stopRequested() || outputLost_ != 0);
    return false;
  }
  streamPhase_ = STREAM_BUFFERING;
  if (!waitForPrebuffer(0)) {
    finishRun(false, !stopRequested() || outputLost_ != 0);
    return false;
  }
  streamPhase_ = STREAM_PLAYING;
  if (playState_ == PLAY_STARTING) setState(before);
  return true;
}
